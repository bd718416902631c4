/*
 * Drives libmad one frame at a time and hands out its samples as 16-bit PCM. feed points the
 * stream at the caller's bytes, or at the carry buffer when the piece before ended inside a frame;
 * decodeMp3Frames then reads a header, decodes, synthesises and delivers. Two counters let one
 * synthesised frame go out over several calls, and no new header is read until it is used up. When
 * input runs out, m_state holds decoding back until the next feed.
 */
#include "player/media/sound/Mp3Decoder.h"

#include <algorithm>
#include <cstring>

#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

constexpr int64_t kRoundingHalf = 4096;  // half of the 13 bits dropped
constexpr int64_t kLargestBelowOne = 0x0fffffff;

// Worked out on integers because the two bases belong to different blocks; the offset from the
// base is what must survive.
const uint8_t* moved(const uint8_t* pointer, uintptr_t oldBase, uintptr_t newBase)
{
    return reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(pointer) - oldBase + newBase);
}

} // namespace

// In 64 bits: libmad's samples reach eight times full scale, where the
// rounding offset would overflow 32.
int16_t mp3SampleToInt16(mad_fixed_t sample)
{
    // 0.5 is 0x08000000: adding 4096 and shifting by 13 gives 16384. 1.0 is 0x10000000, passes the
    // limit and gives 32767; -1.0 is held at -0x0fffffff, which the shift rounds down to -32768.
    int64_t value = int64_t{sample} + kRoundingHalf;
    if (value > kLargestBelowOne)
        return 32767;
    value = std::max(value, -kLargestBelowOne);
    return static_cast<int16_t>(value >> 13);
}

void Mp3Decoder::reset()
{
    // The constructor arrives with the flag false, so libmad's finish calls do not run on
    // structures that were never set up.
    if (m_initialised)
        release();
    mad_stream_init(&m_stream);
    mad_frame_init(&m_frame);
    mad_synth_init(&m_synth);
    m_state = kNeedsInput;
    m_deliveredSamples = 0;
    m_frameSamples = 0;
    m_carryLength = 0;
    m_carryCapacity = 0;
    m_carryFill = 0;
    m_carryBuffer = nullptr;
    m_initialised = true;
}

void Mp3Decoder::release()
{
    if (!m_initialised)
        return;
    mad_frame_finish(&m_frame);
    mad_stream_finish(&m_stream);
    if (m_carryBuffer)
        TVgc::systemFree(m_carryBuffer);
    m_carryBuffer = nullptr;
    m_carryCapacity = 0;
    m_carryFill = 0;
    m_initialised = false;
}

void Mp3Decoder::ensureCarryCapacity(int32_t needed, bool keepContents)
{
    if (m_carryCapacity >= needed)
        return;
    uint8_t* grown = static_cast<uint8_t*>(TVgc::systemAlloc(size_t(needed)));
    if (keepContents && m_carryFill > 0)
        std::memcpy(grown, m_carryBuffer, size_t(m_carryFill));
    if (m_carryBuffer)
        TVgc::systemFree(m_carryBuffer);
    m_carryBuffer = grown;
    m_carryCapacity = needed;
}

int32_t Mp3Decoder::feed(int32_t length, const uint8_t* bytes)
{
    // An empty feed drops the bytes carried over and leaves m_state as it was.
    if (length < 1) {
        m_carryLength = 0;
        return 0;
    }
    // With nothing carried, libmad reads the caller's bytes in place. Otherwise they are appended:
    // 300 carried bytes and 1000 new ones make one window of 1300.
    if (m_carryLength < 1) {
        m_carryFill = 0;
        mad_stream_buffer(&m_stream, bytes, static_cast<unsigned long>(length));
    } else {
        ensureCarryCapacity(m_carryLength + length, true);
        std::memcpy(m_carryBuffer + m_carryFill, bytes, size_t(length));
        m_carryFill += length;
        mad_stream_buffer(&m_stream, m_carryBuffer, static_cast<unsigned long>(m_carryFill));
    }
    m_state = kHasInput;
    m_carryLength = 0;
    return length;
}

// The stream's unread rest becomes the start of the next feed.
void Mp3Decoder::carryUnfinishedFrame()
{
    const uint8_t* rest = m_stream.this_frame;
    m_carryLength = static_cast<int32_t>(m_stream.bufend - rest);
    if (m_carryLength > 0) {
        ensureCarryCapacity(m_carryLength, false);
        // rest may itself lie in the carry buffer, so the regions can overlap. Its length then
        // cannot exceed the capacity, and the call above does not free the buffer being read.
        std::memmove(m_carryBuffer, rest, size_t(m_carryLength));
        m_carryFill = m_carryLength;
    }
    mad_stream_buffer(&m_stream, nullptr, 0);
    m_state = kNeedsInput;
}

void Mp3Decoder::deliverPending(int16_t* output, int32_t outputBytes, int32_t& producedBytes)
{
    const int32_t channels = m_synth.pcm.channels == 1 ? 1 : 2;
    // Whole sample groups only: 1000 bytes of room take 250 stereo pairs, and the other 902 of a
    // 1152-sample frame wait for the next call.
    const int32_t count = std::min(m_frameSamples - m_deliveredSamples, std::max(outputBytes, 0) / (2 * channels));
    const mad_fixed_t* left = m_synth.pcm.samples[0] + m_deliveredSamples;
    const mad_fixed_t* right = m_synth.pcm.samples[1] + m_deliveredSamples;
    if (channels == 1) {
        for (int32_t i = 0; i < count; ++i)
            output[i] = mp3SampleToInt16(left[i]);
    } else {
        for (int32_t i = 0; i < count; ++i) {
            output[2 * i] = mp3SampleToInt16(left[i]);
            output[2 * i + 1] = mp3SampleToInt16(right[i]);
        }
    }
    m_deliveredSamples += count;
    producedBytes = count * 2 * channels;
}

int32_t Mp3Decoder::decodeMp3Frames(int16_t* output, int32_t outputBytes, int32_t& producedBytes, int32_t& sampleRate,
                                    int32_t& channels)
{
    producedBytes = 0;
    if (m_state == kNeedsInput)
        return kMp3NeedInput;
    if (m_deliveredSamples < m_frameSamples) {
        deliverPending(output, outputBytes, producedBytes);
    } else {
        mad_header header;
        if (mad_header_decode(&header, &m_stream) == -1) {
            switch (m_stream.error) {
            case MAD_ERROR_LOSTSYNC:
                return kMp3LostSync;
            case MAD_ERROR_BUFPTR:
                m_state = kNeedsInput;
                return kMp3NeedInput;
            case MAD_ERROR_BUFLEN:
                carryUnfinishedFrame();
                return kMp3NeedInput;
            default:
                return kMp3Error;
            }
        }
        sampleRate = static_cast<int32_t>(header.samplerate);
        channels = header.mode == MAD_MODE_SINGLE_CHANNEL ? 1 : 2;
        // With the header already read handed over, mad_frame_decode goes straight to the frame's
        // body instead of reading another header.
        m_frame.header = header;
        // After a recoverable error the frame is synthesised all the same. After any other, the
        // room is zeroed and producedBytes stays 0.
        if (mad_frame_decode(&m_frame, &m_stream) == -1 && !MAD_RECOVERABLE(m_stream.error)) {
            std::memset(output, 0, size_t(std::max(outputBytes, 0)));
        } else {
            mad_synth_frame(&m_synth, &m_frame);
            m_frameSamples = m_synth.pcm.length;
            m_deliveredSamples = 0;
            if (m_frameSamples == 0)
                return kMp3NoSamples;
            deliverPending(output, outputBytes, producedBytes);
        }
    }
    if (m_deliveredSamples >= m_frameSamples) {
        m_deliveredSamples = 0;
        m_frameSamples = 0;
    }
    return kMp3Ok;
}

void Mp3Decoder::rebase(const uint8_t* oldBase, int32_t oldLength, const uint8_t* newBase)
{
    const uintptr_t base = reinterpret_cast<uintptr_t>(oldBase);
    const uintptr_t start = reinterpret_cast<uintptr_t>(m_stream.buffer);
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_stream.bufend);
    // A window in the carry buffer is outside the old block and must stay put, since that memory
    // did not move.
    if (!m_stream.buffer || start < base || end > base + uintptr_t(std::max(oldLength, 0)))
        return;
    const uintptr_t to = reinterpret_cast<uintptr_t>(newBase);
    m_stream.buffer = moved(m_stream.buffer, base, to);
    m_stream.bufend = moved(m_stream.bufend, base, to);
    m_stream.this_frame = moved(m_stream.this_frame, base, to);
    m_stream.next_frame = moved(m_stream.next_frame, base, to);
    m_stream.ptr.byte = moved(m_stream.ptr.byte, base, to);
}

bool Mp3Decoder::refersTo(const uint8_t* base, uint32_t length) const
{
    const uintptr_t from = reinterpret_cast<uintptr_t>(base);
    // With no buffer set, the null pointer lies below any real base and the answer is false.
    return reinterpret_cast<uintptr_t>(m_stream.buffer) >= from &&
           reinterpret_cast<uintptr_t>(m_stream.bufend) <= from + length;
}

} // namespace coreplayer
