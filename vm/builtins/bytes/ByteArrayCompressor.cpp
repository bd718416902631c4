#include "vm/builtins/bytes/ByteArrayCompressor.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "vm/builtins/bytes/ByteArray.h"
#include "vm/builtins/bytes/LzmaCodec.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/gc/FixedMalloc.h"

namespace razuvez {

namespace {

constexpr int32_t kErrOutOfMemory = 1000;
constexpr int32_t kErrDecompression = 2058;
constexpr int32_t kErrSharedArrayRefused = 3735;

constexpr int kZlibLevel = 9;
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;
constexpr uint32_t kScratchSize = 8192;

// Properties, the uncompressed length as a 64-bit little-endian number.
constexpr uint32_t kLzmaHeaderSize = 13;
constexpr uint32_t kLzmaLengthOffset = 5;

uint32_t readLittleEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void writeLittleEndian32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(value >> (8 * i));
}

void freeOutput(uint8_t* data)
{
    if (data)
        TVgc::FixedMalloc::instance()->free(data);
}

} // namespace

ByteArrayCompressor::ByteArrayCompressor(ByteArray& array)
    : m_array(array)
    , m_input(array.buffer()->data())
    , m_inputLength(array.length())
    , m_inputCapacity(array.buffer()->capacity())
{
}

ByteArrayCompressor::Algorithm ByteArrayCompressor::parseAlgorithm(String* name) const
{
    Toplevel* toplevel = m_array.toplevel();
    if (!name)
        toplevel->throwTypeErrorName(kErrNullArgument, "algorithm");
    static constexpr const char* kNames[] = {"zlib", "deflate", "lzma"};
    for (uint8_t i = 0; i < 3; ++i) {
        if (name->equalsLatin1(kNames[i]))
            return Algorithm(i);
    }
    toplevel->throwIOError(kErrDecompression);
}

void ByteArrayCompressor::refuseShared() const
{
    if (m_array.isShared() || m_array.hasSubscribers())
        m_array.toplevel()->throwArgumentError(kErrSharedArrayRefused);
}

bool ByteArrayCompressor::reserve(Output& output, uint64_t capacity) const
{
    if (capacity <= output.capacity)
        return true;
    capacity = std::max<uint64_t>(capacity, ByteArray::kMinimumGrowth);
    if (capacity >= ByteArray::kLengthLimit)
        return false;
    auto* data = static_cast<uint8_t*>(
        TVgc::FixedMalloc::instance()->alloc(size_t(capacity), TVgc::FixedMalloc::kZero | TVgc::FixedMalloc::kCanFail));
    if (!data)
        return false;
    if (output.data)
        std::memcpy(data, output.data, output.length);
    freeOutput(output.data);
    output.data = data;
    output.capacity = uint32_t(capacity);
    return true;
}

bool ByteArrayCompressor::append(Output& output, const uint8_t* bytes, uint32_t count) const
{
    const uint64_t end = uint64_t(output.length) + count;
    if (end > output.capacity && !reserve(output, std::max<uint64_t>(end, uint64_t(output.capacity) * 2)))
        return false;
    std::memcpy(output.data + output.length, bytes, count);
    output.length = uint32_t(end);
    return true;
}

void ByteArrayCompressor::compress(Algorithm algorithm)
{
    refuseShared();
    if (m_inputLength == 0)
        return;
    Output output;
    Outcome outcome;
    if (algorithm == Algorithm::Lzma)
        outcome = lzmaCompressInto(output);
    else
        outcome = deflateInto(output, algorithm == Algorithm::Zlib);
    finish(output, outcome, output.length);
}

void ByteArrayCompressor::uncompress(Algorithm algorithm)
{
    refuseShared();
    if (m_inputLength == 0)
        return;
    Output output;
    Outcome outcome;
    if (algorithm == Algorithm::Lzma) {
        if (!m_input || m_inputLength < kLzmaHeaderSize)
            return;
        // A length of 4 GiB or more cannot be stored.
        if (readLittleEndian32(m_input + kLzmaLengthOffset + 4) != 0)
            m_array.toplevel()->throwMemoryError(kErrOutOfMemory);
        outcome = lzmaUncompressInto(output, readLittleEndian32(m_input + kLzmaLengthOffset));
    } else {
        outcome = inflateInto(output, algorithm == Algorithm::Zlib);
    }
    finish(output, outcome, 0);
}

void ByteArrayCompressor::finish(Output& output, Outcome outcome, uint32_t position)
{
    if (outcome != Outcome::Done) {
        freeOutput(output.data);
        Toplevel* toplevel = m_array.toplevel();
        if (outcome == Outcome::OutOfMemory)
            toplevel->throwMemoryError(kErrOutOfMemory);
        toplevel->throwIOError(kErrDecompression);
    }
    m_array.adoptStorage(output.data, output.capacity, output.length);
    m_array.setPosition(position);
}

ByteArrayCompressor::Outcome ByteArrayCompressor::deflateInto(Output& output, bool zlibHeader) const
{
    z_stream stream{};
    if (deflateInit2(&stream, kZlibLevel, Z_DEFLATED, zlibHeader ? kWindowBits : -kWindowBits, kMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        return Outcome::OutOfMemory;
    // The bound holds the whole output: no growth while coding.
    if (!reserve(output, deflateBound(&stream, m_inputLength))) {
        deflateEnd(&stream);
        return Outcome::OutOfMemory;
    }
    stream.next_in = const_cast<Bytef*>(m_input);
    stream.avail_in = m_inputLength;
    stream.next_out = output.data;
    stream.avail_out = output.capacity;
    const int result = deflate(&stream, Z_FINISH);
    output.length = uint32_t(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? Outcome::Done : Outcome::Corrupt;
}

ByteArrayCompressor::Outcome ByteArrayCompressor::inflateInto(Output& output, bool zlibHeader) const
{
    if (!reserve(output, m_inputCapacity))
        return Outcome::OutOfMemory;
    auto* scratch = static_cast<uint8_t*>(TVgc::FixedMalloc::instance()->alloc(kScratchSize, TVgc::FixedMalloc::kCanFail));
    if (!scratch)
        return Outcome::OutOfMemory;
    z_stream stream{};
    if (inflateInit2(&stream, zlibHeader ? kWindowBits : -kWindowBits) != Z_OK) {
        TVgc::FixedMalloc::instance()->free(scratch);
        return Outcome::Corrupt;
    }
    stream.next_in = const_cast<Bytef*>(m_input);
    stream.avail_in = m_inputLength;
    int result;
    bool stored = true;
    do {
        stream.next_out = scratch;
        stream.avail_out = kScratchSize;
        result = inflate(&stream, Z_NO_FLUSH);
        stored = append(output, scratch, kScratchSize - stream.avail_out);
    } while (result == Z_OK && stored);
    inflateEnd(&stream);
    TVgc::FixedMalloc::instance()->free(scratch);
    if (!stored || result == Z_MEM_ERROR)
        return Outcome::OutOfMemory;
    return result == Z_STREAM_END ? Outcome::Done : Outcome::Corrupt;
}

ByteArrayCompressor::Outcome ByteArrayCompressor::lzmaCompressInto(Output& output) const
{
    const uint32_t step = std::max(m_inputCapacity, kLzmaHeaderSize);
    for (uint64_t request = step;; request += step) {
        if (!reserve(output, request))
            return Outcome::OutOfMemory;
        size_t streamLength = output.capacity - kLzmaHeaderSize;
        switch (LzmaCodec::compress(output.data + kLzmaHeaderSize, streamLength, m_input, m_inputLength, output.data)) {
        case LzmaCodec::Result::Ok:
            writeLittleEndian32(output.data + kLzmaLengthOffset, m_inputLength);
            std::memset(output.data + kLzmaLengthOffset + 4, 0, 4);
            output.length = uint32_t(kLzmaHeaderSize + streamLength);
            return Outcome::Done;
        case LzmaCodec::Result::NeedRoom:
            continue;
        case LzmaCodec::Result::OutOfMemory:
            return Outcome::OutOfMemory;
        default:
            return Outcome::Corrupt;
        }
    }
}

ByteArrayCompressor::Outcome ByteArrayCompressor::lzmaUncompressInto(Output& output, uint32_t announced) const
{
    // The header's length is the attacker's word: storage grows only as
    // the stream proves it.
    if (!reserve(output, std::min(announced, std::max(m_inputCapacity, ByteArray::kMinimumGrowth))))
        return Outcome::OutOfMemory;
    LzmaCodec codec;
    const LzmaCodec::Result begun = codec.beginDecoding(m_input, announced);
    if (begun != LzmaCodec::Result::Ok)
        return begun == LzmaCodec::Result::OutOfMemory ? Outcome::OutOfMemory : Outcome::Corrupt;
    const uint8_t* input = m_input + kLzmaHeaderSize;
    size_t inputLeft = m_inputLength - kLzmaHeaderSize;
    Outcome outcome = Outcome::Done;
    while (output.length < announced) {
        if (output.length == output.capacity
            && !reserve(output, std::min<uint64_t>(announced, uint64_t(output.capacity) * 2))) {
            outcome = Outcome::OutOfMemory;
            break;
        }
        size_t produced = std::min(announced, output.capacity) - output.length;
        size_t consumed = inputLeft;
        const LzmaCodec::Result result = codec.decode(output.data + output.length, produced, input, consumed);
        output.length += uint32_t(produced);
        input += consumed;
        inputLeft -= consumed;
        if (result != LzmaCodec::Result::Ok || produced == 0) {
            outcome = result == LzmaCodec::Result::OutOfMemory ? Outcome::OutOfMemory : Outcome::Corrupt;
            break;
        }
    }
    codec.endDecoding();
    return outcome;
}

} // namespace razuvez
