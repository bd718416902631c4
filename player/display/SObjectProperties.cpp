/*
 * Keeps a node's matrix in step with its scale, rotation and skew figures, and holds its size,
 * perspective, mask, blend, filter and cache settings. A new matrix refreshes the figures from
 * version 9 on, while a changed property updates a figure first and then rebuilds the matrix from
 * all of them. Width and height are turned into scales by measuring the bounds, except on text
 * fields, whose box is resized. Mask partners point at each other, so linking or unlinking touches
 * both nodes. Filters and bitmap caching share one cache target, made on first use.
 */
#include <cmath>
#include <cstring>
#include <numbers>

#include "player/core/player/CorePlayer.h"
#include "player/core/util/FixedTrig.h"
#include "player/display/DisplayCacheHost.h"
#include "player/display/DisplayList.h"
#include "player/display/PerspectiveProjection.h"
#include "player/display/RenderTarget.h"
#include "player/display/RichEdit.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/render/cache/BitmapCacheTarget.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer {

namespace {

constexpr int32_t kFirstVersionWithMatrixCache = 9;
constexpr int32_t kFirstVersionWithEmptyBlendName = 6;
constexpr int32_t kTwipsPerPixel = 20;

// The index is the blend code: "multiply" is 3 and "hardlight" 14. The last entry has no name, so
// readers must expect null there.
const char* const kBlendModeNames[SObject::kBlendModeCount] = {
    "opaque", "normal", "layer",   "multiply", "screen", "lighten",  "darken",    "difference",
    "add",    "subtract", "invert", "alpha",   "erase",  "overlay", "hardlight", nullptr,
};

int32_t fixedProduct(int32_t x, int32_t y)
{
    // A 16.16 product, rounded by adding half a unit before the shift and widened to 64 bits so
    // that it cannot overflow on the way. For 1.5 times 0.5, 0x18000 and 0x8000 give 0xc000, which
    // is 0.75.
    return static_cast<int32_t>((int64_t{x} * y + 0x8000) >> 16);
}

int32_t truncated(double value)
{
    // NaN and the infinities become 0, because converting them to an integer is undefined.
    return std::isfinite(value) ? static_cast<int32_t>(value) : 0;
}

double orZero(double value)
{
    return std::isnan(value) ? 0 : value;
}

} // namespace

void SObject::setMatrix(const MATRIX& matrix)
{
    m_matrix = matrix;
    // Below this version the matrix changes but the cached figures stay as they were.
    if (getSwfVersion() < kFirstVersionWithMatrixCache)
        return;
    MATRIX::toFloat(m_matrix);
    m_rotation = 0;
    m_rotationAngle = 0;
    m_skewAngle = 0;
    m_scaleX = m_scaleY = 100;
    double a = MATRIX::getA(m_matrix), b = MATRIX::getB(m_matrix), c = MATRIX::getC(m_matrix), d = MATRIX::getD(m_matrix);
    // A plain scale along one axis keeps its sign and a rotation of 0. With a = -1 and d = 1 this
    // gives scale x -100, where the general path below would give scale x 100, scale y -100 and a
    // rotation of 180.
    if (b == 0 && c == 0 && d == 1) {
        m_scaleX = a * 100;
        return;
    }
    if (a == 1 && b == 0 && c == 0) {
        m_scaleY = d * 100;
        return;
    }
    m_scaleX = std::sqrt(a * a + b * b) * 100;
    m_scaleY = std::sqrt(c * c + d * d) * 100;
    // A negative determinant means the node is mirrored. The mirror is put into scale y, and c and
    // d are negated so that the skew angle does not show it a second time. With a = 2 and d = -3
    // the scales are 200 and -300 and both angles 0.
    if (a * d - b * c < 0) {
        m_scaleY = -m_scaleY;
        c = -c;
        d = -d;
    }
    m_rotation = std::atan2(b, a) * 180 / std::numbers::pi;
    m_rotationAngle = fixedAtan2(truncated(b * 65536), truncated(a * 65536), 16, 16);
    m_skewAngle = fixedAtan2(truncated(c * -65536), truncated(d * 65536), 16, 16);
}

// Scales come out as lengths here and are not negative; a mirrored matrix shows in the skew angle
// instead. With a = 1 and d = -1, scale y is 100 and the skew 180 degrees.
void SObject::updateTransformCache()
{
    if (MATRIX::playerUsesFloat(m_player)) {
        MATRIX::toFloat(m_matrix);
        const double a = m_matrix.fa(), b = m_matrix.fb(), c = m_matrix.fc(), d = m_matrix.fd();
        m_scaleX = std::sqrt(a * a + b * b) * 100;
        m_scaleY = std::sqrt(c * c + d * d) * 100;
        m_rotationAngle = fixedAtan2(truncated(std::round(b * 65536)), truncated(std::round(a * 65536)), 16, 16);
        m_skewAngle = fixedAtan2(truncated(std::round(c * -65536)), truncated(std::round(d * 65536)), 16, 16);
    } else {
        MATRIX::toFixed(m_matrix);
        m_scaleX = SPOINT::approxLength(SPOINT{m_matrix.a, m_matrix.b}) * 100.0 / 65536;
        m_scaleY = SPOINT::approxLength(SPOINT{m_matrix.c, m_matrix.d}) * 100.0 / 65536;
        m_rotationAngle = fixedAtan2(m_matrix.b, m_matrix.a, 16, 16);
        m_skewAngle = fixedAtan2(-m_matrix.c, m_matrix.d, 16, 16);
    }
    // Rotation is taken from the 16.16 angle, so that the next rebuild finds no difference between
    // the two and keeps the skew unchanged.
    m_rotation = m_rotationAngle / 65536.0;
}

// Sizes are measured in the parent's space, in pixels, children included:
// the scale that the size asks for is found against the bounds at scale 1.
void SObject::setTransformProperty(int32_t index, double value)
{
    if (index == kScaleXProperty)
        m_scaleX = value;
    else if (index == kScaleYProperty)
        m_scaleY = value;
    else if (index == kRotationProperty)
        m_rotation = value;
    const bool sizing = index == kWidthProperty || index == kHeightProperty;
    // A negative size on a text field does not get here; it falls to the next test, which rebuilds
    // the matrix and leaves the box alone.
    if (sizing && m_kind == SCharacter::kEditText && value >= 0) {
        resizeTextField(index, value);
        return;
    }
    if (!sizing || m_kind == SCharacter::kEditText) {
        rebuildMatrixFromCache();
        return;
    }
    SRECT before;
    // Both sizes are read before the scales are reset, because the one not being set has to be
    // kept.
    computeBounds(before, false, false, false);
    const double w0 = before.isEmpty() ? 0 : double(before.xmax - before.xmin) / kTwipsPerPixel;
    const double h0 = before.isEmpty() ? 0 : double(before.ymax - before.ymin) / kTwipsPerPixel;
    // Measures the node at scale 100 with its rotation still in place. If it is then 100 by 60
    // pixels and was 50 by 30, setting the width to 200 gives scale x 200 / 100 * 100 = 200 and
    // scale y 30 / 60 * 100 = 50.
    m_scaleX = m_scaleY = 100;
    rebuildMatrixFromCache();
    SRECT unit;
    computeBounds(unit, false, false, false);
    const double w1 = unit.isEmpty() ? 0 : double(unit.xmax - unit.xmin) / kTwipsPerPixel;
    const double h1 = unit.isEmpty() ? 0 : double(unit.ymax - unit.ymin) / kTwipsPerPixel;
    const double width = index == kWidthProperty ? value : w0;
    const double height = index == kHeightProperty ? value : h0;
    // A node with no extent at scale 100 gets scale 0 rather than a division by zero.
    m_scaleX = w1 == 0 ? 0 : width / w1 * 100;
    m_scaleY = h1 == 0 ? 0 : height / h1 * 100;
    rebuildMatrixFromCache();
    SRECT after;
    computeBounds(after, false, false, false);
    const double measured = after.isEmpty() ? 0
        : double(index == kWidthProperty ? after.xmax - after.xmin : after.ymax - after.ymin) / kTwipsPerPixel;
    // The node is marked changed only if the dimension that was set now measures differently from
    // before.
    if (measured != (index == kWidthProperty ? w0 : h0))
        setDirty(kChanged);
}

// A text field is sized by its box, not by its matrix.
void SObject::resizeTextField(int32_t index, double value)
{
    RichEdit* field = aux().textField;
    if (!field)
        return;
    const SRECT before = field->box();
    SRECT box = before;
    // The left and top edges stay put and the far edge moves: a width of 100 pixels puts xmax 2000
    // twips from xmin.
    if (index == kWidthProperty)
        box.xmax = box.xmin + truncated(value * kTwipsPerPixel);
    else
        box.ymax = box.ymin + truncated(value * kTwipsPerPixel);
    if (SRECT::nearlyEqual(box, before, 0))
        return;
    field->setBox(box);
    field->requestLayout();
    setDirty(kChanged);
}

// Writes the four scale and rotation terms only; the translation is left as it is.
void SObject::rebuildMatrixFromCache()
{
    const int32_t r = truncated(orZero(m_rotation) * 65536);
    // The skew axis turns along with the rotation. With cached angles of 30 and 40 degrees and a
    // new rotation of 50, k is 60, so the 10 degrees between them remain. The cached angles are
    // not updated here and stay the base for the next rebuild.
    const int32_t k = r + m_skewAngle - m_rotationAngle;
    const int32_t sx = truncated(orZero(m_scaleX) / 100 * 65536);
    const int32_t sy = truncated(orZero(m_scaleY) / 100 * 65536);
    const int32_t a = fixedProduct(fixedCos(r, 16, 16), sx);
    const int32_t b = fixedProduct(fixedSin(r, 16, 16), sx);
    const int32_t c = -fixedProduct(fixedSin(k, 16, 16), sy);
    const int32_t d = fixedProduct(fixedCos(k, 16, 16), sy);
    if (MATRIX::playerUsesFloat(m_player)) {
        m_matrix.form = MATRIX::kFloat;
        m_matrix.setFloats(a / 65536.0f, b / 65536.0f, c / 65536.0f, d / 65536.0f);
    } else {
        m_matrix.form = MATRIX::kFixed;
        m_matrix.a = a;
        m_matrix.b = b;
        m_matrix.c = c;
        m_matrix.d = d;
    }
}

// ---- Perspective ------------------------------------------------------------------------

int32_t SObject::perspectiveFactor() const
{
    return m_renderTarget ? m_renderTarget->antialiasFactor() : PerspectiveProjection::kDefaultAntialiasFactor;
}

void SObject::createDefaultPerspective()
{
    if (!m_thread || !m_thread->movie())
        return;
    MATRIX pixels;
    getPixelMatrix(pixels);
    setPerspective(new PerspectiveProjection(pixels, perspectiveFactor(), m_thread->movie()->frameRect(),
                                             PerspectiveProjection::kDefaultFieldOfView));
}

void SObject::recomputePerspective(PerspectiveProjection& projection) const
{
    constexpr int32_t kUnknownStageTwips = 10000;
    // Without a movie the stage counts as 10000 twips each way, which is 500 pixels.
    int32_t width = kUnknownStageTwips, height = kUnknownStageTwips;
    if (m_thread && m_thread->movie()) {
        const SRECT& stage = m_thread->movie()->frameRect();
        width = stage.xmax - stage.xmin;
        height = stage.ymax - stage.ymin;
    }
    MATRIX pixels;
    getPixelMatrix(pixels);
    projection.invalidate();
    projection.compute(width, height, perspectiveFactor(), pixels);
}

void SObject::getPixelMatrix(MATRIX& out) const
{
    MATRIX toPixels;
    MATRIX::setScaleFloat(toPixels, kTwipsPerPixel, kTwipsPerPixel);
    const DisplayList* list = getTargetDisplayList();
    // A node that is on no display list is measured against the player's main one; with neither,
    // the plain twips scale is the result.
    if (!list)
        list = m_player->mainDisplayList();
    if (!list) {
        out = toPixels;
        return;
    }
    MATRIX device;
    list->deviceMatrixFromStage(device);
    MATRIX::concat(toPixels, device, out);
    // Only the translation is multiplied by the antialias factor: at factor 4, a tx of 100 becomes
    // 400 and the scale terms stay the same.
    const int32_t factor = list->stageTarget()->antialiasFactor();
    out.tx *= factor;
    out.ty *= factor;
}

// ---- Masks ------------------------------------------------------------------------------

bool SObject::setMask(SObject* mask)
{
    // A node cannot mask itself; this is the only request refused, and null is accepted as
    // removing the mask.
    if (mask == this)
        return false;
    if (needsBitmapCache())
        m_flags |= kCacheRedraw;
    // Any old link goes first, whichever side of it this node was on, so that no former partner
    // still points here.
    dropMaskPartner();
    if (mask) {
        // A node has one partner at a time, so the new mask is taken away from the node it was
        // linked to before.
        if (SObject* previous = mask->aux().mask) {
            previous->storeMaskField(nullptr);
            previous->m_flags &= ~kIsMask;
            previous->setDirty(kMaskChange);
        }
        mask->storeMaskField(this);
        mask->m_flags |= kIsMask;
        // Being a mask and being a clip layer exclude each other, so the clip depth is cleared
        // here and on the masked node below.
        mask->setClipDepth(0);
        mask->setDirty(kMaskChange);
    }
    if (mask || aux().mask)
        storeMaskField(mask);
    m_flags &= ~kIsMask;
    setClipDepth(0);
    setDirty(kMaskChange);
    return true;
}

void SObject::dropMaskPartner()
{
    SObject* old = aux().mask;
    if (!old)
        return;
    old->storeMaskField(nullptr);
    old->m_flags &= ~kIsMask;
    old->setDirty(kMaskChange);
    if (old->needsBitmapCache())
        old->m_flags |= kCacheRedraw;
    storeMaskField(nullptr);
}

// ---- Blend modes ----------------------------------------------------------------------------

bool SObject::blendModeName(int32_t callerVersion, const char*& out) const
{
    const uint8_t code = aux().blendMode;
    // Code 0 and codes past the table report no name and leave out untouched.
    if (code == 0 || code >= kBlendModeCount)
        return false;
    // The code without a name yields an empty string, and it counts as an answer only for callers
    // of version 6 or later.
    out = kBlendModeNames[code] ? kBlendModeNames[code] : "";
    return kBlendModeNames[code] || callerVersion >= kFirstVersionWithEmptyBlendName;
}

bool SObject::setBlendModeNumber(double value)
{
    if (!std::isfinite(value))
        return false;
    // Fractions are cut off before the range check: 3.9 is accepted as 3, while 0.9 becomes 0 and
    // is refused.
    const double code = std::trunc(value);
    if (code < 1 || code >= kBlendModeCount)
        return false;
    acceptBlendMode(static_cast<uint8_t>(code));
    return true;
}

int32_t SObject::blendModeCodeOf(const char* name)
{
    // Stops one short of the table's end, since strcmp must not be given the null entry. The match
    // is case-sensitive, and -1 means unknown.
    for (int32_t code = 0; code + 1 < kBlendModeCount; ++code) {
        if (std::strcmp(kBlendModeNames[code], name) == 0)
            return code;
    }
    return -1;
}

bool SObject::setBlendModeName(const char* name)
{
    const int32_t code = blendModeCodeOf(name);
    if (code < 0)
        return false;
    acceptBlendMode(static_cast<uint8_t>(code));
    return true;
}

bool SObject::cacheAsBitmapProperty() const
{
    const RenderTarget* cache = aux().cacheTarget;
    return cache && (cache->cacheFlags() & (RenderTarget::kCacheAsBitmap | RenderTarget::kFilters));
}

// The one place a node's cache target is made: a bitmap cache of the
// node's display list, whose flags are the target's.
RenderTarget& SObject::ensureCacheTarget()
{
    if (!aux().cacheTarget) {
        DisplayList* list = getTargetDisplayList();
        CacheSurfaceHost* host = list ? &list->cacheHost() : nullptr;
        RenderTarget* created = BitmapCacheTarget::create(list, host, nullptr, m_player->displaySettings().renderModeKnown && m_player->renderMode() == 2);
        setCacheTarget(created);
        // Drops the creation reference only after the node has taken the target, which keeps the
        // target alive.
        created->release();
    }
    return *aux().cacheTarget;
}

void SObject::setCacheAsBitmapProperty(bool on)
{
    RenderTarget* cache = &ensureCacheTarget();
    if (on)
        m_player->gpu().cachesInUse = true;
    const uint32_t before = cache->cacheFlags();
    // Only the bitmap bit changes, so a target that also holds filters keeps counting as cached
    // after this is switched off.
    const uint32_t after = on ? before | RenderTarget::kCacheAsBitmap : before & ~uint32_t(RenderTarget::kCacheAsBitmap);
    cache->setCacheFlags(after);
    if (after != before) {
        setDirty(kChanged);
        cache->setRedraw(true);
    }
    if (getSwfVersion() >= kFirstVersionWithMatrixCache)
        m_flags |= kScriptControlled;
}

FilterList SObject::filtersProperty() const
{
    const RenderTarget* cache = aux().cacheTarget;
    // Reading the filters does not create a cache target; a node without one simply has an empty
    // list.
    return cache ? cache->filters() : FilterList();
}

void SObject::setFiltersProperty(const FilterList& filters)
{
    RenderTarget& cache = ensureCacheTarget();
    m_player->gpu().cachesInUse = true;
    cache.setFilters(filters);
    const uint32_t flags = cache.cacheFlags();
    // The filter bit follows the list, so an empty list clears it while the target itself stays on
    // the node.
    cache.setCacheFlags(filters.empty() ? flags & ~uint32_t(RenderTarget::kFilters) : flags | RenderTarget::kFilters);
    cache.setRedraw(true);
    setDirty(kChanged);
    if (getSwfVersion() >= kFirstVersionWithMatrixCache)
        m_flags |= kScriptControlled;
}

void SObject::acceptBlendMode(uint8_t code)
{
    // Set before the early return, so a script that assigns the mode already in force still marks
    // the node as script controlled.
    if (getSwfVersion() >= kFirstVersionWithMatrixCache)
        m_flags |= kScriptControlled;
    if (aux().blendMode == code)
        return;
    setBlendModeCode(code);
    setDirty(kChanged);
    if (needsBitmapCache())
        m_flags |= kCacheRedraw;
}

} // namespace coreplayer
