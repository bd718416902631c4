#pragma once

// One reading of a movie: its container opened with libavformat, its video
// stream decoded with libavcodec and each picture converted to BGRA with
// libswscale. Only "file:" URLs and "http:" or "https:" ones are read, and
// libavformat is held to the protocols those need, so that a URL can never
// make it run a command or read a pipe, and to the containers played, so
// that no file makes it follow a list of other files. A web server that
// stalls fails the reading after a few seconds.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/avplayer/AvAssetTrack.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace host {

class AvMovieLibrary;
class PixelBuffer;

class AvMovieSource {
public:
    // Null with the reason when the URL names nothing this machine reads.
    static std::unique_ptr<AvMovieSource> open(const std::string& url, std::string& why);
    ~AvMovieSource();
    AvMovieSource(const AvMovieSource&) = delete;
    AvMovieSource& operator=(const AvMovieSource&) = delete;

    // The movie's length in microseconds; 0 when the container tells none.
    int64_t durationMicros() const;
    bool hasVideo() const { return m_codec != nullptr; }
    // The video's size; 0 by 0 without one.
    int32_t width() const;
    int32_t height() const;
    // The bytes of the whole movie; 0 when its source does not tell.
    int64_t byteSize() const;
    // Every track with the bytes of its samples: reads the whole movie once.
    // A movie that tells no length (a live stream may never end) is not
    // read: its tracks tell no bytes.
    std::vector<AvAssetTrack> measureTracks();
    // The picture shown at the time: the last frame whose time is at or
    // before it (the first frame before that one's time); null when no frame
    // decodes. The same buffer while the picture stays the same.
    std::shared_ptr<PixelBuffer> pictureAt(double seconds);
    // The time of the picture pictureAt last gave.
    double pictureSeconds() const { return m_shownSeconds; }
    // Whether the reading came to the movie's end or a frame it cannot decode.
    bool ended() const { return m_ended; }

private:
    AvMovieSource() = default;
    bool openInput(const std::string& location, std::string& why);
    bool openVideo();
    // Back to the start of the movie, the decoder emptied.
    bool rewind();
    // The next frame into m_frame, its time in m_pendingSeconds; false at
    // the end or on a decoding error.
    bool decodeNext();
    // The frame as BGRA; null when it cannot be converted.
    std::shared_ptr<PixelBuffer> converted(const AVFrame& frame);
    // The held frame converted into the picture shown, when it converts;
    // whether a picture is shown.
    bool showHeld();
    void dropHeld();

    const AvMovieLibrary* m_av = nullptr;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    // The last frame passed at or before the time asked, not converted yet:
    // a forward seek converts only the frame it stops at.
    AVFrame* m_held = nullptr;
    bool m_holding = false;
    SwsContext* m_scaler = nullptr;
    int32_t m_stream = -1;
    double m_secondsPerTick = 0;
    int64_t m_startTicks = 0;
    // A decoded frame not shown yet: its time, or -1 for none.
    double m_pendingSeconds = -1;
    double m_shownSeconds = 0;
    std::shared_ptr<PixelBuffer> m_shown;
    bool m_ended = false;
};

} // namespace host
