#include "player/gpu/GLUtilities.h"

#include <algorithm>

namespace coreplayer {

namespace {

constexpr int32_t kCopyChunk = 256;

constexpr uint8_t kBayer[4][4] = {
    {0, 8, 2, 10},
    {12, 4, 14, 6},
    {3, 11, 1, 9},
    {15, 7, 13, 5},
};

// Codecs whose key frames their first bytes tell.
constexpr int32_t kPictureHeaderCodec = 2;
constexpr int32_t kFrameTypeBitCodec = 4;

// The 8.8 step of a source side over a destination side, in 64 bits so that
// large pictures do not wrap.
int64_t fixedStep(int32_t source, int32_t destination)
{
    return int64_t(source) * 256 / destination;
}

void copyRow(PixelRows& source, PixelRows& destination, int32_t sourceRow, int32_t row)
{
    uint32_t chunk[kCopyChunk];
    for (int32_t x = 0; x < destination.width(); x += kCopyChunk) {
        const int32_t count = std::min(kCopyChunk, destination.width() - x);
        source.readRow(x, sourceRow, chunk, count);
        destination.writeRow(x, row, chunk, count);
    }
}

void stretchRow(PixelRows& source, PixelRows& destination, int32_t sourceRow, int32_t row)
{
    const int64_t step = fixedStep(source.width(), destination.width());
    int64_t sourceX = 0;
    for (int32_t x = 0; x < destination.width(); ++x, sourceX += step) {
        uint32_t pixel = 0;
        source.readRow(int32_t(sourceX >> 8), sourceRow, &pixel, 1);
        destination.writeRow(x, row, &pixel, 1);
    }
}

uint32_t addSaturating(uint32_t pixel, uint32_t amount)
{
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        const uint32_t channel = std::min<uint32_t>((pixel >> shift & 0xff) + amount, 0xff);
        out |= channel << shift;
    }
    return out;
}

// The picture header's type field: the frame is a key frame when its byte
// and the top three bits of the next are clear. Where it lies depends on
// the kind of the size field before it.
bool isKeyPicture(const uint8_t* data, int32_t length)
{
    if (length < 5)
        return false;
    const int32_t sizeKind = data[3] >> 5;
    const int32_t at = sizeKind == 0 ? 3 : sizeKind == 1 ? 5 : 1;
    // A header cut short starts no frame at all.
    if (at + 1 >= length)
        return false;
    return data[at] == 0 && (data[at + 1] >> 5) == 0;
}

} // namespace

void rescaleRows(PixelRows& source, PixelRows& destination)
{
    if (destination.width() <= 0 || destination.height() <= 0 || source.width() <= 0 || source.height() <= 0)
        return;
    const int64_t rowStep = fixedStep(source.height(), destination.height());
    const bool sameWidth = source.width() == destination.width();
    for (int32_t row = 0; row < destination.height(); ++row) {
        const int32_t sourceRow = int32_t(row * rowStep / 256);
        if (sameWidth)
            copyRow(source, destination, sourceRow, row);
        else
            stretchRow(source, destination, sourceRow, row);
    }
}

void addOrderedDither(uint32_t* pixels, int32_t x, int32_t y, int32_t count)
{
    const uint8_t* values = kBayer[y & 3];
    for (int32_t i = 0; i < count; ++i)
        pixels[i] = addSaturating(pixels[i], values[(x + i) & 3]);
}

int32_t frameWidth(const VideoFrameSource& source)
{
    const VideoFrameImage* frame = source.currentFrame();
    return frame ? frame->width : 0;
}

int32_t frameHeight(const VideoFrameSource& source)
{
    const VideoFrameImage* frame = source.currentFrame();
    return frame ? frame->height : 0;
}

const VideoFrameImage* frameWithPixels(const VideoFrameSource& source)
{
    const VideoFrameImage* frame = source.currentFrame();
    return frame && frame->pixels ? frame : nullptr;
}

bool isKeyFrame(int32_t codec, const uint8_t* data, int32_t length)
{
    switch (codec) {
    case kFrameTypeBitCodec:
        return length > 0 && !(data[0] & 0x80);
    case kPictureHeaderCodec:
        return isKeyPicture(data, length);
    default:
        return true;
    }
}

} // namespace coreplayer
