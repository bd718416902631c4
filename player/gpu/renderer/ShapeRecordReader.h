#pragma once

// Reads the GPU style objects from a shape's fill and line style records
// at the parser's stream position. A fill type it does not know, or a line
// whose own fill fails, gives null: the whole shape then fails. Values past
// the end of the stream read as zeros.

#include <memory>

#include "player/gpu/renderer/GpuFillStyle.h"
#include "player/gpu/renderer/GpuLineStyle.h"

namespace coreplayer {

class SBitmapCore;
class ShapeParser;

class ShapeRecordReader {
public:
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
