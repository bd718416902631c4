#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <optional>

#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/raster/LayerStack.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RRun.h"
#include "player/render/raster/BlendModes.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/raster/ScratchRun.h"
#include "vm/core/PseudoFrame.h"
#include "vm/core/Sampler.h"
#include "vm/core/VmCore.h"

namespace coreplayer {

namespace {

constexpr int32_t kMaxSpanFills = 255;
constexpr int32_t kRunsPerBlock = 282;
constexpr int32_t kChunk = 256;
constexpr int32_t kNoPixel = -32000;

int32_t log2Factor(int32_t factor)
{
    int32_t shift = 0;
    while ((1 << shift) < factor)
        ++shift;
    return shift;
}

void addPixel(uint32_t sums[4], const WidePixel& p, uint32_t weight)
{
    sums[0] += p.blue * weight;
    sums[1] += p.green * weight;
    sums[2] += p.red * weight;
    sums[3] += p.alpha * weight;
}

void overPixel(const WidePixel& top, WidePixel& value)
{
    blendOverConstant(top, &value, 1);
}

// A clip fill only marks where the fills it clips show: it hides nothing
// below it, nested or not.
bool isSeeThrough(const RColor& fill)
{
    return fill.blend() != RColor::kOpaque || fill.clipChain() || fill.layerStack() || fill.kind() == RColor::kClip;
}

bool isVisible(const RColor& fill)
{
    if (fill.kind() == RColor::kClip)
        return false;
    if (!fill.clipChain())
        return true;
    for (const RColor* clip = fill.clipChain(); clip; clip = clip->clipChain()) {
        if (clip->insideMark() == 0)
            return false;
    }
    return true;
}

// A pixel from its sub-pixels' sums; in linear light the sums are of linear
// colours and are encoded back.
WidePixel averaged(const uint32_t sums[4], int32_t shift, bool linear)
{
    WidePixel pixel{uint16_t(sums[0] >> shift & 0xff), uint16_t(sums[1] >> shift & 0xff),
                    uint16_t(sums[2] >> shift & 0xff), uint16_t(sums[3] >> shift & 0xff)};
    if (!linear || pixel.alpha == 0) {
        if (pixel.alpha == 0)
            pixel = WidePixel{};
        return pixel;
    }
    WidePixel wide{uint16_t(std::min<uint32_t>(sums[0], 0xffff)), uint16_t(std::min<uint32_t>(sums[1], 0xffff)),
                   uint16_t(std::min<uint32_t>(sums[2], 0xffff)), uint16_t(std::min<uint32_t>(sums[3], 0xffff))};
    encodeWidePixelSrgb(wide, shift);
    return wide;
}

} // namespace

// The pixel row's pieces a sub-pixel wide, summed per channel.
struct PixelAccumulator {
    int32_t x = kNoPixel;
    uint32_t sums[4] = {};
};

void RasterContext::ensureRunAllocator()
{
    if (m_runAllocator && m_runFactor == m_factor)
        return;
    delete m_runAllocator;
    m_runAllocator = new ChunkedAllocator(kRunsPerBlock, RRun::sizeFor(m_factor));
    m_runFactor = m_factor;
}

void RasterContext::renderRuns(int32_t firstY, int32_t bandFirstY, int32_t endY)
{
    // Band threads never touch the VM: only the main context samples.
    razuvez::Sampler* sampler = m_bandIndex < 0 && m_sampledCore ? m_sampledCore->sampler() : nullptr;
    std::optional<razuvez::PseudoFrame> frame;
    if (sampler)
        frame.emplace(m_sampledCore, "[render]");
    m_needsSort = true;
    if (m_factor > 1)
        ensureRunAllocator();
    for (m_currentY = firstY; m_currentY < bandFirstY && m_currentY < endY; ++m_currentY)
        activateEdges(bandFirstY);
    for (m_currentY = bandFirstY; m_currentY < endY; ++m_currentY) {
        if (sampler && sampler->isSampleDue())
            sampler->takePendingSamples();
        activateEdges(m_currentY);
        if (paintAlignedRows(endY) || paintOneFillRow(endY)) {
            // Rows up to the next queued edge are done; the loop's step is
            // undone so that the next row starts with its own activation.
            --m_currentY;
            continue;
        }
        sortActiveEdges();
        processScanLine();
        if (m_factor > 1 && ((m_currentY + 1) & (m_factor - 1)) == 0) {
            resolveRow();
            m_runAllocator->reset();
        }
    }
    if (m_factor > 1 && m_runHead) {
        resolveRow();
        m_runAllocator->reset();
    }
    m_activeEdges = nullptr;
    m_lastInserted = nullptr;
}

// Where every active edge is a vertical line on pixel boundaries, rows
// until the next queued edge need no sub-rows: each is painted once at
// factor 1, with x in pixels. False when the shortcut does not apply here.
bool RasterContext::paintAlignedRows(int32_t endY)
{
    const int32_t savedFactor = m_factor;
    if (savedFactor < 2 || savedFactor > 4 || (m_currentY & (savedFactor - 1)) != 0 || m_runHead
        || m_classCounts[2] != 0)
        return false;
    int32_t nextQueued = m_clip.ymin + m_bucketCount;
    for (int32_t index = m_currentY + 1 - m_clip.ymin; index < m_bucketCount; ++index) {
        if (index >= 0 && m_buckets[index]) {
            nextQueued = m_clip.ymin + index;
            break;
        }
    }
    const int32_t limit = std::min(nextQueued, endY) & ~(savedFactor - 1);
    if (limit <= m_currentY)
        return false;
    sortActiveEdges();
    m_rowShift = savedFactor >> 1;
    m_factor = 1;
    if (m_classCounts[1] != 0) {
        while (m_currentY < limit) {
            processAlignedRow(true, m_currentY + savedFactor);
            m_currentY += savedFactor;
        }
    } else {
        processAlignedRow(false, limit);
        m_currentY = limit;
    }
    m_rowShift = 0;
    m_factor = savedFactor;
    return true;
}

// Whether the pixel row starting at the current scan line is one solid fill
// without layer groups between the same two edges on every sub-row, with
// nothing activated inside it, on a 32-bit destination: the commonest row
// of a large shape.
bool RasterContext::isOneFillRow(int32_t endY) const
{
    const int32_t rowEnd = m_currentY + m_factor;
    if (m_factor < 2 || (m_currentY & (m_factor - 1)) != 0 || m_runHead || rowEnd > endY
        || (m_linearLight && m_factor >= 8) || !hasDestination()
        || (m_row.surfaceFormat != kDestinationOpaque32 && m_row.surfaceFormat != kDestinationAlpha32))
        return false;
    const RActiveEdge* first = m_activeEdges;
    const RActiveEdge* second = first ? first->next : nullptr;
    if (!second || second->next || first->yEnd < rowEnd || second->yEnd < rowEnd || first->rule != second->rule
        || first->rule == REdge::kTwoFill || first->fill0 != second->fill0
        || (first->rule == REdge::kNonZero && uint8_t(first->direction + second->direction) != 0))
        return false;
    const RColor* fill = first->fill0;
    if (!fill || fill->kind() != RColor::kSolid || fill->blend() > RColor::kTransparent || fill->clipChain()
        || fill->layerStack())
        return false;
    for (int32_t y = m_currentY + 1; y < rowEnd; ++y) {
        if (bucket(y - m_clip.ymin))
            return false;
    }
    return true;
}

// Paints such a row from the span of each sub-row without recording runs:
// each pixel gets what resolving the runs would give it, the fill's colour
// times the share of its sub-pixels the spans cover.
bool RasterContext::paintOneFillRow(int32_t endY)
{
    if (!isOneFillRow(endY))
        return false;
    const int32_t shift = log2Factor(m_factor);
    RColor& fill = *m_activeEdges->fill0;
    int32_t starts[RRun::kMaxSubRows];
    int32_t ends[RRun::kMaxSubRows];
    int32_t lowest = INT32_MAX, highest = INT32_MIN, innerStart = INT32_MIN, innerEnd = INT32_MAX;
    for (int32_t k = 0; k < m_factor; ++k) {
        sortActiveEdges();
        starts[k] = std::max(m_activeEdges->x, m_clip.xmin);
        ends[k] = std::min(m_activeEdges->next->x, m_clip.xmax);
        m_lastRunX = m_activeEdges->next->x;
        advanceActiveEdges(m_currentY + k);
        if (starts[k] >= ends[k]) {
            innerStart = INT32_MAX;
            continue;
        }
        lowest = std::min(lowest, starts[k]);
        highest = std::max(highest, ends[k]);
        innerStart = std::max(innerStart, starts[k]);
        innerEnd = std::min(innerEnd, ends[k]);
    }
    const int32_t pixelRow = m_currentY >> shift;
    m_currentY += m_factor;
    fill.m_insertHint = nullptr;
    if (lowest >= highest)
        return true;
    setRow(pixelRow);
    // Whole pixels inside every sub-row's span.
    const int32_t fullFirst = innerStart == INT32_MAX ? 0 : (innerStart + m_factor - 1) >> shift;
    const int32_t fullEnd = innerStart == INT32_MAX ? 0 : innerEnd >> shift;
    const int32_t first = lowest >> shift;
    const int32_t end = ((highest - 1) >> shift) + 1;
    // Without blending, a pixel is its word: stored straight into the row.
    const RowSpan words = m_row.blendWithDestination ? RowSpan{nullptr, 0} : rowSpanOf(m_row, first, end, 4);
    uint32_t lastCovered = 0;
    WidePixel pixel;
    uint32_t word = 0;
    for (int32_t x = first; x < end; ++x) {
        if (x == fullFirst && fullFirst < fullEnd) {
            RColor* fills[] = {&fill};
            if (fill.blend() == RColor::kOpaque)
                fill.drawRun(fullFirst, fullEnd, 0);
            else
                compositeFillStack(*this, fullFirst, fullEnd, fills, 1);
            x = fullEnd - 1;
            continue;
        }
        uint32_t covered = 0;
        for (int32_t k = 0; k < m_factor; ++k) {
            const int32_t from = std::max(starts[k], x << shift);
            const int32_t to = std::min(ends[k], (x + 1) << shift);
            covered += uint32_t(std::max(to - from, 0));
        }
        if (covered == 0)
            continue;
        // Neighbours along a flat edge often share their coverage.
        // What averaged and argbFromWidePixels give, worked out in place.
        if (covered != lastCovered) {
            const WidePixel& color = fill.color();
            const int32_t sumShift = 2 * shift;
            pixel = WidePixel{uint16_t(color.blue * covered >> sumShift & 0xff),
                              uint16_t(color.green * covered >> sumShift & 0xff),
                              uint16_t(color.red * covered >> sumShift & 0xff),
                              uint16_t(color.alpha * covered >> sumShift & 0xff)};
            if (pixel.alpha == 0)
                pixel = WidePixel{};
            word = uint32_t(pixel.alpha) << 24 | uint32_t(pixel.red) << 16 | uint32_t(pixel.green) << 8 | pixel.blue;
            lastCovered = covered;
        }
        if (x - first < words.count) {
            std::memcpy(words.first + 4 * (x - first), &word, sizeof word);
            continue;
        }
        if (pixel.alpha != 0 || !m_row.blendWithDestination)
            writePixel(x, pixel);
    }
    return true;
}

void RasterContext::processAlignedRow(bool paint, int32_t yEnd)
{
    setRow(m_currentY >> m_rowShift);
    emptyFillList();
    for (RActiveEdge* edge = m_activeEdges; edge;) {
        RActiveEdge* next = edge->next;
        if (paint)
            crossEdge(*edge);
        if (edge->yEnd <= yEnd)
            unlinkActive(edge);
        edge = next;
    }
    emptyFillList();
}

void RasterContext::crossEdge(const RActiveEdge& edge)
{
    if (edge.rule == REdge::kTwoFill) {
        crossFill(edge.fill0, edge.x, REdge::kEvenOdd, 1);
        if (edge.fill1)
            crossFill(edge.fill1, edge.x, REdge::kEvenOdd, 1);
    } else {
        crossFill(edge.fill0, edge.x, edge.rule, edge.direction);
    }
}

RRun* RasterContext::newRowRun()
{
    auto* run = static_cast<RRun*>(m_runAllocator->allocate());
    std::memset(static_cast<void*>(run), 0, sizeof(RRun));
    run->start = m_clip.xmin;
    run->end = m_clip.xmax;
    return run;
}

void RasterContext::processScanLine()
{
    if (m_factor == 1) {
        setRow(m_currentY);
    } else {
        if (!m_runHead)
            m_runHead = newRowRun();
        m_runCursor = m_runHead;
    }
    emptyFillList();
    for (RActiveEdge* edge = m_activeEdges; edge; edge = edge->next)
        crossEdge(*edge);
    advanceActiveEdges(m_currentY);
    emptyFillList();
}

// Entering a fill links it at its depth; leaving it paints what it covered
// when nothing opaque above hid it.
void RasterContext::crossFill(RColor* fill, int32_t x, uint8_t rule, uint8_t direction)
{
    if (!fill)
        return;
    if (fill->m_inside == 0) {
        insertFill(fill, x);
        fill->m_inside = rule == REdge::kNonZero ? direction : 1;
        return;
    }
    if (rule == REdge::kNonZero && uint8_t(fill->m_inside + direction) != 0) {
        fill->m_inside = uint8_t(fill->m_inside + direction);
        return;
    }
    // The span up to here is painted while the fill still counts as
    // inside: a clip fill's mark decides what it shows.
    if (walkReaches(fill))
        paintSpan(x);
    unlinkFill(fill);
    fill->m_inside = 0;
}

// Whether a walk from the top past see-through fills reaches the fill (or
// the end, for null): whether the fill shows.
bool RasterContext::walkReaches(const RColor* fill) const
{
    const RColor* at = m_fillHead;
    while (at && at != fill && isSeeThrough(*at))
        at = at->m_activeNext;
    return at == fill || !at;
}

void RasterContext::insertFill(RColor* fill, int32_t x)
{
    const uint32_t key = uint32_t(fill->depthKey());
    if (m_fillTail && uint32_t(m_fillTail->depthKey()) >= key) {
        if (walkReaches(nullptr))
            paintSpan(x);
        fill->m_activePrev = m_fillTail;
        fill->m_activeNext = nullptr;
        m_fillTail->m_activeNext = fill;
        m_fillTail = fill;
        fill->m_insertHint = fill->m_activePrev;
        return;
    }
    RColor* at = m_fillHead;
    while (at && uint32_t(at->depthKey()) > key && isSeeThrough(*at))
        at = at->m_activeNext;
    if (!at || uint32_t(at->depthKey()) <= key)
        paintSpan(x);
    RColor* hint = fill->m_insertHint;
    const bool hintLinked = hint && (hint->m_activeNext || hint->m_activePrev || m_fillHead == hint)
                            && uint32_t(hint->depthKey()) > key;
    RColor* before = hintLinked ? hint->m_activeNext : at;
    while (before && uint32_t(before->depthKey()) > key)
        before = before->m_activeNext;
    fill->m_activeNext = before;
    fill->m_activePrev = before ? before->m_activePrev : m_fillTail;
    if (fill->m_activePrev)
        fill->m_activePrev->m_activeNext = fill;
    else
        m_fillHead = fill;
    if (before)
        before->m_activePrev = fill;
    else
        m_fillTail = fill;
    fill->m_insertHint = fill->m_activePrev;
}

void RasterContext::unlinkFill(RColor* fill)
{
    if (fill->m_activePrev)
        fill->m_activePrev->m_activeNext = fill->m_activeNext;
    else if (m_fillHead == fill)
        m_fillHead = fill->m_activeNext;
    if (fill->m_activeNext)
        fill->m_activeNext->m_activePrev = fill->m_activePrev;
    else if (m_fillTail == fill)
        m_fillTail = fill->m_activePrev;
    fill->m_activeNext = nullptr;
    fill->m_activePrev = nullptr;
}

void RasterContext::emptyFillList()
{
    for (RColor* fill = m_fillHead; fill;) {
        RColor* next = fill->m_activeNext;
        fill->m_activeNext = nullptr;
        fill->m_activePrev = nullptr;
        fill->m_inside = 0;
        fill = next;
    }
    m_fillHead = nullptr;
    m_fillTail = nullptr;
}

void RasterContext::paintSpan(int32_t x)
{
    const int32_t x0 = m_lastRunX;
    m_lastRunX = x;
    if (m_factor == 1)
        paintPixelSpan(x0, x);
    else
        recordSpan(x0, x);
}

void RasterContext::paintPixelSpan(int32_t x0, int32_t x)
{
    x0 >>= m_rowShift;
    x >>= m_rowShift;
    x0 = std::max(x0, m_bounds.xmin);
    const int32_t x1 = std::min(x, m_bounds.xmax);
    if (x0 >= x1 || !hasDestination())
        return;
    RColor* fills[kMaxSpanFills];
    int32_t count = 0;
    for (RColor* fill = m_fillHead; fill; fill = fill->m_activeNext) {
        if (!isVisible(*fill))
            continue;
        fills[count < kMaxSpanFills ? count++ : kMaxSpanFills - 1] = fill;
        if (fill->blend() == RColor::kOpaque)
            break;
    }
    if (count == 0)
        return;
    if (fills[0]->blend() == RColor::kOpaque)
        fills[0]->drawRun(x0, x1, 0);
    else
        compositeFillStack(*this, x0, x1, fills, count);
}

// The right part of a run cut at x, with the same sub-rows: only the fills
// recorded so far are copied, not the run's whole room for them.
RRun* RasterContext::splitRun(RRun* run, int32_t at)
{
    auto* right = static_cast<RRun*>(m_runAllocator->allocate());
    std::memcpy(static_cast<void*>(right), run, sizeof(RRun));
    for (int32_t i = 0; i < run->subRows; ++i)
        std::memcpy(right->subRow(i), run->subRow(i), sizeof(RColor*) * run->fillCounts[i]);
    right->start = at;
    run->end = at;
    run->next = right;
    return right;
}

// Spans run left to right within a scan line; the first crossing of a line
// closes an empty span from the previous line's last x.
void RasterContext::recordSpan(int32_t x0, int32_t x)
{
    if (x0 >= x)
        return;
    RRun* run = m_runCursor;
    // Nothing to record: the runs need no cut here, a span that records
    // something cuts them at its own ends.
    if (!m_fillHead) {
        while (run && run->end <= x)
            run = run->next;
        m_runCursor = run;
        return;
    }
    while (run && run->start < x) {
        if (run->end <= x0) {
            run = run->next;
            continue;
        }
        if (run->start < x0)
            run = splitRun(run, x0);
        if (run->end > x) {
            RRun* right = splitRun(run, x);
            receiveSubRow(*run);
            run = right;
            break;
        }
        receiveSubRow(*run);
        run = run->next;
    }
    m_runCursor = run;
}

void RasterContext::receiveSubRow(RRun& run)
{
    if (run.subRows >= m_factor || run.subRows >= RRun::kMaxSubRows)
        return;
    RColor** row = run.subRow(run.subRows);
    RColor** first = run.subRow(0);
    // A top fill that is solid, opaque and unclipped hides all below it.
    if (RColor* top = m_fillHead;
        top->kind() == RColor::kSolid && top->blend() == RColor::kOpaque && !top->clipChain()) {
        row[0] = top;
        if (run.subRows > 0 && (run.fillCounts[0] != 1 || first[0] != top))
            run.rowsDiffer = true;
        run.fillCounts[run.subRows++] = 1;
        return;
    }
    const int32_t limit = maxFillsPerRow();
    int32_t count = 0;
    for (RColor* fill = m_fillHead; fill; fill = fill->m_activeNext) {
        if (!isVisible(*fill))
            continue;
        const int32_t slot = count < limit ? count++ : limit - 1;
        row[slot] = fill;
        if (run.subRows > 0 && (slot >= run.fillCounts[0] || first[slot] != fill))
            run.rowsDiffer = true;
        if (fill->kind() != RColor::kSolid)
            run.needsEval = true;
        if (fill->blend() == RColor::kOpaque)
            break;
        run.translucent = true;
        if (fill->kind() == RColor::kGlyphsLcd || fill->layerStack())
            run.special = run.needsEval = true;
    }
    if (count == 0)
        return;
    if (run.subRows > 0 && count != run.fillCounts[0])
        run.rowsDiffer = true;
    run.fillCounts[run.subRows++] = uint8_t(count);
}

// One sub-row's colour at pixel x: the fills composited from the bottom up.
void RasterContext::subRowColor(RRun& run, int32_t subRow, int32_t x, uint32_t key, WidePixel& out)
{
    RColor** fills = run.subRow(subRow);
    const int32_t count = run.fillCounts[subRow];
    if (!run.translucent) {
        RColor& top = *fills[0];
        top.evaluateAt(x, key);
        out = top.color();
        if (top.kind() != RColor::kSolid && top.kind() != RColor::kClear && top.blend() == RColor::kOpaque)
            out.alpha = 255;
        return;
    }
    RColor& bottom = *fills[count - 1];
    int32_t n = count;
    if (run.special) {
        out = WidePixel{};
        if (bottom.kind() != RColor::kClear)
            m_row.readRow(m_row, x, x + 1, &out);
    } else {
        bottom.evaluateAt(x, key);
        out = bottom.color();
        --n;
    }
    while (n > 0) {
        RColor& fill = *fills[n - 1];
        if (fill.layerStack()) {
            n = compositeGroupPixel(*this, fills, n, x, key, out, -1);
            continue;
        }
        fill.evaluateAt(x, key);
        overPixel(fill.color(), out);
        --n;
    }
}

// The sum of the run's recorded sub-rows at pixel x; linear light averages
// the colours, not their encodings.
void RasterContext::sumPixel(RRun& run, int32_t x, int32_t pixelRow, uint32_t sums[4])
{
    std::fill_n(sums, 4, 0u);
    const uint32_t key = uint32_t(pixelRow) << 16 | uint32_t(x & 0xffff);
    const bool linear = m_linearLight && m_factor >= 8;
    const int32_t first = run.rowsDiffer ? 0 : run.subRows - 1;
    const uint32_t weight = run.rowsDiffer ? 1 : uint32_t(run.subRows);
    for (int32_t subRow = first; subRow < run.subRows; ++subRow) {
        WidePixel color;
        subRowColor(run, subRow, x, key, color);
        if (linear)
            linearizeWidePixel(color);
        addPixel(sums, color, weight);
    }
}

void RasterContext::writePixel(int32_t x, const WidePixel& pixel)
{
    if (pixel.alpha != 255 && m_row.blendWithDestination) {
        WidePixel below;
        m_row.readRow(m_row, x, x + 1, &below);
        overPixel(pixel, below);
        m_row.writeRow(m_row, x, x + 1, &below, 0);
        return;
    }
    if (m_row.surfaceFormat == kDestination555) {
        // Direct pixels are not dithered.
        const bool dither = m_row.ditherFlag;
        m_row.ditherFlag = false;
        m_row.writeRow(m_row, x, x + 1, &pixel, 0);
        m_row.ditherFlag = dither;
        return;
    }
    m_row.writeRow(m_row, x, x + 1, &pixel, 0);
}

void RasterContext::resolveRun(RRun& run, PixelAccumulator& accumulator, int32_t shift)
{
    const int32_t mask = m_factor - 1;
    const int32_t pixelRow = m_currentY >> shift;
    int32_t l = run.start >> shift;
    const int32_t h = run.start & mask;
    const int32_t m = run.end >> shift;
    const int32_t g = run.end & mask;
    const bool linear = m_linearLight && m_factor >= 8;
    uint32_t v[4];
    const auto accumulate = [&](int32_t x, uint32_t weight) {
        if (accumulator.x != x) {
            if (accumulator.x != kNoPixel) {
                const WidePixel pixel = averaged(accumulator.sums, 2 * shift, linear);
                if (pixel.alpha != 0 || !m_row.blendWithDestination)
                    writePixel(accumulator.x, pixel);
            }
            std::fill_n(accumulator.sums, 4, 0u);
            accumulator.x = x;
        }
        for (int32_t c = 0; c < 4; ++c)
            accumulator.sums[c] += v[c] * weight;
    };
    if (l == m) {
        sumPixel(run, m, pixelRow, v);
        accumulate(m, uint32_t(g - h));
        return;
    }
    bool known = false;
    if (h != 0) {
        sumPixel(run, l, pixelRow, v);
        accumulate(l, uint32_t(m_factor - h));
        ++l;
        known = true;
    }
    if (l < m) {
        const bool partial = run.rowsDiffer || run.subRows != m_factor;
        if (partial || run.needsEval) {
            ScratchRun<kChunk> storage;
            WidePixel* chunk = storage.data();
            for (int32_t x = l; x < m; x += kChunk) {
                const int32_t end = std::min(m, x + kChunk);
                for (int32_t px = x; px < end; ++px) {
                    if (run.needsEval || !known) {
                        sumPixel(run, px, pixelRow, v);
                        known = true;
                    }
                    chunk[px - x] = averaged(v, shift, linear);
                }
                if (run.subRows != m_factor || run.translucent)
                    compositeRow(m_row, x, end, chunk);
                else
                    m_row.writeRow(m_row, x, end, chunk, 0);
            }
        } else if (run.translucent) {
            compositeFillStack(*this, l, m, run.subRow(0), run.fillCounts[0]);
            known = false;
        } else {
            run.subRow(0)[0]->drawRun(l, m, 0);
            known = false;
        }
    }
    if (g != 0) {
        if (!known || run.needsEval)
            sumPixel(run, m, pixelRow, v);
        accumulate(m, uint32_t(g));
    }
}

void RasterContext::resolveRow()
{
    const int32_t shift = log2Factor(m_factor);
    setRow(m_currentY >> shift);
    PixelAccumulator accumulator;
    RRun* run = m_runHead;
    m_runHead = nullptr;
    m_runCursor = nullptr;
    for (; run; run = run->next) {
        if (run->subRows != 0 && hasDestination())
            resolveRun(*run, accumulator, shift);
    }
    if (accumulator.x != kNoPixel) {
        const WidePixel pixel = averaged(accumulator.sums, 2 * shift, m_linearLight && m_factor >= 8);
        if (pixel.alpha != 0 || !m_row.blendWithDestination)
            writePixel(accumulator.x, pixel);
    }
}

} // namespace coreplayer
