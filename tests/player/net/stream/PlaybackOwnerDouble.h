#pragma once

// A stream as its playback buffer sees it, with the answers a test sets:
// it records the buffer-time raises, the audio starts and the AVC
// configuration a reset hands it.

#include <cstdint>
#include <vector>

#include "player/net/rtmp/MediaMessage.h"
#include "player/net/stream/PlaybackBuffer.h"

namespace vyr::test {

using coreplayer::MediaMessage;
using coreplayer::PlaybackBuffer;

class OwnerDouble final : public coreplayer::PlaybackBufferOwner {
public:
    bool holdIncoming() const override { return hold; }
    void setHoldIncoming(bool on) override { hold = on; }
    bool progressiveDownload() const override { return false; }
    bool inBufferSeekPossible() const override { return seekable; }
    bool noSound() const override { return false; }
    bool soundFormatSupported(int32_t code) const override { return code != 0xf0; }
    bool playStopped() const override { return false; }
    bool zeroBufferMode() const override { return false; }
    bool paused() const override { return false; }
    bool hasSound() const override { return false; }
    uint32_t lastAudioFed() const override { return 0; }
    uint32_t lastVideoFed() const override { return 0; }
    uint32_t currentTimeMs() const override { return current; }
    void holdCurrentTime() override { ++timeHolds; }
    void validateOverrideTime() override {}
    void raiseBufferTime(uint32_t ms) override
    {
        raises.push_back(ms);
        buffer->setBufferTime(ms);
    }
    bool keepsAvcConfiguration() const override { return true; }
    void keepAvcConfiguration(MediaMessage* header) override
    {
        if (kept)
            kept->release();
        kept = header;
    }
    void startAudioOutput() override { ++audioStarts; }
    uint32_t nowMs() const override { return now; }
    uint32_t streamClockMs() const override { return clock; }
    bool generatesData() const override { return generating; }
    uint32_t bufferTimeLimitMs() const override { return limit; }

    ~OwnerDouble()
    {
        if (kept)
            kept->release();
    }

    PlaybackBuffer* buffer = nullptr;
    bool hold = false;
    bool seekable = false;
    uint32_t current = PlaybackBuffer::kNone;
    uint32_t now = 700;
    uint32_t clock = 0;
    bool generating = false;
    uint32_t limit = 0;
    int32_t timeHolds = 0;
    int32_t audioStarts = 0;
    std::vector<uint32_t> raises;
    MediaMessage* kept = nullptr;
};

} // namespace vyr::test
