/*
 * Keeps a history of the stream and synthesises a replacement when a block is missing.
 * addGoodFrame() and concealLostFrame() both finish in delay(), which stores the block in
 * m_history and hands back the delayed samples. The first loss copies the history to m_pitchBuffer
 * and finds its period; m_eraseCount then selects between lengthening the repetition, plain
 * repetition and silence, until a good block resets it. init() must come first, with a block size
 * from 1 to kMaxFrameSize if blocks are to be processed.
 */
#include "player/media/sound/G711Concealer.h"

#include <algorithm>
#include <cstring>

namespace coreplayer {

namespace {

int16_t clipToSample(double value)
{
    return static_cast<int16_t>(std::clamp(value, -32768.0, 32767.0));
}

// Fades l out and r in over count samples.
void overlapAdd(const int16_t* l, const int16_t* r, int16_t* out, int32_t count)
{
    if (count <= 0)
        return;
    // With count 4 the right side weighs 0.25, 0.5, 0.75 and 1, so the last sample is r alone.
    // Each index is read before it is written, so out may be the same array as l or r.
    const double step = 1.0 / count;
    double leftWeight = 1.0 - step;
    double rightWeight = step;
    for (int32_t i = 0; i < count; ++i) {
        out[i] = clipToSample(leftWeight * l[i] + rightWeight * r[i]);
        leftWeight -= step;
        rightWeight += step;
    }
}

// Squared correlation over energy, so that a strong negative correlation
// ranks like a strong positive one; the energy floor keeps silence finite.
double pitchScore(double correlation, double energy)
{
    return correlation * correlation / std::max(energy, 250.0);
}

double correlation(const int16_t* a, const int16_t* b, int32_t length, int32_t stride)
{
    double sum = 0;
    for (int32_t i = 0; i < length; i += stride)
        sum += double(a[i]) * b[i];
    return sum;
}

} // namespace

void G711Concealer::init(int32_t frameSize)
{
    *this = G711Concealer();
    m_frameSize = frameSize;
    m_attenuationPerSample = 0.2 / (2.0 * frameSize);
}

// A candidate at offset j lies 60 - j samples before the reference, so the offsets 0 to 40 cover
// periods from 60 down to 20 samples.
void G711Concealer::findPitch()
{
    const int16_t* reference = m_pitchBuffer + kHistoryLength - kCorrLength;
    const int16_t* candidates = m_pitchBuffer + kHistoryLength - kCorrBufferLength;

    // Coarse: even samples and even lags only, halving the work.
    double energy = correlation(candidates, candidates, kCorrLength, 2);
    double bestScore = 0;
    int32_t best = 0;
    for (int32_t j = 0; j <= kPitchRange; j += 2) {
        const double score = pitchScore(correlation(candidates + j, reference, kCorrLength, 2), energy);
        if (score >= bestScore) {
            bestScore = score;
            best = j;
        }
        energy += double(candidates[j + kCorrLength]) * candidates[j + kCorrLength] - double(candidates[j]) * candidates[j];
    }

    // Fine: every sample, around the coarse choice.
    const int32_t first = std::max(0, best - 1);
    const int32_t last = std::min(kPitchRange, best + 1);
    energy = correlation(candidates + first, candidates + first, kCorrLength, 1);
    // Starting at -1 lets a zero score be chosen: in silence the coarse pass ends at 40, this pass
    // keeps 39, and the period becomes 21.
    bestScore = -1;
    for (int32_t j = first; j <= last; ++j) {
        const double score = pitchScore(correlation(candidates + j, reference, kCorrLength, 1), energy);
        if (score > bestScore) {
            bestScore = score;
            best = j;
        }
        energy += double(candidates[j + kCorrLength]) * candidates[j + kCorrLength] - double(candidates[j]) * candidates[j];
    }
    m_pitch = kPitchMax - best;
}

void G711Concealer::readPitchBuffer(int16_t* out, int32_t count)
{
    // The offset survives between calls, so blocks join in phase: with a period of 50, a block of
    // 160 reads 50, 50, 50 and 10, and the next starts at 10. The buffer length must be above
    // zero, or count would never shrink.
    while (count > 0) {
        const int32_t run = std::min(count, m_pitchBufferLength - m_pitchOffset);
        std::memcpy(out, m_pitchBuffer + pitchBufferStart() + m_pitchOffset, size_t(run) * sizeof(int16_t));
        m_pitchOffset += run;
        if (m_pitchOffset == m_pitchBufferLength)
            m_pitchOffset = 0;
        out += run;
        count -= run;
    }
}

void G711Concealer::scale(int16_t* block) const
{
    // Counts 1 to 5 start at gains of 1.0, 0.8, 0.6, 0.4 and 0.2.
    double gain = 1.0 - (m_eraseCount - 1) * 0.2;
    for (int32_t i = 0; i < m_frameSize; ++i) {
        block[i] = static_cast<int16_t>(gain * block[i]);
        gain -= m_attenuationPerSample;
    }
}

void G711Concealer::startConcealment()
{
    std::memcpy(m_pitchBuffer, m_history, sizeof(m_history));
    findPitch();
    m_overlap = m_pitch >> 2;
    int16_t* tail = m_pitchBuffer + kHistoryLength - m_overlap;
    // The unblended tail is kept because extendPitchBuffer() blends it again with older samples.
    std::memcpy(m_lastQuarter, tail, size_t(m_overlap) * sizeof(int16_t));
    m_pitchOffset = 0;
    m_pitchBufferLength = m_pitch;
    // The end of the period fades into the samples just before its start, so wrapping round leaves
    // no jump.
    overlapAdd(m_lastQuarter, m_pitchBuffer + pitchBufferStart() - m_overlap, tail, m_overlap);
    // The overlap is at most 15 samples and the output lags by 30, so this tail has not been
    // handed out yet and can still carry the fade.
    std::memcpy(m_history + kHistoryLength - m_overlap, tail, size_t(m_overlap) * sizeof(int16_t));
}

// One more period of history joins the repetition, which keeps a longer loss
// from sounding like a buzz.
void G711Concealer::extendPitchBuffer(int16_t* block)
{
    int16_t oldTail[kDelay];
    const int32_t savedOffset = m_pitchOffset;
    // These are the samples the shorter repetition would have played next; they are faded into the
    // longer one below to hide the switch.
    readPitchBuffer(oldTail, m_overlap);
    m_pitchOffset = savedOffset;
    // Whole periods come off, so the phase holds: offset 70 with period 50 becomes 20.
    while (m_pitchOffset > m_pitch)
        m_pitchOffset -= m_pitch;
    m_pitchBufferLength += m_pitch;
    overlapAdd(m_lastQuarter, m_pitchBuffer + pitchBufferStart() - m_overlap, m_pitchBuffer + kHistoryLength - m_overlap,
               m_overlap);
    readPitchBuffer(block, m_frameSize);
    overlapAdd(oldTail, block, block, m_overlap);
}

void G711Concealer::concealLostFrame(int16_t* block)
{
    if (m_eraseCount == 0) {
        startConcealment();
        readPitchBuffer(block, m_frameSize);
    } else if (m_eraseCount < 3) {
        extendPitchBuffer(block);
        scale(block);
    } else if (m_eraseCount < kMaxEraseCount) {
        readPitchBuffer(block, m_frameSize);
        scale(block);
    } else {
        std::memset(block, 0, size_t(m_frameSize) * sizeof(int16_t));
    }
    // Counted after use: the first lost block plays at full level, and the seventh and later ones
    // are silent.
    m_eraseCount = std::min(m_eraseCount + 1, kMaxEraseCount);
    delay(block);
}

void G711Concealer::blendConcealment(int16_t* block)
{
    // A longer loss gets a longer blend: an overlap of 12 gives 12 samples after one lost block
    // and 44 after three, if the block is that long.
    const int32_t count = std::min(m_frameSize, m_overlap + (m_eraseCount - 1) * kOverlapIncrement);
    if (count <= 0)
        return;
    int16_t concealed[kMaxFrameSize];
    readPitchBuffer(concealed, count);
    const double gain = std::max(0.0, 1.0 - (m_eraseCount - 1) * 0.2);
    const double step = 1.0 / count;
    double concealedWeight = (1.0 - step) * gain;
    double blockWeight = step;
    for (int32_t i = 0; i < count; ++i) {
        block[i] = clipToSample(concealedWeight * concealed[i] + blockWeight * block[i]);
        concealedWeight -= gain * step;
        blockWeight += step;
    }
}

void G711Concealer::addGoodFrame(int16_t* block)
{
    // The blend takes its length and gain from the loss count, so the count is cleared only
    // afterwards.
    if (m_eraseCount > 0) {
        blendConcealment(block);
        m_eraseCount = 0;
    }
    delay(block);
}

// The output is the input 30 samples late: the history followed by the block,
// read from 30 samples before the history's end.
void G711Concealer::delay(int16_t* block)
{
    int16_t delayed[kMaxFrameSize];
    for (int32_t i = 0; i < m_frameSize; ++i) {
        const int32_t at = kHistoryLength - kDelay + i;
        delayed[i] = at < kHistoryLength ? m_history[at] : block[at - kHistoryLength];
    }
    const int32_t kept = kHistoryLength - m_frameSize;
    std::memmove(m_history, m_history + m_frameSize, size_t(kept) * sizeof(int16_t));
    std::memcpy(m_history + kept, block, size_t(m_frameSize) * sizeof(int16_t));
    std::memcpy(block, delayed, size_t(m_frameSize) * sizeof(int16_t));
}

} // namespace coreplayer
