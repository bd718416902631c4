#pragma once

// The way into a plane for decoders that write their frames themselves: a
// frame of the size set is locked for writing at a point, written and
// finished; the plane shows the latest finished frame through up to four
// pairs of corner records (where in the frame, where on the screen).

#include <cstdint>

#include "player/geom/SPoint.h"
#include "player/geom/SRect.h"

namespace coreplayer {

class SBitmapCore;

class DecoderFrameSink {
public:
    static constexpr int32_t kMostCorners = 4;

    virtual void setFrameSize(int32_t width, int32_t height) = 0;
    // The frame's pixel at the point and its row bytes; false when there is
    // no pixel there.
    virtual bool lockFrame(const SPOINT& point, uint8_t** pixels, int32_t* rowBytes) = 0;
    virtual void finishFrame() = 0;
    // The first count pairs are kept, at most four.
    virtual void setCorners(const SRECT* frameCorners, const SRECT* screenCorners, int32_t count) = 0;
    virtual void releaseFrames() = 0;
    // The latest frame's picture; null before the first.
    virtual SBitmapCore* latestFrameBitmap() = 0;
    // The kept pairs and their count.
    virtual int32_t corners(const SRECT** frameCorners, const SRECT** screenCorners) = 0;

protected:
    ~DecoderFrameSink() = default;
};

} // namespace coreplayer
