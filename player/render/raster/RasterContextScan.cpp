#include <algorithm>

#include "player/render/raster/LayerStack.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"

namespace coreplayer {

namespace {

constexpr int32_t kMaxSpanFills = 255;

bool isSeeThrough(const RColor& fill)
{
    return fill.blend() != RColor::kOpaque || fill.clipChain() || fill.layerStack();
}

bool isVisible(const RColor& fill)
{
    if (!fill.clipChain())
        return true;
    if (fill.kind() == RColor::kClip)
        return false;
    for (const RColor* clip = fill.clipChain(); clip; clip = clip->clipChain()) {
        if (clip->insideMark() == 0)
            return false;
    }
    return true;
}

} // namespace

void RasterContext::renderRuns(int32_t firstY, int32_t endY)
{
    m_needsSort = true;
    for (m_currentY = firstY; m_currentY < endY; ++m_currentY) {
        activateEdges(m_currentY);
        sortActiveEdges();
        processScanLine();
    }
    m_activeEdges = nullptr;
    m_lastInserted = nullptr;
}

void RasterContext::processScanLine()
{
    setRow(m_currentY);
    emptyFillList();
    for (RActiveEdge* edge = m_activeEdges; edge; edge = edge->next) {
        if (edge->rule == REdge::kTwoFill) {
            crossFill(edge->fill0, edge->x, REdge::kEvenOdd, 1);
            if (edge->fill1)
                crossFill(edge->fill1, edge->x, REdge::kEvenOdd, 1);
        } else {
            crossFill(edge->fill0, edge->x, edge->rule, edge->direction);
        }
    }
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
    if (rule == REdge::kNonZero) {
        fill->m_inside = uint8_t(fill->m_inside + direction);
        if (fill->m_inside != 0)
            return;
    }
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
    int32_t x0 = m_lastRunX;
    m_lastRunX = x;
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

} // namespace coreplayer
