/*
 * Turns the alignment zones of a CFF Private DICT into whole-pixel positions for one scale, then
 * snaps stem edges to them. initBlueZones works in a fixed order: it collects zones, pulls their
 * flat edges to the family's, settles overshoot suppression and boost, and only then rounds the
 * flat edges, which depend on all of that. Ideographic fonts without usable zones get two locked
 * em box edges and an empty zone table, so captureBlueZone returns false for them. Otherwise
 * captureBlueZone tests a glyph's edges against the finished table and shifts them.
 */
#include "player/text/fontengine/scaler/cff/BlueZones.h"

#include <initializer_list>

#include "player/text/fontengine/font/FixedPoint.h"

namespace fontengine {
namespace {

constexpr int32_t kOne = 0x10000;
constexpr int32_t kHalf = 0x8000;
constexpr int32_t kMaxBoost = 0x7FFF;
constexpr int32_t kBoostLimit = 39322; // 0.6

// Halves go up: 2.5 gives 3.0 and -1.5 gives -1.0. The sum is 64-bit because adding a half near
// INT32_MAX would overflow.
int32_t roundFixed(int32_t v)
{
    return int32_t((int64_t(v) + kHalf) & ~int64_t(0xFFFF));
}

int32_t saturate(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

int32_t distance(int32_t a, int32_t b)
{
    const int64_t d = int64_t(a) - b;
    return saturate(d < 0 ? -d : d);
}

struct EmBox {
    int32_t bottom, top;
};

// The font's own metrics count only when they span exactly one em, such as 880 and -120 at 1000
// units.
EmBox emBox(const BlueZoneInputs& in)
{
    const int32_t upem = in.unitsPerEm ? in.unitsPerEm : 1000;
    if (int64_t(in.ascender) - in.descender == upem)
        return {in.descender * kOne, in.ascender * kOne};
    return {-120 * kOne, 880 * kOne};
}

// Ideographic fonts often carry no zones, or zones wider than the em box;
// their glyphs are then held by the em box itself.
bool wantsEmBoxHints(const CffPrivate& p, const EmBox& box)
{
    if (p.languageGroup != 1)
        return false;
    const CffArray<14>& b = p.blueValues;
    if (b.count == 0)
        return true;
    return b.count == 4 && b.values[0] < box.bottom && b.values[1] < box.bottom && b.values[2] > box.top &&
           b.values[3] > box.top;
}

void setEmBoxEdges(BlueZones* z, const EmBox& box, int32_t darkenY)
{
    HintEdge& bottom = z->emBoxBottomEdge;
    // The edge lies one 16.16 unit outside the box and its device position half a pixel beyond the
    // rounded one, so -6.0 pixels becomes -6.5.
    bottom.csCoord = box.bottom - 1;
    bottom.dsCoord = roundFixed(fixedMul16(bottom.csCoord, z->scale)) - kHalf;
    bottom.scale = z->scale;
    bottom.flags = HintEdge::kGhostBottom | HintEdge::kLocked | HintEdge::kSynthetic;
    HintEdge& top = z->emBoxTopEdge;
    top.csCoord = saturate(box.top + 1 + 2 * int64_t(darkenY));
    top.dsCoord = roundFixed(fixedMul16(top.csCoord, z->scale)) + kHalf;
    top.scale = z->scale;
    top.flags = HintEdge::kGhostTop | HintEdge::kLocked | HintEdge::kSynthetic;
    z->doEmBoxHints = 1;
}

void addZone(BlueZones* z, int32_t bottom, int32_t top, bool bottomZone, int32_t* maxHeight)
{
    // A reversed pair takes no slot. The append relies on the array sizes: 14 BlueValues and 10
    // OtherBlues make at most 7 + 5 = 12 zones, which is kMaxZones.
    if (top < bottom)
        return;
    BlueZone& zone = z->zones[z->count++];
    zone.csBottomEdge = bottom;
    zone.csTopEdge = top;
    // Overshoot runs down from the flat edge in a bottom zone and up from it in a top zone.
    zone.csFlatEdge = bottomZone ? top : bottom;
    zone.bottomZone = bottomZone;
    const int32_t height = saturate(int64_t(top) - bottom);
    if (height > *maxHeight)
        *maxHeight = height;
}

int32_t addZones(BlueZones* z, const CffPrivate& p, int32_t darkenY)
{
    int32_t maxHeight = 0;
    const CffArray<14>& b = p.blueValues;
    for (int32_t i = 0; i + 1 < b.count; i += 2) {
        // Only the first pair is a bottom zone and stays put. With {-15, 0, 500, 515} and a
        // darkenY of 10, the zones are -15..0 and 520..535.
        const int64_t raise = i == 0 ? 0 : 2 * int64_t(darkenY);
        addZone(z, saturate(b.values[i] + raise), saturate(b.values[i + 1] + raise), i == 0, &maxHeight);
    }
    const CffArray<10>& o = p.otherBlues;
    for (int32_t i = 0; i + 1 < o.count; i += 2)
        addZone(z, o.values[i], o.values[i + 1], true, &maxHeight);
    return maxHeight;
}

// A family's zones win over the font's own when they lie within a pixel, so
// that the fonts of one family share their baselines and heights.
void alignBottomZone(BlueZone* zone, const CffPrivate& p, int32_t onePixel)
{
    int32_t best = onePixel;
    int32_t flat = zone->csFlatEdge;
    // Odd entries are the upper edges of the family's pairs, where a bottom zone is flat.
    // Distances are measured from the zone's own edge, which stays unchanged until the end.
    for (int32_t i = 1; i < p.familyOtherBlues.count; i += 2) {
        const int32_t d = distance(zone->csFlatEdge, p.familyOtherBlues.values[i]);
        if (d < best) {
            best = d;
            flat = p.familyOtherBlues.values[i];
            if (d == 0)
                break;
        }
    }
    if (p.familyBlues.count >= 2 && distance(zone->csFlatEdge, p.familyBlues.values[1]) < best)
        flat = p.familyBlues.values[1];
    zone->csFlatEdge = flat;
}

void alignTopZone(BlueZone* zone, const CffPrivate& p, int32_t onePixel, int32_t darkenY)
{
    int32_t best = onePixel;
    int32_t flat = zone->csFlatEdge;
    // The first pair is the family's baseline, hence the start at 2. Candidates get the same raise
    // addZones gave the font's top zones, or the two could not be compared.
    for (int32_t i = 2; i + 1 < p.familyBlues.count; i += 2) {
        const int32_t candidate = saturate(p.familyBlues.values[i] + 2 * int64_t(darkenY));
        const int32_t d = distance(zone->csFlatEdge, candidate);
        if (d < best) {
            best = d;
            flat = candidate;
            if (d == 0)
                break;
        }
    }
    zone->csFlatEdge = flat;
}

void alignToFamily(BlueZones* z, const CffPrivate& p, int32_t darkenY)
{
    // One pixel in character-space units: 20 units at a scale of 0.05. A family edge must be
    // strictly nearer than this.
    const int32_t onePixel = fixedDiv16(kOne, z->scale);
    for (int32_t i = 0; i < z->count; ++i) {
        if (z->zones[i].bottomZone)
            alignBottomZone(&z->zones[i], p, onePixel);
        else if (p.familyBlues.count > 2)
            alignTopZone(&z->zones[i], p, onePixel, darkenY);
    }
}

// Below blueScale overshoots are flattened; the boost pushes flat edges a
// little outward so that small sizes keep their heights.
void setOvershoot(BlueZones* z, int32_t maxHeight, int32_t darkeningRequested)
{
    // Keeps the tallest zone under one pixel wherever overshoot is suppressed: a zone of 25 units
    // caps blueScale at 0.04.
    if (maxHeight > 0 && fixedDiv16(kOne, maxHeight) < z->blueScale)
        z->blueScale = fixedDiv16(kOne, maxHeight);
    if (z->scale < z->blueScale) {
        z->suppressOvershoot = 1;
        // Grows from 0 at blueScale towards 0.6 pixel; half of blueScale gives 0.3. The cap just
        // below half a pixel keeps the boost from moving an edge that already lies on a whole
        // pixel.
        const int32_t boost = kBoostLimit - fixedMulDiv(kBoostLimit, z->scale, z->blueScale);
        z->boost = boost > kMaxBoost ? kMaxBoost : boost;
        if (darkeningRequested)
            z->boost = 0;
    }
}

void placeFlatEdges(BlueZones* z)
{
    for (int32_t i = 0; i < z->count; ++i) {
        BlueZone& zone = z->zones[i];
        const int32_t ds = fixedMul16(zone.csFlatEdge, z->scale);
        // The boost acts before rounding: a top edge at 7.3 with a boost of 0.3 lands on 8 instead
        // of 7.
        zone.dsFlatEdge = roundFixed(zone.bottomZone ? ds - z->boost : ds + z->boost);
    }
}

bool inZone(const BlueZone& zone, int32_t fuzz, int32_t cs)
{
    return int64_t(zone.csBottomEdge) - fuzz <= cs && cs <= int64_t(zone.csTopEdge) + fuzz;
}

// The device position a zone gives an edge it holds, or false when it holds
// none of the two.
bool capturedPosition(const BlueZones& z, const BlueZone& zone, const HintEdge* bottom, const HintEdge* top,
                      int32_t* position)
{
    if (zone.bottomZone) {
        if (!bottom->isBottom() || !inZone(zone, z.blueFuzz, bottom->csCoord))
            return false;
        int32_t ds = z.suppressOvershoot ? zone.dsFlatEdge : roundFixed(bottom->dsCoord);
        // An edge at least blueShift away from the flat side must show a full pixel of overshoot.
        // With a zone of -15..0, a blueShift of 7 and an edge at -10 that scales to -0.4, rounding
        // gives 0 and this makes it -1.
        if (!z.suppressOvershoot && int64_t(zone.csTopEdge) - bottom->csCoord >= z.blueShift &&
            ds > zone.dsFlatEdge - kOne)
            ds = zone.dsFlatEdge - kOne;
        *position = ds;
        return true;
    }
    if (!top->isTop() || !inZone(zone, z.blueFuzz, top->csCoord))
        return false;
    int32_t ds = z.suppressOvershoot ? zone.dsFlatEdge : roundFixed(top->dsCoord);
    if (!z.suppressOvershoot && int64_t(top->csCoord) - zone.csBottomEdge >= z.blueShift &&
        ds < zone.dsFlatEdge + kOne)
        ds = zone.dsFlatEdge + kOne;
    *position = ds;
    return true;
}

} // namespace

void initBlueZones(BlueZones* zones, const BlueZoneInputs& in)
{
    *zones = BlueZones();
    const CffPrivate& p = *in.priv;
    zones->scale = in.scale;
    zones->blueScale = p.blueScale;
    zones->blueShift = p.blueShift;
    zones->blueFuzz = p.blueFuzz;
    const EmBox box = emBox(in);
    if (wantsEmBoxHints(p, box)) {
        setEmBoxEdges(zones, box, in.darkenY);
        return;
    }
    const int32_t maxHeight = addZones(zones, p, in.darkenY);
    alignToFamily(zones, p, in.darkenY);
    setOvershoot(zones, maxHeight, in.darkeningRequested);
    placeFlatEdges(zones);
}

bool captureBlueZone(const BlueZones& zones, HintEdge* bottom, HintEdge* top)
{
    // The first zone that takes an edge wins, so BlueValues zones go before OtherBlues.
    for (int32_t i = 0; i < zones.count; ++i) {
        int32_t position = 0;
        const HintEdge* captured = zones.zones[i].bottomZone ? bottom : top;
        if (!capturedPosition(zones, zones.zones[i], bottom, top, &position))
            continue;
        // Computed before the loop, which overwrites captured->dsCoord. Both valid edges get the
        // same move to keep the stem's width: 2.3 and 4.1 with the bottom held at 2.0 become 2.0
        // and 3.8.
        const int64_t move = int64_t(position) - captured->dsCoord;
        for (HintEdge* e : {bottom, top}) {
            if (e->isValid()) {
                e->dsCoord = saturate(e->dsCoord + move);
                e->flags |= HintEdge::kLocked;
            }
        }
        return true;
    }
    return false;
}

} // namespace fontengine
