// Validation of a bitmap cache before the frame draws: where the surfaces
// lie, whether the object is cached, what must be drawn again.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "player/render/cache/BitmapCacheTarget.h"
#include "player/render/cache/CacheValidationHost.h"
#include "player/render/filters/BitmapFilter.h"

namespace coreplayer {

namespace {

// Decides for each frame where a cached object's surfaces lie and whether its content must be
// drawn into them again. computeCacheBounds leaves the content matrix and the bounds relative to
// the object's translation. From these validate places the surfaces, decides on caching and
// compares the result with the m_previous fields. A change of the composite alone invalidates
// areas of the parent, a change of the content the surface itself. At its end validate stores the
// state for the next comparison and replaces record.matrix with the matrix to draw with. Bounds
// are in sub-pixels, factor of them to a pixel.
constexpr int32_t kTwipsPerPixel = 20;

// The shift that divides by factor, for powers of two from 1 to 16. Halving gives 0, 1 and 2 for
// 1, 2 and 4, but would give 4 for 8, so the two largest are spelled out.
int32_t shiftOf(int32_t factor)
{
    return factor == 16 ? 4 : factor == 8 ? 3 : factor >> 1;
}

int32_t widthOf(const SRECT& r)
{
    return r.isEmpty() ? 0 : r.xmax - r.xmin;
}

int32_t heightOf(const SRECT& r)
{
    return r.isEmpty() ? 0 : r.ymax - r.ymin;
}

// Whole pixels of factor f (a power of two), outward.
void snapOutward(SRECT& r, int32_t f)
{
    if (r.isEmpty())
        return;
    // Clearing the low bits rounds down for negative values too: with f 4, -5 becomes -8, while an
    // upper edge of 5 becomes 8.
    r.xmin &= ~(f - 1);
    r.ymin &= ~(f - 1);
    r.xmax = (r.xmax + f - 1) & ~(f - 1);
    r.ymax = (r.ymax + f - 1) & ~(f - 1);
}

bool sameRect(const SRECT& a, const SRECT& b)
{
    return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax;
}

bool samePair(const ColorTransform::Pair& a, const ColorTransform::Pair& b)
{
    return a.multiplier == b.multiplier && a.offset == b.offset;
}

bool sameTransform(const ColorTransform& a, const ColorTransform& b)
{
    return a.flags == b.flags && samePair(a.alpha, b.alpha) && samePair(a.red, b.red) &&
           samePair(a.green, b.green) && samePair(a.blue, b.blue);
}

bool isIdentity(const ColorTransform& t)
{
    return sameTransform(t, ColorTransform{});
}

bool unscaled(const ColorTransform::Pair& p)
{
    return p.multiplier == 256 && p.offset == 0;
}

// Only alpha scaled, by at most 1.
bool alphaOnly(const ColorTransform& t)
{
    // The flags are not compared. 256 is a multiplier of 1, so an alpha above it goes into the
    // content instead.
    return t.alpha.multiplier <= 256 && t.alpha.offset == 0 && unscaled(t.red) && unscaled(t.green) &&
           unscaled(t.blue);
}

// What the cache draws from, the scroll origin aside: a scroll alone may
// be served by moving the pixels already drawn.
bool sameDrawing(const BitmapCacheTarget::CacheParameters& a, const BitmapCacheTarget::CacheParameters& b)
{
    return a.flags == b.flags && a.scrollWidth == b.scrollWidth && a.scrollHeight == b.scrollHeight &&
           a.backgroundColor == b.backgroundColor;
}

// The identity moved by the translation of placed's inverse: the matrix
// that, applied before placed, puts its translation's point at 0.
MATRIX movedToOrigin(const MATRIX& placed)
{
    MATRIX inverse;
    MATRIX::invert(placed, inverse, nullptr);
    MATRIX moved;
    moved.tx = inverse.tx;
    moved.ty = inverse.ty;
    return moved;
}

// The same a, b, c, d and translation, exactly.
bool sameMatrix(const MATRIX& a, const MATRIX& b)
{
    return MATRIX::getA(a) == MATRIX::getA(b) && MATRIX::getB(a) == MATRIX::getB(b) &&
           MATRIX::getC(a) == MATRIX::getC(b) && MATRIX::getD(a) == MATRIX::getD(b) && a.tx == b.tx && a.ty == b.ty;
}

} // namespace

bool BitmapCacheTarget::sameLinearPart(const MATRIX& a, const MATRIX& b)
{
    return MATRIX::getA(a) == MATRIX::getA(b) && MATRIX::getB(a) == MATRIX::getB(b) &&
           MATRIX::getC(a) == MATRIX::getC(b) && MATRIX::getD(a) == MATRIX::getD(b);
}

// bounds comes in as the object's area with its translation and goes out as the area covered:
// replaced by the scroll rectangle or the opaque area where one applies, then grown by the
// filters. Must run before validate, whose placeSurfaces reads the members set here.
void BitmapCacheTarget::computeCacheBounds(const RenderRecord& record, SRECT& bounds, int32_t factor,
                                           int32_t swfVersion, double stageScaleX, double stageScaleY)
{
    m_contentMatrix = record.matrix;
    if (cacheFlags() & kScrollRect) {
        const int32_t w = m_parameters.scrollWidth;
        const int32_t h = m_parameters.scrollHeight;
        MATRIX::transformRect(record.matrix, SRECT{std::min(0, w), std::max(0, w), std::min(0, h), std::max(0, h)},
                              m_cacheBounds);
        bounds = m_cacheBounds;
    } else if (opaque() && MATRIX::isRotatedOrSkewed(record.matrix) && !m_opaqueArea.isEmpty()) {
        // The background turns with the object: its area is what it covers.
        MATRIX::transformRect(record.matrix, m_opaqueArea, m_cacheBounds);
        bounds = m_cacheBounds;
    } else {
        m_cacheBounds = bounds;
    }
    if (m_cacheBounds.isEmpty()) {
        m_cacheBounds = SRECT{0, 0, 0, 0};
    } else {
        m_cacheBounds.xmin -= record.matrix.tx;
        m_cacheBounds.xmax -= record.matrix.tx;
        m_cacheBounds.ymin -= record.matrix.ty;
        m_cacheBounds.ymax -= record.matrix.ty;
    }
    if (m_hasCacheMatrix) {
        // Drawn once for any placement: a margin of 2 pixels for the
        // composite's sampling instead of whole pixels.
        m_cacheBounds = SRECT{m_cacheBounds.xmin - 2 * factor, m_cacheBounds.xmax + 2 * factor,
                              m_cacheBounds.ymin - 2 * factor, m_cacheBounds.ymax + 2 * factor};
    } else {
        snapOutward(m_cacheBounds, factor);
        // Added after the snapping, this makes one more pixel when the factor is above 1: at
        // factor 4 a width of 8 becomes 11, which placeSurfaces rounds to 3 pixels instead of 2.
        if (swfVersion <= 8) {
            m_cacheBounds.xmax += factor - 1;
            m_cacheBounds.ymax += factor - 1;
        }
    }
    // Puts the upper left corner of the cache bounds at 0, 0 of the surface: an xmin of -8 gives a
    // tx of 8.
    m_contentMatrix.tx = -m_cacheBounds.xmin;
    m_contentMatrix.ty = -m_cacheBounds.ymin;
    m_filteredBounds = m_cacheBounds;
    if (m_filterList.empty() || widthOf(m_cacheBounds) == 0 || heightOf(m_cacheBounds) == 0)
        return;
    for (BitmapFilter* filter = m_filterList.head(); filter; filter = filter->nextFilter()) {
        if (!bounds.isEmpty())
            bounds = filter->growBounds(bounds, bounds, factor, stageScaleX, stageScaleY);
        m_filteredBounds = filter->growBounds(m_filteredBounds, m_filteredBounds, factor, stageScaleX, stageScaleY);
    }
}

bool BitmapCacheTarget::cannotCache(CacheValidationHost& host) const
{
    if (!(cacheFlags() & kNeedsSurfaceMask) || (m_state & kCreationFailed))
        return true;
    // The sizes come from placeSurfaces, which must have run. The filter surface is tested too,
    // since filters can push an object of permitted size over the limit.
    if (!host.bitmapSizeAllowed(m_surfaceWidth, m_surfaceHeight) || !host.bitmapSizeAllowed(m_filterWidth, m_filterHeight))
        return true;
    return m_surfaceWidth <= 0 || m_surfaceHeight <= 0;
}

bool BitmapCacheTarget::isOnScreen(const Validation& frame) const
{
    if (frame.contentPixels.isEmpty() || m_cachedDeviceBounds.isEmpty())
        return true;
    const int32_t s = shiftOf(frame.factor);
    const SRECT& b = m_cachedDeviceBounds;
    return b.xmax >= 0 && b.ymax >= 0 && (b.xmin >> s) <= widthOf(frame.contentPixels) &&
           (b.ymin >> s) <= heightOf(frame.contentPixels);
}

// Returns whether the content must be drawn, which is also true for an object left uncached. The
// order matters: the old bounds are saved before placeSurfaces overwrites them, decideCaching
// needs the new sizes, and the redraw tests need both old and new state.
bool BitmapCacheTarget::validate(Validation& frame, RenderRecord& record)
{
    m_factor = frame.factor;
    setAntialiasFactor(frame.factor);
    // Only a missing parent is filled in here. Otherwise the old one stays until the end, so that
    // repaintAround can invalidate the area the object leaves in it.
    if (!m_parentTarget)
        RenderTarget::assign(m_parentTarget, &frame.parent);
    m_previousDeviceBounds = m_deviceBounds;
    m_previousCachedDeviceBounds = m_cachedDeviceBounds;
    m_previousVisibleBounds = m_visibleBounds;

    splitTransform(record);
    placeSurfaces(frame, record);
    bool shrunk = false;
    const bool activated = decideCaching(frame, record, shrunk);
    m_visibleBounds = m_cachedDeviceBounds;
    if (!frame.clip.isEmpty())
        SRECT::intersect(m_visibleBounds, m_visibleBounds, frame.clip);

    bool redraw = activated;
    if (m_cacheActive || opaque())
        redraw = m_hasCacheMatrix ? decideRedrawWithCacheMatrix(frame, activated)
                                  : decideRedraw(frame, record, activated);
    if (m_state & kForceRedraw) {
        m_state &= ~kForceRedraw;
        redraw = true;
    }
    // sameDrawing ignores the scroll position, so a pure scroll passes here and is left to
    // scrollByMoving, or to the scroll test of the cache matrix case.
    if (frame.contentChanged || !sameDrawing(parameters(), m_previousParameters))
        redraw = true;
    // decideRedraw has already asked for a redraw on any change of the linear part, so testing the
    // previous matrix for a turn or skew here covers the current one too.
    if (m_cacheActive && (cacheFlags() & kScrollRect) && !redraw && !shrunk && !m_hasCacheMatrix &&
        !MATRIX::isRotatedOrSkewed(m_previousContentMatrix))
        scrollByMoving(frame, record, redraw);
    // An object that has just lost its background still needs a repaint where that background lay.
    const bool wasOpaque = m_previousParameters.flags & kOpaqueBackground;
    if ((redraw || shrunk) && (m_cacheActive || opaque() || wasOpaque)) {
        clearDirty();
        invalidateWholeSurface();
        repaintAround(frame, false);
    }
    if ((m_state & kFilterSurfaceNew) && frame.visible)
        frame.parent.invalidateRect(m_visibleBounds, false);
    setState(kWasVisible, frame.visible);

    // From here on the fields become the next frame's reference, so the comparisons must be
    // finished, including scrollByMoving, which reads the previous scroll position.
    m_previousContentMatrix = m_contentMatrix;
    m_previousContentTransform = m_contentTransform;
    m_previousSurfaceTransform = m_surfaceTransform;
    m_previousParameters = parameters();
    m_previousTranslation = SPOINT{record.matrix.tx, record.matrix.ty};
    m_previousSurfaceMatrix = m_surfaceMatrix;
    m_previousCacheBounds = m_cacheBounds;
    setState(kWasFiltered, filtered());
    RenderTarget::assign(m_parentTarget, &frame.parent);
    record.matrix = contentDrawMatrix(record.matrix);
    if (redraw)
        m_evicted = false;
    const bool drawsAgain = redraw || shrunk || !m_cacheActive;
    // m_previousTranslation holds this frame's translation by now, while record.matrix no longer
    // does. The phase is what rounding the origin left over: a translation of 37 with cache bounds
    // from 0 at factor 4 has its origin at 36 and a phase of 1.
    if (drawsAgain)
        m_drawnPhase = SPOINT{m_previousTranslation.x - m_origin.x, m_previousTranslation.y - m_origin.y};
    return drawsAgain;
}

// An alpha-only transform is left to the composite, so that fading a cached
// object does not draw it again; any other is drawn into the content.
void BitmapCacheTarget::splitTransform(const RenderRecord& record)
{
    // The perspective fill carries no colour: a projected surface holds it.
    if (alphaOnly(record.transform) && !opaque() && !m_projection) {
        m_contentTransform = ColorTransform{};
        m_surfaceTransform = record.transform;
    } else {
        // An opaque object takes this branch for alpha too, so fading it does draw its content
        // again.
        m_contentTransform = record.transform;
        m_surfaceTransform = ColorTransform{};
    }
}

SPOINT BitmapCacheTarget::scrollOrigin(const RenderRecord& record, int32_t shift) const
{
    SPOINT device;
    // The delta transform leaves out the translation, so the scroll does not depend on where the
    // object stands. The shift rounds down to whole pixels: at shift 2, 7 gives 1 and -5 gives -2.
    MATRIX::deltaTransformPoint(record.matrix, SPOINT{m_parameters.scrollX, m_parameters.scrollY}, device);
    return SPOINT{device.x >> shift, device.y >> shift};
}

MATRIX BitmapCacheTarget::contentDrawMatrix(const MATRIX& placed) const
{
    if (m_hasCacheMatrix) {
        MATRIX content = m_contentMatrix;
        content.tx -= m_scrollShift.x;
        content.ty -= m_scrollShift.y;
        return content;
    }
    MATRIX draw = m_drawMatrix;
    MATRIX object = placed;
    MATRIX out;
    // With a translation of 37 at factor 4 and cache bounds from 0, the draw matrix moves by -36
    // and the content lands at 1, keeping its sub-pixel phase. Uncached and without a scroll
    // rectangle, the draw matrix is a default one and adds no shift.
    MATRIX::concat(draw, object, out);
    return out;
}

SRECT BitmapCacheTarget::filteredInSurface() const
{
    // Negative where a filter reaches past the corner: a cache xmin of -8 and a filtered xmin of
    // -24 give -16.
    return SRECT{m_filteredBounds.xmin - m_cacheBounds.xmin, m_filteredBounds.xmax - m_cacheBounds.xmin,
                 m_filteredBounds.ymin - m_cacheBounds.ymin, m_filteredBounds.ymax - m_cacheBounds.ymin};
}

// The surface drawn with the content matrix goes back through its inverse
// and then the placement: its corner is the origin, and its bounds are
// what that matrix makes of its rectangles.
void BitmapCacheTarget::placeThroughSurfaceMatrix(const Validation& frame, const RenderRecord& record)
{
    const int32_t f = frame.factor;
    MATRIX inverse;
    MATRIX::invert(m_contentMatrix, inverse, nullptr);
    MATRIX placed = record.matrix;
    MATRIX::concat(inverse, placed, m_surfaceMatrix);
    m_origin = SPOINT{m_surfaceMatrix.tx, m_surfaceMatrix.ty};
    const SRECT reach = filteredInSurface();
    m_filterOffset = SPOINT{m_origin.x + reach.xmin, m_origin.y + reach.ymin};
    const bool scrolls = cacheFlags() & kScrollRect;
    // The scroll goes through the content matrix, not the placement, because it shifts the drawing
    // within the surface's own space.
    const SPOINT scroll = scrolls ? scrollOrigin(RenderRecord{m_contentMatrix, {}}, shiftOf(f)) : SPOINT{};
    m_scrollShift = SPOINT{scroll.x << shiftOf(f), scroll.y << shiftOf(f)};
    m_drawMatrix = MATRIX{};
    MATRIX::transformRect(m_surfaceMatrix, SRECT{0, m_surfaceWidth * f, 0, m_surfaceHeight * f}, m_deviceBounds);
    MATRIX::transformRect(m_surfaceMatrix, reach, m_cachedDeviceBounds);
}

// The surface, holding the node in its own space, reaches the parent
// through the node's projection: its origin and bounds are the projected
// quad's.
void BitmapCacheTarget::placeThroughProjection(const Validation& frame)
{
    const int32_t f = frame.factor;
    // The surface's pixels, from the filtered corner, back to the node's
    // twips.
    const float twipsPerSubPixel = float(kTwipsPerPixel) / float(f);
    Matrix4x4 fromSurface;
    Matrix4x4::scale(fromSurface, true, float(kTwipsPerPixel), float(kTwipsPerPixel), 1);
    // At factor 4 a sub-pixel is 5 twips, so a filtered xmin of -8 becomes a shift of -40 twips.
    Matrix4x4::translate(fromSurface, false, float(m_filteredBounds.xmin) * twipsPerSubPixel,
                         float(m_filteredBounds.ymin) * twipsPerSubPixel, 0);
    SRECT placed;
    if (!m_projection->place(fromSurface, m_filterWidth, m_filterHeight, placed) || placed.isEmpty())
        placed = SRECT{0, 0, 0, 0};
    m_surfaceMatrix = MATRIX{};
    m_drawMatrix = MATRIX{};
    m_origin = SPOINT{placed.xmin, placed.ymin};
    m_filterOffset = m_origin;
    const bool scrolls = cacheFlags() & kScrollRect;
    const SPOINT scroll = scrolls ? scrollOrigin(RenderRecord{m_contentMatrix, {}}, shiftOf(f)) : SPOINT{};
    m_scrollShift = SPOINT{scroll.x << shiftOf(f), scroll.y << shiftOf(f)};
    m_deviceBounds = placed;
    m_cachedDeviceBounds = placed;
}

void BitmapCacheTarget::placeSurfaces(const Validation& frame, const RenderRecord& record)
{
    const int32_t f = frame.factor;
    const int32_t s = shiftOf(f);
    // Rounds up so that a partly covered pixel gets its column or row: at factor 4 a width of 9
    // makes 3 pixels.
    m_surfaceWidth = (f - 1 + widthOf(m_cacheBounds)) >> s;
    m_surfaceHeight = (f - 1 + heightOf(m_cacheBounds)) >> s;
    m_filterWidth = (f - 1 + widthOf(m_filteredBounds)) >> s;
    m_filterHeight = (f - 1 + heightOf(m_filteredBounds)) >> s;

    // Tested first, because a projected object has a cache matrix as well and the next branch
    // would place it without its projection.
    if (m_hasCacheMatrix && m_projection) {
        placeThroughProjection(frame);
        return;
    }
    if (m_hasCacheMatrix) {
        placeThroughSurfaceMatrix(frame, record);
        return;
    }
    m_surfaceMatrix = MATRIX{};
    // Rounds down to a whole pixel: at factor 4 a tx of 37 with an xmin of -8 gives 29, and so 28.
    // The 1 dropped is not lost, since the draw matrix carries it into the content.
    m_origin = SPOINT{((record.matrix.tx + m_cacheBounds.xmin) >> s) << s,
                      ((record.matrix.ty + m_cacheBounds.ymin) >> s) << s};
    m_filterOffset = m_origin;
    if (!m_filterList.empty()) {
        // A sample square of 100 by 100 at factor 1 shows how far the filters reach left and up in
        // pixels. A reach to -6 moves the offset by -24 at factor 4; a positive result is ignored,
        // so the offset does not move inward.
        SRECT probe{0, 100, 0, 100};
        for (BitmapFilter* filter = m_filterList.head(); filter; filter = filter->nextFilter())
            probe = filter->growBounds(probe, probe, 1, frame.stageScaleX, frame.stageScaleY);
        m_filterOffset.x += std::min(0, probe.xmin) * f;
        m_filterOffset.y += std::min(0, probe.ymin) * f;
    }

    const bool scrolls = cacheFlags() & kScrollRect;
    const SPOINT scroll = scrolls ? scrollOrigin(record, s) : SPOINT{};
    m_scrollShift = SPOINT{scroll.x << s, scroll.y << s};
    MATRIX placed = record.matrix;
    // The object's matrix set at the surface corner plus the scroll. Its inverse brings that point
    // to 0, which is how the scroll gets into the drawing.
    placed.tx = m_origin.x + m_scrollShift.x;
    placed.ty = m_origin.y + m_scrollShift.y;
    m_drawMatrix = movedToOrigin(placed);

    const int32_t px = m_origin.x >> s;
    const int32_t py = m_origin.y >> s;
    m_deviceBounds = SRECT{px * f, (px + m_surfaceWidth) * f, py * f, (py + m_surfaceHeight) * f};
    const int32_t fx = m_filterOffset.x >> s;
    const int32_t fy = m_filterOffset.y >> s;
    m_cachedDeviceBounds = SRECT{fx * f, (fx + m_filterWidth) * f, fy * f, (fy + m_filterHeight) * f};
}

// Returns true only on the change from uncached to cached. shrunk is written only when the object
// is cached, so the caller must initialise it.
bool BitmapCacheTarget::decideCaching(Validation& frame, const RenderRecord& record, bool& shrunk)
{
    if (!isOnScreen(frame) || cannotCache(frame.host) || frame.cachingSuspended) {
        // Both warnings carry the filter surface's size, which without
        // filters is the surface's.
        const int32_t warning =
            (cacheFlags() & k3D) && !frame.host.bitmapSizeAllowed(m_surfaceWidth, m_surfaceHeight)
                ? CacheValidationHost::kWarning3DTooLarge
            : filtered() && !frame.host.bitmapSizeAllowed(m_filterWidth, m_filterHeight)
                ? CacheValidationHost::kWarningFilterTooLarge
                : 0;
        // The bit keeps the warning from repeating every frame. It is cleared below once the
        // object is cached, so a later failure warns again.
        if (warning && !(m_state & kSizeWarned)) {
            m_state |= kSizeWarned;
            frame.host.sendWarning(warning, std::to_string(m_filterWidth).c_str(),
                                   std::to_string(m_filterHeight).c_str());
        }
        dropFilterSurface();
        dropUnfiltered();
        // Must come before m_cacheActive is cleared: only an object that was cached has its old
        // composite invalidated here.
        if (m_cacheActive && m_parentTarget)
            m_parentTarget->invalidateRect(m_previousVisibleBounds, true);
        m_cacheActive = false;
        // Drawn in place: only a scroll rectangle moves it.
        MATRIX scrolled = record.matrix;
        const SPOINT scroll = (cacheFlags() & kScrollRect) ? scrollOrigin(record, shiftOf(frame.factor))
                                                                   : SPOINT{};
        scrolled.tx = scroll.x << shiftOf(frame.factor);
        scrolled.ty = scroll.y << shiftOf(frame.factor);
        m_drawMatrix = (cacheFlags() & kScrollRect) ? movedToOrigin(scrolled) : MATRIX{};
        return false;
    }
    shrunk = shrinkSurfaces(frame.parent, MATRIX::isRotatedOrSkewed(record.matrix));
    m_state &= ~kSizeWarned;
    const bool activated = !m_cacheActive;
    m_cacheActive = true;
    return activated;
}

bool BitmapCacheTarget::decideRedraw(Validation& frame, const RenderRecord& record, bool activated)
{
    // A moved or recoloured composite needs only the parent repainted; this alone does not ask for
    // new content.
    if (!sameRect(m_cachedDeviceBounds, m_previousCachedDeviceBounds) ||
        !sameTransform(m_surfaceTransform, m_previousSurfaceTransform))
        repaintAround(frame, true);
    bool whole = false;
    if (widthOf(m_deviceBounds) != widthOf(m_previousDeviceBounds) ||
        heightOf(m_deviceBounds) != heightOf(m_previousDeviceBounds)) {
        whole = true;
    } else if (frame.moved) {
        // A surface moved by other than its object's translation holds
        // another picture of it.
        const int32_t dx = m_deviceBounds.xmin - m_previousDeviceBounds.xmin;
        const int32_t dy = m_deviceBounds.ymin - m_previousDeviceBounds.ymin;
        const int32_t tx = record.matrix.tx - m_previousTranslation.x;
        const int32_t ty = record.matrix.ty - m_previousTranslation.y;
        const int32_t tolerance = 2 << shiftOf(frame.factor);
        // Rounding makes the two moves differ slightly: when the translation goes from 37 to 42 at
        // factor 4, an origin with cache bounds from 0 goes from 36 to 40, so 4 stands against 5.
        // Up to two pixels, 8 at that factor, are tolerated. A surface that moves while its object
        // stands still counts as changed at any distance.
        whole = ((dx || dy) && !tx && !ty) || std::abs(dx - tx) > tolerance || std::abs(dy - ty) > tolerance;
    }
    const bool linearChanged = !sameLinearPart(m_contentMatrix, m_previousContentMatrix);
    if (opaque() && linearChanged)
        repaintAround(frame, true);
    if (whole)
        invalidateWholeSurface();
    // Gaining or losing filters counts here only if the last content transform was not the
    // identity, that is, if colour was to be drawn into the content.
    const bool filterChange = filtered() != bool(m_state & kWasFiltered) && !isIdentity(m_previousContentTransform);
    return whole || activated || !sameTransform(m_contentTransform, m_previousContentTransform) || filterChange ||
           linearChanged;
}

// With a cache matrix the surface holds the object in its own space: a new
// placement only moves or turns the composite, and only a change of what
// is drawn there draws it again.
bool BitmapCacheTarget::decideRedrawWithCacheMatrix(Validation& frame, bool activated)
{
    if (bool(m_state & kWasVisible) != frame.visible || !sameMatrix(m_surfaceMatrix, m_previousSurfaceMatrix) ||
        !sameTransform(m_surfaceTransform, m_previousSurfaceTransform) ||
        (m_projection && m_projection->placementChanged()))
        repaintAround(frame, true);
    // The scroll is not part of m_contentMatrix, so the matrix comparison below would miss it.
    const bool scrolled = (cacheFlags() & kScrollRect) && (m_parameters.scrollX != m_previousParameters.scrollX ||
                                                           m_parameters.scrollY != m_previousParameters.scrollY);
    // The translation counts here, unlike in decideRedraw: it places the content within the
    // surface, not the object in its parent.
    const bool whole = !sameMatrix(m_contentMatrix, m_previousContentMatrix) ||
                       !sameTransform(m_contentTransform, m_previousContentTransform) ||
                       !sameRect(m_cacheBounds, m_previousCacheBounds) || scrolled;
    if (whole) {
        clearDirty();
        invalidateWholeSurface();
    }
    const bool filterChange = filtered() != bool(m_state & kWasFiltered) && !isIdentity(m_previousContentTransform);
    return whole || activated || filterChange;
}

// A scroll of an axis-aligned cache moves the pixels it has and draws only
// the strip it uncovers.
void BitmapCacheTarget::scrollByMoving(Validation& frame, const RenderRecord& record, bool& redraw)
{
    const int32_t s = shiftOf(frame.factor);
    const int32_t f = frame.factor;
    SPOINT previous;
    // The old scroll goes through the current matrix, so that the difference holds the scroll
    // alone.
    MATRIX::deltaTransformPoint(record.matrix,
                                SPOINT{m_previousParameters.scrollX, m_previousParameters.scrollY}, previous);
    const SPOINT now = scrollOrigin(record, s);
    // Both ends are rounded before subtracting, so small scrolls add up without drift. A scroll
    // from 10 to 13 pixels gives -3: the pixels move left and uncover the strip from w - 3 * f to
    // w.
    const int32_t dx = (previous.x >> s) - now.x;
    const int32_t dy = (previous.y >> s) - now.y;
    if (!dx && !dy)
        return;
    m_pendingScroll.x += dx;
    m_pendingScroll.y += dy;
    const int32_t w = m_surfaceWidth * f;
    const int32_t h = m_surfaceHeight * f;
    if (dx > 0)
        invalidateRect(SRECT{0, dx * f, 0, h}, false);
    else if (dx < 0)
        invalidateRect(SRECT{w + dx * f, w, 0, h}, false);
    if (dy > 0)
        invalidateRect(SRECT{0, w, 0, dy * f}, false);
    else if (dy < 0)
        invalidateRect(SRECT{0, w, h + dy * f, h}, false);
    // Where the frame does not scroll by moving, the strip is not enough: the whole surface is
    // marked, and redraw makes validate ask for the content.
    if (!frame.scrollsByMoving) {
        invalidateWholeSurface();
        redraw = true;
    }
    repaintAround(frame, false);
}

void BitmapCacheTarget::repaintAround(const Validation& frame, bool widen)
{
    // kWasVisible still describes the last frame, since validate updates it after these calls. The
    // old area goes to the remembered parent and the new one to this frame's, which can differ
    // when the object has changed parents.
    if ((m_state & kWasVisible) && m_parentTarget)
        m_parentTarget->invalidateRect(m_previousVisibleBounds, widen);
    if (frame.visible)
        frame.parent.invalidateRect(m_visibleBounds, widen);
}

void BitmapCacheTarget::invalidateWholeSurface()
{
    // Needs m_factor and the filter sizes, which validate sets before its first call to this.
    invalidateRect(SRECT{0, m_filterWidth * m_factor, 0, m_filterHeight * m_factor}, true);
}

} // namespace coreplayer
