#pragma once

// Reads shapes and morph shapes for the GPU from their records at the
// parser's stream position: the style arrays become GPU style objects, the
// shape records commands of the renderer's shape builder (or of its morph
// recorder). A fill type it does not know, a line whose own fill fails, or
// records cut short fail the whole shape. Values past the end of the stream
// read as zeros. A style index beyond its array selects no style.

#include <cstdint>
#include <memory>
#include <vector>

#include "player/gpu/renderer/GpuFillStyle.h"
#include "player/gpu/renderer/GpuLineStyle.h"
#include "player/gpu/tess/GpuMorphCommands.h"
#include "player/gpu/tess/GpuShapeMesh.h"

namespace coreplayer {

class GpuMorphRecorder;
class GpuShapeBuilder;
class SBitmapCore;
class ShapeParser;
class SwfStream;

// A morph shape's recorded commands and the style objects they name by
// index from 1 (fills[0] is style 1).
struct GpuMorphShapeRecords {
    std::unique_ptr<GpuMorphCommands> commands;
    std::vector<std::unique_ptr<GpuFillStyle>> fills;
    std::vector<std::unique_ptr<GpuLineStyle>> lines;
};

class ShapeRecordReader {
public:
    // One mesh per style set, each owning its style objects; none when the
    // shape fails. shape4: line styles in their extended form; wide:
    // coordinates pass 16 bits.
    static std::vector<std::unique_ptr<GpuShapeMesh>> readShape(GpuShapeBuilder& builder, ShapeParser& parser,
                                                                 bool shape4, bool wide);
    // A font's glyph: no style arrays, its one fill (style 1, which the
    // caller gives) under the non-zero rule, no lines; null when the
    // records fail.
    static std::unique_ptr<GpuShapeMesh> readGlyph(GpuShapeBuilder& builder, ShapeParser& parser);
    // No commands when the shape fails. morph2: line styles in their
    // extended form.
    static GpuMorphShapeRecords readMorphShape(GpuMorphRecorder& recorder, ShapeParser& parser, bool morph2,
                                               bool wide);

    static std::unique_ptr<GpuFillStyle> readFillStyle(ShapeParser& parser);
    // lineStyle2: the record carries join, caps and scaling flags and may
    // hold a fill of its own.
    static std::unique_ptr<GpuLineStyle> readLineStyle(ShapeParser& parser, bool lineStyle2);
    static std::unique_ptr<GpuFillStyle> readMorphFillStyle(ShapeParser& parser);
    static std::unique_ptr<GpuLineStyle> readMorphLineStyle(ShapeParser& parser, bool lineStyle2);

    // A bitmap fill naming no bitmap character paints these.
    static constexpr uint32_t kMissingBitmap = 0xffff0000;
    static constexpr uint32_t kMissingMorphBitmap = 0xff0000ff;

private:
    using FillStyles = std::vector<std::unique_ptr<GpuFillStyle>>;
    using LineStyles = std::vector<std::unique_ptr<GpuLineStyle>>;
    // How one style set's records ended.
    enum class RecordsEnd { kShapeEnd, kNewStyles, kError };
    struct IndexBits {
        int32_t fill = 0;
        int32_t line = 0;
        uint32_t fillCount = 0;
        uint32_t lineCount = 0;
    };

    static bool readStyleArrays(ShapeParser& parser, bool shape4, FillStyles& fills, LineStyles& lines);
    static bool readMorphStyleArrays(ShapeParser& parser, bool morph2, FillStyles& fills, LineStyles& lines);
    static uint32_t readStyleCount(SwfStream& stream);
    static std::unique_ptr<GpuShapeMesh> readRecords(GpuShapeBuilder& builder, SwfStream& stream, bool evenOdd,
                                                     IndexBits bits, RecordsEnd& end);
    static void readEdge(GpuShapeBuilder& builder, SwfStream& stream, uint32_t kind, int32_t& penX, int32_t& penY,
                         bool draws);
    static void recordMorphEdges(GpuMorphRecorder& recorder, SwfStream& start, SwfStream& end, IndexBits bits);
    static std::unique_ptr<GpuFillStyle> readGradient(ShapeParser& parser, uint8_t type);
    static std::unique_ptr<GpuFillStyle> readBitmap(ShapeParser& parser, uint8_t type);
    static std::unique_ptr<GpuFillStyle> readMorphGradient(ShapeParser& parser, uint8_t type);
    static std::unique_ptr<GpuFillStyle> readMorphBitmap(ShapeParser& parser, uint8_t type);
    // The bitmap character id names, its pixels built, or null.
    static SBitmapCore* bitmapOf(ShapeParser& parser, uint16_t id);
    // The two LINESTYLE2 flag bytes and the miter factor into style; true
    // when a fill record follows.
    static bool readLineFlags(ShapeParser& parser, GpuLineStyle& style, bool takeNoScale);
};

} // namespace coreplayer
