/*
 * Turns a record's packed codes into interleaved 16-bit samples, keeping a predictor and step
 * index per channel. Initialising rewinds everything, and the first decode or skip then reads the
 * code width that the data opens with. Decoding and skipping advance the same frame counter and
 * bit reader, which must stay in step: the counter alone tells whether a block header or plain
 * codes come next.
 */
#include "player/media/sound/AdpcmSoundDecoder.h"

#include <algorithm>
#include <cstring>

namespace coreplayer {

namespace {

constexpr int16_t kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767,
};

// Index changes by code magnitude, one row per code width from 2 bits.
constexpr int8_t kIndexTables[4][16] = {
    {-1, 2},
    {-1, -1, 2, 4},
    {-1, -1, -1, -1, 2, 4, 6, 8},
    {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16},
};

// A raw 16-bit sample and a 6-bit step index, for one channel.
constexpr int32_t kHeaderBits = 22;

} // namespace

void AdpcmSoundDecoder::initFromRecord(SoundData* record, bool reset)
{
    m_decodable = soundIs16Bit(record->format);
    m_channels = soundIsStereo(record->format) ? 2 : 1;
    m_codeBits = 0;
    m_frameCounter = 0;
    m_state[0] = Channel();
    m_state[1] = Channel();
    // The reader points into the record's data without copying it, so the data must stay in place
    // while decoding.
    m_reader.init(record->data, record->dataLength);
}

bool AdpcmSoundDecoder::readCodeWidth()
{
    // The two bits hold 0 to 3 for widths 2 to 5; without them the width stays 0 and nothing is
    // decoded.
    if (m_codeBits == 0 && m_reader.bitsLeft() >= 2)
        m_codeBits = int32_t(m_reader.read(2)) + 2;
    return m_codeBits != 0;
}

int16_t AdpcmSoundDecoder::decodeCode(Channel& channel, uint32_t code) const
{
    channel.stepIndex = std::clamp(channel.stepIndex, 0, 88);
    int32_t step = kStepTable[channel.stepIndex];
    int32_t delta = 0;
    // Magnitude bits are taken from the top, the step halving after each, and what remains of it
    // is added regardless. With 4-bit codes at index 8 the step is 16: code 5 gives 16 + 4 + 2 =
    // 22 and moves the index to 12; code 13 gives -22.
    for (uint32_t bit = 1u << (m_codeBits - 2); bit != 0; bit >>= 1) {
        if (code & bit)
            delta += step;
        step >>= 1;
    }
    delta += step;
    const uint32_t signBit = 1u << (m_codeBits - 1);
    if (code & signBit)
        delta = -delta;
    channel.predictor = std::clamp(channel.predictor + delta, -32768, 32767);
    channel.stepIndex = std::clamp(channel.stepIndex + kIndexTables[m_codeBits - 2][code & (signBit - 1)], 0, 88);
    return int16_t(channel.predictor);
}

// A frame is decoded only when all its bits are there: the padding that ends
// the data's last byte makes no frame of its own.
int32_t AdpcmSoundDecoder::decodeFrames(int16_t* destination, int32_t frames)
{
    if (!readCodeWidth())
        return 0;
    int32_t produced = 0;
    while (produced < frames) {
        // True when the counter is a multiple of 4096, 0 included; a stereo frame then needs 44
        // bits, against 8 for 4-bit codes.
        const bool blockStart = ((m_frameCounter + 1) & 0xfff) == 1;
        if (m_reader.bitsLeft() < int64_t(blockStart ? kHeaderBits : m_codeBits) * m_channels)
            break;
        ++m_frameCounter;
        for (int32_t c = 0; c < m_channels; ++c) {
            Channel& channel = m_state[c];
            if (blockStart) {
                channel.predictor = m_reader.readSigned(16);
                channel.stepIndex = int32_t(m_reader.read(6));
                *destination++ = int16_t(channel.predictor);
            } else {
                *destination++ = decodeCode(channel, m_reader.read(m_codeBits));
            }
        }
        ++produced;
    }
    return produced;
}

void AdpcmSoundDecoder::skipByDecoding(int32_t frames)
{
    const int32_t piece = int32_t(sizeof(m_scratch) / sizeof(m_scratch[0])) / m_channels;
    while (frames > 0) {
        const int32_t decoded = decodeFrames(m_scratch, std::min(frames, piece));
        if (decoded == 0)
            return;
        frames -= decoded;
    }
}

// Whole blocks are passed by their size in bits: their first frame sets the
// state afresh. The way to the next block start is decoded, so that a skip
// ending mid-block leaves the same state as decoding would.
void AdpcmSoundDecoder::skipFrames(int32_t frames)
{
    if (!readCodeWidth())
        return;
    // At counter 100 this is 3996; at 4096 the outer remainder turns a full block into 0.
    const int32_t toBlockStart = int32_t((kBlockFrames - m_frameCounter % kBlockFrames) % kBlockFrames);
    const int32_t first = std::min(frames, toBlockStart);
    skipByDecoding(first);
    frames -= first;
    // A mono block of 4-bit codes takes 22 + 4095 * 4 = 16402 bits.
    const int64_t blockBits = int64_t(m_channels) * (kHeaderBits + (kBlockFrames - 1) * int64_t(m_codeBits));
    while (frames >= kBlockFrames && m_reader.bitsLeft() > 0) {
        m_reader.skip(blockBits);
        m_frameCounter += kBlockFrames;
        frames -= kBlockFrames;
    }
    skipByDecoding(frames);
}

int32_t AdpcmSoundDecoder::decode(void* destination, int32_t frames, int32_t flags)
{
    frames = std::max(frames, 0);
    if (!m_decodable || !record())
        return 0;
    if (!destination) {
        skipFrames(frames);
        return frames;
    }
    int16_t* samples = static_cast<int16_t*>(destination);
    const int32_t produced = decodeFrames(samples, frames);
    // Clears the frames not produced, so the buffer must hold all those asked for, while the
    // result counts decoded frames only.
    std::memset(samples + size_t(produced) * size_t(m_channels), 0, size_t(frames - produced) * size_t(m_channels) * sizeof(int16_t));
    return produced;
}

} // namespace coreplayer
