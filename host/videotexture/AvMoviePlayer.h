#pragma once

// The movie player behind a video texture on this machine: it plays a
// local movie file ("file:" URLs) with libavformat and libavcodec, its
// time running on the device's clock from the start of play, and hands out
// the frame due at the current time as BGRA. It takes no network URLs; a
// URL it cannot play is told to its error callback, standing in for the
// script texture's error event.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/videotexture/VideoTextureController.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace host {

class AvMovieLibrary;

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
    // False, with nothing open, when the file is no movie with a video
    // stream this machine decodes.
    bool open(const std::string& path);
    void close();
    // The movie's time on the device's clock, in milliseconds.
    int64_t playedMs() const;
    // The next frame into m_frame, its time in m_pendingMs; false at the end.
    bool decodeNext();
    std::shared_ptr<PixelBuffer> converted() const;

    UrlErrorSink m_onUrlError;
    void* m_scriptTexture = nullptr;
    // The libraries, opened by the first movie played.
    const AvMovieLibrary* m_av = nullptr;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    SwsContext* m_scaler = nullptr;
    int32_t m_stream = -1;
    // The stream's time base as milliseconds per tick.
    double m_msPerTick = 0;
    // The device's clock at the movie's time 0, and the time it stands
    // still at while paused.
    int64_t m_startMs = 0;
    int64_t m_pausedAtMs = -1;
    // The time of the decoded frame in m_frame not shown yet; -1 for none.
    int64_t m_pendingMs = -1;
    int64_t m_shownMs = 0;
    std::shared_ptr<PixelBuffer> m_shown;
    uint32_t m_bytesTotal = 0;
    bool m_ended = false;
    bool m_startInitialization = false;
    bool m_complete = false;
};

} // namespace host
