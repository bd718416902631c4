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
        TVgc::FixedMalloc::instance()->alloc(size_t(capacity), TVgc::FixedMalloc::kCanFail));
    if (!data)
        return false;
    if (output.data)
        std::memcpy(data, output.data, output.length);
    freeOutput(output.data);
    output.data = data;
    output.capacity = uint32_t(capacity);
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
    // Storage past the length reads as zeros when the array grows into it.
    if (output.data)
        std::memset(output.data + output.length, 0, output.capacity - output.length);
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
    z_stream stream{};
    if (inflateInit2(&stream, zlibHeader ? kWindowBits : -kWindowBits) != Z_OK)
        return Outcome::Corrupt;
    stream.next_in = const_cast<Bytef*>(m_input);
    stream.avail_in = m_inputLength;
    // Straight into the output, which doubles whenever inflate fills it.
    int result = Z_OK;
    bool stored = true;
    while (result == Z_OK) {
        if (output.length == output.capacity) {
            stored = reserve(output, uint64_t(output.capacity) * 2);
            if (!stored)
                break;
        }
        stream.next_out = output.data + output.length;
        stream.avail_out = output.capacity - output.length;
        result = inflate(&stream, Z_NO_FLUSH);
        output.length = output.capacity - stream.avail_out;
    }
    inflateEnd(&stream);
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
    // The header's length is the sender's word: the output, which is also
    // the decoder's dictionary, grows only as the stream proves it.
    if (!reserve(output, std::min(announced, std::max(m_inputCapacity, ByteArray::kMinimumGrowth))))
        return Outcome::OutOfMemory;
    LzmaCodec codec;
    const LzmaCodec::Result begun = codec.beginDecoding(m_input);
    if (begun != LzmaCodec::Result::Ok)
        return begun == LzmaCodec::Result::OutOfMemory ? Outcome::OutOfMemory : Outcome::Corrupt;
    const uint8_t* input = m_input + kLzmaHeaderSize;
    size_t inputLeft = m_inputLength - kLzmaHeaderSize;
    size_t length = 0;
    Outcome outcome = Outcome::Done;
    while (length < announced) {
        if (length == output.capacity
            && !reserve(output, std::min<uint64_t>(announced, uint64_t(output.capacity) * 2))) {
            outcome = Outcome::OutOfMemory;
            break;
        }
        const size_t before = length;
        size_t consumed = inputLeft;
        const LzmaCodec::Result result = codec.decode(output.data, output.capacity, length,
                                                      std::min<size_t>(announced, output.capacity), input, consumed);
        output.length = uint32_t(length);
        input += consumed;
        inputLeft -= consumed;
        if (result != LzmaCodec::Result::Ok || length == before) {
            outcome = result == LzmaCodec::Result::OutOfMemory ? Outcome::OutOfMemory : Outcome::Corrupt;
            break;
        }
    }
    codec.endDecoding();
    return outcome;
}

} // namespace razuvez
