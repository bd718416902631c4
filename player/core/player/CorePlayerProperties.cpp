/*
 * Reads and writes a display object's properties by number, in the pixels, percent and degrees
 * scripts use, and sets the render quality by name. A read picks a helper that converts the node's
 * stored twips or multipliers outward; a write picks a setter that converts inward. The setters
 * for position, scale, alpha and visibility return early when the stored value already matches, so
 * only a real change marks the node dirty. Writes of quality, focus rectangle and sound buffering
 * go beyond the node, to settings of the player or of the node's display list.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <strings.h>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/geom/ColorTransform.h"
#include "player/net/security/SecurityContext.h"

namespace coreplayer {

namespace {

constexpr double kTwipsPerPixel = 20;
// 256 is the neutral multiplier, so 100 percent gives 256 and 50 percent gives 128.
constexpr double kAlphaPercentToMultiplier = 2.56;
constexpr int32_t kQualityLevelMask = 0x7;
constexpr int32_t kQualityAuto = 0x8;
constexpr int32_t kQualityBest = 0x10;
constexpr int32_t kQualityLinear = 0x20;
constexpr int32_t kHighQualityLevel = 2;

struct QualityName {
    const char* name;
    int32_t word;
};

// Each word packs a level in its low three bits with the flags above them: 0x33 is level 3 with
// best and linear, 0x0a is level 2 with auto.
constexpr QualityName kQualityNames[] = {
    {"LOW", 0x00},     {"MEDIUM", 0x01},    {"HIGH", 0x02},      {"AUTOLOW", 0x08},
    {"AUTOMEDIUM", 0x09}, {"AUTOHIGH", 0x0a}, {"BEST", 0x12},    {"8X8", 0x13},
    {"16X16", 0x14},   {"8X8LINEAR", 0x33}, {"16X16LINEAR", 0x34},
};

// Script values reach any size: outside the twips a node can hold, the
// nearest one is kept rather than an undefined conversion.
int32_t clampedTruncation(double value)
{
    // Tested first because fmin and fmax drop a NaN operand: without this, NaN would come out as
    // the largest integer.
    if (std::isnan(value))
        return 0;
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::trunc(std::fmax(kLow, std::fmin(kHigh, value))));
}

// A text field is placed by its text box's corner, not by its origin.
bool placedByBoxCorner(const SObject* node, const MATRIX& matrix, SPOINT& corner)
{
    if (node->kind() != SCharacter::kEditText)
        return false;
    SRECT own;
    node->getLocalBounds(true, own);
    if (own.isEmpty())
        return false;
    // Only this one corner is transformed, so under rotation the result is where that corner
    // lands, not the minimum of the rotated box.
    MATRIX::transformPoint(matrix, SPOINT{own.xmin, own.ymin}, corner);
    return true;
}

double positionOf(const SObject* node, int32_t index)
{
    SPOINT corner;
    if (placedByBoxCorner(node, node->matrix(), corner))
        return (index == CorePlayer::kPropertyX ? corner.x : corner.y) / kTwipsPerPixel;
    const MATRIX& m = node->matrix();
    return (index == CorePlayer::kPropertyX ? m.tx : m.ty) / kTwipsPerPixel;
}

double sizeOf(const SObject* node, int32_t index)
{
    SRECT bounds;
    node->computeBounds(bounds, false, false, false);
    if (bounds.isEmpty())
        return 0;
    // Widened before subtracting, since the distance between two 32-bit edges may not fit in 32
    // bits.
    const int64_t extent = index == CorePlayer::kPropertyWidth ? int64_t{bounds.xmax} - bounds.xmin
                                                               : int64_t{bounds.ymax} - bounds.ymin;
    return static_cast<double>(extent) / kTwipsPerPixel;
}

double normalisedDegrees(double stored)
{
    // fmod keeps the sign and leaves a magnitude below 360, so a single correction is enough: 270
    // becomes -90, and 540 becomes 180. Both -180 and 180 stay as they are.
    double r = std::fmod(stored, 360);
    if (r > 180)
        r -= 360;
    else if (r < -180)
        r += 360;
    return r;
}

// A node counts as within itself.
bool isWithin(const SObject* node, const SObject* ancestor)
{
    for (const SObject* n = node; n; n = n->parent()) {
        if (n == ancestor)
            return true;
    }
    return false;
}

// The kind bits: some multiplier, some offset not neutral.
int32_t colorTransformKinds(const ColorTransform& transform)
{
    const ColorTransform::Pair pairs[] = {transform.alpha, transform.red, transform.green, transform.blue};
    int32_t flags = 0;
    for (const ColorTransform::Pair& pair : pairs) {
        if (pair.multiplier != 256)
            flags |= 1;
        if (pair.offset != 0)
            flags |= 2;
    }
    return flags;
}

double mouseInNodeSpace(CorePlayer& player, SObject* node, int32_t index)
{
    // Set on every read of either mouse coordinate, before the position is fetched.
    player.inputState().mousePositionQueried = true;
    double x = player.pointerInput().mouseX();
    double y = player.pointerInput().mouseY();
    node->localFromPointer(x, y);
    return (index == CorePlayer::kPropertyMouseX ? x : y) / kTwipsPerPixel;
}

void setPosition(SObject* node, int32_t index, double value)
{
    int32_t twips = clampedTruncation(value * kTwipsPerPixel);
    MATRIX linear = node->matrix();
    // With the translation cleared, the corner comes out as its offset from the node's origin,
    // which is what must be subtracted. Asking for x = 10 gives 200 twips; a corner at -40 makes
    // tx 240, and positionOf then reads 240 - 40 = 200, or 10 again.
    linear.tx = linear.ty = 0;
    SPOINT corner;
    if (placedByBoxCorner(node, linear, corner))
        twips -= index == CorePlayer::kPropertyX ? corner.x : corner.y;
    MATRIX m = node->matrix();
    int32_t& slot = index == CorePlayer::kPropertyX ? m.tx : m.ty;
    // Compared in whole twips: with 200 stored for a plain node, 10.01 truncates to 200 and
    // changes nothing.
    if (slot == twips)
        return;
    slot = twips;
    node->setMatrixField(m);
    node->setDirty(SObject::kChanged);
}

void setScale(SObject* node, int32_t index, double value)
{
    const double stored = index == CorePlayer::kPropertyXScale ? node->scaleX() : node->scaleY();
    if (stored == value)
        return;
    node->setTransformProperty(index, value);
    node->setDirty(SObject::kChanged);
}

void setAlpha(SObject* node, double value)
{
    ColorTransform transform = node->aux().colorTransform;
    // Truncation makes a read differ from the write: 30 percent gives 76.8, is stored as 76 and
    // reads back as 29.6875.
    const int32_t multiplier = clampedTruncation(value * kAlphaPercentToMultiplier);
    // Clamped before narrowing, so 20000 percent, or 51200, is held at 32767 instead of wrapping
    // to a negative multiplier.
    const int16_t stored = static_cast<int16_t>(std::clamp<int32_t>(multiplier, INT16_MIN, INT16_MAX));
    if (transform.alpha.multiplier == stored)
        return;
    transform.alpha.multiplier = stored;
    // Recomputed over all four channels, because a neutral alpha clears the multiplier bit only if
    // red, green and blue are neutral too.
    transform.flags = colorTransformKinds(transform);
    node->setColorTransform(transform);
    node->setDirty(SObject::kChanged);
}

// A hidden object cannot keep the keyboard's focus, nor can anything it
// hides.
void setVisible(SObject* node, bool visible)
{
    if (node->hasFlags(SObject::kVisible) == visible)
        return;
    if (visible)
        node->setFlags(SObject::kVisible);
    else
        node->clearFlags(SObject::kVisible);
    node->setDirty(SObject::kChanged);
    DisplayList* list = node->getTargetDisplayList();
    if (visible || !list)
        return;
    // Focus may sit on a descendant of the hidden node, hence the walk up the parents. The focus
    // rectangle has its own node and is tested separately.
    if (list->focusNode() && isWithin(list->focusNode(), node))
        list->dropFocus();
    if (list->focusRectNode() && isWithin(list->focusRectNode(), node))
        list->clearFocusRect();
}

// The older engine's switch between two settings: a non-zero value asks
// for the high level, above 1.5 at its best.
void setHighQuality(CorePlayer& player, SObject* node, double value)
{
    // 0 gives level 0, 1 gives level 2, and 2 gives level 2 with best. The linear setting is left
    // untouched.
    const int32_t level = value != 0 ? kHighQualityLevel : 0;
    const bool best = value > 1.5;
    // Comes before the comparison, so automatic quality ends even when level and best already
    // match.
    player.renderQuality().autoQualityOn = false;
    if (level == player.renderQuality().quality && best == player.renderQuality().bestQuality)
        return;
    player.renderQuality().quality = level;
    player.renderQuality().bestQuality = best;
    if (DisplayList* list = node->getTargetDisplayList())
        list->setNeedsCalc();
}

void setDisplayListFocusRect(SObject* node, bool shown)
{
    if (DisplayList* list = node->getTargetDisplayList())
        list->setShowsFocusRect(shown);
}

// Only code that may act for the application changes what every sound
// buffers.
void setSoundBufferTime(CorePlayer& player, double seconds)
{
    const SecurityContext* application = player.rootSecurityContext();
    const SecurityContext* active = player.security().activeContext;
    // Without a root context there is nothing to check against. With one, a missing active context
    // is refused, and the root context itself passes without asking canAccess.
    if (application && (!active || (active != application && !active->canAccess(application, false))))
        return;
    player.sound().bufferTime = clampedTruncation(seconds);
}

} // namespace

// Pixels, percent and degrees as the older engine sees them.
double CorePlayer::getNumericProperty(SObject* node, int32_t index)
{
    switch (index) {
    case kPropertyX:
    case kPropertyY:
        return positionOf(node, index);
    case kPropertyXScale:
        return node->scaleX();
    case kPropertyYScale:
        return node->scaleY();
    case kPropertyAlpha:
        return node->aux().colorTransform.alpha.multiplier * 100.0 / 256;
    case kPropertyVisible:
        return node->hasFlags(SObject::kVisible) ? 1 : 0;
    case kPropertyWidth:
    case kPropertyHeight:
        return sizeOf(node, index);
    case kPropertyRotation:
        return normalisedDegrees(node->rotation());
    case kPropertyMouseX:
    case kPropertyMouseY:
        return mouseInNodeSpace(*this, node, index);
    default:
        // Numbers after the mouse coordinates up to kPropertyLastZeroDepth read as 0, other
        // unhandled ones as 1.
        return index > kPropertyMouseY && index <= kPropertyLastZeroDepth ? 0 : 1;
    }
}

// A write that changes the object marks it as modified by script.
void CorePlayer::setPropertyByIndex(SObject* node, int32_t index, double value)
{
    switch (index) {
    case kPropertyX:
    case kPropertyY:
        setPosition(node, index, value);
        break;
    case kPropertyXScale:
    case kPropertyYScale:
        setScale(node, index, value);
        break;
    case kPropertyAlpha:
        setAlpha(node, value);
        break;
    case kPropertyVisible:
        setVisible(node, value != 0);
        break;
    case kPropertyWidth:
    case kPropertyHeight:
        // Returns rather than breaks, so a rejected size leaves the node without the script flag.
        if (value < 0)
            return;
        node->setTransformProperty(index, value);
        break;
    case kPropertyRotation:
        // The raw angle is compared, not the normalised one: writing 370 over 10 is a change,
        // though both read as 10.
        if (node->rotation() == value)
            break;
        node->setTransformProperty(index, value);
        node->setDirty(SObject::kChanged);
        break;
    case kPropertyHighQuality:
        setHighQuality(*this, node, value);
        break;
    case kPropertyFocusRect:
        setDisplayListFocusRect(node, value != 0);
        break;
    case kPropertySoundBufferTime:
        setSoundBufferTime(*this, value);
        break;
    default:
        return;
    }
    // Reached even when a setter found nothing to change; unhandled indexes have already returned.
    node->setFlags(SObject::kScriptControlled);
    if (DisplayList* list = node->getTargetDisplayList())
        list->refreshFocusRect(node);
}

// The names of the quality settings, case ignored; false for a name
// that is none of them, which changes nothing. A name found recomputes
// the main display list's view.
bool CorePlayer::setQualityByName(const char* name)
{
    if (!name)
        return false;
    for (const QualityName& entry : kQualityNames) {
        if (strcasecmp(entry.name, name) != 0)
            continue;
        // All four fields are overwritten, so "LOW" also clears auto, best and linear left by an
        // earlier name.
        m_renderQuality.quality = entry.word & kQualityLevelMask;
        m_renderQuality.autoQualityOn = entry.word & kQualityAuto;
        m_renderQuality.bestQuality = entry.word & kQualityBest;
        m_renderQuality.linearQuality = entry.word & kQualityLinear;
        if (m_mainDisplayList)
            m_mainDisplayList->applyViewResize(DisplayList::kResizeAndInvalidate);
        return true;
    }
    return false;
}

} // namespace coreplayer
