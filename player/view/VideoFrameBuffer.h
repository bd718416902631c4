#pragma once

// One frame of a software video plane: a 32-bit bitmap, made once per size
// and kept locked, into which a decoder's YUV 4:2:0 picture is converted
// (large pictures in bands over the idle background workers) or RGB rows
// are copied. The plane's lock guards the frame's state and its bitmap;
// the conversion itself runs outside it, each band writing rows of its own.

#include <array>
#include <cstdint>

#include "player/geom/SPoint.h"
#include "player/gpu/planes/BufferedVideoPlane.h"
#include "player/media/component/VideoOutputTargets.h"
#include "player/media/video/yuv/VideoColorSpace.h"
#include "player/media/video/yuv/YuvKernels.h"

namespace coreplayer {

class SBitmapCore;
class SoftwareVideoPlane;

// A decoded picture handed to a frame buffer.
struct VideoFrameDescription {
    YuvPlanes planes;
    int32_t colorSpace = kColorMatrixBt601;
    bool fullRange = false;
    int64_t timestamp = 0;
};

class VideoFrameBuffer final : public VideoPlaneBuffer, public VideoUploadTarget {
public:
    // Pictures of fewer rows convert on the calling thread alone.
    static constexpr int32_t kFewestBandedRows = 64;
    static constexpr int32_t kMostHelpers = 15;

    // A size of 0 makes no bitmap yet.
    VideoFrameBuffer(SoftwareVideoPlane& owner, int32_t width, int32_t height);
    ~VideoFrameBuffer() override;
    VideoFrameBuffer(const VideoFrameBuffer&) = delete;
    VideoFrameBuffer& operator=(const VideoFrameBuffer&) = delete;

    int32_t width() const override { return m_width; }
    int32_t height() const override { return m_height; }
    // A new size makes a new bitmap; one the plane handed out stays the
    // plane's. False when the bitmap could not be had.
    bool resize(int32_t width, int32_t height);

    // The picture converted from row 0 and finished; false without one.
    bool acceptFrame(const VideoFrameDescription* description);
    void frameReady(int64_t timestamp);
    void notReady();
    // Up to rowCount rows of the picture from firstRow, in the plane's
    // colour matrix; the planes point at the picture's row 0.
    void convertYuvRows(const YuvPlanes& planes, int32_t firstRow, int32_t rowCount);
    // Every row of the bitmap from rows of 32-bit pixels or of 3-byte
    // pixels, which are made opaque.
    void copyRows(const uint8_t* source, int32_t sourceStride, bool rgb24);
    // With software video forced the frame carries two short blue bars in
    // rows 1 to 4, on frames large enough to hold them.
    void finishFrame();
    // The pixel at the point, for a decoder to write the frame from there;
    // false when there is none.
    bool lockForWrite(const SPOINT& point, uint8_t** pixels, int32_t* rowBytes);
    // The bitmap, brought up to date with the pixels written since it was
    // last handed out.
    SBitmapCore* bitmap();

    // A media component's upload: ready, the picture's rows converted up
    // to the bitmap's height and its columns up to the bitmap's width, then
    // finished.
    bool lock(const SoftwareVideoFrame* frame) override;
    void uploadPlanes(const YuvPlanes& planes, int32_t bitmapHeight, int32_t width, int32_t height) override;
    void commit() override { finishFrame(); }

    bool ready() const { return m_ready; }
    bool edgeMarked() const { return m_edgeMarked; }
    int64_t timestamp() const { return m_timestamp; }
    int32_t colorSpace() const { return m_colorSpace; }
    bool fullRange() const { return m_fullRange; }
    // The matrix the last conversion used.
    int32_t converterMatrix() const;

private:
    // The bitmap goes, unless the plane took it.
    void dropBitmap();
    // The conversion table for the plane's colour coefficients.
    const YuvColorTable* converterForPlane();
    // convertYuvRows over the first columns of each row only.
    void convertYuvColumns(const YuvPlanes& planes, int32_t firstRow, int32_t rowCount, int32_t columns);

    SoftwareVideoPlane& m_owner;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_colorSpace = -1;
    bool m_fullRange = true;
    VideoColorSpace::Coefficients m_coefficients{};
    int64_t m_timestamp = 0;
    YuvColorTable* m_converter;
    SBitmapCore* m_bitmap = nullptr;
    bool m_ready = false;
    bool m_edgeMarked = false;
    bool m_dirty = false;
};

// Which conversion matrix a plane's Cb-to-blue factor stands for: with video
// range (a black level above 0) it is first taken back to full range.
int32_t colorMatrixForCoefficient(float cbToBlue, bool videoRange);

} // namespace coreplayer
