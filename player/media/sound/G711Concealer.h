#pragma once

// Hides lost blocks of a speech stream by repeating its recent pitch period:
// the signal is delayed by 30 samples so that a loss can be faded in over
// the last good samples, repeated periods fade out over six lost blocks, and
// the first good block after a loss is blended with the repetition.

#include <cstdint>

namespace coreplayer {

class G711Concealer {
public:
    static constexpr int32_t kHistoryLength = 990;
    static constexpr int32_t kDelay = 30;
    // Longer blocks do not pass through: the history holds no more.
    static constexpr int32_t kMaxFrameSize = kHistoryLength;

    void init(int32_t frameSize);
    int32_t frameSize() const { return m_frameSize; }
    // Both take a block of frameSize samples and leave the delayed output in it.
    void addGoodFrame(int16_t* block);
    void concealLostFrame(int16_t* block);

private:
    void findPitch();
    void readPitchBuffer(int16_t* out, int32_t count);
    void extendPitchBuffer(int16_t* block);
    void scale(int16_t* block) const;
    void blendConcealment(int16_t* block);
    void startConcealment();
    void delay(int16_t* block);
    int32_t pitchBufferStart() const { return kHistoryLength - m_pitchBufferLength; }

    static constexpr int32_t kCorrLength = 640;
    static constexpr int32_t kCorrBufferLength = 700;
    static constexpr int32_t kPitchRange = 40;
    static constexpr int32_t kPitchMax = 60;
    static constexpr int32_t kOverlapIncrement = 16;
    static constexpr int32_t kMaxEraseCount = 6;

    int32_t m_eraseCount = 0;
    int32_t m_overlap = 0;
    int32_t m_pitchOffset = 0;
    int32_t m_pitch = 0;
    int32_t m_pitchBufferLength = 0;
    int16_t m_pitchBuffer[kHistoryLength] = {};
    int16_t m_lastQuarter[kDelay] = {};
    int16_t m_history[kHistoryLength] = {};
    int32_t m_frameSize = 0;
    double m_attenuationPerSample = 0;
};

} // namespace coreplayer
