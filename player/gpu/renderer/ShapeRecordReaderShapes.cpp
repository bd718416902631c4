/*
 * Walks the bit-packed records that follow the style arrays and feeds them to a builder, one bit
 * field at a time, so every field must be consumed in stream order even when its value is unused.
 * Plain shapes loop through style arrays, index sizes and records until an end record, giving a
 * mesh a round; glyphs run the same record loop once. Morph shapes walk two streams over the same
 * data in step, pairing the nth edge of the start with the nth edge of the end. Pens are kept here
 * in absolute coordinates, since the edges store only differences.
 */
#include "player/gpu/renderer/ShapeRecordReader.h"

#include "player/gpu/tess/GpuMorphRecorder.h"
#include "player/gpu/tess/GpuShapeBuilder.h"
#include "player/swf/ShapeParser.h"

namespace coreplayer {

namespace {

// A count byte of this value is followed by the count in 16 bits.
constexpr uint32_t kExtendedCount = 0xff;
// The 6-bit head of a shape record.
constexpr uint32_t kEdgeRecord = 0x20;
// Within an edge record; the same bit means new styles in a change record, so kEdgeRecord has to
// be tested first.
constexpr uint32_t kStraightEdge = 0x10;
constexpr uint32_t kEdgeSizeMask = 0x0f;
// Edge fields are stored two bits narrower than they are: a size nibble of 0 means 2-bit deltas,
// 15 means 17-bit ones.
constexpr int32_t kEdgeSizeBase = 2;
// Change record flags.
constexpr uint32_t kMoveTo = 0x01;
constexpr uint32_t kFill0 = 0x02;
constexpr uint32_t kFill1 = 0x04;
constexpr uint32_t kLine = 0x08;
constexpr uint32_t kNewStyles = 0x10;

// Bit fields follow bytes: nothing buffered before may leak into them.
void startBits(SwfStream& stream)
{
    stream.alignToByte();
    stream.resetBits();
}

// Records end on a byte; ending past the data means they were cut short.
void endBits(SwfStream& stream)
{
    startBits(stream);
    // Ending exactly at the data's length is still a whole record.
    if (stream.position() > stream.dataLength())
        stream.setError();
}

// Indices count from 1, so the count itself is valid: with 3 styles, 3 stays 3 and 4 becomes 0, no
// style.
uint32_t bounded(uint32_t index, uint32_t count)
{
    return index <= count ? index : 0;
}

// Adds in unsigned arithmetic so that hostile or huge deltas wrap around instead of overflowing a
// signed integer, which is undefined.
int32_t moved(int32_t from, int32_t by)
{
    return static_cast<int32_t>(static_cast<uint32_t>(from) + static_cast<uint32_t>(by));
}

struct MorphEdge {
    GpuMorphEdge edge;
    bool curve = false;
};

// One edge record after its type bit; a straight edge gets its control
// point at the middle of its ends.
MorphEdge readMorphEdge(SwfStream& stream, GpuMorphPoint& pen)
{
    // The type bit has already been taken by the caller's loop, so 5 bits remain here where
    // readRecords takes 6 at once; the masks fit both.
    const uint32_t head = stream.readUBits(5);
    const int32_t size = static_cast<int32_t>(head & kEdgeSizeMask) + kEdgeSizeBase;
    MorphEdge result;
    if (!(head & kStraightEdge)) {
        result.curve = true;
        const int32_t cdx = stream.readSBits(size);
        const int32_t cdy = stream.readSBits(size);
        const int32_t adx = stream.readSBits(size);
        const int32_t ady = stream.readSBits(size);
        result.edge.control = {moved(pen.x, cdx), moved(pen.y, cdy)};
        // The anchor is relative to the control point, not to the pen.
        result.edge.anchor = {moved(result.edge.control.x, adx), moved(result.edge.control.y, ady)};
        pen = result.edge.anchor;
        return result;
    }
    int32_t dx = 0, dy = 0;
    // A first bit of 1 means both deltas follow; otherwise a second bit tells vertical (1) from
    // horizontal (0), and the other delta stays 0.
    if (stream.readBit()) {
        dx = stream.readSBits(size);
        dy = stream.readSBits(size);
    } else if (stream.readBit()) {
        dy = stream.readSBits(size);
    } else {
        dx = stream.readSBits(size);
    }
    const GpuMorphPoint to{moved(pen.x, dx), moved(pen.y, dy)};
    // Summed in 64 bits because two 32-bit coordinates can overflow; the shift rounds down, so
    // ends at 3 and 8 give 5.
    result.edge.control = {static_cast<int32_t>((int64_t(pen.x) + to.x) >> 1),
                           static_cast<int32_t>((int64_t(pen.y) + to.y) >> 1)};
    result.edge.anchor = to;
    pen = to;
    return result;
}

} // namespace

// A byte of 12 is the count itself; 0xff is never a count but announces the 16-bit one, which may
// also be below 255.
uint32_t ShapeRecordReader::readStyleCount(SwfStream& stream)
{
    const uint32_t count = stream.readU8();
    return count == kExtendedCount ? stream.readU16() : count;
}

bool ShapeRecordReader::readStyleArrays(ShapeParser& parser, bool shape4, FillStyles& fills, LineStyles& lines)
{
    SwfStream& stream = parser.stream();
    const uint32_t fillCount = readStyleCount(stream);
    // The error test keeps a count of up to 65535 from running on once the stream has failed; the
    // final return then reports that failure.
    for (uint32_t i = 0; i < fillCount && !stream.error(); ++i) {
        fills.push_back(readFillStyle(parser));
        if (!fills.back())
            return false;
    }
    const uint32_t lineCount = readStyleCount(stream);
    for (uint32_t i = 0; i < lineCount && !stream.error(); ++i) {
        lines.push_back(readLineStyle(parser, shape4));
        if (!lines.back())
            return false;
    }
    return !stream.error();
}

// Same layout and failure rules as readStyleArrays, but each record holds the start and end state
// of a style.
bool ShapeRecordReader::readMorphStyleArrays(ShapeParser& parser, bool morph2, FillStyles& fills, LineStyles& lines)
{
    SwfStream& stream = parser.stream();
    const uint32_t fillCount = readStyleCount(stream);
    for (uint32_t i = 0; i < fillCount && !stream.error(); ++i) {
        fills.push_back(readMorphFillStyle(parser));
        if (!fills.back())
            return false;
    }
    const uint32_t lineCount = readStyleCount(stream);
    for (uint32_t i = 0; i < lineCount && !stream.error(); ++i) {
        lines.push_back(readMorphLineStyle(parser, morph2));
        if (!lines.back())
            return false;
    }
    return !stream.error();
}

std::vector<std::unique_ptr<GpuShapeMesh>> ShapeRecordReader::readShape(GpuShapeBuilder& builder, ShapeParser& parser,
                                                                        bool shape4, bool wide)
{
    std::vector<std::unique_ptr<GpuShapeMesh>> meshes;
    const bool evenOdd = !parser.nonZeroWinding;
    SwfStream& stream = parser.stream();
    // Each round is one style set. After kNewStyles the stream stands on the byte where the next
    // style arrays begin.
    for (;;) {
        FillStyles fills;
        LineStyles lines;
        if (!readStyleArrays(parser, shape4, fills, lines))
            return {};
        builder.setWide(wide);
        startBits(stream);
        IndexBits bits;
        bits.fill = static_cast<int32_t>(stream.readUBits(4));
        bits.line = static_cast<int32_t>(stream.readUBits(4));
        bits.fillCount = static_cast<uint32_t>(fills.size());
        bits.lineCount = static_cast<uint32_t>(lines.size());
        RecordsEnd end = RecordsEnd::kError;
        std::unique_ptr<GpuShapeMesh> mesh = readRecords(builder, stream, evenOdd, bits, end);
        // A failure in a later set also drops the meshes already finished, so callers get the
        // whole shape or nothing.
        if (end == RecordsEnd::kError || !mesh)
            return {};
        // Position 0 becomes style 1, matching the indices in the records; release() hands each
        // object over to the mesh.
        for (size_t i = 0; i < fills.size(); ++i)
            mesh->setFill(static_cast<uint32_t>(i + 1), fills[i].release());
        for (size_t i = 0; i < lines.size(); ++i)
            mesh->setLine(static_cast<uint32_t>(i + 1), lines[i].release());
        meshes.push_back(std::move(mesh));
        if (end == RecordsEnd::kShapeEnd)
            return meshes;
    }
}

std::unique_ptr<GpuShapeMesh> ShapeRecordReader::readGlyph(GpuShapeBuilder& builder, ShapeParser& parser)
{
    SwfStream& stream = parser.stream();
    builder.setWide(false);
    startBits(stream);
    IndexBits bits;
    bits.fill = static_cast<int32_t>(stream.readUBits(4));
    bits.line = static_cast<int32_t>(stream.readUBits(4));
    // lineCount stays 0, so bounded() turns any line index in the glyph into no line.
    bits.fillCount = 1;
    RecordsEnd end = RecordsEnd::kError;
    std::unique_ptr<GpuShapeMesh> mesh = readRecords(builder, stream, false, bits, end);
    // A glyph has one style set: new styles are as broken as records cut short.
    if (end != RecordsEnd::kShapeEnd)
        return nullptr;
    return mesh;
}

std::unique_ptr<GpuShapeMesh> ShapeRecordReader::readRecords(GpuShapeBuilder& builder, SwfStream& stream,
                                                             bool evenOdd, IndexBits bits, RecordsEnd& end)
{
    builder.begin(bits.fillCount, bits.lineCount);
    // Edges may come before any move record, so the path starts at the origin, in step with the
    // pen below.
    builder.moveTo(0, 0);
    int32_t penX = 0, penY = 0;
    // Without styles to index the edges only move the pen.
    const bool draws = bits.fill || bits.line;
    for (;;) {
        // Example: 0x35 is 110101 in binary: an edge, straight, with size nibble 5, so its deltas
        // are 7 bits wide.
        const uint32_t kind = stream.readUBits(6);
        if (stream.error())
            break;
        if (kind >= kEdgeRecord) {
            readEdge(builder, stream, kind, penX, penY, draws);
            continue;
        }
        if (kind == 0) {
            endBits(stream);
            end = stream.error() ? RecordsEnd::kError : RecordsEnd::kShapeEnd;
            return builder.finish();
        }
        if (kind & kMoveTo) {
            const auto size = static_cast<int32_t>(stream.readUBits(5));
            // Moves are absolute positions, unlike edges, so they replace the pen rather than add
            // to it.
            penX = stream.readSBits(size);
            penY = stream.readSBits(size);
        }
        // All three indices are read before any is applied: they sit ahead of the new style
        // arrays, and skipping one would shift every later field.
        const uint32_t fill0 = (kind & kFill0) ? stream.readUBits(bits.fill) : 0;
        const uint32_t fill1 = (kind & kFill1) ? stream.readUBits(bits.fill) : 0;
        const uint32_t line = (kind & kLine) ? stream.readUBits(bits.line) : 0;
        // The caller reads the new style arrays; this record's move and
        // styles are not applied.
        if (kind & kNewStyles) {
            endBits(stream);
            end = stream.error() ? RecordsEnd::kError : RecordsEnd::kNewStyles;
            return builder.finish();
        }
        // Only flagged styles reach the builder; the others keep their current value, which
        // differs from a flagged index of 0, selecting none.
        if (kind & kFill0)
            builder.setFill0(bounded(fill0, bits.fillCount), evenOdd);
        if (kind & kFill1)
            builder.setFill1(bounded(fill1, bits.fillCount), evenOdd);
        if (kind & kLine)
            builder.setLine(bounded(line, bits.lineCount));
        if (kind & kMoveTo)
            builder.moveTo(penX, penY);
    }
    // Cut short: the builder is still finished, but kError makes both callers discard the mesh.
    startBits(stream);
    end = RecordsEnd::kError;
    return builder.finish();
}

void ShapeRecordReader::readEdge(GpuShapeBuilder& builder, SwfStream& stream, uint32_t kind, int32_t& penX,
                                 int32_t& penY, bool draws)
{
    const int32_t size = static_cast<int32_t>(kind & kEdgeSizeMask) + kEdgeSizeBase;
    if (!(kind & kStraightEdge)) {
        // One read per statement fixes the order x, y; two reads as arguments of one call could
        // run in either order.
        const int32_t cx = moved(penX, stream.readSBits(size));
        const int32_t cy = moved(penY, stream.readSBits(size));
        penX = moved(cx, stream.readSBits(size));
        penY = moved(cy, stream.readSBits(size));
        if (draws)
            builder.curveTo(cx, cy, penX, penY);
        return;
    }
    if (stream.readBit()) {
        penX = moved(penX, stream.readSBits(size));
        penY = moved(penY, stream.readSBits(size));
    } else if (stream.readBit()) {
        penY = moved(penY, stream.readSBits(size));
    } else {
        penX = moved(penX, stream.readSBits(size));
    }
    // The pen has moved either way, so later relative edges stay right.
    if (draws)
        builder.lineTo(penX, penY);
}

GpuMorphShapeRecords ShapeRecordReader::readMorphShape(GpuMorphRecorder& recorder, ShapeParser& parser, bool morph2,
                                                       bool wide)
{
    SwfStream& stream = parser.stream();
    const uint32_t offset = stream.readU32();
    // The offset counts from just after its own field: read up to position 40, an offset of 100
    // gives 140. The 64-bit sum keeps a large offset from wrapping past the check below.
    const int64_t endStart = int64_t{stream.position()} + offset;
    // The end shape's records must lie within the definition.
    if (stream.error() || endStart > stream.dataLength()) {
        stream.setError();
        return {};
    }
    SwfStream endStream;
    // A second reader over the same bytes lets the two shapes advance independently.
    endStream.attachRaw(stream.data(), static_cast<int32_t>(endStart), stream.dataLength());
    GpuMorphShapeRecords records;
    if (!readMorphStyleArrays(parser, morph2, records.fills, records.lines))
        return {};
    recorder.setWide(wide);
    startBits(stream);
    IndexBits bits;
    bits.fill = static_cast<int32_t>(stream.readUBits(4));
    bits.line = static_cast<int32_t>(stream.readUBits(4));
    bits.fillCount = static_cast<uint32_t>(records.fills.size());
    bits.lineCount = static_cast<uint32_t>(records.lines.size());
    startBits(endStream);
    // Skips the end shape's own two 4-bit index sizes; the start shape's sizes serve both streams.
    endStream.readUBits(8);
    recorder.begin(bits.fillCount, bits.lineCount);
    recorder.moveTo({0, 0}, {0, 0});
    recordMorphEdges(recorder, stream, endStream, bits);
    records.commands = recorder.take();
    return records;
}

void ShapeRecordReader::recordMorphEdges(GpuMorphRecorder& recorder, SwfStream& start, SwfStream& end,
                                         IndexBits bits)
{
    GpuMorphPoint startPen, endPen;
    // Change records up to the next edge; false at the shape's end. Only
    // the start shape's styles count: the end shape's are read past.
    const auto changes = [&](SwfStream& stream, GpuMorphPoint& pen, bool& pendingMove, bool styles) {
        // A set type bit announces an edge and is consumed here. Past the data zeros are read,
        // which look like an end record, so the loop stops.
        while (!stream.readBit()) {
            const uint32_t flags = stream.readUBits(5);
            // A morph shape has a single style set, so a new-styles flag ends it too.
            if (flags == 0 || (flags & kNewStyles))
                return false;
            if (flags & kMoveTo) {
                const auto size = static_cast<int32_t>(stream.readUBits(5));
                pen.x = stream.readSBits(size);
                pen.y = stream.readSBits(size);
                pendingMove = true;
            }
            const uint32_t fill0 = (flags & kFill0) ? stream.readUBits(bits.fill) : 0;
            const uint32_t fill1 = (flags & kFill1) ? stream.readUBits(bits.fill) : 0;
            const uint32_t line = (flags & kLine) ? stream.readUBits(bits.line) : 0;
            if (!styles)
                continue;
            if (flags & kFill0)
                recorder.setFill0(bounded(fill0, bits.fillCount));
            if (flags & kFill1)
                recorder.setFill1(bounded(fill1, bits.fillCount));
            if (flags & kLine)
                recorder.setLine(bounded(line, bits.lineCount));
        }
        return true;
    };
    const bool draws = bits.fill || bits.line;
    for (;;) {
        bool pendingMove = false;
        // Both streams must reach an edge; the shape ends with whichever runs out first, and
        // pendingMove is set by a move in either.
        if (!changes(start, startPen, pendingMove, true) || !changes(end, endPen, pendingMove, false))
            return;
        // A move in one shape alone still moves both: the other pen is passed where it stands.
        if (pendingMove)
            recorder.moveTo(startPen, endPen);
        const MorphEdge a = readMorphEdge(start, startPen);
        const MorphEdge b = readMorphEdge(end, endPen);
        if (!draws)
            continue;
        // When just one side is curved, the straight side joins in with its midpoint control,
        // which traces the same line.
        if (a.curve || b.curve)
            recorder.curveTo(a.edge, b.edge);
        else
            recorder.lineTo(a.edge.anchor, b.edge.anchor);
    }
}

} // namespace coreplayer
