/*
 * Turns the stems chosen by a hint mask into sorted edges with device positions, the map that
 * outline points are then sent through. buildHintMap first sees that the initial map exists,
 * inserts locked and blue-zone edges ahead of the others, snaps edges to pixels from bottom to top
 * and retries blocked moves from top to bottom. Except for the initial map, the resulting places
 * are written back into the stems, so a later map over the same stems finds them locked. Edges
 * must stay ordered in both character and device space, and insertHintEdge drops those that would
 * break this.
 */
#include "player/text/fontengine/scaler/cff/HintMap.h"

#include "player/text/fontengine/font/FixedPoint.h"
#include "player/text/fontengine/font/FontEngineError.h"

namespace fontengine {
namespace {

constexpr int32_t kOne = 0x10000;
constexpr int32_t kHalf = 0x8000;
constexpr int64_t kGhostBottomWidth = -21 * int64_t(kOne);
constexpr int64_t kGhostTopWidth = -20 * int64_t(kOne);

int32_t saturate(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

struct EdgePlace {
    uint32_t flags;
    int32_t cs;
};

EdgePlace bottomPlace(const StemHint& s, int64_t width)
{
    if (width == kGhostTopWidth)
        return {0, 0};
    if (width == kGhostBottomWidth)
        return {HintEdge::kGhostBottom, s.max};
    // A stem may arrive upside down: with min 100 and max 60 the width is -40, so the bottom is
    // max, 60, and topPlace gives 100.
    return {HintEdge::kPairBottom, width < 0 ? s.max : s.min};
}

EdgePlace topPlace(const StemHint& s, int64_t width)
{
    if (width == kGhostBottomWidth)
        return {0, 0};
    if (width == kGhostTopWidth)
        return {HintEdge::kGhostTop, s.min};
    return {HintEdge::kPairTop, width < 0 ? s.min : s.max};
}

bool maskBit(const HintMask& mask, uint64_t index)
{
    return (mask.bytes[index >> 3] & (0x80 >> (index & 7))) != 0;
}

// Every stem hinted; false (latched) when there are more stems than bits.
bool fillMask(HintMask* mask, uint64_t stemCount, int32_t* error)
{
    if (stemCount > uint64_t(HintMask::kMaxBits)) {
        latchError(error, charstringerror::kTooManyStems);
        return false;
    }
    mask->bitCount = int32_t(stemCount);
    mask->byteCount = int32_t((stemCount + 7) / 8);
    for (int32_t i = 0; i < HintMask::kMaxBits / 8; ++i)
        mask->bytes[i] = i < mask->byteCount ? 0xFF : 0;
    // Clears the bits past the last stem: 10 stems take 2 bytes, the second being 0xFF << 6 cut to
    // 0xC0.
    if (stemCount % 8)
        mask->bytes[mask->byteCount - 1] = uint8_t(0xFF << (8 - stemCount % 8));
    mask->isValid = 1;
    return true;
}

int32_t firstEdgeAtOrAbove(const HintMap& map, int32_t cs)
{
    int32_t i = 0;
    while (i < map.count && map.edges[i].csCoord < cs)
        ++i;
    return i;
}

// Unlocked edges of a later map sit where the initial map puts them, so
// that a hint replacement does not shift the outline.
void placeThroughInitialMap(const HintMap* initial, HintEdge* first, HintEdge* second, int32_t scale)
{
    if (!second) {
        first->dsCoord = mapHintCoordinate(initial, first->csCoord);
        return;
    }
    // Only the middle goes through the initial map. The height is scaled linearly, so an uneven
    // slope there cannot stretch or squash the stem.
    const int32_t mid = mapHintCoordinate(initial, int32_t((int64_t(first->csCoord) + second->csCoord) / 2));
    const int32_t half = fixedMul16(int32_t((int64_t(second->csCoord) - first->csCoord) / 2), scale);
    first->dsCoord = saturate(int64_t(mid) - half);
    second->dsCoord = saturate(int64_t(mid) + half);
}

int32_t fraction(int32_t v)
{
    // Measured from the pixel below, for negative values too: -0.25 gives 0.75.
    return v & 0xFFFF;
}

int32_t upToPixel(int32_t v)
{
    return fraction(v) ? kOne - fraction(v) : 0;
}

void moveEdge(HintEdge* edge, int32_t move)
{
    edge->dsCoord = saturate(int64_t(edge->dsCoord) + move);
}

// Notes a move only when an unlocked edge lies above, since that one may still rise and make room.
// applyRememberedMoves relies on this to read edge j + 1 without a check.
void rememberMove(HintMap* map, int32_t j, int32_t move)
{
    if (j + 1 < map->count && !map->edges[j + 1].isLocked())
        map->moves->append({uint64_t(j), move});
}

// The move of edge i (with j, its pair's top, or i itself) to whole pixels
// without crossing its neighbours.
int32_t alignMove(HintMap* map, int32_t i, int32_t j)
{
    const HintEdge* e = map->edges;
    // A stem moves as a whole, so the nearer of its two edges decides. With the bottom at 10.25
    // and the top at 12.5, up is 0.5 and down is -0.25; given room both ways, the stem goes down
    // to 10.0 and 12.25.
    const int32_t moveUp = upToPixel(e[i].dsCoord) < upToPixel(e[j].dsCoord) ? upToPixel(e[i].dsCoord)
                                                                              : upToPixel(e[j].dsCoord);
    const int32_t moveDown = -(fraction(e[i].dsCoord) < fraction(e[j].dsCoord) ? fraction(e[i].dsCoord)
                                                                                : fraction(e[j].dsCoord));
    // At least half a pixel must remain to each neighbour. The one below has already been aligned,
    // while the one above still stands where it was inserted.
    const bool roomUp = j == map->count - 1 || int64_t(e[j + 1].dsCoord) >= int64_t(e[j].dsCoord) + moveUp + kHalf;
    const bool roomDown = i == 0 || int64_t(e[i - 1].dsCoord) <= int64_t(e[i].dsCoord) + moveDown - kHalf;
    if (roomUp && roomDown)
        return -moveDown < moveUp ? moveDown : moveUp;
    if (roomUp)
        return moveUp;
    if (roomDown) {
        // The stem goes down for now, so the noted move counts from there: with 0.25 up and -0.75
        // down it is 1.0.
        if (moveUp < -moveDown)
            rememberMove(map, j, moveUp - moveDown);
        return moveDown;
    }
    rememberMove(map, j, moveUp);
    return 0;
}

void setSlopeBelow(HintMap* map, int32_t i)
{
    if (i == 0)
        return;
    HintEdge& below = map->edges[i - 1];
    const HintEdge& e = map->edges[i];
    // A pair of zero height can get into the map, and its height must not become a divisor.
    if (e.csCoord != below.csCoord)
        below.scale = fixedDiv16(saturate(int64_t(e.dsCoord) - below.dsCoord), saturate(int64_t(e.csCoord) - below.csCoord));
}

void alignEdges(HintMap* map)
{
    for (int32_t i = 0; i < map->count;) {
        // insertHintEdge lets nothing in between a pair's edges, so the top comes right after its
        // bottom.
        const int32_t j = map->edges[i].isPair() && i + 1 < map->count ? i + 1 : i;
        if (!map->edges[i].isLocked()) {
            const int32_t move = alignMove(map, i, j);
            moveEdge(&map->edges[i], move);
            if (j != i)
                moveEdge(&map->edges[j], move);
        }
        setSlopeBelow(map, i);
        if (j != i)
            setSlopeBelow(map, j);
        i = j + 1;
    }
}

void applyRememberedMoves(HintMap* map)
{
    // Last noted first: when a higher stem rises, it can open the gap that the stem below was
    // waiting for.
    for (uint64_t k = map->moves->count(); k-- > 0;) {
        const HintMove m = (*map->moves)[k];
        const int32_t j = int32_t(m.edgeIndex);
        HintEdge* e = map->edges;
        if (int64_t(e[j + 1].dsCoord) < int64_t(e[j].dsCoord) + m.move + kHalf)
            continue;
        moveEdge(&e[j], m.move);
        if (e[j].isPair() && j > 0)
            moveEdge(&e[j - 1], m.move);
    }
}

void recordStemPlaces(HintMap* map, GrowArray<StemHint>& hStems)
{
    for (int32_t i = 0; i < map->count; ++i) {
        const HintEdge& e = map->edges[i];
        if (e.flags & HintEdge::kSynthetic)
            continue;
        StemHint& stem = hStems[e.stemIndex]; // every edge's stem is below the count
        if (e.isTop())
            stem.maxDS = e.dsCoord;
        else
            stem.minDS = e.dsCoord;
        // From here on initHintEdge takes the recorded places as they are, so the stem does not
        // jump at a hint replacement.
        stem.used = 1;
    }
}

// The bottom or top edge of stem stemIndex; invalid when a ghost stem has no
// such edge. Inline, so that each side drops the other's steps.
[[gnu::always_inline]] inline void initHintEdge(HintEdge* edge, GrowArray<StemHint>& stems, uint64_t stemIndex,
                                                int32_t darkenY, int32_t hintOrigin, int32_t scale, bool bottom)
{
    const StemHint& s = stems[stemIndex]; // callers loop below the count
    const int64_t width = int64_t(s.max) - s.min;
    const EdgePlace place = bottom ? bottomPlace(s, width) : topPlace(s, width);
    *edge = HintEdge();
    edge->flags = uint16_t(place.flags);
    if (!edge->isValid())
        return;
    // Darkening leaves bottoms alone and raises tops by twice darkenY: with darkenY 5, a stem from
    // 0 to 80 spans 0 to 90 before the origin is added.
    edge->csCoord = saturate(int64_t(place.cs) + (bottom ? 0 : 2 * int64_t(darkenY)) + hintOrigin);
    edge->scale = scale;
    edge->stemIndex = uint16_t(stemIndex);
    if (s.used) {
        edge->dsCoord = bottom ? s.minDS : s.maxDS;
        edge->flags |= HintEdge::kLocked;
    } else {
        edge->dsCoord = fixedMul16(edge->csCoord, scale);
    }
}

void makeEdgePair(HintMap* map, GrowArray<StemHint>& hStems, uint64_t index, int32_t origin, HintEdge* bottom,
                  HintEdge* top)
{
    initHintEdge(bottom, hStems, index, map->darkenY, origin, map->scale, true);
    initHintEdge(top, hStems, index, map->darkenY, origin, map->scale, false);
}

// The edge pairs of the stems the blue zones did not capture, in stem order,
// for the second pass: nothing they are made from changes in between.
struct PendingPairs {
    struct Pair {
        HintEdge bottom, top;
    };
    // Left unset: only pairs below count are read.
    PendingPairs() {}
    int32_t count = 0;
    union {
        Pair pairs[HintMask::kMaxBits];
    };
};

void insertCapturedEdges(HintMap* map, GrowArray<StemHint>& hStems, const HintMask& mask, int32_t origin,
                         PendingPairs* pending)
{
    for (uint64_t i = 0; i < hStems.count(); ++i) {
        if (!maskBit(mask, i))
            continue;
        HintEdge bottom, top;
        makeEdgePair(map, hStems, i, origin, &bottom, &top);
        // These go in first because insertHintEdge drops a later edge that conflicts, so a blue
        // zone wins over an ordinary stem.
        if (bottom.isLocked() || top.isLocked() || captureBlueZone(*map->zones, &bottom, &top))
            insertHintEdge(map, bottom, top);
        else if (pending->count < HintMask::kMaxBits)
            pending->pairs[pending->count++] = {bottom, top};
    }
}

void insertRemainingEdges(HintMap* map, const PendingPairs& pending)
{
    for (int32_t k = 0; k < pending.count; ++k)
        insertHintEdge(map, pending.pairs[k].bottom, pending.pairs[k].top);
}

// Holds the baseline of a glyph whose stems do not straddle it.
void insertBaselineEdge(HintMap* map)
{
    if (map->count && map->edges[0].csCoord <= 0 && map->edges[map->count - 1].csCoord >= 0)
        return;
    HintEdge edge;
    // Pins 0 to 0: both coordinates keep their defaults, and the lock stops alignEdges from moving
    // the edge.
    edge.flags = HintEdge::kGhostBottom | HintEdge::kLocked | HintEdge::kSynthetic;
    edge.scale = map->scale;
    insertHintEdge(map, edge, HintEdge());
}

} // namespace

void insertHintEdge(HintMap* map, const HintEdge& bottom, const HintEdge& top)
{
    const bool pair = bottom.isValid() && top.isValid();
    if (pair && top.csCoord < bottom.csCoord)
        return;
    if (!bottom.isValid() && !top.isValid())
        return;
    HintEdge first = bottom.isValid() ? bottom : top;
    HintEdge second = top;
    const HintEdge& last = pair ? second : first;
    const int32_t i = firstEdgeAtOrAbove(*map, first.csCoord);
    if (i < map->count) {
        const HintEdge& above = map->edges[i];
        // Rejects an equal coordinate, a pair that reaches the next edge, and a place inside
        // another pair. With an edge at 0 and a pair from 500 to 540, a pair from 480 to 510 fails
        // the second test and a single edge at 520 the third.
        if (above.csCoord == first.csCoord || (pair && second.csCoord >= above.csCoord) ||
            (above.flags & HintEdge::kPairTop))
            return;
    }
    if (map->initialMap && map->initialMap->isValid && !first.isLocked())
        placeThroughInitialMap(map->initialMap, &first, pair ? &second : nullptr, map->scale);
    const int32_t n = pair ? 2 : 1;
    if ((i > 0 && first.dsCoord < map->edges[i - 1].dsCoord) || (i < map->count && map->edges[i].dsCoord < last.dsCoord) ||
        map->count + n > HintMap::kMaxEdges)
        return;
    for (int32_t k = map->count - 1; k >= i; --k)
        map->edges[k + n] = map->edges[k];
    map->edges[i] = first;
    if (pair)
        map->edges[i + 1] = second;
    map->count += n;
}

void buildHintMap(HintMap* map, GrowArray<StemHint>& hStems, GrowArray<StemHint>& vStems, HintMask* mask,
                  int32_t hintOrigin, bool initial)
{
    // Unlocked edges are placed through the initial map, so it must be there first. It gets a mask
    // of its own, leaving the caller's as it is, and the recursion ends after one step because
    // initial is then true.
    if (!initial && map->initialMap && !map->initialMap->isValid) {
        HintMask fresh;
        buildHintMap(map->initialMap, hStems, vStems, &fresh, hintOrigin, true);
    }
    if (!mask->isValid && !fillMask(mask, hStems.count() + vStems.count(), map->error))
        return;
    map->count = 0;
    map->moves->clear();
    // Without hinting the map stays linear: its edges and the stem places
    // they would record are never read.
    if (!map->hinted) {
        map->isValid = 1;
        mask->isNew = 0;
        return;
    }
    if (map->zones->doEmBoxHints) {
        insertHintEdge(map, map->zones->emBoxBottomEdge, HintEdge());
        insertHintEdge(map, HintEdge(), map->zones->emBoxTopEdge);
    }
    PendingPairs remaining;
    insertCapturedEdges(map, hStems, *mask, hintOrigin, &remaining);
    // The pending pairs are left out of the initial map; later maps place theirs through it.
    if (initial)
        insertBaselineEdge(map);
    else
        insertRemainingEdges(map, remaining);
    alignEdges(map);
    applyRememberedMoves(map);
    // Needs the finished edge list. With edges at 0, 500 and 700 the entries are 500, 700 and then
    // INT32_MAX, so a point at 600 counts one and uses the edge at 500.
    for (int32_t i = 0; i < HintMap::kCountedEdges; ++i)
        map->countedCoords[i] = i + 1 < map->count ? map->edges[i + 1].csCoord : INT32_MAX;
    if (!initial)
        recordStemPlaces(map, hStems);
    map->isValid = 1;
    mask->isNew = 0;
}

// Pointers are copied, not what they point to, so building either map afterwards clears the same
// list of moves. Edges from count upward may be unset and are not copied.
void copyHintMap(HintMap* to, const HintMap& from)
{
    to->zones = from.zones;
    to->darkenY = from.darkenY;
    to->error = from.error;
    to->initialMap = from.initialMap;
    to->moves = from.moves;
    to->isValid = from.isValid;
    to->hinted = from.hinted;
    to->scale = from.scale;
    to->count = from.count;
    for (int32_t i = 0; i < HintMap::kCountedEdges; ++i)
        to->countedCoords[i] = from.countedCoords[i];
    for (int32_t i = 0; i < from.count; ++i)
        to->edges[i] = from.edges[i];
}

} // namespace fontengine
