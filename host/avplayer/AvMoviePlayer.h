#pragma once

// The movie player behind a video texture on this machine: it plays a
// local movie file ("file:" URLs) through the media player stand-in's movie
// reading, its time running on the device's clock from the start of play,
// and hands out the frame due at the current time as BGRA. It takes no
// network URLs; a URL it cannot play is told to its error callback,
// standing in for the script texture's error event.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/videotexture/VideoTextureController.h"

namespace host {

class AvMovieSource;

class AvMoviePlayer final : public VideoTextureController {
public:
    using UrlErrorSink = std::function<void(void* scriptTexture)>;

    explicit AvMoviePlayer(UrlErrorSink onUrlError);
    ~AvMoviePlayer() override;

    void setVideoTexture(void* scriptTexture) override { m_scriptTexture = scriptTexture; }
    void initAndPlayMovie(const std::string& url) override;
    void urlError() override;
    void resumeDisplayLink() override {}
    std::shared_ptr<PixelBuffer> pixelBuffer() override;
    double duration() override;
    double time() override;
    double width() override;
    double height() override;
    uint32_t bytesTotal() override { return m_bytesTotal; }
    void pause(bool paused) override;
    void seek(int64_t milliseconds) override;
    void setStartInitialization(bool on) override { m_startInitialization = on; }
    void stop() override { close(); }
    void playComplete() override { m_complete = true; }

    bool complete() const { return m_complete; }

private:
    void close();
    // The movie's time on the device's clock, in milliseconds.
    int64_t playedMs() const;

    UrlErrorSink m_onUrlError;
    void* m_scriptTexture = nullptr;
    std::unique_ptr<AvMovieSource> m_movie;
    // The device's clock at the movie's time 0, and the time it stands
    // still at while paused.
    int64_t m_startMs = 0;
    int64_t m_pausedAtMs = -1;
    std::shared_ptr<PixelBuffer> m_shown;
    uint32_t m_bytesTotal = 0;
    bool m_startInitialization = false;
    bool m_complete = false;
};

} // namespace host
