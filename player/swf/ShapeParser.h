#pragma once

// Reads SWF shape data every time a shape is drawn: the style arrays into
// fill records and line entries, then the shape records one at a time as
// device-space curves with the current style indices. A private stack object
// of one build; it allocates nothing for styles unless a shape has more of
// them than the inline arrays hold.

#include <cstdint>

#include "player/geom/ColorTransform.h"
#include "player/geom/Curve.h"
#include "player/geom/Matrix.h"
#include "player/swf/SwfStream.h"

namespace coreplayer {

class DisplayList;
class RColor;
class RasterContext;
class ScriptPlayer;

class ShapeParser {
public:
    struct LineStyleEntry {
        RColor* fill;
        // Device units once the entry is complete.
        uint16_t width;
        // 8.8 fixed point.
        uint16_t miterLimit;
        uint16_t lineFlags;
    };

    static constexpr int32_t kInlineFills = 256;
    static constexpr int32_t kInlineLines = 128;
    static constexpr int32_t kEndOfShape = 128;
    static constexpr uint16_t kDefaultMiterLimit = 768;
    // Line flag bits of LINESTYLE2.
    static constexpr uint16_t kJoinMask = 0x30;
    static constexpr uint16_t kMiterJoin = 0x20;
    static constexpr uint16_t kHasFill = 0x08;
    static constexpr uint16_t kNoScaleMask = 0x06;
    static constexpr uint16_t kNoHorizontalScale = 0x04;
    static constexpr uint16_t kNoVerticalScale = 0x02;
    // Change record flags.
    static constexpr uint32_t kMoveTo = 0x01;
    static constexpr uint32_t kFill0 = 0x02;
    static constexpr uint32_t kFill1 = 0x04;
    static constexpr uint32_t kLine = 0x08;
    static constexpr uint32_t kNewStyles = 0x10;

    // data is not copied; a negative length means its length is not known.
    // A start outside the known data makes the movie's player abort; the
    // parser's reads then fail.
    ShapeParser(ScriptPlayer* movie, DisplayList* displayList, const uint8_t* data, int32_t start, int32_t length,
                const MATRIX& matrix);
    ~ShapeParser();
    ShapeParser(const ShapeParser&) = delete;
    ShapeParser& operator=(const ShapeParser&) = delete;

    // 1 on success, 0 on failure; the error flag tells the rest.
    int readStyleArrays();
    // Not reading styles at or past limit; the index sizes are not read.
    int readMorphStyleArrays(int32_t limit);
    // 0 for an edge, kEndOfShape, else the change flags after applying them.
    int readShapeRecord(CURVE& curve);
    // 0xAARRGGBB, alpha 0xff without alpha.
    uint32_t readColor() { return m_stream.readRgb(hasAlpha); }
    // One fill style into a fill (the fill builder's work).
    void readFillStyle(RColor& fill);
    void readMorphFillStyle(RColor& fill);
    // The device-space matrix of a gradient or bitmap fill, then preparation
    // when asked; cellMatrix is a scale-9 cell's mapping (see FillBuilder).
    void buildFill(RColor& fill, bool prepare, const MATRIX* cellMatrix, bool cellAfter);

    SwfStream& stream() { return m_stream; }
    bool error() const { return m_stream.error(); }
    int32_t fillCount() const { return m_fillCount; }
    int32_t lineCount() const { return m_lineCount; }
    RColor* fill(int32_t index) const { return m_fills[index]; }
    const LineStyleEntry& line(int32_t index) const { return m_lines[index]; }
    int32_t fill0Index() const { return m_fill0Index; }
    int32_t fill1Index() const { return m_fill1Index; }
    int32_t lineIndex() const { return m_lineIndex; }
    int32_t penX() const { return m_penX; }
    int32_t penY() const { return m_penY; }
    RColor* fillChain() const { return m_fillChain; }
    ScriptPlayer* movie() const { return m_movie; }
    DisplayList* displayList() const { return m_displayList; }
    const MATRIX& matrix() const { return m_matrix; }
    // The control point of the last curve read, in shape units.
    const SPOINT& shapeControl() const { return m_shapeControl; }
    // For the edge walk: a clipping mask's fills become one clip fill and
    // its lines lose their fills.
    void setFill(int32_t index, RColor* fill) { m_fills[index] = fill; }
    void setLineFill(int32_t index, RColor* fill) { m_lines[index].fill = fill; }
    // A glyph's records name fill 1 without a style array: it is this fill.
    void setGlyphFill(RColor* fill)
    {
        m_fills[1] = fill;
        m_fillCount = 1;
    }

    // Options, set before the first read.
    RColor** fillChainTarget;
    // While null, fill matrices are not built and fills are not prepared.
    RasterContext* rasterContext = nullptr;
    // Fills are prepared as soon as they are read.
    bool buildFills = true;
    ColorTransform colorTransform;
    int32_t morphRatio = 0;
    uint32_t fillBits = 0;
    uint32_t lineBits = 0;
    bool hasAlpha = false;
    bool forceSmoothBitmaps = false;
    // The shape fills by the non-zero rule instead of even-odd.
    bool nonZeroWinding = false;
    bool lenientIndices = false;
    // 0: LINESTYLE records; else LINESTYLE2, whose flags are one byte when
    // bit 0 is set.
    uint8_t lineStyleMode = 0;

private:
    RColor* newFill(int32_t orderNumber);
    bool readFillArray(bool morph, int32_t limit);
    bool readLineArray(bool morph, int32_t limit);
    bool useFillArray(int32_t count, bool heap);
    bool useLineArray(int32_t count, bool heap);
    int32_t noScaleWidth(uint16_t flags, int32_t width, bool morph) const;
    void readStyle(RColor& fill, bool morph);
    void freeHeapArrays();
    int32_t antialiasFactor() const;

    SwfStream m_stream;
    DisplayList* m_displayList;
    ScriptPlayer* m_movie;
    RColor* m_fillChain = nullptr;
    MATRIX m_matrix;
    int32_t m_fillBase = 0;
    int32_t m_lineCount = 0;
    int32_t m_fillCount = 0;
    RColor** m_fills;
    LineStyleEntry* m_lines;
    int32_t m_lineIndex = 0;
    int32_t m_fill0Index = 0;
    int32_t m_fill1Index = 0;
    int32_t m_penX = 0;
    int32_t m_penY = 0;
    SPOINT m_penDevice;
    SPOINT m_shapeControl;
    RColor* m_inlineFills[kInlineFills];
    LineStyleEntry m_inlineLines[kInlineLines];
};

} // namespace coreplayer
