#pragma once

// One decoded picture as a video decoder hands it to the NetStream.

#include <cstdint>

namespace coreplayer {

class PlaneProvider;
class PlaneSurface;
class PlatformBitmap;
class StreamDecoder;
class YuvPixelSource;

struct VideoFrameRecord {
    int32_t timestamp = 0;
    YuvPixelSource* yuvBitmap = nullptr;
    PlatformBitmap* argbBitmap = nullptr;
    PlaneSurface* planeSurface = nullptr;
    PlaneProvider* planeProvider = nullptr;
    // -1 is taken as 0 (BT.601).
    int32_t colorMatrix = -1;
    uint8_t fullRange = 0;
    int32_t width = 0;
    int32_t height = 0;
    // The decoder that made the picture, recorded by the decode pipeline
    // (with a reference) so the picture goes back to it when let go.
    StreamDecoder* producer = nullptr;

    bool holdsFrame() const { return yuvBitmap || argbBitmap || planeSurface; }
};

} // namespace coreplayer
