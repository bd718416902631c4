#pragma once

// The platform's movie player behind a video texture: it plays a file or
// network URL on its own display link and is polled for its newest decoded
// frame; a URL it cannot use is reported to the script texture it was
// given.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace host {

class PixelBuffer;

class VideoTextureController {
public:
    // Makes the player of each movie a texture starts.
    using Factory = std::function<std::unique_ptr<VideoTextureController>()>;

    virtual ~VideoTextureController() = default;

    // The script texture the player reports to; opaque here.
    virtual void setVideoTexture(void* scriptTexture) = 0;
    // A "file:" URL of a local file, or a network URL.
    virtual void initAndPlayMovie(const std::string& url) = 0;
    virtual void urlError() = 0;
    virtual void resumeDisplayLink() = 0;
    // The newest decoded frame; null before the first.
    virtual std::shared_ptr<PixelBuffer> pixelBuffer() = 0;
    virtual double duration() = 0;
    virtual double time() = 0;
    virtual double width() = 0;
    virtual double height() = 0;
    virtual uint32_t bytesTotal() = 0;
    virtual void pause(bool paused) = 0;
    virtual void seek(int64_t milliseconds) = 0;
    virtual void setStartInitialization(bool on) = 0;
    virtual void stop() = 0;
    virtual void playComplete() = 0;
};

} // namespace host
