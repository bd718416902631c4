#pragma once

// Shortens 16-bit audio without changing its pitch: input comes in frames of
// N samples and leaves in frames of L, N / L being the ratio; whole stretches
// are cut out where the waveform is most alike and the remaining runs joined with a
// raised-cosine cross-fade. Input short of a frame waits for the next call.
//
// Only shortening (ratios from 1 to 2) is built; nothing asks for longer
// audio, so a ratio below 1 plays at 1.

#include <cstdint>
#include <vector>

namespace coreplayer {

class TimeScaler {
public:
    static constexpr int32_t kInputCapacity = 3000;
    static constexpr int32_t kWorkCapacity = 6000;
    static constexpr int32_t kPendingSlack = 512;
    static constexpr double kMaxRatio = 2.0;
    // The longest output frame, the one of 44100 Hz; other rates at most
    // this, so a frame at the largest ratio fits the input buffer.
    static constexpr int32_t kMaxOutFrame = 1480;

    TimeScaler(int32_t sampleRate, double ratio);

    void init(int32_t sampleRate, double ratio);
    void setRatio(double ratio);

    // Scales count samples into out. False, with capacity set to the
    // samples needed, when out cannot hold them; nothing is consumed then.
    // With flush the samples still pending are scaled out too. hint is the
    // splice offset to use for the frame the call completes from pending
    // samples (-1 to search); it answers the offset that frame used.
    bool process(const int16_t* samples, int32_t count, int16_t* out, int32_t& capacity, bool flush, int32_t& hint);

    // Copies up to max of the samples waiting for a whole frame.
    int32_t remainder(int16_t* destination, int32_t max) const;

    int32_t sampleRate() const { return m_sampleRate; }
    double ratio() const { return m_ratio; }
    int32_t outFrame() const { return m_outFrame; }
    int32_t inFrame() const { return m_inFrame; }
    int32_t pendingCount() const { return m_pendingCount; }

    static int32_t outFrameForRate(int32_t sampleRate);

private:
    static double keptRatio(double ratio);
    void ensurePending();
    // One frame of N samples into L samples at out; answers the splice offset.
    int32_t processFrame(const int16_t* frame, int32_t hint, int16_t* out);

    int32_t m_sampleRate = 8000;
    int32_t m_outFrame = 270;
    int32_t m_inFrame = 270;
    int32_t m_carry = 0;
    double m_ratio = 1.0;
    std::vector<double> m_input;
    std::vector<double> m_work;
    std::vector<int16_t> m_pending;
    // The last frame of a flush, of which only a part is emitted.
    std::vector<int16_t> m_flushFrame;
    int32_t m_pendingCount = 0;
};

} // namespace coreplayer
