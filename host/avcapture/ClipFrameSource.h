#pragma once

// A device's pictures taken from a movie file, read with libavformat and
// libavcodec as any movie is: the frame taken s seconds into the capture
// shows the clip's picture at s, the clip starting again at its end. A
// clip of another size than the session's is fitted to it pixel by pixel
// (nearest pixel), as a sensor's picture would be.

#include "host/avcapture/CaptureFrameSource.h"

#include <memory>
#include <string>

namespace host {

class AvMovieSource;

class ClipFrameSource : public CaptureFrameSource {
public:
    // Null with the reason when the "file:" URL names no movie with a
    // video this machine reads.
    static std::shared_ptr<ClipFrameSource> open(const std::string& url, std::string& why);
    ~ClipFrameSource() override;

    // A clip picture that does not decode paints opaque black.
    void render(uint8_t* bgra, int32_t width, int32_t height, size_t bytesPerRow, uint64_t frame,
                double seconds) override;

private:
    explicit ClipFrameSource(std::unique_ptr<AvMovieSource> movie);

    std::unique_ptr<AvMovieSource> m_movie;
};

} // namespace host
