/*
 * Walks the records of a drawing list once and feeds a path sink, keeping the current fill, line
 * style and line fill as pointers into the list's buffer, which must therefore stay unchanged
 * during the run. Those pointers outlive a batch, while the indices of the objects made from them
 * don't: flush hands the objects to the mesh and zeroes the indices, and the reAdd methods then
 * build fresh objects in the next batch. m_start and m_last follow the open subpath, so that a
 * filled one can be closed before its fill ends or the batch is cut.
 */
#include "player/display/GpuDrawingConverter.h"

#include <cmath>
#include <cstring>

#include "player/display/CubicCurve.h"
#include "player/display/GraphicsCommandList.h"
#include "player/geom/SaturatingRound.h"
#include "player/render/bitmap/SBitmapCore.h"

namespace coreplayer {

namespace {

constexpr int32_t kBatchCapacity = 128;
// Cubics are measured a fifth of a twip per unit: 4 units there is 20 twips.
constexpr float kCubicMeasureScale = 0.2f;
constexpr float kCubicTolerance = 4;
// Gradient flags of a drawing list's gradient record.
constexpr uint32_t kLinearRgbFlag = 0x200;
constexpr uint32_t kReflectFlag = 0x800;
constexpr uint32_t kRepeatFlag = 0x1000;

// Alpha kept as percent times 255, colour 0xRRGGBB.
uint32_t solidArgb(uint16_t storedAlpha, uint32_t color)
{
    // Full alpha is stored as 25500 and gives 255, half is 12750 and gives 127. The mask keeps
    // stray high bits of the colour out of the alpha byte.
    return static_cast<uint32_t>(storedAlpha / 100) << 24 | (color & 0xffffff);
}

bool isLineFill(const uint8_t* record)
{
    return record[5] != 0;
}

bool isNoFill(const uint8_t* record)
{
    // Byte 4 is read for solid and gradient records alone; a bitmap or shader record always counts
    // as a fill.
    return (record[0] == GraphicsCommandList::kSolidFill || record[0] == GraphicsCommandList::kGradientFill) && record[4] != 0;
}

void makeGradient(const uint8_t* record, GpuFill& fill)
{
    fill.kind = GpuFill::kGradient;
    const uint32_t flags = recordField<uint32_t>(record, 24);
    const bool linear = recordField<uint16_t>(record, 6) == 1;
    const bool spreads = flags & (kReflectFlag | kRepeatFlag);
    // Only a radial gradient changes kind with its flags: a focal point or a reflecting or
    // repeating spread selects the focal kind, even when the focal ratio is 0.
    if (linear)
        fill.gradientKind = GpuFill::kLinear;
    else
        fill.gradientKind = (flags & GraphicsCommandList::kFocalBits) || spreads ? GpuFill::kFocalRadial : GpuFill::kRadial;
    // Reflect wins when both spread flags are set.
    fill.spread = flags & kReflectFlag ? GpuFill::kReflect : flags & kRepeatFlag ? GpuFill::kRepeat : GpuFill::kPad;
    // Nine bits, signed.
    const int32_t focal = static_cast<int32_t>((flags & GraphicsCommandList::kFocalBits) << 23) >> 23;
    // The shifts above copy bit 8 into the sign: 0x0ff gives 255/256, 0x100 gives -1 and 0x1ff
    // gives -1/256.
    fill.focalRatio = static_cast<float>(focal) / 256;
    fill.linearRgb = flags & kLinearRgbFlag;
    fill.matrix = *recordField<const MATRIX*>(record, 8);
    const GradientRamp& ramp = *recordField<const GradientRamp*>(record, 16);
    fill.stopCount = ramp.count;
    // Whole arrays are copied whatever the stop count, so the ramp's arrays must be at least as
    // large as the fill's.
    std::memcpy(fill.ratios, ramp.ratios, sizeof fill.ratios);
    std::memcpy(fill.colors, ramp.colors, sizeof fill.colors);
}

} // namespace

std::unique_ptr<GpuFill> GpuDrawingConverter::makeFill(const uint8_t* record)
{
    auto fill = std::make_unique<GpuFill>();
    switch (record[0]) {
    case GraphicsCommandList::kSolidFill:
        fill->argb = solidArgb(recordField<uint16_t>(record, 6), recordField<uint32_t>(record, 8));
        break;
    case GraphicsCommandList::kGradientFill:
        makeGradient(record, *fill);
        break;
    case GraphicsCommandList::kBitmapFill:
        fill->kind = GpuFill::kBitmap;
        // The byte has the opposite sense: 0 means repeat.
        fill->repeat = record[6] == 0;
        fill->smooth = record[7] != 0;
        fill->matrix = *recordField<const MATRIX*>(record, 8);
        // The texture is made from pixels a decode may still be writing.
        fill->bitmap = GraphicsCommandList::recordBitmap(record);
        if (fill->bitmap)
            fill->bitmap->ensureBits();
        break;
    default:
        fill->argb = GraphicsCommandList::kShaderPlaceholder;
    }
    return fill;
}

std::unique_ptr<GpuStroke> GpuDrawingConverter::makeStroke(const uint8_t* lineStyle, const uint8_t* lineFill)
{
    auto stroke = std::make_unique<GpuStroke>();
    const uint16_t flags = recordField<uint16_t>(lineStyle, 6);
    stroke->width = recordField<uint16_t>(lineStyle, 8);
    stroke->miterLimit = recordField<uint16_t>(lineStyle, 4);
    // Joint and caps are two-bit fields side by side: flags 0x250 give joint 1, start cap 1 and
    // end cap 2.
    stroke->joint = flags >> 4 & 3;
    stroke->startCap = flags >> 6 & 3;
    stroke->endCap = flags >> 8 & 3;
    stroke->scaleMode = flags & GraphicsCommandList::kScaleModeMask;
    // The fill is copied into the stroke, since the temporary object from makeFill ends with this
    // statement.
    if (lineFill)
        stroke->fill = *makeFill(lineFill);
    else
        stroke->fill.argb = solidArgb(recordField<uint16_t>(lineStyle, 10), recordField<uint32_t>(lineStyle, 12));
    return stroke;
}

GpuMeshList GpuDrawingConverter::convert(const GraphicsCommandList& list, GpuPathSink& sink, DrawingGeometryEmitter& emitter)
{
    GpuDrawingConverter converter(sink, emitter);
    return converter.run(list);
}

GpuMeshList GpuDrawingConverter::run(const GraphicsCommandList& list)
{
    m_fills.reserve(kBatchCapacity);
    m_strokes.reserve(kBatchCapacity);
    openPath();
    const uint8_t* previous = nullptr;
    const uint8_t* record = list.buffer();
    // Byte 1 holds the record's length in units of four bytes. previous is set before record
    // advances, and unhandled records are stepped over in the same way but still become previous.
    for (int32_t i = 0; i < list.recordCount(); ++i, previous = record, record += record[1] * 4) {
        switch (record[0]) {
        case GraphicsCommandList::kMoveTo:
            moveTo(record);
            break;
        case GraphicsCommandList::kLineTo:
        case GraphicsCommandList::kCurveTo:
            lineOrCurve(record);
            break;
        case GraphicsCommandList::kCubicTo:
            cubicTo(record);
            break;
        case GraphicsCommandList::kLineStyle:
            lineStyle(record);
            break;
        case GraphicsCommandList::kEndFill:
            endFill();
            break;
        case GraphicsCommandList::kPath:
        case GraphicsCommandList::kTriangles:
            geometry(list, record, previous);
            break;
        case GraphicsCommandList::kSolidFill:
        case GraphicsCommandList::kGradientFill:
        case GraphicsCommandList::kBitmapFill:
        case GraphicsCommandList::kShaderFill:
            fill(record);
            break;
        default:
            break;
        }
    }
    flush();
    // A member isn't moved implicitly on return, and the list holds unique owners that can't be
    // copied.
    return std::move(m_result);
}

void GpuDrawingConverter::moveTo(const uint8_t* record)
{
    leaveGeometryPhase();
    // A fill needs a closed outline, so the missing side is drawn before the pen leaves. Without a
    // fill the subpath stays open, as a stroke alone shows its gap.
    if (m_fill && !(m_last == m_start))
        closeSubpath();
    // Such a record only closes the filled subpath; the pen and the subpath's start stay where
    // they are.
    if (record[2])
        return;
    if (m_line && !m_fill) {
        // The test comes before the increment, so starting from 0 the batch takes 513 counted
        // moves and the next one cuts it. The cut needs no reAddFill, as no fill is current here.
        if (m_counter > kMaxStrokeMoves) {
            flush();
            openPath();
            m_counter = 0;
        } else {
            ++m_counter;
        }
    }
    // After a cut this builds the stroke anew; otherwise it selects the existing one again.
    reAddStroke();
    m_start = m_last = Point{recordField<int32_t>(record, 4), recordField<int32_t>(record, 8)};
    m_sink.moveTo(m_last.x, m_last.y);
}

void GpuDrawingConverter::lineOrCurve(const uint8_t* record)
{
    leaveGeometryPhase();
    if (record[0] == GraphicsCommandList::kLineTo) {
        m_last = Point{recordField<int32_t>(record, 4), recordField<int32_t>(record, 8)};
        m_sink.lineTo(m_last.x, m_last.y);
        return;
    }
    m_last = Point{recordField<int32_t>(record, 12), recordField<int32_t>(record, 16)};
    m_sink.curveTo(recordField<int32_t>(record, 4), recordField<int32_t>(record, 8), m_last.x, m_last.y);
}

void GpuDrawingConverter::cubicTo(const uint8_t* record)
{
    leaveGeometryPhase();
    const auto point = [record](int32_t offset) {
        return FloatPoint{static_cast<float>(recordField<int32_t>(record, offset)),
                          static_cast<float>(recordField<int32_t>(record, offset + 4))};
    };
    // The record holds two control points and the end; the curve starts at the pen, so m_last must
    // be current before this.
    const CubicCurve cubic{FloatPoint{static_cast<float>(m_last.x), static_cast<float>(m_last.y)}, point(4), point(12), point(20)};
    CubicApproximation pieces;
    MATRIX::setScaleFloat(pieces.measure, kCubicMeasureScale, kCubicMeasureScale);
    approximateCubic(cubic, 0, kCubicTolerance, pieces);
    const auto round = [](float v) { return saturatingRound(v); };
    for (int32_t i = 0; i < pieces.count; ++i) {
        const QuadraticPiece& piece = pieces.pieces[static_cast<size_t>(i)];
        m_sink.curveTo(round(piece.control.x), round(piece.control.y), round(piece.anchor.x), round(piece.anchor.y));
    }
    // The pen takes the record's exact integers, not the rounded end of the last piece, so errors
    // don't build up over successive curves.
    m_last = Point{recordField<int32_t>(record, 20), recordField<int32_t>(record, 24)};
}

void GpuDrawingConverter::lineStyle(const uint8_t* record)
{
    if (m_line) {
        // Deselects the old stroke but leaves its object in the batch, where segments already
        // drawn refer to it by index.
        m_sink.setStroke(0);
        m_lineFill = nullptr;
    }
    if (record[2]) {
        m_line = nullptr;
        return;
    }
    m_line = record;
    // A line fill belongs to the style it followed; the new style starts with its plain colour.
    m_lineFill = nullptr;
    addStroke();
}

void GpuDrawingConverter::endFill()
{
    if (m_fill) {
        if (!(m_last == m_start))
            closeSubpath();
        m_sink.setFill(0, true);
        // Lets the next fill record count as a fill change although m_fill is now null.
        m_pendingClose = true;
        m_fill = nullptr;
        m_fillIndex = 0;
    }
    // Runs even without a current fill, so later segments start a subpath at the pen.
    moveToLast();
}

void GpuDrawingConverter::fill(const uint8_t* record)
{
    if (isLineFill(record)) {
        if (m_line) {
            m_lineFill = record;
            // Adds a second stroke object with the fill in place of the colour; the one made by
            // lineStyle keeps its index.
            addStroke();
        }
        return;
    }
    // A fill of no colour only ends the one before it.
    if (isNoFill(record)) {
        endFill();
        return;
    }
    if (m_fill || m_line || m_pendingClose) {
        // A current line always cuts the batch. Without one, 512 changes are counted from 0 and
        // the next cuts. flush must run while m_fill is still the old fill, because it closes that
        // fill's subpath.
        if (m_counter > kMaxFillChanges || m_line) {
            flush();
            openPath();
            m_counter = 0;
        } else {
            if (m_fill && !(m_last == m_start))
                closeSubpath();
            ++m_counter;
        }
    }
    moveToLast();
    m_pendingClose = false;
    addFill(record);
    // The cut above zeroed the stroke index, so a current line gets a new object in this batch.
    reAddStroke();
}

void GpuDrawingConverter::geometry(const GraphicsCommandList& list, const uint8_t* record, const uint8_t* previous)
{
    const bool continuesPath = record[0] == GraphicsCommandList::kPath && record[24];
    const bool followsPath = previous && previous[0] == GraphicsCommandList::kPath;
    // The batch is kept only for a path record marked as a continuation directly after another
    // path record; triangles always start a new one.
    if (!m_afterGeometry || !(continuesPath && followsPath)) {
        flush();
        openPath();
        reAddFill();
        reAddStroke();
    }
    if (const PathStorage* store = list.geometryStore()) {
        // Indices count from 1, hence the subtraction. The emitter may append to m_fills while it
        // holds the fill pointer: growth moves the owning pointers, not the fills themselves.
        const DrawingGeometryStyle style{m_fillIndex, m_strokeIndex,
                                         m_fillIndex ? m_fills[static_cast<size_t>(m_fillIndex - 1)].get() : nullptr,
                                         &m_fills};
        if (record[0] == GraphicsCommandList::kPath)
            m_emitter.emitPath(*store, record, m_sink, style);
        else
            m_emitter.emitTriangles(*store, record, m_sink, style);
    }
    m_afterGeometry = true;
    m_counter = 0;
}

void GpuDrawingConverter::openPath()
{
    m_sink.beginPath(true, true);
}

void GpuDrawingConverter::flush()
{
    // Must come before finishPath, while the sink still takes segments for this path.
    if (m_fill && !(m_last == m_start))
        closeSubpath();
    std::unique_ptr<GpuMeshHolder> mesh = m_sink.finishPath();
    // When the path yields no mesh, the batch's fills and strokes are dropped by the clear calls
    // below.
    if (mesh && !mesh->empty()) {
        for (size_t i = 0; i < m_fills.size(); ++i)
            mesh->addFill(static_cast<int32_t>(i + 1), std::move(m_fills[i]));
        for (size_t i = 0; i < m_strokes.size(); ++i)
            mesh->addStroke(static_cast<int32_t>(i + 1), std::move(m_strokes[i]));
        m_result.push_back(std::move(mesh));
    }
    m_fills.clear();
    m_strokes.clear();
    // Zero tells reAddFill and reAddStroke to build new objects; m_fill and m_line stay set for
    // them. No path is open after this, so a caller that goes on drawing must call openPath.
    m_fillIndex = 0;
    m_strokeIndex = 0;
}

void GpuDrawingConverter::leaveGeometryPhase()
{
    // Segments call this first, so that they don't join the path of stored geometry; after the
    // first one it does nothing until the next geometry record.
    if (!m_afterGeometry)
        return;
    flush();
    openPath();
    reAddFill();
    reAddStroke();
    m_afterGeometry = false;
}

void GpuDrawingConverter::closeSubpath()
{
    m_sink.lineTo(m_start.x, m_start.y);
}

void GpuDrawingConverter::moveToLast()
{
    m_sink.moveTo(m_last.x, m_last.y);
    // A later closing line then returns to this point, not to the start of the previous subpath.
    m_start = m_last;
}

void GpuDrawingConverter::addFill(const uint8_t* record)
{
    m_fill = record;
    m_fills.push_back(makeFill(record));
    // The size after the push is the index counted from 1, and it stays right when the emitter has
    // added fills of its own.
    m_fillIndex = static_cast<int32_t>(m_fills.size());
    m_sink.setFill(m_fillIndex, false);
}

void GpuDrawingConverter::addStroke()
{
    m_strokes.push_back(makeStroke(m_line, m_lineFill));
    m_strokeIndex = static_cast<int32_t>(m_strokes.size());
    m_sink.setStroke(m_strokeIndex);
}

void GpuDrawingConverter::reAddFill()
{
    if (!m_fill)
        return;
    // Index 0 means the current batch has no object for this fill; otherwise the existing one is
    // selected again without a duplicate.
    if (!m_fillIndex) {
        addFill(m_fill);
        return;
    }
    m_sink.setFill(m_fillIndex, false);
}

void GpuDrawingConverter::reAddStroke()
{
    // Tested before the index, which can still name an old stroke after the line style was ended.
    if (!m_line)
        return;
    if (!m_strokeIndex) {
        addStroke();
        return;
    }
    m_sink.setStroke(m_strokeIndex);
}

} // namespace coreplayer
