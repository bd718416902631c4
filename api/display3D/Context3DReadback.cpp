// Context3D's drawToBitmapData: the back buffer, or a rectangle of it,
// copied into a BitmapData at a point.

#include <algorithm>
#include <cmath>

#include "api/display/graphics/BitmapDataObject.h"
#include "api/display3D/Context3DObject.h"
#include "api/display3D/Context3DScriptErrors.h"
#include "api/geom/PointObject.h"
#include "api/geom/RectangleObject.h"
#include "player/core/telemetry/TelemetryNestedRecords.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/gpu/device3d/Context3DDevice.h"
#include "player/gpu/device3d/Context3DTelemetry.h"
#include "player/gpu/device3d/Context3DValidation.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/surface/PlatformBitmap.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrOffsetOutside = 3802;
constexpr int32_t kErrInvalidBitmapData = 2015;
// Compared with the version ceiling. Below 61 the rectangle and point are still checked, but the
// copy ignores them and puts the back buffer at the bitmap's top left corner.
constexpr int32_t kFirstPlacedReadbackVersion = 61;

// A rectangle value as a count within 0..limit: NaN and infinities never
// reach the conversion unclamped.
uint32_t clampedSide(double value, uint32_t limit)
{
    // Written as a negated comparison so that NaN, which fails every comparison, lands here too.
    if (!(value > 0))
        return 0;
    // The limit is tested before the cast, as converting a double too large for uint32_t is
    // undefined. With limit 800, 10.7 gives 10 and infinity gives 800.
    return value >= double(limit) ? limit : uint32_t(value);
}

// Each pixel's alpha raised to its largest colour byte, so that the copy
// reads as valid premultiplied colour.
void raiseAlphaToColour(PlatformBitmap& bitmap, const SRECT& area)
{
    uint8_t* base = bitmap.getBits();
    if (!base)
        return;
    const int32_t rowBytes = bitmap.getRowBytes();
    for (int32_t y = area.ymin; y < area.ymax; ++y) {
        // The row offset is computed in 64 bits so that a large bitmap cannot overflow it. A pixel
        // with colour bytes 10, 200, 30 and alpha 128 ends with alpha 200.
        uint8_t* pixel = base + int64_t(y) * rowBytes + int64_t(area.xmin) * 4;
        for (int32_t x = area.xmin; x < area.xmax; ++x, pixel += 4)
            pixel[3] = std::max({pixel[3], pixel[0], pixel[1], pixel[2]});
    }
}

} // namespace

void Context3DObject::drawToBitmapData(Context3DObject* self, BitmapDataObject* destination,
                                       RectangleObject* sourceRect, PointObject* destPoint, razuvez::MethodEnv* env)
{
    self->checkNotDisposed(env);
    // Comes before the null check, so pending work is finished even when the call then fails on
    // its destination.
    self->m_device->finishPendingWork();
    PlayerToplevel::from(env->toplevel())->checkNotNull(destination, "destination");
    Context3DScriptErrors errors(env);
    Context3DDevice& device = *self->m_device;
    const double backWidth = device.backBufferWidth();
    const double backHeight = device.backBufferHeight();
    if (sourceRect) {
        const double x = sourceRect->x();
        const double y = sourceRect->y();
        // Past the edge is an error, on the edge is not: with a back buffer 800 wide, x 801 raises
        // 3802 while 800 passes and returns quietly below. A negative width also passes here, a
        // NaN one does not.
        if (std::isnan(sourceRect->width()) || std::isnan(sourceRect->height()) || std::isnan(x) || std::isnan(y) ||
            x > backWidth || y > backHeight || x < 0 || y < 0)
            errors.raise(Context3DErrorSink::kArgumentError, kErrOffsetOutside, {});
    }
    const int32_t bitmapWidth = BitmapDataObject::getWidth(destination, env);
    const int32_t bitmapHeight = BitmapDataObject::getHeight(destination, env);
    if (destPoint) {
        const double x = destPoint->x();
        const double y = destPoint->y();
        if (std::isnan(x) || std::isnan(y) || x > bitmapWidth || y > bitmapHeight || x < 0 || y < 0)
            errors.raise(Context3DErrorSink::kArgumentError, kErrOffsetOutside, {});
    }
    // Requests that cover no pixel end here without an error. This has to follow both argument
    // checks, so that a bad point raises even when the source rectangle is empty.
    if ((sourceRect && (sourceRect->x() == backWidth || sourceRect->y() == backHeight || !(sourceRect->width() > 0) ||
                        !(sourceRect->height() > 0))) ||
        (destPoint && (destPoint->x() == bitmapWidth || destPoint->y() == bitmapHeight)) ||
        !self->m_backBufferConfigured)
        return;
    BitmapDataCore* core = destination->core();
    if (!core)
        errors.raise(Context3DErrorSink::kArgumentError, kErrInvalidBitmapData, {});
    // The device hands out its state as const; the cast gives the two validators a writable
    // reference.
    DeviceRenderState& state = const_cast<DeviceRenderState&>(device.state());
    context3d_validation::validateRenderTargets(device, state, &errors);
    context3d_validation::validateClears(device, state, &errors);
    core->syncToPlatformBitmap();
    PlatformBitmap* bitmap = core->surface();
    if (!bitmap)
        errors.raise(Context3DErrorSink::kArgumentError, kErrInvalidBitmapData, {});
    // A failed lock ends the call quietly, before any readback state is set on the device.
    if (!bitmap->lock(nullptr))
        return;

    // What the copy covers: the source rectangle within the back buffer,
    // placed at the point within the bitmap.
    const uint32_t fullWidth = uint32_t(device.backBufferWidth());
    const uint32_t fullHeight = uint32_t(device.backBufferHeight());
    uint32_t sourceX = 0, sourceY = 0, sourceW = fullWidth, sourceH = fullHeight, pointX = 0, pointY = 0;
    const bool placed = Context3DScriptErrors::swfVersionCeiling() >= kFirstPlacedReadbackVersion;
    if (placed && sourceRect) {
        sourceX = clampedSide(sourceRect->x(), fullWidth);
        sourceY = clampedSide(sourceRect->y(), fullHeight);
        sourceW = clampedSide(sourceRect->width(), fullWidth);
        sourceH = clampedSide(sourceRect->height(), fullHeight);
    }
    if (placed && destPoint) {
        pointX = clampedSide(destPoint->x(), uint32_t(bitmapWidth));
        pointY = clampedSide(destPoint->y(), uint32_t(bitmapHeight));
    }
    // The back end copies what fits both the back buffer and the bitmap:
    // the rectangle the alpha fix-up covers.
    const uint32_t width =
        std::min({sourceW, fullWidth - std::min(sourceX, fullWidth), uint32_t(bitmapWidth) - pointX});
    // Neither subtraction can wrap: sourceY is capped at fullHeight, and pointY was clamped to the
    // bitmap's height. With back buffer height 600, sourceY 500, sourceH 200, bitmap height 90 and
    // pointY 10, the smallest of 200, 100 and 80 is 80 rows.
    const uint32_t height =
        std::min({sourceH, fullHeight - std::min(sourceY, fullHeight), uint32_t(bitmapHeight) - pointY});
    if (placed) {
        device.setReadbackRect(sourceX, sourceY, width, height);
        device.setReadbackPoint(pointX, pointY);
    }
    if (device.drawToBitmapData(*bitmap)) {
        // xmax and ymax are exclusive, as the loops of raiseAlphaToColour expect. Only the copied
        // area is changed and invalidated.
        SRECT written;
        written.xmin = int32_t(pointX);
        written.ymin = int32_t(pointY);
        written.xmax = int32_t(pointX + width);
        written.ymax = int32_t(pointY + height);
        raiseAlphaToColour(*bitmap, written);
        core->invalidateRect(written, true);
    }
    // The rectangle and point are state of the device, so they are zeroed after success and
    // failure alike and do not outlast this call.
    if (placed) {
        device.setReadbackRect(0, 0, 0, 0);
        device.setReadbackPoint(0, 0);
    }
    // Pairs with the lock above; an early return added between the two would leave the bitmap
    // locked.
    bitmap->unlock();
    device.resetDrawCalls();
    recordCall<Context3D_drawToBitmapDataRecord>(self->telemetry(), ".3d.as.Context3D.drawToBitmapData");
}

} // namespace coreplayer::api
