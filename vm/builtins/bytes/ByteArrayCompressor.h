#pragma once

// Compression of a byte array as a whole, in place: the zlib format and raw
// deflate through zlib, LZMA through the LZMA SDK with a 13-byte header of
// properties and the uncompressed length. The coder reads the array's bytes
// and writes into fresh storage, which replaces the old only on success, so
// that every failure leaves the array exactly as it was.

#include <cstdint>

namespace razuvez {

class ByteArray;
class String;

class ByteArrayCompressor {
public:
    enum class Algorithm : uint8_t { Zlib = 0, Deflate = 1, Lzma = 2 };

    explicit ByteArrayCompressor(ByteArray& array);

    // TypeError 2007 naming "algorithm" for null; IOError 2058 for a name
    // other than "zlib", "deflate" and "lzma" (compared case-sensitively).
    Algorithm parseAlgorithm(String* name) const;

    // ArgumentError 3735 for a shared array or one serving as domain memory;
    // MemoryError 1000 when the output cannot be stored.
    void compress(Algorithm algorithm);
    // As compress; IOError 2058 for data that does not decode.
    void uncompress(Algorithm algorithm);

private:
    // Output storage outside the collector, grown by doubling; each step may
    // fail, never abort.
    struct Output {
        uint8_t* data = nullptr;
        uint32_t capacity = 0;
        uint32_t length = 0;
    };
    enum class Outcome : uint8_t { Done, OutOfMemory, Corrupt };

    void refuseShared() const;
    bool reserve(Output& output, uint64_t capacity) const;

    Outcome deflateInto(Output& output, bool zlibHeader) const;
    Outcome inflateInto(Output& output, bool zlibHeader) const;
    Outcome lzmaCompressInto(Output& output) const;
    Outcome lzmaUncompressInto(Output& output, uint32_t announced) const;

    // The new storage replaces the old, or is freed before the error rises.
    void finish(Output& output, Outcome outcome, uint32_t position);

    ByteArray& m_array;
    const uint8_t* m_input;
    uint32_t m_inputLength;
    uint32_t m_inputCapacity;
};

} // namespace razuvez
