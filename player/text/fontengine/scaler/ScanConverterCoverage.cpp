#include <algorithm>
#include <cstring>

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/scaler/ScanConverter.h"

namespace fontengine {
namespace {

constexpr int32_t kBitmapTooSmall = 0x02D22F0F;
constexpr int32_t kOne = 0x10000;
constexpr int kMaxCrossingPasses = 4;

using Piece = ScanConverter::Piece;
using Active = ScanConverter::Active;
using WindingStep = ScanConverter::WindingStep;

// Nothing at or below 0, which the formula maps to 0 as well: no branch.
uint8_t coverageValue(int64_t w)
{
    w = std::max<int64_t>(w, 0);
    return uint8_t(std::min<int64_t>((w - (w >> 8) + 128) >> 8, 255));
}

int32_t xAt(const Piece& p, int32_t y)
{
    if (y == p.yLow)
        return p.xLow;
    if (y == p.yHigh)
        return p.xHigh;
    const int64_t height = int64_t(p.yHigh) - p.yLow;
    return int32_t(p.xLow + (int64_t(p.xHigh) - p.xLow) * (int64_t(y) - p.yLow) / height);
}

// Values closer than this count as equal when ordering pieces: thin strips
// magnify the rounding of the interpolated x.
int32_t tolerance(int32_t height)
{
    if (height <= 3)
        return 0x4000;
    if (height < 0x4000)
        return kOne / height;
    return 4;
}

bool orderedBefore(const Active& a, const Active& b, int32_t tol)
{
    if (std::abs(int64_t(a.xA) - b.xA) > tol)
        return a.xA < b.xA;
    return a.xB < b.xB;
}

void sortActive(Active* active, int32_t count, int32_t tol)
{
    for (int32_t i = 1; i < count; ++i) {
        const Active moving = active[i];
        int32_t j = i;
        while (j > 0 && orderedBefore(moving, active[j - 1], tol)) {
            active[j] = active[j - 1];
            --j;
        }
        active[j] = moving;
    }
}

// The lowest point above ya where two neighbours swap places, or yb.
int32_t lowestCrossing(const Active* active, int32_t count, int32_t ya, int32_t yb, int32_t tol)
{
    int32_t lowest = yb;
    for (int32_t i = 1; i < count; ++i) {
        const Active& a = active[i - 1];
        const Active& b = active[i];
        if (int64_t(a.xB) - b.xB <= tol)
            continue;
        const int64_t before = int64_t(b.xA) - a.xA;
        const int64_t after = int64_t(a.xB) - b.xB;
        const int64_t y = ya + (int64_t(yb) - ya) * std::max<int64_t>(before, 0) / (std::max<int64_t>(before, 0) + after);
        lowest = int32_t(std::min<int64_t>(lowest, std::max<int64_t>(y, int64_t(ya) + 1)));
    }
    return lowest;
}

// One strip's ordered pieces over the cell: the coverage left of the cell's
// right edge, and the winding there.
int64_t stripCoverage(const Active* active, int32_t count, int32_t rightEdge, int32_t& winding)
{
    int64_t covered = winding != 0 ? kOne : 0;
    for (int32_t i = 0; i < count; ++i) {
        const Active& a = active[i];
        const int64_t toRight = int64_t(rightEdge) - (int64_t(a.xA) + a.xB) / 2;
        if (winding == 0)
            covered += toRight;
        else if (winding + a.piece->direction == 0)
            covered -= toRight;
        winding += a.piece->direction;
    }
    return covered;
}

class CellSweep {
public:
    CellSweep(const WindingStep* left, int32_t leftCount, WindingStep* right, Active* active, int32_t row,
              int32_t column)
        : m_left(left), m_leftCount(leftCount), m_right(right), m_active(active), m_bottom(row << 16),
          m_top((row + 1) << 16), m_rightEdge((column + 1) << 16)
    {
    }

    // Steps of the winding along the right edge once the cell is swept.
    int32_t rightCount() const { return m_rightCount; }

    // The cell's area, and the height on its right edge that lies inside,
    // for a cell whose pieces follow each other upwards without overlapping.
    void runStacked(const Piece* pieces, int32_t count, int64_t& area, int64_t& insideHeight)
    {
        if (count == 1 && m_leftCount == 1) {
            runSinglePiece(pieces[0], area, insideHeight);
        } else if (!runWholePieces(pieces, count, area, insideHeight)) {
            m_rightCount = 0;
            runStackedStrips(pieces, count, area, insideHeight);
        }
    }

    // The same for pieces that overlap. Most such cells hold two pieces
    // meeting at a peak or a valley of the outline, which take a short way.
    void runOverlapping(const Piece* pieces, int32_t count, int64_t& area, int64_t& insideHeight)
    {
        if (count == 2 && runPair(pieces[0], pieces[1], area, insideHeight))
            return;
        m_rightCount = 0;
        runStrips(pieces, count, area, insideHeight);
    }

    // The general sweep of overlapping pieces: active pieces are ordered by x
    // in every strip, and strips end where two of them cross.
    void runStrips(const Piece* pieces, int32_t count, int64_t& area, int64_t& insideHeight)
    {
        m_activeCount = 0;
        area = 0;
        insideHeight = 0;
        int32_t next = 0;
        int32_t leftStep = 0;
        int32_t ya = m_bottom;
        while (ya < m_top) {
            while (next < count && pieces[next].yLow <= ya) {
                const Piece& piece = pieces[next++];
                m_active[m_activeCount++] = {&piece, 0, piece.xHigh, piece.yHigh};
            }
            dropFinished(ya);
            int32_t yb = m_top;
            if (next < count)
                yb = std::min(yb, pieces[next].yLow);
            for (int32_t i = 0; i < m_activeCount; ++i)
                yb = std::min(yb, m_active[i].piece->yHigh);
            while (leftStep + 1 < m_leftCount && m_left[leftStep + 1].y <= ya)
                ++leftStep;
            if (leftStep + 1 < m_leftCount)
                yb = std::min(yb, m_left[leftStep + 1].y);
            yb = orderStrip(ya, yb);
            int32_t winding = m_left[leftStep].winding;
            area += stripCoverage(m_active, m_activeCount, m_rightEdge, winding) * (int64_t(yb) - ya) >> 16;
            if (winding != 0)
                insideHeight += int64_t(yb) - ya;
            recordRightWinding(ya, winding);
            ya = yb;
        }
    }

private:
    // The covered width across the strip beside a single piece, from the
    // windings before it and beside it.
    int64_t besideCoverage(const Piece& piece, int32_t before, int32_t beside) const
    {
        const int64_t toRight = int64_t(m_rightEdge) - (int64_t(piece.xLow) + piece.xHigh) / 2;
        const int64_t leaving = beside == 0 ? kOne - toRight : kOne;
        return before == 0 ? toRight : leaving;
    }

    // The common cell: one piece, one winding on the left. Its three strips
    // (below, beside and above the piece) in closed form, as the strip sweep
    // would compute them.
    void runSinglePiece(const Piece& piece, int64_t& area, int64_t& insideHeight)
    {
        const int32_t before = m_left[0].winding;
        const int32_t beside = before + piece.direction;
        const int64_t below = int64_t(piece.yLow) - m_bottom;
        const int64_t height = int64_t(piece.yHigh) - piece.yLow;
        const int64_t above = int64_t(m_top) - piece.yHigh;
        const int64_t covered = besideCoverage(piece, before, beside);
        const int64_t outside = before != 0 ? below + above : 0;
        area = outside + (covered * height >> 16);
        insideHeight = outside + (beside != 0 ? height : 0);
        // The winding beside the piece always differs from the one around it;
        // the steps below and above it count only where those strips exist.
        int32_t n = below > 0;
        m_right[0] = {m_bottom, before};
        m_right[n++] = {piece.yLow, beside};
        m_right[n] = {piece.yHigh, before};
        m_rightCount = n + (above > 0);
    }

    // The strip sweep of stacked pieces when no step of the left winding
    // falls inside a piece, so that each piece is one strip: false, with
    // nothing computed, when one does (hardly ever: the steps come from the
    // same lines as the pieces, which meet them at their ends).
    bool runWholePieces(const Piece* pieces, int32_t count, int64_t& area, int64_t& insideHeight)
    {
        const WindingStep* left = m_left;
        const int32_t lastStep = m_leftCount - 1;
        int32_t step = 0;
        int32_t ya = m_bottom;
        int64_t plain = 0;
        int64_t covered = 0;
        int64_t besideInside = 0;
        for (int32_t k = 0; k < count; ++k) {
            const Piece& piece = pieces[k];
            plain += plainStrips(ya, piece.yLow, step);
            if (step < lastStep && left[step + 1].y < piece.yHigh)
                return false;
            const int32_t before = left[step].winding;
            const int32_t beside = before + piece.direction;
            const int64_t height = int64_t(piece.yHigh) - piece.yLow;
            covered += besideCoverage(piece, before, beside) * height >> 16;
            if (beside != 0)
                besideInside += height;
            recordRightWinding(ya, beside);
            ya = piece.yHigh;
            if (step < lastStep && left[step + 1].y == ya)
                ++step;
        }
        plain += plainStrips(ya, m_top, step);
        area = plain + covered;
        insideHeight = plain + besideInside;
        return true;
    }

    // The strips of the left winding from ya up to end, with no piece
    // active: the height inside. step is the step in force at ya.
    int64_t plainStrips(int32_t& ya, int32_t end, int32_t& step)
    {
        int64_t inside = 0;
        while (ya < end) {
            const int32_t winding = m_left[step].winding;
            int32_t yb = end;
            if (step + 1 < m_leftCount && m_left[step + 1].y <= end) {
                yb = m_left[step + 1].y;
                ++step;
            }
            if (winding != 0)
                inside += int64_t(yb) - ya;
            recordRightWinding(ya, winding);
            ya = yb;
        }
        return inside;
    }

    // The strip sweep of two overlapping pieces, p starting no higher than q,
    // in at most three strips: p alone, both, and the one that ends higher
    // alone. False when the left winding steps inside one of them, or when
    // the pieces cross: the general sweep takes those.
    bool runPair(const Piece& p, const Piece& q, int64_t& area, int64_t& insideHeight)
    {
        const int32_t middle = std::min(p.yHigh, q.yHigh);
        const int32_t high = std::max(p.yHigh, q.yHigh);
        // Both pieces over [q.yLow, middle), ordered by x at its bottom, or
        // by x at its top when those are too close to tell.
        const int32_t pBottom = xAt(p, q.yLow);
        const int32_t pTop = xAt(p, middle);
        const int32_t qTop = xAt(q, middle);
        const int32_t tol = tolerance(middle - q.yLow);
        const bool qFirst = std::abs(int64_t(q.xLow) - pBottom) > tol ? q.xLow < pBottom : qTop < pTop;
        if (int64_t(qFirst ? qTop : pTop) - (qFirst ? pTop : qTop) > tol)
            return false;
        int32_t ya = m_bottom;
        int32_t step = 0;
        const int64_t plainBelow = plainStrips(ya, p.yLow, step);
        int64_t covered = 0;
        int64_t inside = 0;
        const auto strip = [&](const Active* ordered, int32_t count) {
            const int32_t yb = ordered->yB;
            if (step + 1 < m_leftCount && m_left[step + 1].y <= ya)
                ++step;
            if (step + 1 < m_leftCount && m_left[step + 1].y < yb)
                return false;
            int32_t winding = m_left[step].winding;
            covered += stripCoverage(ordered, count, m_rightEdge, winding) * (int64_t(yb) - ya) >> 16;
            if (winding != 0)
                inside += int64_t(yb) - ya;
            recordRightWinding(ya, winding);
            ya = yb;
            return true;
        };
        if (q.yLow > p.yLow) {
            const Active alone{&p, p.xLow, pBottom, q.yLow};
            if (!strip(&alone, 1))
                return false;
        }
        Active ordered[2] = {{&p, pBottom, pTop, middle}, {&q, q.xLow, qTop, middle}};
        if (qFirst)
            std::swap(ordered[0], ordered[1]);
        if (!strip(ordered, 2))
            return false;
        if (high > middle) {
            const bool pHigher = p.yHigh > q.yHigh;
            const Active alone{pHigher ? &p : &q, pHigher ? pTop : qTop, pHigher ? p.xHigh : q.xHigh, high};
            if (!strip(&alone, 1))
                return false;
        }
        if (step + 1 < m_leftCount && m_left[step + 1].y == ya)
            ++step;
        const int64_t plain = plainBelow + plainStrips(ya, m_top, step);
        area = plain + covered;
        insideHeight = plain + inside;
        return true;
    }

    // The strip sweep when at most one piece is active at a time, with
    // nothing to order: strips of the left winding between the pieces add
    // their height when inside, and each piece is cut only where the left
    // winding steps. Hardly ever run, it stays out of line: inlined, it slows
    // the common cells around it.
    [[gnu::noinline]] void runStackedStrips(const Piece* pieces, int32_t count, int64_t& area, int64_t& insideHeight)
    {
        const WindingStep* left = m_left;
        const int32_t steps = m_leftCount;
        area = 0;
        insideHeight = 0;
        int32_t step = 0;
        int32_t ya = m_bottom;
        // The step in force at ya, and the top of the strip it leaves to end.
        const auto stripTop = [&](int32_t end) {
            while (step + 1 < steps && left[step + 1].y <= ya)
                ++step;
            return step + 1 < steps ? std::min(end, left[step + 1].y) : end;
        };
        const auto plainStrips = [&](int32_t end) {
            while (ya < end) {
                const int32_t yb = stripTop(end);
                const int32_t winding = left[step].winding;
                if (winding != 0) {
                    area += int64_t(yb) - ya;
                    insideHeight += int64_t(yb) - ya;
                }
                recordRightWinding(ya, winding);
                ya = yb;
            }
        };
        for (int32_t k = 0; k < count; ++k) {
            const Piece& piece = pieces[k];
            plainStrips(piece.yLow);
            while (ya < piece.yHigh) {
                const int32_t yb = stripTop(piece.yHigh);
                const int32_t before = left[step].winding;
                const int32_t beside = before + piece.direction;
                const int64_t toRight = int64_t(m_rightEdge) - (int64_t(xAt(piece, ya)) + xAt(piece, yb)) / 2;
                const int64_t leaving = beside == 0 ? kOne - toRight : kOne;
                const int64_t covered = before == 0 ? toRight : leaving;
                area += covered * (int64_t(yb) - ya) >> 16;
                if (beside != 0)
                    insideHeight += int64_t(yb) - ya;
                recordRightWinding(ya, beside);
                ya = yb;
            }
        }
        plainStrips(m_top);
    }

    void dropFinished(int32_t ya)
    {
        int32_t kept = 0;
        for (int32_t i = 0; i < m_activeCount; ++i) {
            if (m_active[i].piece->yHigh > ya)
                m_active[kept++] = m_active[i];
        }
        m_activeCount = kept;
    }

    void interpolate(int32_t ya, int32_t yb)
    {
        for (int32_t i = 0; i < m_activeCount; ++i) {
            Active& a = m_active[i];
            a.xA = a.yB == ya ? a.xB : xAt(*a.piece, ya);
            a.xB = xAt(*a.piece, yb);
            a.yB = yb;
        }
    }

    // Orders the pieces, lowering the strip's top to where two of them cross.
    int32_t orderStrip(int32_t ya, int32_t yb)
    {
        interpolate(ya, yb);
        if (m_activeCount < 2)
            return yb;
        sortActive(m_active, m_activeCount, tolerance(yb - ya));
        for (int pass = 0; pass < kMaxCrossingPasses; ++pass) {
            const int32_t crossing = lowestCrossing(m_active, m_activeCount, ya, yb, tolerance(yb - ya));
            if (crossing >= yb)
                break;
            yb = crossing;
            interpolate(ya, yb);
            sortActive(m_active, m_activeCount, tolerance(yb - ya));
        }
        return yb;
    }

    void recordRightWinding(int32_t ya, int32_t winding)
    {
        if (m_rightCount == 0 || m_right[m_rightCount - 1].winding != winding)
            m_right[m_rightCount++] = {ya, winding};
    }

    const WindingStep* m_left;
    int32_t m_leftCount;
    WindingStep* m_right;
    int32_t m_rightCount = 0;
    Active* m_active;
    int32_t m_activeCount = 0;
    int32_t m_bottom;
    int32_t m_top;
    int32_t m_rightEdge;
};

// Runs between cells are mostly a few pixels: too short to pay for a call,
// and written a word at a time, the last word overlapping the one before;
// count is at least 1.
inline void fill(uint8_t* out, uint8_t value, int32_t count)
{
    if (count >= 8) {
        const uint64_t word = value * 0x0101010101010101ull;
        for (int32_t k = 0; k + 8 <= count; k += 8)
            std::memcpy(out + k, &word, 8);
        std::memcpy(out + count - 8, &word, 8);
    } else if (count >= 4) {
        const uint32_t word = value * 0x01010101u;
        std::memcpy(out, &word, 4);
        std::memcpy(out + count - 4, &word, 4);
    } else {
        out[0] = value;
        out[count / 2] = value;
        out[count - 1] = value;
    }
}

// The end of a list of pieces.
constexpr uint32_t kNoPiece = UINT32_MAX;

bool filedBefore(const Piece& a, const Piece& b)
{
    if (a.column != b.column)
        return a.column < b.column;
    return a.yLow != b.yLow ? a.yLow < b.yLow : a.xLow < b.xLow;
}

// Orders pieces by cell, then by their lower ends; pieces that tie keep the
// order they were filed in.
void sortPieces(Piece* pieces, int32_t count)
{
    for (int32_t i = 1; i < count; ++i) {
        const Piece moving = pieces[i];
        int32_t j = i;
        for (; j > 0 && filedBefore(moving, pieces[j - 1]); --j)
            pieces[j] = pieces[j - 1];
        pieces[j] = moving;
    }
}

// One row's sweep. Each column of the pixel box has a list of its pieces in
// the order they were filed, and one more list gathers the pieces left of
// the box; cells are taken left to right, each from the winding its left
// neighbour leaves.
class RowSweep {
public:
    RowSweep(ScanConverter* c, int32_t row)
        : m_c(c), m_row(row), m_left(c->leftWinding.data()), m_right(c->rightWinding.data())
    {
        m_left[0] = {row << 16, 0};
    }

    // Pieces of cells left of the box: their windings reach the box.
    void runLeftOfBox(uint32_t head)
    {
        const int32_t count = gather(head);
        Piece* pieces = m_c->cellPieces.data();
        sortPieces(pieces, count);
        for (int32_t i = 0; i < count;) {
            int32_t end = i + 1;
            while (end < count && pieces[end].column == pieces[i].column)
                ++end;
            runCell(pieces + i, end - i, pieces[i].column);
            i = end;
        }
    }

    // The area of the cell whose list starts at head.
    int64_t runColumn(uint32_t head, int32_t column)
    {
        const Piece* pool = m_c->pieces.data();
        const uint32_t* links = m_c->pieceLinks.data();
        const uint32_t next = links[head];
        if (next == kNoPiece)
            return runCell(&pool[head], 1, column);
        if (links[next] == kNoPiece) {
            // Two pieces of one line through a corner inside the cell follow
            // each other in the pool: when they are in order they need no
            // copy. A line running down files them the other way round.
            const bool swapped = filedBefore(pool[next], pool[head]);
            if (!swapped && next == head + 1)
                return runCell(&pool[head], 2, column);
            Piece* pieces = m_c->cellPieces.data();
            pieces[0] = pool[swapped ? next : head];
            pieces[1] = pool[swapped ? head : next];
            return runCell(pieces, 2, column);
        }
        const int32_t count = gather(head);
        Piece* pieces = m_c->cellPieces.data();
        sortPieces(pieces, count);
        return runCell(pieces, count, column);
    }

    int64_t carry() const { return m_carry; }

private:
    int32_t gather(uint32_t head)
    {
        const Piece* pool = m_c->pieces.data();
        const uint32_t* links = m_c->pieceLinks.data();
        Piece* out = m_c->cellPieces.data();
        int32_t count = 0;
        for (uint32_t k = head; k != kNoPiece; k = links[k])
            out[count++] = pool[k];
        return count;
    }

    int64_t runCell(const Piece* pieces, int32_t count, int32_t column)
    {
        // Pieces come in order of their lower ends: they are stacked when
        // each ends at or below the start of the next.
        bool stacked = true;
        for (int32_t k = 1; k < count; ++k)
            stacked = stacked && pieces[k - 1].yHigh <= pieces[k].yLow;
        int64_t area = 0;
        CellSweep sweep(m_left, m_leftCount, m_right, m_c->active.data(), m_row, column);
        if (stacked)
            sweep.runStacked(pieces, count, area, m_carry);
        else
            sweep.runOverlapping(pieces, count, area, m_carry);
        std::swap(m_left, m_right);
        m_leftCount = sweep.rightCount();
        return area;
    }

    ScanConverter* m_c;
    int32_t m_row;
    // The winding along the next cell's left edge, where it changes, bottom
    // first; the two lists trade places from cell to cell, and each holds at
    // most two steps per piece of the row and one more.
    WindingStep* m_left;
    WindingStep* m_right;
    int32_t m_leftCount = 1;
    int64_t m_carry = 0;
};

template <class T>
bool ensureRoom(GrowArray<T>& array, uint64_t n)
{
    if (array.count() >= n)
        return true;
    return array.reserveExactly(n + n / 2);
}

// The list a piece joins within its row: 0 for columns left of the box,
// 1 + its place in the box, and width + 1 right of the box, where nothing is
// read.
uint32_t columnList(int32_t column, int32_t xMin, int32_t width)
{
    const int64_t place = int64_t(column) - xMin + 1;
    return uint32_t(std::clamp<int64_t>(place, 0, int64_t(width) + 1));
}

// A bitmap larger than this many cells is swept in bands of rows, each with
// lists for this many cells.
constexpr uint64_t kBandCells = uint64_t(1) << 18;

// Writes one row from its lists of pieces, a list per column and a bit per
// list in use, taken in column order.
void renderRow(ScanConverter* c, int32_t row, uint32_t* heads, uint64_t* used, uint8_t* out)
{
    const int32_t xMin = c->pixelXMin;
    const uint32_t width = uint32_t(c->pixelXMax - xMin);
    const uint32_t words = (width + 2 + 63) / 64;
    RowSweep sweep(c, row);
    uint32_t next = 1;
    for (uint32_t word = 0; word < words; ++word) {
        for (uint64_t bits = used[word]; bits; bits &= bits - 1) {
            const uint32_t list = word * 64 + uint32_t(__builtin_ctzll(bits));
            const uint32_t head = heads[list];
            if (list == 0) {
                sweep.runLeftOfBox(head);
            } else if (list <= width) {
                if (list > next)
                    fill(out + next - 1, coverageValue(sweep.carry()), int32_t(list - next));
                out[list - 1] = coverageValue(sweep.runColumn(head, xMin + int32_t(list) - 1));
                next = list + 1;
            }
        }
    }
    if (next <= width)
        fill(out + next - 1, coverageValue(sweep.carry()), int32_t(width + 1 - next));
}

// Puts the pieces of rows first to first + rows - 1 (counted from the box's
// top row) into their cells' lists: joining each list at its front from the
// last piece backwards leaves every list in the order its pieces were filed.
// Returns the rows that have pieces, a bit per row.
void fileBand(ScanConverter* c, uint32_t first, uint32_t rows, uint64_t* rowsUsed)
{
    const Piece* pool = c->pieces.data();
    uint32_t* heads = c->cellHeads.data();
    uint32_t* links = c->pieceLinks.data();
    uint64_t* used = c->cellsUsed.data();
    const int32_t xMin = c->pixelXMin;
    const int32_t width = c->pixelXMax - xMin;
    const uint32_t stride = uint32_t(width) + 2;
    const uint32_t words = (stride + 63) / 64;
    const int64_t top = int64_t(c->pixelYMin) + first;
    for (uint32_t k = uint32_t(c->pieces.count()); k-- > 0;) {
        const Piece& piece = pool[k];
        const uint32_t row = uint32_t((piece.yLow >> 16) - top);
        if (row >= rows)
            continue;
        const uint32_t list = columnList(piece.column, xMin, width);
        uint32_t& head = heads[row * stride + list];
        links[k] = head;
        head = k;
        used[row * words + (list >> 6)] |= uint64_t(1) << (list & 63);
        rowsUsed[row >> 6] |= uint64_t(1) << (row & 63);
    }
}

} // namespace

void renderCoverage(ScanConverter* c, GlyphBitmap* bitmap)
{
    const uint64_t byteCount = scanConverterByteCount(c);
    if (hasError(c->error))
        return;
    if (bitmap->capacity < byteCount || (byteCount && !bitmap->pixels)) {
        latchError(c->error, kBitmapTooSmall);
        return;
    }
    if (byteCount == 0)
        return;
    const int32_t width = c->pixelXMax - c->pixelXMin;
    const uint32_t rows = uint32_t(c->pixelYMax - c->pixelYMin);
    const uint64_t stride = uint64_t(width) + 2;
    const uint64_t words = (stride + 63) / 64;
    const uint32_t bandRows = uint32_t(std::clamp<uint64_t>(kBandCells / stride, 1, rows));
    const uint64_t total = c->pieces.count();
    // Each winding list holds at most two steps per piece of a row and one
    // more.
    if (!ensureRoom(c->cellHeads, bandRows * stride) || !ensureRoom(c->cellsUsed, bandRows * words + (bandRows + 63) / 64) ||
        !ensureRoom(c->pieceLinks, total) || !ensureRoom(c->leftWinding, 2 * total + 1) ||
        !ensureRoom(c->rightWinding, 2 * total + 1) || !ensureRoom(c->active, total) || !ensureRoom(c->cellPieces, total))
        return;
    uint32_t* heads = c->cellHeads.data();
    uint64_t* used = c->cellsUsed.data();
    uint64_t* rowsUsed = used + bandRows * words;
    for (uint32_t first = 0; first < rows; first += bandRows) {
        const uint32_t band = std::min(bandRows, rows - first);
        std::memset(heads, 0xFF, band * stride * sizeof(uint32_t));
        std::memset(used, 0, band * words * sizeof(uint64_t));
        std::memset(rowsUsed, 0, (band + 63) / 64 * sizeof(uint64_t));
        fileBand(c, first, band, rowsUsed);
        for (uint32_t r = 0; r < band; ++r) {
            uint8_t* out = bitmap->pixels + int64_t(first + r) * width;
            if (rowsUsed[r >> 6] >> (r & 63) & 1)
                renderRow(c, c->pixelYMin + int32_t(first + r), heads + r * stride, used + r * words, out);
            else
                std::memset(out, 0, size_t(width));
        }
    }
}

} // namespace fontengine
