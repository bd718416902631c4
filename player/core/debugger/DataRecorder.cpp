/*
 * Appends fields to a byte block in little-endian order, whatever the byte order of the host. Each
 * append ends in appendBytes, which has reserve find the room before it copies. Length and
 * capacity are int32_t, so growth beyond that range ends the process rather than wrapping.
 */
#include "player/core/debugger/DataRecorder.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "vm/platform/PlatformOutput.h"

namespace coreplayer {

DataRecorder::DataRecorder() : m_bytes(new uint8_t[kInitialCapacity]()), m_capacity(kInitialCapacity) {}

void DataRecorder::reserve(size_t needed)
{
    if (size_t(m_length) + needed <= size_t(m_capacity))
        return;
    // This exceeds the old capacity whenever the line is reached, so the copy of the whole old
    // block below fits. With 1000 bytes held in 1024 and 100 more needed, the new block has 100 +
    // 2000 + 8192 = 10292 bytes.
    const uint64_t grown = uint64_t(needed) + 2 * uint64_t(m_length) + 8192;
    if (grown > uint64_t(std::numeric_limits<int32_t>::max())) {
        // As the allocator does for a size it cannot serve.
        TVgc::logMessage("debugger message buffer: %llu bytes cannot be allocated\n",
                         static_cast<unsigned long long>(grown));
        std::abort();
    }
    std::unique_ptr<uint8_t[]> block(new uint8_t[grown]());
    std::memcpy(block.get(), m_bytes.get(), size_t(m_capacity));
    m_bytes = std::move(block);
    m_capacity = int32_t(grown);
}

void DataRecorder::appendBytes(const uint8_t* bytes, size_t count)
{
    reserve(count);
    if (count)
        std::memcpy(m_bytes.get() + m_length, bytes, count);
    m_length += int32_t(count);
}

void DataRecorder::appendByte(uint8_t value) { appendBytes(&value, 1); }

void DataRecorder::appendU16(uint16_t value)
{
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    appendBytes(bytes, 2);
}

void DataRecorder::appendU32(uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    appendBytes(bytes, 4);
}

void DataRecorder::appendU64(uint64_t value)
{
    appendU32(uint32_t(value));
    appendU32(uint32_t(value >> 32));
}

void DataRecorder::appendDouble(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    appendU64(bits);
}

void DataRecorder::appendText(std::string_view text)
{
    // Makes room for the text and its terminator together, so the two appends below cannot grow
    // the block twice.
    reserve(text.size() + 1);
    appendBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    appendByte(0);
}

void DataRecorder::appendText(const char* text) { appendText(text ? std::string_view(text) : std::string_view()); }

void DataRecorder::removeFront(size_t count)
{
    // A count beyond the held length just empties the recorder. The move is a memmove because the
    // two ranges may overlap.
    const size_t dropped = count < length() ? count : length();
    std::memmove(m_bytes.get(), m_bytes.get() + dropped, length() - dropped);
    m_length -= int32_t(dropped);
}

void DataRecorder::reset()
{
    std::memset(m_bytes.get(), 0, size_t(m_capacity));
    m_length = 0;
}

} // namespace coreplayer
