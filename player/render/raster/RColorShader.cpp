// Shader fills: every pixel's colour from the fill's shader program, a span
// at a time, composited over what lies below.

#include <algorithm>
#include <cmath>

#include "player/render/raster/BlendModes.h"
#include "player/render/raster/ColorTransformTable.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/LayerStack.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/raster/ScratchRun.h"
#include "player/render/raster/shader/ShaderInterpreter.h"
#include "player/render/raster/shader/ShaderSpan.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

constexpr int32_t kPiece = 256;

// Half of what a unit step falls short of one pixel, so that a scaled
// fill's pixel centres stay centred.
int32_t startOffset(int32_t p, int32_t q)
{
    const double length = std::sqrt(double(p) * p + double(q) * q);
    return std::min({p, q, 0}) - int32_t(std::lrint((65536 - length) / 2));
}

} // namespace

// The program writes a run of 256 16-bit pixels; every input slot steps one
// pixel along x and one row along y unless a span says otherwise.
void RColor::setShader(const ColorTransform* transform, const MATRIX& matrix, ShaderInterpreter* interpreter)
{
    setKind(kShader);
    ShaderFill& record = *shaderFill();
    record.fillMatrix = matrix;
    if (transform)
        record.transform = *transform;
    record.interpreter = interpreter;
    m_blend = kTransparent;
    if (!interpreter)
        return;
    ShaderInputDescriptor& output = interpreter->descriptor(0);
    output.width = kPiece;
    output.height = 1;
    output.info = ShaderInputDescriptor::infoOf(ShaderInputDescriptor::kWide, 4, kPiece * sizeof(WidePixel));
    output.data = nullptr;
    for (int32_t slot = 0; slot < ShaderInterpreter::kSlots; ++slot) {
        interpreter->setSlotValue(slot, ShaderInterpreter::kDx, 1);
        interpreter->setSlotValue(slot, ShaderInterpreter::kDy, 0);
        interpreter->setSlotValue(slot, ShaderInterpreter::kRowDx, 0);
        interpreter->setSlotValue(slot, ShaderInterpreter::kRowDy, 1);
        interpreter->setSlotValue(slot, ShaderInterpreter::kOffsetX, -0.5f);
        interpreter->setSlotValue(slot, ShaderInterpreter::kOffsetY, -0.5f);
        interpreter->setSlotFlags(slot, interpreter->slotFlags(slot) & ~ShaderInterpreter::kStreamed);
    }
}

void RColor::prepareShader()
{
    ShaderFill& r = *shaderFill();
    const MATRIX& m = r.deviceToFill;
    r.startX = startOffset(m.a, m.c);
    r.startY = startOffset(m.b, m.d);
    r.table = static_cast<ColorTransformTable*>(TVgc::systemAlloc(sizeof(ColorTransformTable)));
    if (!buildColorTransformTable(m_context->swfVersion(), &r.transform, true, *r.table)) {
        TVgc::systemFree(r.table);
        r.table = nullptr;
    }
    m_drawRun = drawNothing;
    m_blendRun = shaderBlendRun;
    m_pixelColor = shaderPixel;
}

void RColor::releaseShader()
{
    ShaderFill& r = *shaderFill();
    r.interpreter = nullptr;
    TVgc::systemFree(r.table);
    r.table = nullptr;
}

static_assert(RasterContext::kMainPartShaderSlot < ShaderInterpreter::kInstances,
              "every band and the main part paint through instances of their own");

// A band paints through its own interpreter instance, refreshed from the
// fill's.
void* RColor::shaderBandRecord(RasterContext& band) const
{
    const ShaderFill& main = *static_cast<const ShaderFill*>(m_kindData);
    auto* copy = new (band.tempAlloc().alloc(sizeof(ShaderFill), false)) ShaderFill(main);
    copy->interpreter = main.interpreter ? main.interpreter->forBand(band.shaderInstanceSlot()) : nullptr;
    return copy;
}

namespace {

// The fill's own record paints the main context's part of a banded pass
// through an instance of its own (a band copy's is its band's already).
ShaderInterpreter* paintingInterpreter(const ShaderFill& record, const RasterContext& context)
{
    const int32_t slot = context.shaderInstanceSlot();
    return record.interpreter && context.bandIndex() < 0 && slot != 0 ? record.interpreter->forBand(slot)
                                                                      : record.interpreter;
}

} // namespace

void RColor::shaderBlendRun(RColor& fill, int32_t x0, int32_t x1, WidePixel* buffer)
{
    const ShaderFill& r = *static_cast<const ShaderFill*>(fill.m_kindData);
    ShaderInterpreter* interpreter = paintingInterpreter(r, *fill.m_context);
    ScratchRun<kPiece> storage;
    WidePixel* scratch = storage.data();
    for (int32_t start = x0; start < x1; start += kPiece) {
        const int32_t n = std::min(x1 - start, kPiece);
        shaderSpan(r, interpreter, fill.m_context->row().rowY, start, start + n, scratch);
        if (fill.m_layerStack)
            fill.m_layerStack->applyTables(scratch, n);
        blendSpanWithMode(scratch, buffer + (start - x0), n, fill.m_blend, false, fill.m_blendShader);
    }
}

void RColor::shaderPixel(RColor& fill, int32_t x)
{
    const ShaderFill& r = *static_cast<const ShaderFill*>(fill.m_kindData);
    shaderSpan(r, paintingInterpreter(r, *fill.m_context), fill.m_context->row().rowY, x, x + 1, &fill.m_color);
}

} // namespace coreplayer
