/*
 * Delivers a decoded picture by one of two routes: planes uploaded to a surface, or a YUV bitmap
 * made by the sink when no surface is found. The record keeps what the sink made, and its
 * holdsFrame gives the final answer.
 */
#include "player/media/video/VideoFrameOutput.h"

#include "player/media/video/DecodedPicture.h"
#include "player/media/video/VideoFrameRecord.h"
#include "player/media/video/VideoSink.h"
#include "player/media/video/YuvPixelSource.h"

namespace coreplayer {

namespace {

PlaneSurface* planeSurfaceFor(VideoFrameRecord& record, VideoSink& sink, int32_t width, int32_t height) {
    // A size with a 0 side asks for no surface and so takes the bitmap route.
    if (width == 0 || height == 0)
        return nullptr;
    // A provider's surface is not noted in the record, so by itself it does not make holdsFrame
    // true; a surface offered by the sink is noted and does.
    if (record.planeProvider) {
        if (PlaneSurface* surface = record.planeProvider->surfaceFor(width, height))
            return surface;
    }
    record.planeSurface = sink.offerPlaneSurface(width, height);
    return record.planeSurface;
}

void uploadToSurface(PlaneSurface& surface, const DecodedPicture& picture) {
    YuvPlanes planes;
    if (!picture.getPlanes(planes))
        return;
    if (surface.acceptStrides(planes.yStride, planes.uvStride, planes.aStride)) {
        surface.uploadPlanes(planes, picture.pictureHeight());
        surface.commit();
    }
}

void fillYuvBitmap(VideoFrameRecord& record, const DecodedPicture& picture, VideoSink& sink, int32_t width,
                   int32_t height, bool copy) {
    YuvPixelSource* source = sink.createYuvBitmap(width, height, 3);
    record.yuvBitmap = source;
    if (!source)
        return;
    source->setColorMatrix(record.colorMatrix == -1 ? 0 : record.colorMatrix, record.fullRange != 0);
    // A filled copy lets the decoder move on to its next picture. With a reference, the picture's
    // planes must stay alive and unchanged for as long as the bitmap reads them.
    if (copy)
        source->fillCopy(picture, width, height);
    else
        source->fillReference(picture, width, height);
}

} // namespace

bool outputVideoFrame(VideoFrameRecord& record, const DecodedPicture& picture, VideoSink& sink, int32_t width,
                      int32_t height, bool copy) {
    if (PlaneSurface* surface = planeSurfaceFor(record, sink, width, height))
        uploadToSurface(*surface, picture);
    else
        fillYuvBitmap(record, picture, sink, width, height, copy);
    return record.holdsFrame();
}

} // namespace coreplayer
