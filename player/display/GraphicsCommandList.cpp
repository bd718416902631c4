/*
 * Builds a drawing one record at a time: an append reserves zeroed words with beginRecord, writes
 * its fields at fixed byte offsets, widens the bounds if it draws geometry, and ends in
 * finishAppend, which makes the record count. Pen, line width and miter limit are left by earlier
 * appends for later ones, so a line style must come before the geometry it is to pad. Paths and
 * triangles hold offsets into a shared PathStorage, while gradient, bitmap and shader fills hold
 * owned heap pointers inside the buffer. Clearing, copying and a failed growth therefore walk the
 * records to free or duplicate those pointers. GPU meshes are caches of the finished records,
 * dropped whenever these change.
 */
#include "player/display/GraphicsCommandList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "player/display/BoundPixels.h"
#include "player/display/PathBounds.h"
#include "player/display/PathStorage.h"
#include "player/display/SObject.h"
#include "player/geom/SaturatingRound.h"
#include "player/gpu/GpuDrawing.h"
#include "player/gpu/GpuResourceList.h"
#include "player/render/raster/shader/ShaderRunContext.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

// Below this version a stroke pads by the whole line width and the fill
// bounds are the stroke bounds.
constexpr int32_t kFirstVersionWithHalfWidthPadding = 8;

// Goes through memcpy because records start on 4-byte boundaries: after a 3-word record the next
// starts at byte 12, so its pointer field at offset 8 lands on byte 20, which is not 8-aligned.
// recordField is the matching read.
template <typename T>
void storeAt(uint32_t* record, int32_t byteOffset, T value)
{
    std::memcpy(reinterpret_cast<uint8_t*>(record) + byteOffset, &value, sizeof value);
}

// The result runs from 0 to 25500, a percentage times 255 with the fraction cut off: 50 gives
// 12750. It fits 16 bits and keeps more precision than a plain alpha byte.
uint16_t alphaTimes255(double percent)
{
    // Written as a negated comparison so that NaN gives 0 along with zero and negative values.
    if (!(percent > 0))
        return 0;
    return static_cast<uint16_t>(std::min(percent, 100.0) * 255);
}

void includeValue(int32_t& low, int32_t& high, double value)
{
    const int32_t v = saturatingRound(value);
    low = std::min(low, v);
    high = std::max(high, v);
}

SRECT rectOfPoints(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    SRECT r;
    r.xmin = std::min(x0, x1);
    r.xmax = std::max(x0, x1);
    r.ymin = std::min(y0, y1);
    r.ymax = std::max(y0, y1);
    return r;
}

// The quadratic's extreme along one axis, where its derivative vanishes inside the curve.
void includeQuadraticExtreme(int32_t& low, int32_t& high, double p0, double p1, double p2)
{
    // Zero means the derivative is constant, so the curve runs one way along this axis and its end
    // points already bound it. The caller must have put both end points in the range beforehand.
    const double denominator = p0 - 2 * p1 + p2;
    if (denominator == 0)
        return;
    // For p0 = 0, p1 = 100, p2 = 0 the denominator is -200 and t is 0.5, so the value included is
    // 50, not the control point's 100.
    const double t = (p0 - p1) / denominator;
    if (t > 0 && t < 1)
        includeValue(low, high, (1 - t) * (1 - t) * p0 + 2 * t * (1 - t) * p1 + t * t * p2);
}

// Extends a range that already holds both end points by the curve's turning points along one axis,
// at most two of them.
void includeCubicExtremes(int32_t& low, int32_t& high, double p0, double p1, double p2, double p3)
{
    // The derivative over 3: a t^2 + b t + c.
    const double a = -p0 + 3 * p1 - 3 * p2 + p3;
    const double b = 2 * (p0 - 2 * p1 + p2);
    const double c = p1 - p0;
    double roots[2];
    int32_t rootCount = 0;
    // The exact comparison works because the callers pass 32-bit integers, whose sums here are
    // exact in double. With a = 0 the derivative is linear: points 0, 100, 100, 0 give b = -200
    // and c = 100, so t = 0.5 and the extreme is 75.
    if (a == 0) {
        if (b != 0)
            roots[rootCount++] = -c / b;
    } else {
        const double discriminant = b * b - 4 * a * c;
        // A negative discriminant means the derivative has no zero, so the end points alone bound
        // the curve. A zero one yields the same root twice, which is harmless when taking a
        // minimum and maximum.
        if (discriminant >= 0) {
            const double s = std::sqrt(discriminant);
            roots[rootCount++] = (-b + s) / (2 * a);
            roots[rootCount++] = (-b - s) / (2 * a);
        }
    }
    for (int32_t i = 0; i < rootCount; ++i) {
        const double t = roots[i];
        if (t > 0 && t < 1) {
            const double u = 1 - t;
            includeValue(low, high, u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
        }
    }
}

} // namespace

// One slot's mesh as a node of the renderer's resource list.
class GraphicsCommandList::GpuCopy : public GpuResourceNode {
public:
    GpuCopy(GpuMesh* mesh, GpuSlot slot) : mesh(mesh), slot(slot) {}
    // The node owns its mesh, so deleting the node is how a slot's mesh is freed.
    ~GpuCopy() override { delete mesh; }

    GpuMesh* const mesh;
    // Lets gpuCopyEvicted find which entry of m_gpuCopies to empty, given just the node.
    const GpuSlot slot;
};

GraphicsCommandList::GraphicsCommandList(int32_t version, TVgc::GC* collector) : m_version(version), m_collector(collector) {}

GraphicsCommandList::~GraphicsCommandList()
{
    // Frees what the records own, which must happen while the buffer holding those pointers still
    // exists. The null node means nothing is marked changed.
    clear(nullptr);
    TVgc::systemFree(m_buffer);
    delete m_geometry;
}

int32_t GraphicsCommandList::toTwips(double pixels)
{
    // NaN is settled here, before the rounding. Otherwise a pixel is 20 twips, so 1.5 gives 30.
    if (std::isnan(pixels))
        return 0;
    return saturatingRound(pixels * 20);
}

const uint8_t* GraphicsCommandList::record(int32_t index) const
{
    // The walk below trusts the length byte of each record it passes, so an index outside the
    // finished records must be turned away first.
    if (index < 0 || index >= m_recordCount)
        return nullptr;
    const uint8_t* at = buffer();
    for (int32_t i = 0; i < index; ++i)
        at += at[1] * 4;
    return at;
}

// Reserves space after the last finished record without counting it; the caller fills the fields
// and then calls finishAppend. Growing moves the buffer, so pointers to earlier records do not
// survive this call.
uint32_t* GraphicsCommandList::beginRecord(RecordType type)
{
    const int32_t length = kRecordWords[type];
    const int32_t start = usedWords();
    if (start + length > m_capacityWords) {
        // Capacity goes 280, 420, 630 and so on, by half each time. The sum is done in 64 bits so
        // that the size check below sees the true value, and the maximum covers a step too small
        // for the new record.
        const int64_t grown = m_capacityWords ? int64_t(m_capacityWords) * 3 / 2 : kFirstCapacityWords;
        const int64_t capacity = std::max<int64_t>(grown, start + length);
        // Sizes beyond the 32-bit range take the out-of-memory abort.
        const int flags = capacity * 4 > INT32_MAX ? 0 : TVgc::kSystemAllocCanFail;
        auto* fresh = static_cast<uint32_t*>(TVgc::systemAlloc(static_cast<size_t>(capacity) * 4, flags));
        if (fresh && start)
            std::memcpy(fresh, m_buffer, static_cast<size_t>(start) * 4);
        // On failure the old records are given up. Their owned objects are found through pointers
        // stored in the old buffer, so this has to run before that buffer is freed.
        if (!fresh)
            freeAllOwnedData();
        TVgc::systemFree(m_buffer);
        m_buffer = fresh;
        m_capacityWords = fresh ? static_cast<int32_t>(capacity) : 0;
        if (!fresh) {
            // With the buffer gone, count and offset must both read as empty, or usedWords and
            // record would follow a null pointer.
            m_recordCount = 0;
            m_lastRecord = 0;
            return nullptr;
        }
    }
    uint32_t* words = m_buffer + start;
    // Fields that an append does not write read as 0, even where clear left old records in the
    // memory.
    std::memset(words, 0, static_cast<size_t>(length) * 4);
    // The low byte is the type and the next one the length in words, so a cubic's header is
    // 0x0705. Walkers read them as bytes 0 and 1, which matches this word on little-endian
    // machines.
    words[0] = type | static_cast<uint32_t>(length) << 8;
    // usedWords derives the end of the buffer from this offset together with m_recordCount, so the
    // two agree again once finishAppend has run.
    m_lastRecord = start;
    return words;
}

GpuMesh* GraphicsCommandList::useGpuMesh(GpuSlot slot) const
{
    GpuCopy* copy = m_gpuCopies[slot];
    if (!copy)
        return nullptr;
    // A copy that is in no list has no place to refresh, but its mesh is still returned.
    if (GpuResourceList* list = copy->list())
        list->moveToFront(*copy);
    return copy->mesh;
}

// Takes ownership of mesh, which must not be null or the one already in this slot: the old copy is
// deleted first, together with its mesh.
void GraphicsCommandList::keepGpuMesh(GpuSlot slot, GpuMesh* mesh, GpuResourceList& rendererList) const
{
    delete m_gpuCopies[slot];
    auto* copy = new GpuCopy(mesh, slot);
    // Size, callback and user pointer are filled in before the node joins the renderer's list, so
    // the list never holds a half-prepared node.
    copy->size = mesh->byteSize();
    copy->removalCallback = gpuCopyEvicted;
    // The cast is needed because this method is const while the callback's pointer is not;
    // gpuCopyEvicted turns it back into the list whose slot it empties.
    copy->user = const_cast<GraphicsCommandList*>(this);
    m_gpuCopies[slot] = copy;
    rendererList.addToFront(*copy);
}

void GraphicsCommandList::gpuCopyEvicted(GpuResourceNode& node, void* list)
{
    auto& copy = static_cast<GpuCopy&>(node);
    // The slot is emptied before the node is deleted: its index is read from the node, and a
    // pointer left behind would later be used or deleted again.
    static_cast<GraphicsCommandList*>(list)->m_gpuCopies[copy.slot] = nullptr;
    delete &copy;
}

void GraphicsCommandList::releaseGpuCopy() const
{
    // Iterates by reference so that the slots themselves become null. Empty slots pass through,
    // since deleting null does nothing.
    for (GpuCopy*& copy : m_gpuCopies) {
        delete copy;
        copy = nullptr;
    }
}

// Runs last in an append, after fields and bounds are written, because it publishes the record and
// may copy the bounds. Skipping it would leave a reserved record that the walkers do not see.
void GraphicsCommandList::finishAppend(SObject* node)
{
    ++m_recordCount;
    releaseGpuCopy();
    if (m_invalidateOnAppend && node)
        markChanged(*node);
    // Old content has one rectangle for both uses. Copying after the merge replaces anything the
    // append put into the fill bounds, so for these versions both rectangles agree after each
    // append.
    if (m_version < kFirstVersionWithHalfWidthPadding)
        m_fillBounds = m_strokeBounds;
    // Looks at the largest limit since the last clear, not the current one. Once a miter joint has
    // been set, each further append, even a move, makes the bounds inexact again after
    // setExactStrokeBounds.
    if (m_maxMiterLimit >= 1)
        m_strokeBoundsInexact = true;
}

// Takes unpadded geometry and widens the bounds by the reach of the current line style.
// alwaysNewRule applies the half-width padding whatever the version, and cubics pass it.
void GraphicsCommandList::mergeGeometry(const SRECT& geometry, bool alwaysNewRule)
{
    if (alwaysNewRule || m_version >= kFirstVersionWithHalfWidthPadding) {
        SRECT::unionWith(m_fillBounds, m_fillBounds, geometry);
        // Rounds half the width up, so 21 twips pad by 11.
        int32_t padding = (m_lineWidth + 1) / 2;
        // The limit is scaled by 256, so dividing by 512 gives half the width times (limit + 1). A
        // width of 20 with limit 3, stored as 768, pads by 20 * 1024 / 512 = 40 instead of 10.
        if (m_miterLimit >= 1)
            padding = std::max(padding, static_cast<int32_t>(int64_t(m_lineWidth) * (m_miterLimit + 256) / 512));
        SRECT padded = geometry;
        SRECT::outset(padded, padding);
        SRECT::unionWith(m_strokeBounds, m_strokeBounds, padded);
        return;
    }
    // The older rule pads by the whole width, 20 twips for a line of 20. Fill bounds are left
    // alone here because finishAppend overwrites them for these versions.
    SRECT padded = geometry;
    SRECT::outset(padded, m_lineWidth);
    SRECT::unionWith(m_strokeBounds, m_strokeBounds, padded);
}

void GraphicsCommandList::appendFill(SObject* node, int32_t color, bool noFill, double alphaPercent)
{
    uint32_t* words = beginRecord(kSolidFill);
    if (!words)
        return;
    storeAt<uint8_t>(words, 4, noFill ? 1 : 0);
    storeAt<uint16_t>(words, 6, alphaTimes255(alphaPercent));
    // The top byte of the colour is dropped, since alpha has its own field. Without a fill the
    // stored colour is white, whatever was passed.
    words[2] = noFill ? 0xffffffu : static_cast<uint32_t>(color) & 0xffffff;
    finishAppend(node);
}

void GraphicsCommandList::appendGradientFill(SObject* node, bool linear, int32_t count, const uint32_t* colors,
                                             const double* alphaPercents, const int32_t* ratios,
                                             const MATRIX& matrix, uint32_t gradientFlags, bool lineFill)
{
    // Count and ratios are checked before anything is reserved or allocated, so a rejected
    // gradient leaves the list, its bounds and its GPU copies untouched. A count of 0 is accepted.
    if (count < 0 || count > GradientRamp::kMaxStops)
        return;
    for (int32_t i = 0; i < count; ++i) {
        if (ratios[i] > 255)
            return;
    }
    uint32_t* words = beginRecord(kGradientFill);
    if (!words)
        return;
    // Allocated after the record is secured, so the early return above has nothing to free.
    auto* ramp = new GradientRamp;
    ramp->count = count;
    for (int32_t i = 0; i < count; ++i) {
        // Ratios above 255 were refused earlier; negative ones are raised to 0, so the narrowing
        // cannot wrap.
        ramp->ratios[i] = static_cast<uint8_t>(std::max(ratios[i], 0));
        // Brings the scaled alpha back to a byte: 50 percent gives 12750 / 100 = 127, and 100
        // percent gives 255.
        const uint32_t alpha = alphaTimes255(alphaPercents[i]) / 100;
        ramp->colors[i] = alpha << 24 | (colors[i] & 0xffffff);
    }
    storeAt<uint8_t>(words, 5, lineFill ? 1 : 0);
    storeAt<uint16_t>(words, 6, linear ? 1 : 0);
    // Gradient, bitmap and shader records share this layout: an owned matrix at byte 8 and a
    // type-specific pointer at byte 16. freeOwnedData and duplicateOwnedData depend on it.
    storeAt<MATRIX*>(words, 8, new MATRIX(matrix));
    storeAt<GradientRamp*>(words, 16, ramp);
    storeAt<uint32_t>(words, 24, gradientFlags);
    finishAppend(node);
}

void GraphicsCommandList::appendBitmapFill(SObject* node, BitmapDataCore& bitmap, const MATRIX& matrix, bool clamp,
                                           bool smooth, bool lineFill)
{
    uint32_t* words = beginRecord(kBitmapFill);
    if (!words)
        return;
    storeAt<uint8_t>(words, 4, 1);
    storeAt<uint8_t>(words, 5, lineFill ? 1 : 0);
    storeAt<uint8_t>(words, 6, clamp ? 1 : 0);
    storeAt<uint8_t>(words, 7, smooth ? 1 : 0);
    storeAt<MATRIX*>(words, 8, new MATRIX(matrix));
    // The binding is given back with release() in freeOwnedData, not deleted like the other owned
    // objects.
    storeAt<BitmapFillBinding*>(words, 16, BitmapFillBinding::create(bitmap, node, nullptr));
    finishAppend(node);
}

void GraphicsCommandList::appendShaderFill(SObject* node, std::unique_ptr<ShaderRunContext> shader, const MATRIX& matrix)
{
    uint32_t* words = beginRecord(kShaderFill);
    if (!words)
        return;
    storeAt<uint8_t>(words, 4, 1);
    storeAt<MATRIX*>(words, 8, new MATRIX(matrix));
    // Ownership moves into the record once the space is secured. If beginRecord fails, the
    // unique_ptr still holds the shader and destroys it.
    storeAt<ShaderRunContext*>(words, 16, shader.release());
    finishAppend(node);
}

ShaderRunContext* GraphicsCommandList::recordShader(const uint8_t* record)
{
    return recordField<ShaderRunContext*>(record, 16);
}

SBitmapCore* GraphicsCommandList::recordBitmap(const uint8_t* record)
{
    // Valid for bitmap fill records alone, since other types keep different data at this offset.
    // An empty binding field gives null.
    const auto* binding = recordField<BitmapFillBinding*>(record, 16);
    return binding ? boundPixels(*binding) : nullptr;
}

void GraphicsCommandList::appendMoveTo(SObject* node, double x, double y, bool internal)
{
    appendMoveToTwips(node, toTwips(x), toTwips(y), internal);
}

void GraphicsCommandList::appendLineTo(SObject* node, double x, double y)
{
    appendLineToTwips(node, toTwips(x), toTwips(y));
}

void GraphicsCommandList::appendCurveTo(SObject* node, double cx, double cy, double ax, double ay)
{
    appendCurveToTwips(node, toTwips(cx), toTwips(cy), toTwips(ax), toTwips(ay));
}

void GraphicsCommandList::appendCubicTo(SObject* node, double c1x, double c1y, double c2x, double c2y, double ax,
                                        double ay)
{
    appendCubicToTwips(node, toTwips(c1x), toTwips(c1y), toTwips(c2x), toTwips(c2y), toTwips(ax), toTwips(ay));
}

void GraphicsCommandList::appendMoveToTwips(SObject* node, int32_t tx, int32_t ty, bool internal)
{
    uint32_t* words = beginRecord(kMoveTo);
    if (!words)
        return;
    storeAt<uint8_t>(words, 2, internal ? 1 : 0);
    storeAt<int32_t>(words, 4, tx);
    storeAt<int32_t>(words, 8, ty);
    // An internal move, such as those placed before paths and triangles, leaves the pen where the
    // last drawing call put it. A move of either kind draws nothing, so no geometry is merged.
    if (!internal) {
        m_penX = tx;
        m_penY = ty;
    }
    finishAppend(node);
}

void GraphicsCommandList::appendLineToTwips(SObject* node, int32_t tx, int32_t ty)
{
    uint32_t* words = beginRecord(kLineTo);
    if (!words)
        return;
    storeAt<uint8_t>(words, 3, 1);
    storeAt<int32_t>(words, 4, tx);
    storeAt<int32_t>(words, 8, ty);
    // The segment starts at the old pen position, so the merge must come before the pen is moved.
    mergeGeometry(rectOfPoints(m_penX, m_penY, tx, ty), false);
    m_penX = tx;
    m_penY = ty;
    finishAppend(node);
}

void GraphicsCommandList::appendCurveToTwips(SObject* node, int32_t tcx, int32_t tcy, int32_t tax, int32_t tay)
{
    uint32_t* words = beginRecord(kCurveTo);
    if (!words)
        return;
    storeAt<int32_t>(words, 4, tcx);
    storeAt<int32_t>(words, 8, tcy);
    storeAt<int32_t>(words, 12, tax);
    storeAt<int32_t>(words, 16, tay);
    // Starts from the two end points and then adds the inner extremes of each axis. The control
    // point is not included, since the curve may stay well short of it.
    SRECT geometry = rectOfPoints(m_penX, m_penY, tax, tay);
    includeQuadraticExtreme(geometry.xmin, geometry.xmax, m_penX, tcx, tax);
    includeQuadraticExtreme(geometry.ymin, geometry.ymax, m_penY, tcy, tay);
    mergeGeometry(geometry, false);
    m_penX = tax;
    m_penY = tay;
    finishAppend(node);
}

void GraphicsCommandList::appendCubicToTwips(SObject* node, int32_t c1x, int32_t c1y, int32_t c2x, int32_t c2y,
                                             int32_t ax, int32_t ay)
{
    uint32_t* words = beginRecord(kCubicTo);
    if (!words)
        return;
    // Control points and end point lie in order at bytes 4 to 24, x before y, so even indices are
    // x and odd ones y.
    const int32_t p[6] = {c1x, c1y, c2x, c2y, ax, ay};
    for (int32_t i = 0; i < 6; ++i)
        storeAt<int32_t>(words, 4 + 4 * i, p[i]);
    SRECT geometry = rectOfPoints(m_penX, m_penY, p[4], p[5]);
    includeCubicExtremes(geometry.xmin, geometry.xmax, m_penX, p[0], p[2], p[4]);
    includeCubicExtremes(geometry.ymin, geometry.ymax, m_penY, p[1], p[3], p[5]);
    // Passing true gives a cubic the half-width padding in every version; for old versions
    // finishAppend still copies the result into the fill bounds.
    mergeGeometry(geometry, true);
    m_penX = p[4];
    m_penY = p[5];
    finishAppend(node);
}

// Besides storing the record, sets the width and miter limit that later geometry is padded with.
// Bounds already gathered are not revisited.
void GraphicsCommandList::appendLineStyle(SObject* node, double thicknessPixels, uint32_t color, bool noLine,
                                          uint32_t flags, int32_t miterLimit, double alphaPercent)
{
    uint32_t* words = beginRecord(kLineStyle);
    if (!words)
        return;
    // A NaN thickness becomes a hidden line of width 0. It is kept away from the clamp below,
    // which would hand NaN back.
    if (std::isnan(thicknessPixels))
        noLine = true;
    const double pixels = std::isnan(thicknessPixels)
                              ? 0
                              : std::clamp(thicknessPixels, 0.0, static_cast<double>(kMaxThicknessPixels));
    // At most 255 * 20 = 5100 twips, which fits the 16-bit field.
    const int32_t width = toTwips(pixels);
    // A miter limit is held between 256, meaning 1.0, and the 16-bit maximum. Other joints store
    // 0, which mergeGeometry and finishAppend read as no miter.
    const int32_t miter = (flags & kJointMask) == kMiterJoint ? std::clamp(miterLimit, 256, 65535) : 0;
    storeAt<uint8_t>(words, 2, noLine ? 1 : 0);
    storeAt<uint16_t>(words, 4, static_cast<uint16_t>(miter));
    storeAt<uint16_t>(words, 6, static_cast<uint16_t>(flags));
    storeAt<uint16_t>(words, 8, static_cast<uint16_t>(width));
    storeAt<uint16_t>(words, 10, alphaTimes255(alphaPercent));
    storeAt<uint32_t>(words, 12, color);
    m_lineWidth = width;
    m_miterLimit = miter;
    m_maxMiterLimit = std::max(m_maxMiterLimit, miter);
    // The two mode bits can be set separately: 0 marks the drawing as having a scaling line, 6 a
    // non-scaling one, and 2 or 4 set both flags. The flags stay set until clear.
    const uint32_t scaleMode = flags & kScaleModeMask;
    if (scaleMode != 0)
        m_hasNonScalingLine = true;
    if (scaleMode != kScaleModeMask)
        m_hasScalingLine = true;
    finishAppend(node);
}

void GraphicsCommandList::setExactStrokeBounds(const SRECT& measured)
{
    // Replaces the rectangle instead of joining it, as the measure may be smaller than the
    // estimate. Later appends widen the measured rectangle, and the fill bounds are not changed
    // here.
    if (!measured.isEmpty())
        m_strokeBounds = measured;
    m_strokeBoundsInexact = false;
}

void GraphicsCommandList::appendEndFill(SObject* node)
{
    if (beginRecord(kEndFill))
        finishAppend(node);
}

PathStorage& GraphicsCommandList::ensureGeometry()
{
    // Created on first use, so drawings without paths or triangles have no storage. After clear it
    // is kept, emptied, for reuse.
    if (!m_geometry)
        m_geometry = new PathStorage(m_collector);
    return *m_geometry;
}

void GraphicsCommandList::mergeMeasured(const SRECT& fill, const SRECT& stroke)
{
    // No padding is added: pathBounds and triangleBounds were given the line width and miter limit
    // and return the stroke rectangle separately.
    SRECT::unionWith(m_fillBounds, m_fillBounds, fill);
    SRECT::unionWith(m_strokeBounds, m_strokeBounds, stroke);
}

// Copies the arrays into the shared storage and records their offsets. Calls without a command or
// a full coordinate pair add nothing, which also keeps the last-point index below from going
// negative.
void GraphicsCommandList::appendPath(SObject* node, const int32_t* commands, int32_t commandCount,
                                     const double* coordinates, int32_t coordinateCount, int32_t winding)
{
    if (commandCount < 1 || coordinateCount < 2)
        return;
    PathStorage& store = ensureGeometry();
    // Must be worked out before the internal move is appended, because that move becomes the last
    // record. A path continues the previous one only when that record is also a path with the same
    // winding; the result is stored at byte 24.
    const bool continues = m_recordCount && m_buffer[m_lastRecord] % 256 == kPath &&
                           recordField<int32_t>(buffer() + m_lastRecord * 4, 20) == winding;
    if (!continues)
        appendMoveTo(node, 0, 0, true);
    // Each path ends with a move to (0, 0), which closes its last fill.
    uint32_t commandStart = 0, commandEnd = 0, coordinateStart = 0, coordinateEnd = 0;
    // One extra command and two extra coordinates are reserved for the closing move.
    int32_t* storedCommands = store.appendCommands(static_cast<uint32_t>(commandCount) + 1, commandStart, commandEnd);
    std::memcpy(storedCommands, commands, static_cast<size_t>(commandCount) * sizeof *commands);
    storedCommands[commandCount] = 1;
    float* xy = store.appendData(static_cast<uint32_t>(coordinateCount) + 2, coordinateStart, coordinateEnd);
    // Kept as unrounded float twips, unlike the integer records. Only the pen position derived
    // from them is rounded.
    for (int32_t i = 0; i < coordinateCount; ++i)
        xy[i] = static_cast<float>(coordinates[i] * 20);
    xy[coordinateCount] = 0;
    xy[coordinateCount + 1] = 0;
    // The point the script drew last, before the closing move to (0, 0).
    const int32_t lastPoint = (coordinateCount & ~1) - 2;
    const int32_t penX = saturatingRound(xy[lastPoint]);
    const int32_t penY = saturatingRound(xy[lastPoint + 1]);
    uint32_t* words = beginRecord(kPath);
    if (!words)
        return;
    storeAt<int32_t>(words, 4, static_cast<int32_t>(commandStart));
    storeAt<int32_t>(words, 8, static_cast<int32_t>(commandEnd));
    storeAt<int32_t>(words, 12, static_cast<int32_t>(coordinateStart));
    storeAt<int32_t>(words, 16, static_cast<int32_t>(coordinateEnd));
    storeAt<int32_t>(words, 20, winding);
    storeAt<uint8_t>(words, 24, continues ? 1 : 0);
    // Only what is drawn counts: a curve by its extremes, not its control
    // point, and nothing after a command that ends the path.
    SRECT fill, stroke;
    SPOINT origin;
    pathBounds(store, PathRange{commandStart, commandEnd, coordinateStart, coordinateEnd}, m_version, m_lineWidth,
               m_miterLimit, fill, stroke, origin);
    mergeMeasured(fill, stroke);
    m_penX = penX;
    m_penY = penY;
    finishAppend(node);
}

// vertexCount counts single coordinates, not points. The pen stays where it was, and the bounds
// come from the vertices alone, without regard to the indices.
void GraphicsCommandList::appendTriangles(SObject* node, const double* vertices, int32_t vertexCount,
                                          const int32_t* indices, int32_t indexCount, const double* uvt,
                                          int32_t uvtCount, int32_t culling)
{
    PathStorage& store = ensureGeometry();
    appendMoveTo(node, 0, 0, true);
    uint32_t vertexStart = 0, vertexEnd = 0, indexStart = 0, indexEnd = 0, uvStart = 0, uvEnd = 0;
    float* xy = store.appendData(static_cast<uint32_t>(vertexCount), vertexStart, vertexEnd);
    for (int32_t i = 0; i < vertexCount; ++i)
        xy[i] = static_cast<float>(vertices[i] * 20);
    // Without indices or texture coordinates their offsets stay 0 and 0 in the record, which marks
    // the array as absent.
    if (indexCount) {
        int32_t* stored = store.appendCommands(static_cast<uint32_t>(indexCount), indexStart, indexEnd);
        std::memcpy(stored, indices, static_cast<size_t>(indexCount) * sizeof *indices);
    }
    if (uvtCount) {
        float* stored = store.appendExtra(static_cast<uint32_t>(uvtCount), uvStart, uvEnd);
        // Texture coordinates are not positions, so they are not scaled to twips.
        for (int32_t i = 0; i < uvtCount; ++i)
            stored[i] = static_cast<float>(uvt[i]);
    }
    uint32_t* words = beginRecord(kTriangles);
    if (!words)
        return;
    storeAt<int32_t>(words, 4, static_cast<int32_t>(vertexStart));
    storeAt<int32_t>(words, 8, static_cast<int32_t>(vertexEnd));
    storeAt<int32_t>(words, 12, static_cast<int32_t>(indexStart));
    storeAt<int32_t>(words, 16, static_cast<int32_t>(indexEnd));
    storeAt<int32_t>(words, 20, static_cast<int32_t>(uvStart));
    storeAt<int32_t>(words, 24, static_cast<int32_t>(uvEnd));
    storeAt<int32_t>(words, 28, culling);
    SRECT fill, stroke;
    triangleBounds(store, vertexStart, vertexEnd, m_lineWidth, m_miterLimit, fill, stroke);
    mergeMeasured(fill, stroke);
    finishAppend(node);
}

// Frees the pointers held by a fill record. The other types must leave early, because their bytes
// 8 and on hold coordinates, offsets or colours that would otherwise be deleted as a matrix
// pointer.
void GraphicsCommandList::freeOwnedData(uint8_t* at)
{
    if (at[0] == kGradientFill) {
        delete recordField<GradientRamp*>(at, 16);
    } else if (at[0] == kBitmapFill) {
        if (auto* binding = recordField<BitmapFillBinding*>(at, 16))
            binding->release();
    } else if (at[0] == kShaderFill) {
        delete recordShader(at);
    } else {
        return;
    }
    delete recordField<MATRIX*>(at, 8);
    // Clears both pointer fields, bytes 8 to 23, so that a second call on the same record frees
    // nothing twice.
    std::memset(at + 8, 0, 16);
}

// Expects a record copied byte for byte, whose pointers still belong to the source list. Each is
// replaced by a new object; otherwise both lists would free the same one.
void GraphicsCommandList::duplicateOwnedData(uint8_t* at, SObject* node)
{
    auto* words = reinterpret_cast<uint32_t*>(at);
    if (at[0] == kGradientFill) {
        storeAt<GradientRamp*>(words, 16, new GradientRamp(*recordField<GradientRamp*>(at, 16)));
    } else if (at[0] == kBitmapFill) {
        const auto* binding = recordField<BitmapFillBinding*>(at, 16);
        // Makes a new binding to the same bitmap data for the new node. A null binding or shader
        // stays null in the copy, whereas the matrix must exist.
        storeAt<BitmapFillBinding*>(words, 16, binding ? BitmapFillBinding::create(binding->core(), node, nullptr) : nullptr);
    } else if (at[0] == kShaderFill) {
        const ShaderRunContext* shader = recordShader(at);
        storeAt<ShaderRunContext*>(words, 16, shader ? ShaderRunContext::create(shader->program(), true).release() : nullptr);
    } else {
        return;
    }
    storeAt<MATRIX*>(words, 8, new MATRIX(*recordField<MATRIX*>(at, 8)));
}

void GraphicsCommandList::freeAllOwnedData()
{
    auto* at = reinterpret_cast<uint8_t*>(m_buffer);
    // Visits finished records alone, so one that is reserved but not yet counted is not touched.
    // With no records the loop ends before the possibly null buffer is read.
    for (int32_t i = 0; i < m_recordCount; ++i, at += at[1] * 4)
        freeOwnedData(at);
}

void GraphicsCommandList::clear(SObject* node)
{
    // Has to come before the count is reset, since the walk relies on it.
    freeAllOwnedData();
    m_recordCount = 0;
    m_lastRecord = 0;
    if (m_geometry)
        m_geometry->clear();
    m_strokeBounds.setEmpty();
    m_fillBounds.setEmpty();
    m_strokeBoundsInexact = false;
    m_hasNonScalingLine = false;
    m_hasScalingLine = false;
    // Resetting the largest limit lets later appends have exact bounds again until another miter
    // line style arrives.
    m_maxMiterLimit = 0;
    m_penX = m_penY = 0;
    m_lineWidth = 0;
    m_miterLimit = 0;
    releaseGpuCopy();
    if (node)
        markChanged(*node);
}

// A drawing kept from before the change, which a hit test would find before
// the next frame lets it go, goes now.
void GraphicsCommandList::markChanged(SObject& node)
{
    node.setDirty(1);
    node.releaseRenderData();
}

// The caller owns the returned list. GPU copies are not carried over, so the new list starts with
// both slots empty.
GraphicsCommandList* GraphicsCommandList::copy(SObject* node) const
{
    auto* list = new GraphicsCommandList(m_version, m_collector);
    const int32_t used = usedWords();
    if (used) {
        // Allocates the full capacity but copies just the used words, so the copy has the same
        // room to grow. An empty source leaves the copy without a buffer.
        list->m_buffer = static_cast<uint32_t*>(TVgc::systemAlloc(static_cast<size_t>(m_capacityWords) * 4));
        std::memcpy(list->m_buffer, m_buffer, static_cast<size_t>(used) * 4);
        list->m_capacityWords = m_capacityWords;
    }
    list->m_lastRecord = m_lastRecord;
    list->m_recordCount = m_recordCount;
    auto* at = reinterpret_cast<uint8_t*>(list->m_buffer);
    // Runs after the byte copy, and swaps the pointers shared with this list for the copy's own.
    for (int32_t i = 0; i < m_recordCount; ++i, at += at[1] * 4)
        duplicateOwnedData(at, node);
    if (m_geometry)
        list->m_geometry = m_geometry->clone();
    list->m_strokeBounds = m_strokeBounds;
    list->m_fillBounds = m_fillBounds;
    list->m_penX = m_penX;
    list->m_penY = m_penY;
    list->m_lineWidth = m_lineWidth;
    list->m_miterLimit = m_miterLimit;
    list->m_strokeBoundsInexact = m_strokeBoundsInexact;
    list->m_hasNonScalingLine = m_hasNonScalingLine;
    list->m_hasScalingLine = m_hasScalingLine;
    list->m_maxMiterLimit = m_maxMiterLimit;
    // Copying an empty list gives the node nothing new to draw, so it is not marked.
    if (node && m_recordCount)
        node->setDirty(1);
    return list;
}

} // namespace coreplayer
