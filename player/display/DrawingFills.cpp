/*
 * Turns a drawing's fill records into RColor fills at the head of the object's chain. Each adder
 * goes through prepend, which links the fill and numbers it, then sets its colour or matrix and
 * prepares it if the context has a destination. Under a scale-9 mapping that last step is put off:
 * the outline has to be built first so that the fills' bounds are known, and prepareMapped then
 * finishes the new part of the chain.
 */
#include "player/display/DrawingFills.h"

#include <algorithm>
#include <cstring>

#include "player/display/DrawingFillMatrix.h"
#include "player/display/GraphicsCommandList.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/raster/shader/ShaderRunContext.h"

namespace coreplayer {

namespace {

// A drawing gradient's flags: the focal field, and above it the mode.
constexpr int32_t kModeShift = 9;
constexpr uint32_t kModeBits = 0xf;

} // namespace

// A transform whose flags are zero is kept as null, so the fills get either a transform with flags
// set or none.
DrawingFills::DrawingFills(RColor** fills, RasterContext* context, const ColorTransform* transform,
                           const MATRIX& objectMatrix, const Scale9Mapping* mapping, const CorePlayer* player)
    : m_fills(fills),
      m_context(context),
      m_transform(transform && transform->flags ? transform : nullptr),
      m_objectMatrix(objectMatrix),
      m_mapping(mapping),
      m_player(player)
{
}

// The new fill must take the old head as its successor before the head is overwritten, or the rest
// of the chain is lost. Numbers rise with each fill, so the chain runs from the highest to the
// lowest.
RColor* DrawingFills::prepend()
{
    auto* fill = new RColor;
    fill->setNextInList(*m_fills);
    *m_fills = fill;
    fill->setDepthKey(m_counter++);
    return fill;
}

RColor* DrawingFills::addSolid(uint32_t rgb, int32_t alpha)
{
    RColor* fill = prepend();
    fill->setSolid(m_transform, int32_t(rgb >> 16 & 0xff), int32_t(rgb >> 8 & 0xff), int32_t(rgb & 0xff), alpha);
    if (!m_mapping && m_context && m_context->hasDestination())
        fill->prepare(m_context);
    return fill;
}

RColor* DrawingFills::addClip()
{
    // Unlike the other kinds, a clip fill is prepared here even under a mapping.
    RColor* fill = prepend();
    fill->setKind(RColor::kClip);
    if (m_context && m_context->hasDestination())
        fill->prepare(m_context);
    return fill;
}

RColor* DrawingFills::add(const uint8_t* record)
{
    // Solid fills leave before the prepend below, since addSolid makes its own; a second one would
    // put an empty fill in the chain and use up a number. The record holds alpha times 100, so
    // 25500 gives 255 and 12750 gives 127.
    if (record[0] == GraphicsCommandList::kSolidFill)
        return addSolid(recordField<uint32_t>(record, 8), recordField<uint16_t>(record, 6) / 100);
    RColor* fill = prepend();
    const int32_t factor = m_context ? m_context->factor() : 1;
    switch (record[0]) {
    case GraphicsCommandList::kGradientFill:
        makeGradient(*fill, record);
        if (!m_mapping)
            setGradientFillMatrix(*fill, m_objectMatrix, nullptr, false, factor, m_player);
        break;
    case GraphicsCommandList::kBitmapFill:
        fill->setBitmap(m_transform, GraphicsCommandList::recordBitmap(record), *recordField<const MATRIX*>(record, 8),
                        record[6] != 0, record[7] != 0);
        if (!m_mapping)
            setBitmapFillMatrix(*fill, m_objectMatrix, nullptr, false, factor);
        break;
    default:
        if (ShaderRunContext* shader = GraphicsCommandList::recordShader(record)) {
            // The shader's matrix is set even under a mapping, because prepareMapped reworks
            // gradients and bitmaps and no other kind. Offset 8 holds a pointer that is
            // dereferenced here, so it must be valid for gradient, bitmap and shader records
            // alike.
            fill->setShader(m_transform, *recordField<const MATRIX*>(record, 8), &shader->interpreter());
            setShaderFillMatrix(*fill, m_objectMatrix, factor);
            break;
        }
        constexpr uint32_t placeholder = GraphicsCommandList::kShaderPlaceholder;
        fill->setSolid(m_transform, int32_t(placeholder >> 16 & 0xff), int32_t(placeholder >> 8 & 0xff), int32_t(placeholder & 0xff),
                       int32_t(placeholder >> 24));
    }
    if (!m_mapping && m_context && m_context->hasDestination())
        fill->prepare(m_context);
    return fill;
}

void DrawingFills::prepareMapped(const RColor* firstOldFill, bool boundsInDeviceUnits)
{
    const int32_t factor = m_context ? m_context->factor() : 1;
    // New fills sit in front of the old head, so the walk stops there; with a null firstOldFill it
    // covers the whole chain.
    for (RColor* fill = *m_fills; fill && fill != firstOldFill; fill = fill->nextInList()) {
        if (fill->kind() == RColor::kGradient || fill->kind() == RColor::kBitmap) {
            const RColor::Bounds& bounds = fill->bounds();
            // Without both boxes there is nothing to map between, and the fill is skipped
            // altogether: it keeps its matrix and is not prepared here.
            if (bounds.fill.isEmpty() || bounds.stroke.isEmpty())
                continue;
            MATRIX cell;
            MATRIX::mapRect(bounds.fill, bounds.stroke, cell, m_player);
            fill->releasePrepared();
            if (fill->kind() == RColor::kGradient)
                setGradientFillMatrix(*fill, m_objectMatrix, &cell, boundsInDeviceUnits, factor, m_player);
            else
                setBitmapFillMatrix(*fill, m_objectMatrix, &cell, boundsInDeviceUnits, factor);
        }
        if (m_context && m_context->hasDestination())
            fill->prepare(m_context);
    }
}

void DrawingFills::makeGradient(RColor& fill, const uint8_t* record) const
{
    const GradientRamp& ramp = *recordField<const GradientRamp*>(record, 16);
    GradientStops stops;
    // The count is capped at kMaxStops, but the ramp's arrays are copied whole, so the arrays in
    // GradientStops must be at least as large as the ramp's.
    stops.count = static_cast<uint8_t>(std::min(ramp.count, GradientStops::kMaxStops));
    std::memcpy(stops.ratios, ramp.ratios, sizeof ramp.ratios);
    std::memcpy(stops.colors, ramp.colors, sizeof ramp.colors);
    // The mode is the four bits from bit 9 up: flags of 0x600 give mode 3, and bits above the
    // field are dropped.
    const uint32_t flags = recordField<uint32_t>(record, 24);
    fill.setGradient(m_transform, recordField<uint16_t>(record, 6) == 1, static_cast<uint8_t>(flags >> kModeShift & kModeBits),
                     static_cast<int32_t>(flags & GraphicsCommandList::kFocalBits), *recordField<const MATRIX*>(record, 8),
                     stops);
}

} // namespace coreplayer
