/*
 * Takes the character-space points of a charstring run, offsets them for darkening, maps them to
 * device space with y hinted, and sends them to an outline sink. Each line or curve waits in
 * m_prevElem until the next one arrives, because the joint between two offset segments depends on
 * both. A move is likewise held until something is drawn, and closeOpenPath flushes the queue by
 * joining the last element to the contour's first segment. Offsets and joints are worked out in
 * character space, before hintPoint. attachHints must come before any drawing, since the stems and
 * the mask are read through the pointers it stores.
 */
#include "player/text/fontengine/scaler/cff/GlyphPath.h"

#include "player/text/fontengine/font/FixedPoint.h"
#include "player/text/fontengine/scaler/GlyphScaler.h"

namespace fontengine {
namespace {

constexpr int32_t kSnapThreshold = 6554; // 0.1
constexpr int32_t kSeven10ths = 45875;
constexpr int32_t kMinusSeven10ths = -45874;
constexpr int32_t kThree10ths = 19661;
constexpr int32_t kOneAndSeven10ths = 111411;

int32_t add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }

FixedPoint16 offsetBy(FixedPoint16 p, FixedPoint16 o) { return {add(p.x, o.x), add(p.y, o.y)}; }
bool operator==(FixedPoint16 a, FixedPoint16 b) { return a.x == b.x && a.y == b.y; }
bool operator!=(FixedPoint16 a, FixedPoint16 b) { return !(a == b); }

// Divides by 32, rounded to nearest, so that the products in intersect fit 16.16. A side of 2000
// units becomes 62.5, whose square is about 3906; 2000 squared would pass the limit of 32767.
int32_t shrink(int32_t d) { return int32_t((int64_t(d) + 16) >> 5); }

// fixedMul16(r, v), cheaper for the unit factors of an unturned device map;
// -1 saturates as the product does.
int32_t scaleByFactor(int32_t r, int32_t v)
{
    if (r == 0x10000)
        return v;
    if (r == -0x10000)
        return v == INT32_MIN ? INT32_MAX : -v;
    return fixedMul16(r, v);
}

} // namespace

GlyphPath::GlyphPath(GlyphScaler* scaler, OutlineSink* sink, int32_t tx, int32_t ty)
    : m_scaler(scaler), m_sink(sink), m_scaleX(scaler->transform.sx), m_scaleC(scaler->transform.kx),
      m_scaleY(scaler->transform.sy), m_r00(scaler->transform.r00), m_r01(scaler->transform.r01),
      m_r10(scaler->transform.r10), m_r11(scaler->transform.r11), m_tx(tx), m_ty(ty),
      m_hinted(scaler->cff.hinted != 0), m_upright(m_scaleC == 0 && m_r01 == 0 && m_r10 == 0),
      m_darken(scaler->cff.darkeningActive != 0), m_reverse(scaler->cff.reverse != 0),
      m_xOffset(scaler->cff.darkenX), m_yOffset(scaler->cff.darkenY)
{
    // A joint may lie up to twice the larger offset from the gap it closes: offsets of 10 and 15
    // units allow 30 on each axis.
    const int64_t larger = magnitude(m_xOffset) > magnitude(m_yOffset) ? magnitude(m_xOffset) : magnitude(m_yOffset);
    m_miterLimit = int32_t(2 * larger > INT32_MAX ? INT32_MAX : 2 * larger);
    m_hintMoves.init(scaler->client, &scaler->error);
    // The initial map has no map beneath it, hence the null; the others refer to it. All of them
    // share one list of hint moves.
    initMap(&m_initialMap, nullptr);
    initMap(&m_currentMap, &m_initialMap);
    initMap(&m_firstMap, &m_initialMap);
}

GlyphPath::~GlyphPath()
{
    m_hintMoves.release();
}

void GlyphPath::initMap(HintMap* map, HintMap* initial)
{
    map->zones = &m_scaler->cff.blueZones;
    map->darkenY = m_scaler->cff.darkenY;
    map->error = &m_scaler->error;
    map->initialMap = initial;
    map->moves = &m_hintMoves;
    map->hinted = m_scaler->cff.hinted;
    map->scale = m_scaleY;
}

void GlyphPath::attachHints(GrowArray<StemHint>& horizontal, GrowArray<StemHint>& vertical, HintMask& mask)
{
    m_hStems = &horizontal;
    m_vStems = &vertical;
    m_mask = &mask;
}

void GlyphPath::buildCurrentMap()
{
    // The contour's closing line keeps the map the contour started with.
    if (m_firstMapIsCurrent) {
        // The copy is put off until the map is about to be replaced. Until then the flag says that
        // m_currentMap still is the contour's first map.
        copyHintMap(&m_firstMap, m_currentMap);
        m_firstMapIsCurrent = false;
    }
    buildHintMap(&m_currentMap, *m_hStems, *m_vStems, m_mask, 0, false);
}

// The map itself lives only for this call; the stem places it fixes stay
// in the stem records, where later maps find them locked.
void GlyphPath::applyCounterMask(HintMask& counterMask)
{
    HintMap counterMap;
    initMap(&counterMap, &m_initialMap);
    buildHintMap(&counterMap, *m_hStems, *m_vStems, &counterMask, 0, false);
}

// A product with 0 is exactly 0, so an upright map (no shear, unturned)
// skips those products, and without hinting y maps linearly.
[[gnu::always_inline]] inline FixedPoint16 GlyphPath::hintPoint(const HintMap* map, FixedPoint16 p) const
{
    const int32_t v = m_hinted ? mapHintCoordinate(map, p.y) : fixedMul16(p.y, m_scaleY);
    if (m_upright)
        return {add(scaleByFactor(m_r00, fixedMul16(m_scaleX, p.x)), m_tx), add(scaleByFactor(m_r11, v), m_ty)};
    // The shear uses the unhinted y, while the turn below uses the hinted one.
    const int32_t u = add(fixedMul16(m_scaleX, p.x), fixedMul16(m_scaleC, p.y));
    return {add(add(fixedMul16(m_r00, u), fixedMul16(m_r01, v)), m_tx),
            add(add(fixedMul16(m_r10, u), fixedMul16(m_r11, v)), m_ty)};
}

// Darkening pushes each segment outward by an amount that depends on its
// direction; the winding momentum tells afterwards which way is outward.
FixedPoint16 GlyphPath::computeOffset(FixedPoint16 from, FixedPoint16 to)
{
    if (!m_darken)
        return {0, 0};
    int64_t dx = int64_t(to.x) - from.x;
    int64_t dy = int64_t(to.y) - from.y;
    // Reversal changes only the direction that picks the offset; the momentum below is summed from
    // the points as given.
    if (m_reverse) {
        dx = -dx;
        dy = -dy;
    }
    // This equals from.x * to.y - from.y * to.x, so over a closed polygon it adds up to twice the
    // signed area, and its sign gives the winding.
    m_sink->momentum += int64_t(from.x) * (int64_t(to.y) - from.y) - int64_t(from.y) * (int64_t(to.x) - from.x);
    const int32_t x = m_xOffset, y = m_yOffset;
    const int64_t ax = magnitude(dx), ay = magnitude(dy);
    // With x = 10 and y = 5, a counterclockwise box keeps its bottom edge, which runs right, and
    // raises its top, which runs left, by 10. Its right side moves by +10 in x and its left side
    // by -10, so stems thicken while the bottom stays in place. Slanted segments, neither side
    // over twice the other, get a blend of these.
    if (dx >= 0) {
        const int32_t sign = dy >= 0 ? 1 : -1;
        if (ax > 2 * ay)
            return {0, 0};
        if (ay > 2 * ax)
            return {sign * x, y};
        return {fixedMul16(sign > 0 ? kSeven10ths : kMinusSeven10ths, x), fixedMul16(kThree10ths, y)};
    }
    const int32_t sign = dy >= 0 ? 1 : -1;
    if (ax > 2 * ay)
        return {0, 2 * y};
    if (ay > 2 * ax)
        return {sign * x, y};
    return {fixedMul16(sign > 0 ? kSeven10ths : kMinusSeven10ths, x), fixedMul16(kOneAndSeven10ths, y)};
}

void GlyphPath::moveTo(int32_t x, int32_t y)
{
    // The old contour has to be closed while m_start and the maps are still its own.
    closeOpenPath();
    m_start = m_currentCS = {x, y};
    m_moveIsPending = true;
    // Cleared before the build, or buildCurrentMap would save the previous contour's map as this
    // one's first.
    m_firstMapIsCurrent = false;
    if (!m_currentMap.isValid || m_mask->isNew)
        buildCurrentMap();
    m_firstMapIsCurrent = true;
}

void GlyphPath::lineTo(int32_t x, int32_t y)
{
    const FixedPoint16 to{x, y};
    // A zero-length line at a hint replacement still goes out: the
    // elements before and after it are mapped differently.
    const bool newMap = m_mask->isNew && !m_pathIsClosing;
    if (to == m_currentCS && !newMap)
        return;
    const FixedPoint16 o = computeOffset(m_currentCS, to);
    FixedPoint16 p0 = offsetBy(m_currentCS, o);
    const FixedPoint16 p1 = offsetBy(to, o);
    if (m_moveIsPending) {
        pushMove(p0);
        m_moveIsPending = false;
        m_pathIsOpen = true;
        // Together with the start that pushMove stores, this keeps the first segment for the joint
        // made on closing.
        m_offsetStart1 = p1;
    }
    // This may move p0 to the joint, so it has to run before p0 is stored as the start of the new
    // element.
    if (m_elemIsQueued)
        pushPrevElem(p0, p1, false);
    m_prevElemOp = kLine;
    m_prevElem[0] = p0;
    m_prevElem[1] = p1;
    m_elemIsQueued = true;
    // The element before has already gone out through the old map. The one just queued is mapped
    // when it is pushed, and so through the new map.
    if (newMap)
        buildCurrentMap();
    m_currentCS = to;
}

void GlyphPath::curveTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3)
{
    const FixedPoint16 c1{x1, y1}, c2{x2, y2}, end{x3, y3};
    // The start and first control point shift with the curve's first leg, the second control point
    // and end with its last leg, which keeps the direction of both end tangents.
    const FixedPoint16 offset1 = computeOffset(m_currentCS, c1);
    const FixedPoint16 offset3 = computeOffset(c2, end);
    // With darkening on, computeOffset has added the outer two legs of the control polygon; this
    // is the middle one.
    m_sink->momentum += int64_t(c1.x) * (int64_t(c2.y) - c1.y) - int64_t(c1.y) * (int64_t(c2.x) - c1.x);
    FixedPoint16 p0 = offsetBy(m_currentCS, offset1);
    const FixedPoint16 p1 = offsetBy(c1, offset1);
    if (m_moveIsPending) {
        pushMove(p0);
        m_moveIsPending = false;
        m_pathIsOpen = true;
        m_offsetStart1 = p1;
    }
    if (m_elemIsQueued)
        pushPrevElem(p0, p1, false);
    m_prevElemOp = kCurve;
    m_prevElem[0] = p0;
    m_prevElem[1] = p1;
    m_prevElem[2] = offsetBy(c2, offset3);
    m_prevElem[3] = offsetBy(end, offset3);
    m_elemIsQueued = true;
    if (m_mask->isNew)
        buildCurrentMap();
    m_currentCS = end;
}

void GlyphPath::closeOpenPath()
{
    if (!m_pathIsOpen)
        return;
    // While this is set, lineTo does not rebuild the map for a new mask, and it drops the closing
    // line if the contour already ended at its start.
    m_pathIsClosing = true;
    lineTo(m_start.x, m_start.y);
    if (m_elemIsQueued)
        pushPrevElem(m_offsetStart0, m_offsetStart1, true);
    m_moveIsPending = true;
    m_pathIsOpen = m_pathIsClosing = m_elemIsQueued = false;
}

void GlyphPath::pushMove(FixedPoint16 p)
{
    // A charstring that draws before its first move starts at the origin.
    if (!m_currentMap.isValid)
        moveTo(m_start.x, m_start.y);
    const FixedPoint16 device = hintPoint(&m_currentMap, p);
    sendElement(PathElement::kMove, device, {}, {});
    // Kept in character space, because closing maps it again, through the contour's first map.
    m_offsetStart0 = p;
}

void GlyphPath::pushPrevElem(FixedPoint16& nextP0, FixedPoint16 nextP1, bool closing)
{
    // A reference, so that a joint found below moves the end of the queued element itself. A curve
    // is joined along its last leg, from its second control point to its end.
    FixedPoint16& prevP1 = m_prevElem[m_prevElemOp == kLine ? 1 : 3];
    const FixedPoint16 prevP0 = m_prevElem[m_prevElemOp == kLine ? 0 : 2];
    FixedPoint16 joint;
    const bool joined = prevP1 != nextP0 && intersect(prevP0, prevP1, nextP0, nextP1, &joint);
    if (joined)
        prevP1 = joint;
    // The closing line has to end where the move landed, so it uses the first map if hints were
    // replaced on the way.
    HintMap* lineMap = closing && !m_firstMapIsCurrent ? &m_firstMap : &m_currentMap;
    if (m_prevElemOp == kLine)
        sendLine(hintPoint(lineMap, prevP1));
    else
        sendElement(PathElement::kCubic, hintPoint(&m_currentMap, m_prevElem[1]),
                    hintPoint(&m_currentMap, m_prevElem[2]), hintPoint(&m_currentMap, m_prevElem[3]));
    // Where the elements meet already (no darkening offset) the line between
    // them is empty, unless a closing line maps through another map.
    if ((!joined && prevP1 != nextP0) || closing)
        sendLine(hintPoint(lineMap, nextP0));
    // Set only after the closing line has gone to the unshifted start, the point the move was sent
    // to. Otherwise it makes the next element begin at the joint.
    if (joined)
        nextP0 = joint;
}

bool GlyphPath::intersect(FixedPoint16 prevP0, FixedPoint16 prevP1, FixedPoint16 nextP0, FixedPoint16 nextP1,
                          FixedPoint16* point) const
{
    const FixedPoint16 u{shrink(sub(prevP1.x, prevP0.x)), shrink(sub(prevP1.y, prevP0.y))};
    const FixedPoint16 v{shrink(sub(nextP1.x, nextP0.x)), shrink(sub(nextP1.y, nextP0.y))};
    const FixedPoint16 w{shrink(sub(nextP0.x, prevP0.x)), shrink(sub(nextP0.y, prevP0.y))};
    // Zero for parallel segments, or for ones so short or so nearly parallel that the products
    // cancel; the caller then bridges the gap with a line.
    const int32_t den = sub(fixedMul16(u.x, v.y), fixedMul16(u.y, v.x));
    if (den == 0)
        return false;
    const int32_t s = fixedDiv16(sub(fixedMul16(w.x, v.y), fixedMul16(w.y, v.x)), den);
    // The ratio s does not depend on the common shrink factor, so it is applied to the full-size
    // segment.
    FixedPoint16 p{add(prevP0.x, fixedMul16(s, sub(prevP1.x, prevP0.x))),
                   add(prevP0.y, fixedMul16(s, sub(prevP1.y, prevP0.y)))};
    auto snap = [](int32_t& value, int32_t target, bool axisSegment) {
        if (axisSegment && magnitude(int64_t(value) - target) < kSnapThreshold)
            value = target;
    };
    // Rounding can push the joint slightly off a segment that is exactly vertical or horizontal;
    // within the threshold it is put back so that the edge stays straight.
    snap(p.x, prevP0.x, prevP0.x == prevP1.x);
    snap(p.y, prevP0.y, prevP0.y == prevP1.y);
    snap(p.x, nextP0.x, nextP0.x == nextP1.x);
    snap(p.y, nextP0.y, nextP0.y == nextP1.y);
    const int64_t midX = (int64_t(prevP1.x) + nextP0.x) / 2, midY = (int64_t(prevP1.y) + nextP0.y) / 2;
    // Sharp corners meet far away, so a joint too far from the middle of the gap on either axis is
    // refused, which avoids long spikes.
    if (magnitude(p.x - midX) > m_miterLimit || magnitude(p.y - midY) > m_miterLimit)
        return false;
    *point = p;
    return true;
}

void GlyphPath::sendLine(FixedPoint16 device)
{
    // Points that differ in character space can map to one device point, and the empty line is
    // then left out.
    if (device != m_currentDS)
        sendElement(PathElement::kLine, device, {}, {});
}

void GlyphPath::sendElement(int32_t type, FixedPoint16 p1, FixedPoint16 p2, FixedPoint16 p3)
{
    PathElement e;
    e.type = type;
    e.pt0 = m_currentDS;
    e.pt1 = p1;
    e.pt2 = p2;
    e.pt3 = p3;
    const OutlineSinkHandlers* h = m_sink->handlers;
    // A sink that fails latches its own error, which ends the run.
    if (type == PathElement::kMove)
        h->moveTo(m_sink, e);
    else if (type == PathElement::kLine)
        h->lineTo(m_sink, e);
    else
        h->cubicTo(m_sink, e);
    // The sink's elements carry their own start, so the end of each becomes pt0 of the next.
    m_currentDS = type == PathElement::kCubic ? p3 : p1;
}

} // namespace fontengine
