/*
 * Supplies camera pictures from a movie file. open() accepts only a file: URL whose movie has
 * video and hands that movie to the source. render() then turns the capture time into a time in
 * the clip, asks the movie for its picture there and scales it into the caller's BGRA buffer.
 */
#include "host/avcapture/ClipFrameSource.h"

#include "host/avplayer/AvMovieSource.h"
#include "host/videotexture/PixelBuffer.h"

#include <cmath>
#include <cstring>

namespace host {

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

} // namespace

std::shared_ptr<ClipFrameSource> ClipFrameSource::open(const std::string& url, std::string& why)
{
    if (url.compare(0, 5, "file:") != 0) {
        why = "a clip is read from a file: URL only";
        return nullptr;
    }
    std::unique_ptr<AvMovieSource> movie = AvMovieSource::open(url, why);
    if (!movie)
        return nullptr;
    if (!movie->hasVideo()) {
        why = "the clip has no video";
        return nullptr;
    }
    // The constructor is private, so make_shared could not reach it.
    return std::shared_ptr<ClipFrameSource>(new ClipFrameSource(std::move(movie)));
}

ClipFrameSource::ClipFrameSource(std::unique_ptr<AvMovieSource> movie) : m_movie(std::move(movie)) {}

// Defined here, where AvMovieSource is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
ClipFrameSource::~ClipFrameSource() = default;

void ClipFrameSource::render(uint8_t* bgra, int32_t width, int32_t height, size_t bytesPerRow, uint64_t,
                             double seconds)
{
    const double length = double(m_movie->durationMicros()) / 1e6;
    // Loops the clip: 23.5 s into a 10 s clip shows 3.5 s. Without a positive length the time is
    // passed on unchanged.
    const double at = length > 0 ? std::fmod(seconds, length) : seconds;
    std::shared_ptr<PixelBuffer> picture = m_movie->pictureAt(at);
    if (!picture || picture->width() <= 0 || picture->height() <= 0) {
        for (int32_t y = 0; y < height; ++y) {
            uint8_t* row = bgra + size_t(y) * bytesPerRow;
            for (int32_t x = 0; x < width; ++x)
                std::memcpy(row + size_t(x) * 4, &kOpaqueBlack, 4);
        }
        return;
    }
    picture->lockBaseAddress();
    const uint8_t* from = picture->baseAddress();
    const size_t fromRow = size_t(picture->width()) * 4;
    for (int32_t y = 0; y < height; ++y) {
        // Multiplied in 64 bits before dividing: row 100 of 144 takes row 250 of a 360-row
        // picture. As y is below height, the result stays below the picture's height.
        const int32_t sourceY = int32_t(int64_t(y) * picture->height() / height);
        const uint8_t* source = from + size_t(sourceY) * fromRow;
        uint8_t* row = bgra + size_t(y) * bytesPerRow;
        // With equal widths no column needs scaling, so the row is copied whole.
        if (picture->width() == width) {
            std::memcpy(row, source, size_t(width) * 4);
            continue;
        }
        for (int32_t x = 0; x < width; ++x)
            std::memcpy(row + size_t(x) * 4, source + size_t(int64_t(x) * picture->width() / width) * 4, 4);
    }
    picture->unlockBaseAddress();
}

} // namespace host
