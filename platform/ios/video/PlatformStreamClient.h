#pragma once

// The stream's side of a video the platform's media player plays: its
// status events, the video size it records, the play-status completion, its
// notices for the video output, and the checks a URL must pass before the
// media player may be given it.

#include <cstdint>

namespace vyr {

class PlatformStreamClient {
public:
    // A status event of the stream with the code and level.
    virtual void sendStatus(const char* code, const char* level) = 0;
    virtual void setVideoSize(int32_t width, int32_t height) = 0;
    // The "onPlayStatus" completion of the play.
    virtual void deliverPlayStatus() = 0;
    virtual void notifyPlatformStarted() = 0;
    virtual void notifyPlatformFrame() = 0;
    // The stream's sandbox and network checks for a URL the media player
    // would read; false when they refuse it, the stream having told its
    // script why.
    virtual bool mayPlayOnPlatform(const char* url) = 0;

protected:
    ~PlatformStreamClient() = default;
};

} // namespace vyr
