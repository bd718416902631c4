/*
 * Appends start and end path commands to two arrays, one of operation bytes and one of
 * coordinates, and later walks both together to drive a shape builder with interpolated points.
 * Order alone ties an operation to its coordinates, so what each add method writes must match
 * exactly what Replay consumes for that operation. A mismatch would shift every later point in the
 * stream.
 */
#include "player/gpu/tess/GpuMorphCommands.h"

#include "player/gpu/tess/GpuShapeBuilder.h"

namespace coreplayer {

namespace {

constexpr uint32_t kPairCoordinates = 4;
constexpr uint32_t kCurveCoordinates = 8;
constexpr uint32_t kWideIndexBytes = 4;

// The product is a float, as the shapes were always interpolated; the
// difference is taken whole so that far-apart coordinates cannot overflow.
int32_t interpolate(int32_t start, int32_t end, float ratio)
{
    // The cast drops the fraction towards zero, so the result leans to the start: 10 to 15 at 0.5
    // moves 2 and gives 12, while 15 to 10 moves -2 and gives 13.
    const auto moved = static_cast<int64_t>(ratio * static_cast<float>(int64_t(end) - start));
    // A ratio outside 0 to 1 can carry the sum past 32 bits; going through unsigned keeps its low
    // 32 bits.
    return static_cast<int32_t>(static_cast<uint32_t>(int64_t(start) + moved));
}

uint32_t readIndex(const uint8_t* bytes, uint32_t count)
{
    uint32_t index = 0;
    // Runs from the last byte to the first, since the lowest byte is stored first: 2C 01 00 00 in
    // hex reads as 300. The test comes before the decrement, so the unsigned counter ends cleanly
    // at zero.
    for (uint32_t i = count; i-- > 0;)
        index = (index << 8) | bytes[i];
    return index;
}

} // namespace

void GpuMorphCommands::addMove(GpuMorphPoint start, GpuMorphPoint end)
{
    m_operations.append(kMove);
    const GpuMorphPoint points[] = {start, end};
    addPoints(points, 2);
}

void GpuMorphCommands::addLine(GpuMorphPoint start, GpuMorphPoint end)
{
    m_operations.append(kLineTo);
    const GpuMorphPoint points[] = {start, end};
    addPoints(points, 2);
}

void GpuMorphCommands::addCurve(const GpuMorphEdge& start, const GpuMorphEdge& end)
{
    m_operations.append(kCurveTo);
    const GpuMorphPoint points[] = {start.control, start.anchor, end.control, end.anchor};
    addPoints(points, 4);
}

void GpuMorphCommands::addStyle(Operation operation, uint32_t index)
{
    if (index < kWideIndex) {
        uint8_t* bytes = m_operations.appendUninitialized(2);
        bytes[0] = operation;
        bytes[1] = uint8_t(index);
        return;
    }
    uint8_t* bytes = m_operations.appendUninitialized(1 + kWideIndexBytes);
    // Each wide kind lies 3 above its narrow one, so kLine (5) becomes kWideLine (8). Replay
    // subtracts the same distance, so the two groups must keep the same order.
    bytes[0] = uint8_t(operation + (kWideFill0 - kFill0));
    for (uint32_t i = 0; i < kWideIndexBytes; ++i)
        bytes[1 + i] = uint8_t(index >> (8 * i));
}

void GpuMorphCommands::addPoints(const GpuMorphPoint* points, uint32_t count)
{
    int32_t* values = m_coordinates.appendUninitialized(2 * count);
    for (uint32_t i = 0; i < count; ++i) {
        values[2 * i] = points[i].x;
        values[2 * i + 1] = points[i].y;
    }
}

// Walks the stream once, each operation answering false when the stream
// is cut short.
class GpuMorphCommands::Replay {
public:
    Replay(const GpuMorphCommands& commands, GpuShapeBuilder& builder, float ratio)
        : m_builder(builder), m_ratio(ratio), m_op(commands.m_operations.begin()), m_opEnd(commands.m_operations.end()),
          m_c(commands.m_coordinates.begin()), m_cEnd(commands.m_coordinates.end())
    {
    }

    void run()
    {
        while (m_op < m_opEnd && step()) {
        }
    }

private:
    bool step()
    {
        const uint8_t operation = *m_op++;
        // Wide kinds are mapped back to narrow ones here, so style only has to tell three kinds
        // apart.
        if (operation >= kWideFill0 && operation <= kWideLine)
            return style(uint8_t(operation - (kWideFill0 - kFill0)), kWideIndexBytes);
        if (operation >= kFill0 && operation <= kLine)
            return style(operation, 1);
        if (operation == kMove || operation == kLineTo)
            return pair(operation);
        if (operation == kCurveTo)
            return curve();
        return true;
    }

    bool style(uint8_t kind, uint32_t indexBytes)
    {
        // The whole index must be there before any of it is read, so a truncated style never
        // reaches the builder.
        if (uint32_t(m_opEnd - m_op) < indexBytes)
            return false;
        const uint32_t index = readIndex(m_op, indexBytes);
        m_op += indexBytes;
        // The stream stores no winding rule, so replayed fills always ask for even-odd.
        if (kind == kFill0)
            m_builder.setFill0(index, true);
        else if (kind == kFill1)
            m_builder.setFill1(index, true);
        else
            m_builder.setLine(index);
        return true;
    }

    bool pair(uint8_t operation)
    {
        if (uint32_t(m_cEnd - m_c) < kPairCoordinates)
            return false;
        if (operation == kMove)
            m_builder.moveTo(at(0, 2), at(1, 3));
        else
            m_builder.lineTo(at(0, 2), at(1, 3));
        m_c += kPairCoordinates;
        return true;
    }

    bool curve()
    {
        if (uint32_t(m_cEnd - m_c) < kCurveCoordinates)
            return false;
        // Values 0 to 3 are the start curve and 4 to 7 the end curve, so partners lie 4 apart:
        // control x of 0 and 100 at ratio 0.25 gives 25.
        m_builder.curveTo(at(0, 4), at(1, 5), at(2, 6), at(3, 7));
        m_c += kCurveCoordinates;
        return true;
    }

    // Does no bounds check; pair and curve first make sure enough values remain.
    int32_t at(uint32_t start, uint32_t end) const { return interpolate(m_c[start], m_c[end], m_ratio); }

    GpuShapeBuilder& m_builder;
    const float m_ratio;
    const uint8_t* m_op;
    const uint8_t* const m_opEnd;
    const int32_t* m_c;
    const int32_t* const m_cEnd;
};

void GpuMorphCommands::replay(GpuShapeBuilder& builder, float ratio) const
{
    // The cursors live in the temporary Replay, so the stream stays unchanged and can be replayed
    // again at another ratio.
    Replay(*this, builder, ratio).run();
}

void GpuMorphCommands::shrink()
{
    m_operations.shrink();
    m_coordinates.shrink();
}

} // namespace coreplayer
