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
using FiledPiece = ScanConverter::FiledPiece;

uint8_t coverageValue(int64_t w)
{
    if (w <= 0)
        return 0;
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

void sortActive(GrowArray<Active>& active, int32_t tol)
{
    for (uint64_t i = 1; i < active.count(); ++i) {
        const Active moving = active[i];
        uint64_t j = i;
        while (j > 0 && orderedBefore(moving, active[j - 1], tol)) {
            active[j] = active[j - 1];
            --j;
        }
        active[j] = moving;
    }
}

// The lowest point above ya where two neighbours swap places, or yb.
int32_t lowestCrossing(GrowArray<Active>& active, int32_t ya, int32_t yb, int32_t tol)
{
    int32_t lowest = yb;
    for (uint64_t i = 1; i < active.count(); ++i) {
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
int64_t stripCoverage(GrowArray<Active>& active, int32_t rightEdge, int32_t& winding)
{
    int64_t covered = winding != 0 ? kOne : 0;
    for (uint64_t i = 0; i < active.count(); ++i) {
        const Active& a = active[i];
        const int64_t toRight = int64_t(rightEdge) - (int64_t(a.xA) + a.xB) / 2;
        if (winding == 0)
            covered += toRight;
        else if (winding + a.piece.direction == 0)
            covered -= toRight;
        winding += a.piece.direction;
    }
    return covered;
}

class CellSweep {
public:
    CellSweep(ScanConverter* c, GrowArray<WindingStep>& left, GrowArray<WindingStep>& right, int32_t row,
              int32_t column)
        : m_c(c), m_left(left), m_right(right), m_bottom(row << 16), m_top((row + 1) << 16), m_rightEdge((column + 1) << 16)
    {
    }

    // The cell's area, and the height on its right edge that lies inside,
    // for a cell whose pieces follow each other upwards without overlapping.
    void runStacked(const FiledPiece* pieces, uint64_t count, int64_t& area, int64_t& insideHeight)
    {
        if (count == 1 && m_left.count() == 1)
            runSinglePiece(pieces[0].piece, area, insideHeight);
        else if (count == 1 && !leftStepsWithin(pieces[0].piece))
            runSinglePieceOverSteps(pieces[0].piece, area, insideHeight);
        else
            runStackedStrips(pieces, count, area, insideHeight);
    }

    // The same for the cell's pieces gathered in cellPieces.
    void runStrips(int64_t& area, int64_t& insideHeight)
    {
        GrowArray<Piece>& pieces = m_c->cellPieces;
        GrowArray<Active>& active = m_c->active;
        active.clear();
        m_right.clear();
        area = 0;
        insideHeight = 0;
        uint64_t next = 0;
        uint64_t leftStep = 0;
        int32_t ya = m_bottom;
        while (ya < m_top && !hasError(m_c->error)) {
            while (next < pieces.count() && pieces[next].yLow <= ya) {
                const Piece& piece = pieces[next++];
                active.append({piece, 0, piece.xHigh, piece.yHigh});
            }
            dropFinished(ya);
            int32_t yb = m_top;
            if (next < pieces.count())
                yb = std::min(yb, pieces[next].yLow);
            for (uint64_t i = 0; i < active.count(); ++i)
                yb = std::min(yb, active[i].piece.yHigh);
            const GrowArray<WindingStep>& left = m_left;
            while (leftStep + 1 < left.count() && left[leftStep + 1].y <= ya)
                ++leftStep;
            if (leftStep + 1 < left.count())
                yb = std::min(yb, left[leftStep + 1].y);
            yb = orderStrip(ya, yb);
            int32_t winding = left[leftStep].winding;
            area += stripCoverage(active, m_rightEdge, winding) * (int64_t(yb) - ya) >> 16;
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
        int64_t covered = before != 0 ? kOne : 0;
        if (before == 0)
            covered += toRight;
        else if (beside == 0)
            covered -= toRight;
        return covered;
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
        area = (before != 0 ? below + above : 0) + (covered * height >> 16);
        insideHeight = (before != 0 ? below + above : 0) + (beside != 0 ? height : 0);
        m_right.clear();
        if (below > 0)
            recordRightWinding(m_bottom, before);
        recordRightWinding(piece.yLow, beside);
        if (above > 0)
            recordRightWinding(piece.yHigh, before);
    }

    // Whether the winding on the left changes strictly between the piece's
    // ends, which would split it into strips of their own.
    bool leftStepsWithin(const Piece& piece) const
    {
        const GrowArray<WindingStep>& left = m_left;
        for (uint64_t k = 1; k < left.count(); ++k) {
            if (left[k].y > piece.yLow && left[k].y < piece.yHigh)
                return true;
        }
        return false;
    }

    // The left winding's strips below and above the piece, as the stacked
    // sweep cuts them, around the one strip beside it: a strip without a
    // piece adds its height when inside.
    void runSinglePieceOverSteps(const Piece& piece, int64_t& area, int64_t& insideHeight)
    {
        const GrowArray<WindingStep>& left = m_left;
        const uint64_t steps = left.count();
        m_right.clear();
        area = 0;
        insideHeight = 0;
        uint64_t step = 0;
        int32_t ya = m_bottom;
        const auto plainStrips = [&](int32_t end) {
            while (ya < end) {
                while (step + 1 < steps && left[step + 1].y <= ya)
                    ++step;
                const int32_t yb = step + 1 < steps ? std::min(end, left[step + 1].y) : end;
                const int32_t winding = left[step].winding;
                if (winding != 0) {
                    area += int64_t(yb) - ya;
                    insideHeight += int64_t(yb) - ya;
                }
                recordRightWinding(ya, winding);
                ya = yb;
            }
        };
        plainStrips(piece.yLow);
        while (step + 1 < steps && left[step + 1].y <= ya)
            ++step;
        const int32_t before = left[step].winding;
        const int32_t beside = before + piece.direction;
        const int64_t height = int64_t(piece.yHigh) - piece.yLow;
        const int64_t covered = besideCoverage(piece, before, beside);
        area += covered * height >> 16;
        if (beside != 0)
            insideHeight += height;
        recordRightWinding(ya, beside);
        ya = piece.yHigh;
        plainStrips(m_top);
    }

    // The strip sweep when at most one piece is active at a time: nothing
    // to order, so no active list.
    void runStackedStrips(const FiledPiece* pieces, uint64_t count, int64_t& area, int64_t& insideHeight)
    {
        const GrowArray<WindingStep>& left = m_left;
        m_right.clear();
        area = 0;
        insideHeight = 0;
        uint64_t leftStep = 0;
        uint64_t next = 0;
        int32_t ya = m_bottom;
        while (ya < m_top) {
            while (next < count && pieces[next].piece.yHigh <= ya)
                ++next;
            const Piece* piece = next < count ? &pieces[next].piece : nullptr;
            const bool beside = piece && piece->yLow <= ya;
            int32_t yb = m_top;
            if (piece)
                yb = std::min(yb, beside ? piece->yHigh : piece->yLow);
            while (leftStep + 1 < left.count() && left[leftStep + 1].y <= ya)
                ++leftStep;
            if (leftStep + 1 < left.count())
                yb = std::min(yb, left[leftStep + 1].y);
            int32_t winding = left[leftStep].winding;
            int64_t covered = winding != 0 ? kOne : 0;
            if (beside) {
                const int64_t toRight = int64_t(m_rightEdge) - (int64_t(xAt(*piece, ya)) + xAt(*piece, yb)) / 2;
                if (winding == 0)
                    covered += toRight;
                else if (winding + piece->direction == 0)
                    covered -= toRight;
                winding += piece->direction;
            }
            area += covered * (int64_t(yb) - ya) >> 16;
            if (winding != 0)
                insideHeight += int64_t(yb) - ya;
            recordRightWinding(ya, winding);
            ya = yb;
        }
    }

    void dropFinished(int32_t ya)
    {
        GrowArray<Active>& active = m_c->active;
        uint64_t kept = 0;
        for (uint64_t i = 0; i < active.count(); ++i) {
            if (active[i].piece.yHigh > ya)
                active[kept++] = active[i];
        }
        active.truncate(kept);
    }

    void interpolate(int32_t ya, int32_t yb)
    {
        GrowArray<Active>& active = m_c->active;
        for (uint64_t i = 0; i < active.count(); ++i) {
            Active& a = active[i];
            a.xA = a.yB == ya ? a.xB : xAt(a.piece, ya);
            a.xB = xAt(a.piece, yb);
            a.yB = yb;
        }
    }

    // Orders the pieces, lowering the strip's top to where two of them cross.
    int32_t orderStrip(int32_t ya, int32_t yb)
    {
        GrowArray<Active>& active = m_c->active;
        interpolate(ya, yb);
        if (active.count() < 2)
            return yb;
        sortActive(active, tolerance(yb - ya));
        for (int pass = 0; pass < kMaxCrossingPasses && active.count() > 1; ++pass) {
            const int32_t crossing = lowestCrossing(active, ya, yb, tolerance(yb - ya));
            if (crossing >= yb)
                break;
            yb = crossing;
            interpolate(ya, yb);
            sortActive(active, tolerance(yb - ya));
        }
        return yb;
    }

    void recordRightWinding(int32_t ya, int32_t winding)
    {
        GrowArray<WindingStep>& right = m_right;
        if (ya == m_bottom || right.count() == 0 || right[right.count() - 1].winding != winding)
            right.append({ya, winding});
    }

    ScanConverter* m_c;
    // The winding along the cell's left edge, and the list its right edge's
    // winding goes into.
    const GrowArray<WindingStep>& m_left;
    GrowArray<WindingStep>& m_right;
    int32_t m_bottom;
    int32_t m_top;
    int32_t m_rightEdge;
};

void renderRow(ScanConverter* c, int32_t row, GrowArray<ScanConverter::FiledPiece>* bucket, uint8_t* out)
{
    const int32_t xMin = c->pixelXMin;
    const int32_t xMax = c->pixelXMax;
    // The two winding lists trade places from cell to cell.
    GrowArray<WindingStep>* left = &c->leftWinding;
    GrowArray<WindingStep>* right = &c->rightWinding;
    left->clear();
    left->append({row << 16, 0});
    int64_t carry = 0;
    int32_t x = xMin;
    uint64_t i = 0;
    const uint64_t count = bucket ? bucket->count() : 0;
    while (i < count && !hasError(c->error)) {
        const int32_t column = (*bucket)[i].column;
        if (column >= xMax)
            break;
        // Pieces come in order of their lower ends: they are stacked when
        // each ends at or below the start of the next.
        bool stacked = true;
        uint64_t end = i + 1;
        for (; end < count && (*bucket)[end].column == column; ++end)
            stacked = stacked && (*bucket)[end - 1].piece.yHigh <= (*bucket)[end].piece.yLow;
        const uint8_t between = coverageValue(carry);
        for (; x < column; ++x)
            out[x - xMin] = between;
        int64_t area = 0;
        CellSweep sweep(c, *left, *right, row, column);
        if (stacked) {
            sweep.runStacked(&(*bucket)[i], end - i, area, carry);
        } else {
            c->cellPieces.clear();
            for (; i < end; ++i)
                c->cellPieces.append((*bucket)[i].piece);
            sweep.runStrips(area, carry);
        }
        i = end;
        if (column >= xMin) {
            out[column - xMin] = coverageValue(area);
            x = column + 1;
        }
        std::swap(left, right);
    }
    const uint8_t rest = coverageValue(carry);
    for (; x < xMax; ++x)
        out[x - xMin] = rest;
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
    const int32_t width = c->pixelXMax - c->pixelXMin;
    for (int32_t row = c->pixelYMin; row < c->pixelYMax && !hasError(c->error); ++row) {
        uint8_t* out = bitmap->pixels + int64_t(row - c->pixelYMin) * width;
        const int64_t index = int64_t(row) - c->topRow;
        GrowArray<ScanConverter::FiledPiece>* bucket =
            c->rowsAnchored && index >= 0 && index < int64_t(c->rows.count()) ? &c->rows[uint64_t(index)] : nullptr;
        if (!bucket || bucket->count() == 0)
            std::memset(out, 0, size_t(width));
        else
            renderRow(c, row, bucket, out);
    }
}

} // namespace fontengine
