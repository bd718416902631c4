/*
 * Walks a range of path commands and sends each as moves, lines and quadratic curves to the GPU
 * sink, keeping the pen in floats and rounding only what it hands over. Each drawing command first
 * settles whether its subpath is filled, then draws. A move, or the end of the range, finishes the
 * subpath and closes it if it was filled. The fill state last sent is remembered, so the sink
 * hears of changes only.
 */
#include "player/display/PathReplay.h"

#include <cmath>

#include "player/display/CubicCurve.h"
#include "player/display/PathStorage.h"
#include "player/geom/SaturatingRound.h"
#include "player/gpu/GpuPathSink.h"

namespace coreplayer {

namespace {

// Cubics are measured a fifth of a twip per unit: 4 units there is 20 twips,
// as for the drawing list's own cubics.
constexpr float kCubicMeasureScale = 0.2f;
constexpr float kCubicTolerance = 4;

int32_t rounded(float v)
{
    return saturatingRound(v);
}

FloatPoint pairAt(const float* pairs, int32_t index)
{
    return FloatPoint{pairs[2 * index], pairs[2 * index + 1]};
}

class PathReplayer {
public:
    PathReplayer(GpuPathSink& sink, const PathReplayStyle& style, const SPOINT& last)
        : m_sink(sink), m_style(style), m_pen{static_cast<float>(last.x), static_cast<float>(last.y)}
    {
    }

    void replay(PathCommandWalk& walk);
    SPOINT pen() const { return SPOINT{rounded(m_pen.x), rounded(m_pen.y)}; }

private:
    enum class FillState { kUnknown, kOn, kOff };

    // Must run before the command itself moves the pen, because a filled subpath takes the pen of
    // that moment as its start.
    void drawingCommand(bool nextDraws);
    void switchFill(bool on);
    void line(const FloatPoint& end);
    void curve(const FloatPoint& control, const FloatPoint& end);
    void cubic(const FloatPoint& control1, const FloatPoint& control2, const FloatPoint& end);
    void endSubpath();
    bool passesSegments() const { return m_fillable || m_style.line; }

    GpuPathSink& m_sink;
    const PathReplayStyle& m_style;
    FloatPoint m_pen;
    FloatPoint m_start;
    // The sink's fill as this replay left it; unknown before the first switch.
    FillState m_fill = FillState::kUnknown;
    bool m_fillable = false;
    bool m_lastFillable = false;
};

void PathReplayer::replay(PathCommandWalk& walk)
{
    int32_t command = 0;
    const float* pairs = nullptr;
    while (walk.next(command, pairs)) {
        if (walk.isDrawingCommand(command))
            drawingCommand(walk.nextCommandDraws());
        switch (command) {
        case kPathMoveTo:
        case kPathWideMoveTo: {
            // The old subpath is closed while m_pen still holds its end; setting the pen first
            // would compare the start with the new position.
            endSubpath();
            m_pen = pairAt(pairs, command == kPathWideMoveTo ? 1 : 0);
            m_sink.moveTo(rounded(m_pen.x), rounded(m_pen.y));
            break;
        }
        case kPathLineTo:
        case kPathWideLineTo:
            line(pairAt(pairs, command == kPathWideLineTo ? 1 : 0));
            break;
        case kPathCurveTo:
            curve(pairAt(pairs, 0), pairAt(pairs, 1));
            break;
        case kPathCubicCurveTo:
            cubic(pairAt(pairs, 0), pairAt(pairs, 1), pairAt(pairs, 2));
            break;
        default:
            break;
        }
    }
    // No move follows the last subpath, so it is closed here. This also sets m_lastFillable, which
    // the test below reads.
    endSubpath();
    // A last subpath of moves only leaves the fill of the one before.
    if (!m_lastFillable && m_fill == FillState::kOn)
        switchFill(false);
}

void PathReplayer::drawingCommand(bool nextDraws)
{
    if (m_fillable)
        return;
    // With fill 3, a move to (0, 0) and lines to (100, 0) and (100, 100), the first line sees
    // another drawing command next: the start becomes (0, 0) and fill 3 goes on. A lone line stays
    // unfilled. Once filled, the subpath stays so until endSubpath.
    if (m_style.fill && nextDraws) {
        m_fillable = true;
        m_start = m_pen;
    }
    switchFill(m_fillable);
}

void PathReplayer::switchFill(bool on)
{
    const FillState wanted = on ? FillState::kOn : FillState::kOff;
    // In the unknown state neither value matches, so the first switch reaches the sink even when
    // it turns the fill off.
    if (m_fill == wanted)
        return;
    if (on)
        m_sink.setFill(m_style.fill, m_style.evenOdd);
    else
        m_sink.setFill(0, true);
    m_fill = wanted;
}

void PathReplayer::line(const FloatPoint& end)
{
    if (passesSegments())
        m_sink.lineTo(rounded(end.x), rounded(end.y));
    m_pen = end;
}

void PathReplayer::curve(const FloatPoint& control, const FloatPoint& end)
{
    if (passesSegments())
        m_sink.curveTo(rounded(control.x), rounded(control.y), rounded(end.x), rounded(end.y));
    // The pen moves even when the segment is not passed on, since later starts, cubics and the
    // caller's last point depend on it.
    m_pen = end;
}

void PathReplayer::cubic(const FloatPoint& control1, const FloatPoint& control2, const FloatPoint& end)
{
    if (passesSegments()) {
        CubicApproximation pieces;
        MATRIX::setScaleFloat(pieces.measure, kCubicMeasureScale, kCubicMeasureScale);
        // The curve begins at m_pen, so the pen may move to end only after the pieces are made.
        approximateCubic(CubicCurve{m_pen, control1, control2, end}, 0, kCubicTolerance, pieces);
        for (int32_t i = 0; i < pieces.count; ++i) {
            const QuadraticPiece& piece = pieces.pieces[static_cast<size_t>(i)];
            m_sink.curveTo(rounded(piece.control.x), rounded(piece.control.y), rounded(piece.anchor.x),
                           rounded(piece.anchor.y));
        }
    }
    m_pen = end;
}

void PathReplayer::endSubpath()
{
    const SPOINT pen = this->pen();
    const SPOINT start{rounded(m_start.x), rounded(m_start.y)};
    // Compared after rounding, as the sink sees the points: a gap that rounds away adds no closing
    // line. In the example above the pen ends at (100, 100), so a line back to (0, 0) follows.
    if (m_fillable && (pen.x != start.x || pen.y != start.y)) {
        // The closing line bounds the fill only; with the stroke left on, it would show as a drawn
        // side.
        if (m_style.line)
            m_sink.setStroke(0);
        m_sink.lineTo(start.x, start.y);
        if (m_style.line)
            m_sink.setStroke(m_style.line);
    }
    m_lastFillable = m_fillable;
    m_fillable = false;
}

} // namespace

void replayPath(const PathStorage& storage, GpuPathSink& sink, const PathRange& range, int32_t swfVersion,
                const PathReplayStyle& style, SPOINT& last)
{
    PathReplayer replayer(sink, style, last);
    PathCommandWalk walk(storage, range, swfVersion);
    replayer.replay(walk);
    last = replayer.pen();
}

} // namespace coreplayer
