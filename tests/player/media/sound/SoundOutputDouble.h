/*
 * Replaces a sound device so that a test can drive a SoundOutputMixer by hand. A successful open
 * has the mixer fill its buffers, submitBuffer copies what the mixer hands over into a queue, and
 * playNext takes out the oldest entry and asks for that buffer to be filled again. Nothing plays
 * by itself, so the order of events is the order of the test's calls. The public switches have to
 * be set before the call they influence, and the counters and lists are there for a test to read.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "player/media/SoundOutputMixer.h"
#include "player/media/SoundOutputPlatform.h"

namespace soundtest {

// A platform output without a device: it opens unless told to refuse, keeps
// the buffers submitted to it in order, and plays them when the test says.
class SoundOutputDouble : public coreplayer::SoundOutputPlatform {
public:
    static std::unique_ptr<coreplayer::SoundOutputPlatform> make(coreplayer::SoundOutputMixer& mixer)
    {
        return std::make_unique<SoundOutputDouble>(mixer);
    }
    // The cast is unchecked, so the output has to be one that make or the constructor of this
    // class produced.
    static SoundOutputDouble& of(coreplayer::SoundOutputPlatform* output) { return *static_cast<SoundOutputDouble*>(output); }

    explicit SoundOutputDouble(coreplayer::SoundOutputMixer& mixer) : m_mixer(mixer) {}
    // The count is static so that it can still be read once the object is gone. Nothing here
    // resets it, so it carries over from one test to the next.
    ~SoundOutputDouble() override { ++s_destroyed; }

    void setSpeakerphone(int32_t value) override { m_mixer.storeSpeakerphone(value); }
    int32_t speakerphone() const override { return m_mixer.speakerphone(); }
    bool mayCloseWhenIdle() const override { return closesWhenIdle; }
    void applyPlaybackMode() override { appliedModes.push_back(m_mixer.playbackMode()); }
    bool open() override
    {
        ++opens;
        // A refused open still counts in opens, but fills no buffer and leaves m_open as it was.
        if (refuseOpen)
            return false;
        m_open = true;
        for (int32_t i = 0; i < coreplayer::SoundOutputMixer::kMaxBuffers; ++i)
            m_mixer.fillBuffer(i, true);
        return true;
    }
    bool close() override
    {
        // Closing an output that is not open still empties the queue and succeeds, but is not
        // counted. Shutting down an open output therefore adds one to closes and one to shutdowns.
        if (m_open)
            ++closes;
        m_open = false;
        queued.clear();
        return true;
    }
    // Sets the low four bits of the format and keeps the twelve above them, so 0x52 becomes 0x5f.
    void getFormat(int32_t* format, int32_t* bufferCount, int32_t* bufferBytes) override
    {
        *format = (*format & 0xfff0) | 0xf;
        *bufferCount = 2;
        *bufferBytes = 4096;
    }
    void shutdownOutput() override
    {
        close();
        ++shutdowns;
    }
    bool isOpen() const override { return m_open; }
    void prepareBuffer(coreplayer::SoundOutputBuffer*) override {}
    void lockBuffer(coreplayer::SoundOutputBuffer*) override {}
    void submitBuffer(coreplayer::SoundOutputBuffer* record) override
    {
        const auto* samples = reinterpret_cast<const int16_t*>(record->data);
        // The length is in bytes, so 4096 gives 2048 samples. They are copied because the same
        // buffer is filled again later.
        queued.push_back({record->index, std::vector<int16_t>(samples, samples + record->length / 2)});
        m_mixer.bufferSubmitted(record->index, latencyMs);
    }
    void tick(int32_t) override {}

    // The oldest queued buffer is heard and handed back to be mixed again, as
    // the device's callback does; answers what was heard.
    std::vector<int16_t> playNext()
    {
        // The queue must not be empty here. The entry is removed before the refill, so that a
        // buffer submitted during it joins the back of the queue.
        Queued played = queued.front();
        queued.pop_front();
        coreplayer::SoundMixerHold hold(m_mixer);
        m_mixer.fillBuffer(played.index, false);
        return played.samples;
    }

    struct Queued {
        int32_t index;
        std::vector<int16_t> samples;
    };
    std::deque<Queued> queued;
    bool refuseOpen = false;
    bool closesWhenIdle = false;
    int32_t latencyMs = 0;
    int32_t opens = 0;
    int32_t closes = 0;
    int32_t shutdowns = 0;
    std::vector<int32_t> appliedModes;
    static inline int32_t s_destroyed = 0;

private:
    coreplayer::SoundOutputMixer& m_mixer;
    bool m_open = false;
};

} // namespace soundtest
