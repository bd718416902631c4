/*
 * Moves an outline's points, in place, so that the edges of its stems land on pixel rows and
 * columns. hint() copies the points into a working list, finds which contours belong together and
 * which way the outline turns, then runs the same passes for y and again for x: edges to zones,
 * zones to stems, stems to rows, rows back to points. Each pass needs the results of the one
 * before it, and zones and stems are rebuilt for each axis. Original coordinates are kept beside
 * the new ones, so the two axes don't disturb each other.
 */
#include "player/text/glyph/GlyphOutlineHinter.h"

#include <algorithm>
#include <cmath>

#include "vm/gc/GCHeap.h"

namespace coreplayer {

namespace {

constexpr float kLevel = 0.125f;
constexpr float kOrientationTolerance = 1.0f / 1024;
constexpr float kStemReach = 0.099990845f;
constexpr float kNeighbourTolerance = 0.2f;
constexpr int32_t kNeighbourRows = 3;
constexpr size_t kMaxNeighbours = 4;

// The tolerance widens both spans, so a gap of up to twice its size still counts: with 0.2, [0, 1]
// and [1.3, 2] overlap, while [0, 1] and [1.5, 2] do not.
bool overlapsWithin(float from0, float to0, float from1, float to1, float tolerance)
{
    return from0 - tolerance <= to1 + tolerance && from1 - tolerance <= to0 + tolerance;
}

} // namespace

bool GlyphOutlineHinter::hint(GlyphPoint* points, size_t count, float scale)
{
    if (count > kMaxPoints)
        TVgc::GCHeap::failTooLarge();
    GlyphOutlineHinter hinter(scale);
    if (!hinter.readPoints(points, count))
        return false;
    // Only a count of 0 leaves the list empty here; orientation() needs at least one point.
    if (hinter.m_points.empty())
        return true;
    hinter.findRoots();
    const bool bit = hinter.orientation();
    for (const Axis axis : {kHorizontal, kVertical}) {
        hinter.gatherZones(axis);
        hinter.pairStems(axis, bit);
        hinter.findNeighbours();
        hinter.settleCollisions();
        hinter.moveStems(axis);
        hinter.interpolate(axis);
    }
    hinter.writePoints(points, count);
    return true;
}

// Control points become points of their own, before the end they lead to.
bool GlyphOutlineHinter::readPoints(const GlyphPoint* points, size_t count)
{
    if (count == 0)
        return true;
    if (points[0].type != GlyphPoint::kMove)
        return false;
    m_points.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        const GlyphPoint& p = points[i];
        if (p.type == GlyphPoint::kMove) {
            if (!m_contours.empty())
                m_contours.back().last = int32_t(m_points.size()) - 1;
            m_contours.push_back({int32_t(m_points.size()), int32_t(m_points.size()), p.x, p.y, p.x, p.y, 0});
        }
        if (p.type == GlyphPoint::kCurve) {
            // New coordinates start equal to the old, so a point that no pass moves is written
            // back as it was.
            HintPoint control{p.cx, p.cy, p.cx, p.cy};
            control.onCurve = false;
            m_points.push_back(control);
        }
        m_points.push_back(HintPoint{p.x, p.y, p.x, p.y});
    }
    m_contours.back().last = int32_t(m_points.size()) - 1;
    for (int32_t c = 0; c < int32_t(m_contours.size()); ++c) {
        Contour& contour = m_contours[size_t(c)];
        contour.root = c;
        int32_t lastOn = -1;
        for (int32_t i = contour.first; i <= contour.last; ++i) {
            HintPoint& p = m_points[size_t(i)];
            p.contour = c;
            contour.xmin = std::min(contour.xmin, p.x);
            contour.xmax = std::max(contour.xmax, p.x);
            contour.ymin = std::min(contour.ymin, p.y);
            contour.ymax = std::max(contour.ymax, p.y);
            if (p.onCurve)
                lastOn = i;
        }
        // Links to the neighbouring on-curve points, round the contour.
        int32_t previous = lastOn;
        for (int32_t i = contour.first; i <= contour.last; ++i) {
            m_points[size_t(i)].previousOn = previous;
            if (m_points[size_t(i)].onCurve)
                previous = i;
        }
        int32_t next = -1;
        for (int32_t i = contour.first; i <= contour.last && next < 0; ++i)
            next = m_points[size_t(i)].onCurve ? i : -1;
        for (int32_t i = contour.last; i >= contour.first; --i) {
            m_points[size_t(i)].nextOn = next;
            if (m_points[size_t(i)].onCurve)
                next = i;
        }
    }
    return true;
}

// Each contour takes as parent the smallest larger one whose box holds its own, and its root is
// found by following parents to the end: a dot inside the hole of a ring has the hole as parent
// and the ring as root. Stems are later paired only within one root.
void GlyphOutlineHinter::findRoots()
{
    const int32_t n = int32_t(m_contours.size());
    auto area = [this](int32_t c) {
        const Contour& k = m_contours[size_t(c)];
        return (k.xmax - k.xmin) * (k.ymax - k.ymin);
    };
    std::vector<int32_t> order(static_cast<size_t>(n));
    for (int32_t c = 0; c < n; ++c)
        order[size_t(c)] = c;
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return area(a) < area(b); });
    std::vector<int32_t> parent(static_cast<size_t>(n), -1);
    for (int32_t i = 0; i < n; ++i) {
        const Contour& inner = m_contours[size_t(order[size_t(i)])];
        for (int32_t j = i + 1; j < n; ++j) {
            const Contour& outer = m_contours[size_t(order[size_t(j)])];
            // Of two contours with the same box neither becomes the other's parent. A parent
            // always comes later in the order, so the walk to the root ends.
            if (area(order[size_t(j)]) > area(order[size_t(i)]) && outer.xmin <= inner.xmin && outer.ymin <= inner.ymin
                && outer.xmax >= inner.xmax && outer.ymax >= inner.ymax) {
                parent[size_t(order[size_t(i)])] = order[size_t(j)];
                break;
            }
        }
    }
    for (int32_t c = 0; c < n; ++c) {
        int32_t root = c;
        while (parent[size_t(root)] >= 0)
            root = parent[size_t(root)];
        m_contours[size_t(c)].root = root;
    }
}

// At the lowest-y point, which way the outline turns; points on top of it
// (a contour closed by repeating its start) are passed over.
bool GlyphOutlineHinter::orientation() const
{
    size_t lowest = 0;
    for (size_t i = 1; i < m_points.size(); ++i)
        if (m_points[i].y < m_points[lowest].y)
            lowest = i;
    const HintPoint& p = m_points[lowest];
    const Contour& contour = m_contours[size_t(p.contour)];
    const int32_t size = contour.last - contour.first + 1;
    auto step = [&](int32_t from, int32_t direction) {
        int32_t i = from;
        for (int32_t n = 0; n < size; ++n) {
            i = contour.first + ((i - contour.first + direction) % size + size) % size;
            if (m_points[size_t(i)].x != p.x || m_points[size_t(i)].y != p.y)
                return i;
        }
        return from;
    };
    const HintPoint& previous = m_points[size_t(step(int32_t(lowest), -1))];
    const HintPoint& next = m_points[size_t(step(int32_t(lowest), 1))];
    // For the square (0,0), (1,0), (1,1), (0,1) the lowest-y point is the first, previous is (0,1)
    // and next is (1,0): cross is 0 * 0 - 1 * 1 = -1 and the result is false. Traced the other way
    // it is 1 and true.
    const float cross = (previous.x - p.x) * (next.y - p.y) - (previous.y - p.y) * (next.x - p.x);
    return cross > kOrientationTolerance || (std::fabs(cross) <= kOrientationTolerance && previous.x >= next.x);
}

// Edges run between successive on-curve points, so a curve counts by its two ends. Edges nearly
// parallel to the axis are kept, and those of one root that run the same way at nearly one
// coordinate form a zone.
void GlyphOutlineHinter::gatherZones(Axis axis)
{
    m_zones.clear();
    struct Edge {
        int32_t from;
        int32_t to;
        int32_t root;
        bool direction;
        float coordinate;
    };
    std::vector<Edge> edges;
    for (int32_t i = 0; i < int32_t(m_points.size()); ++i) {
        const HintPoint& p = m_points[size_t(i)];
        if (!p.onCurve || p.nextOn < 0 || p.nextOn == i)
            continue;
        const HintPoint& q = m_points[size_t(p.nextOn)];
        const float along = axis == kHorizontal ? q.x - p.x : q.y - p.y;
        const float across = axis == kHorizontal ? q.y - p.y : q.x - p.x;
        if (std::fabs(across) >= kLevel || std::fabs(along) < kLevel)
            continue;
        const float coordinate = axis == kHorizontal ? (p.y + q.y) / 2 : (p.x + q.x) / 2;
        edges.push_back({i, p.nextOn, m_contours[size_t(p.contour)].root, along > 0, coordinate});
    }
    std::vector<bool> taken(edges.size(), false);
    for (size_t e = 0; e < edges.size(); ++e) {
        if (taken[e])
            continue;
        Zone zone{edges[e].root, edges[e].direction, 0, 0, 0, 0, {}, -1};
        bool first = true;
        for (size_t f = e; f < edges.size(); ++f) {
            // Measured from the zone's first edge, not from its growing range, so that zones don't
            // creep: of edges at 1.0, 1.1 and 1.2 the first two share a zone and the third opens
            // another.
            if (taken[f] || edges[f].root != zone.root || edges[f].direction != zone.direction
                || std::fabs(edges[f].coordinate - edges[e].coordinate) >= kLevel)
                continue;
            taken[f] = true;
            for (const int32_t i : {edges[f].from, edges[f].to}) {
                const HintPoint& p = m_points[size_t(i)];
                const float at = axis == kHorizontal ? p.y : p.x;
                const float along = axis == kHorizontal ? p.x : p.y;
                zone.low = first ? at : std::min(zone.low, at);
                zone.high = first ? at : std::max(zone.high, at);
                zone.from = first ? along : std::min(zone.from, along);
                zone.to = first ? along : std::max(zone.to, along);
                first = false;
                zone.points.push_back(i);
            }
        }
        m_zones.push_back(std::move(zone));
    }
}

void GlyphOutlineHinter::pairStems(Axis axis, bool orientationBit)
{
    m_stems.clear();
    const float reach = kStemReach * m_scale;
    for (int32_t z = 0; z < int32_t(m_zones.size()); ++z) {
        Zone& zone = m_zones[size_t(z)];
        // Lets through only zones with the filled side after them. For a square traced (0,0),
        // (1,0), (1,1), (0,1) the bit is false; its top edge runs towards larger x, so it differs
        // from the bit and starts a stem. The left edge runs towards smaller y, hence the reversed
        // test for upright edges. Without it the gap between two bars could pair as a stem.
        if ((axis == kHorizontal) == (zone.direction == orientationBit))
            continue;
        int32_t partner = -1;
        float nearest = 0;
        for (int32_t p = 0; p < int32_t(m_zones.size()); ++p) {
            const Zone& other = m_zones[size_t(p)];
            const float gap = other.centre() - zone.centre();
            if (other.root != zone.root || other.direction == zone.direction || !(gap > 0) || gap > reach)
                continue;
            const float overlap = std::min(zone.to, other.to) - std::max(zone.from, other.from);
            if (overlap < std::max(zone.length(), other.length()) / 32)
                continue;
            if (partner < 0 || gap <= nearest) {
                partner = p;
                nearest = gap;
            }
        }
        if (partner < 0)
            continue;
        Zone& other = m_zones[size_t(partner)];
        // Of two zones that claim one partner, the nearer one gets it. A dropped stem stays in the
        // list until the end, so that the indexes held in zones stay right meanwhile.
        if (other.stem >= 0) {
            Stem& old = m_stems[size_t(other.stem)];
            if (zone.centre() < m_zones[size_t(old.first)].centre())
                continue;
            // The partner goes to the lower zone; the old stem is dropped.
            m_zones[size_t(old.first)].stem = -1;
            old.first = -1;
        }
        const float a = zone.centre();
        // r is the row whose centre is nearest to the edge, and rAlt the row before it if that is
        // the second nearest: 5.3 gives 5 and 4. At 5.7 the second nearest is row 6, so rAlt stays
        // equal to r, 5.
        const int32_t r = int32_t(std::floor(a));
        Stem stem{z, partner, a, other.centre() - a, std::min(zone.from, other.from), std::max(zone.to, other.to),
                  r, a - float(r) < 0.5f ? r - 1 : r, false, false, {}};
        zone.stem = other.stem = int32_t(m_stems.size());
        m_stems.push_back(std::move(stem));
    }
    std::erase_if(m_stems, [](const Stem& s) { return s.first < 0; });
}

// Sorts the stems by position, then lists for each at most four earlier stems that it might
// collide with. A stem's neighbours all have smaller indexes, so settleCollisions() has settled
// them before it gets to the stem.
void GlyphOutlineHinter::findNeighbours()
{
    const size_t n = m_stems.size();
    for (size_t i = 0; i < n; ++i) {
        size_t least = i;
        for (size_t j = i + 1; j < n; ++j)
            if (m_stems[j].a < m_stems[least].a)
                least = j;
        std::swap(m_stems[i], m_stems[least]);
    }
    for (int32_t k = 0; k < int32_t(n); ++k) {
        Stem& stem = m_stems[size_t(k)];
        for (int32_t j = k - 1; j >= 0 && stem.neighbours.size() < kMaxNeighbours; --j) {
            const Stem& candidate = m_stems[size_t(j)];
            // Rows don't decrease in sorted order, so once one stem is too far back the rest are
            // too.
            if (std::abs(stem.r - candidate.r) > kNeighbourRows)
                break;
            if (!overlapsWithin(stem.from, stem.to, candidate.from, candidate.to, kNeighbourTolerance))
                continue;
            const bool hidden = std::any_of(stem.neighbours.begin(), stem.neighbours.end(), [&](int32_t m) {
                const Stem& found = m_stems[size_t(m)];
                return overlapsWithin(found.from, found.to, candidate.from, candidate.to, kNeighbourTolerance);
            });
            if (!hidden)
                stem.neighbours.push_back(j);
        }
    }
}

// The stems of rows next to each other are pushed apart or merged.
void GlyphOutlineHinter::settleCollisions()
{
    // A stem's down means that it can take rAlt by itself, chain that it can take it together with
    // its neighbours. A stem one row after a neighbour first tries to make that neighbour give
    // way.
    for (Stem& stem : m_stems) {
        stem.chain = true;
        const int32_t start = stem.r;
        if (stem.neighbours.empty()) {
            stem.down = stem.r > stem.rAlt;
            continue;
        }
        for (const int32_t n : stem.neighbours) {
            Stem& neighbour = m_stems[size_t(n)];
            if (start - neighbour.r != 1)
                continue;
            // Overlapping stems at 5.3 and 6.4 start in rows 5 and 6. The first has no neighbours,
            // so down is set and it goes to row 4, which leaves row 5 free.
            if (neighbour.down) {
                neighbour.r = neighbour.rAlt;
                neighbour.down = neighbour.chain = false;
            } else if (neighbour.chain) {
                moveChain(n);
            } else if (stem.r == stem.rAlt) {
                stem.r += 1;
            }
        }
        for (const int32_t n : stem.neighbours) {
            const Stem& neighbour = m_stems[size_t(n)];
            // Going back together has to leave a free row between the two: rAlt 4 and 6 will do, 4
            // and 5 won't.
            if (!neighbour.chain || stem.rAlt - neighbour.rAlt < 2)
                stem.chain = false;
        }
        int32_t highest = stem.neighbours.front();
        for (const int32_t n : stem.neighbours)
            if (m_stems[size_t(n)].r > m_stems[size_t(highest)].r)
                highest = n;
        const int32_t highestRow = m_stems[size_t(highest)].r;
        // Still one row apart, so the stem joins its neighbour's row. Stems at 5.6 and 6.3 start
        // in rows 5 and 6; the first has rAlt 5 and can't go back, so both end in row 5.
        if (stem.r - highestRow == 1) {
            stem.r = highestRow;
            stem.down = stem.chain = false;
        } else if (stem.r > stem.rAlt && stem.rAlt - highestRow > 1) {
            stem.down = true;
        }
    }
}

// Sends a stem and, through its neighbours, the chained stems before it back to their rAlt rows.
// Clearing chain as each is reached keeps it from being visited twice, so the loop ends.
void GlyphOutlineHinter::moveChain(int32_t first)
{
    std::vector<int32_t> moved{first};
    Stem& start = m_stems[size_t(first)];
    start.r = start.rAlt;
    start.down = start.chain = false;
    while (!moved.empty()) {
        const int32_t at = moved.back();
        moved.pop_back();
        for (const int32_t n : m_stems[size_t(at)].neighbours) {
            Stem& neighbour = m_stems[size_t(n)];
            if (!neighbour.chain)
                continue;
            neighbour.r = neighbour.rAlt;
            neighbour.down = neighbour.chain = false;
            moved.push_back(n);
        }
    }
}

// Puts the centre of a stem's first zone on the centre of its row, and the partner at the settled
// width from it: an edge at 5.3 in row 5 moves by 0.2 to 5.5.
void GlyphOutlineHinter::moveStems(Axis axis)
{
    // 0 up to a scale of 14 and 1 from 30 on; it draws stems thinner than a pixel towards a full
    // one. At 22 it is 0.5, and a width of 0.6 becomes 0.5 + 0.5 * 0.6 = 0.8.
    const float f = std::clamp(m_scale * 0.0625f - 0.875f, 0.0f, 1.0f);
    auto move = [&](const Zone& zone, float delta) {
        for (const int32_t i : zone.points) {
            HintPoint& p = m_points[size_t(i)];
            bool& touched = axis == kHorizontal ? p.touchedY : p.touchedX;
            // A point where two edges meet can belong to two zones; the first stem to reach it
            // decides its place.
            if (touched)
                continue;
            touched = true;
            if (axis == kHorizontal)
                p.newY = p.y + delta;
            else
                p.newX = p.x + delta;
        }
    };
    for (const Stem& stem : m_stems) {
        const float delta = float(stem.r) + 0.5f - stem.a;
        const float w = std::max(stem.width, 0.5f);
        const float width = w >= 1 ? w : f + (1 - f) * w;
        move(m_zones[size_t(stem.first)], delta);
        move(m_zones[size_t(stem.partner)], delta + (width - stem.width));
    }
}

// Carries the stems' shifts to the untouched points between two touched ones on a contour. Inside
// the range of the two, a point is interpolated; outside, it takes the shift of the end it lies
// beyond. With 2 moved to 2.5 and 6 to 6.1, a point at 4 goes to 4.3 and one at 7 to 7.1.
void GlyphOutlineHinter::interpolate(Axis axis)
{
    auto at = [axis](const HintPoint& p) { return axis == kHorizontal ? p.y : p.x; };
    auto moved = [axis](const HintPoint& p) { return axis == kHorizontal ? p.newY : p.newX; };
    auto touched = [axis](const HintPoint& p) { return axis == kHorizontal ? p.touchedY : p.touchedX; };
    for (const Contour& contour : m_contours) {
        std::vector<int32_t> anchors;
        for (int32_t i = contour.first; i <= contour.last; ++i)
            if (touched(m_points[size_t(i)]))
                anchors.push_back(i);
        if (anchors.empty())
            continue;
        const int32_t size = contour.last - contour.first + 1;
        for (size_t k = 0; k < anchors.size(); ++k) {
            const HintPoint& p1 = m_points[size_t(anchors[k])];
            // With a single anchor both ends are the same point, and the whole contour shifts with
            // it.
            const HintPoint& p2 = m_points[size_t(anchors[(k + 1) % anchors.size()])];
            const float c1 = at(p1), c2 = at(p2), n1 = moved(p1), n2 = moved(p2);
            for (int32_t step = 1; step < size; ++step) {
                const int32_t i = contour.first + (anchors[k] - contour.first + step) % size;
                HintPoint& p = m_points[size_t(i)];
                if (touched(p))
                    break;
                const float c = at(p);
                float result = c + (n1 - c1);
                if (c1 != c2) {
                    const float t = (c - c1) / (c2 - c1);
                    result = t < 0 ? c + (n1 - c1) : t > 1 ? c + (n2 - c2) : n1 + (n2 - n1) * t;
                }
                (axis == kHorizontal ? p.newY : p.newX) = result;
            }
        }
    }
}

// Reads the working list in the order in which readPoints() filled it, control before end, so the
// points and count have to be the ones given to it.
void GlyphOutlineHinter::writePoints(GlyphPoint* points, size_t count) const
{
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        if (points[i].type == GlyphPoint::kCurve) {
            points[i].cx = m_points[at].newX;
            points[i].cy = m_points[at].newY;
            ++at;
        }
        points[i].x = m_points[at].newX;
        points[i].y = m_points[at].newY;
        ++at;
    }
}

} // namespace coreplayer
