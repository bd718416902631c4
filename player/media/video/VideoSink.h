#pragma once

// Where a stream's decoded pictures go: the NetStream's video output, which
// makes the bitmaps and plane surfaces the decoders fill.

#include <cstdint>

#include "player/media/video/yuv/YuvKernels.h"

namespace coreplayer {

class PlatformBitmap;
class YuvPixelSource;
struct VideoFrameRecord;

// A surface that takes YUV planes as they are, for the GPU.
class PlaneSurface {
public:
    virtual bool acceptStrides(int32_t yStride, int32_t uvStride, int32_t alphaStride) = 0;
    virtual void uploadPlanes(const YuvPlanes& planes, int32_t height) = 0;
    virtual void commit() = 0;

protected:
    ~PlaneSurface() = default;
};

class PlaneProvider {
public:
    // Null when it has none of that size.
    virtual PlaneSurface* surfaceFor(int32_t width, int32_t height) = 0;

protected:
    ~PlaneProvider() = default;
};

class VideoSink {
public:
    // Null when none can be made.
    virtual PlatformBitmap* createArgbBitmap(int32_t width, int32_t height, int32_t kind, int32_t flags) = 0;
    virtual YuvPixelSource* createYuvBitmap(int32_t width, int32_t height, int32_t kind) = 0;
    virtual PlaneSurface* offerPlaneSurface(int32_t width, int32_t height) = 0;
    // Takes back the pictures the record holds.
    virtual void releaseFrame(VideoFrameRecord& record) = 0;

protected:
    ~VideoSink() = default;
};

} // namespace coreplayer
