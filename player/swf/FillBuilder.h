#pragma once

// Turns the fill styles of shape data into raster fills: reads FILLSTYLE and
// MORPHFILLSTYLE records into solid, gradient and bitmap fills with their
// colours transformed and premultiplied, and gives gradient and bitmap fills
// the device-to-fill matrix the rasterizer samples with, by the rules of the
// movie's version and of the player's matrix form. Works on the state of the
// shape parser it serves; cheap to make for each call.

#include <cstdint>

#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"
#include "player/swf/SwfStream.h"

namespace coreplayer {

class CorePlayer;
class RColor;
class ShapeParser;

class FillBuilder {
public:
    explicit FillBuilder(ShapeParser& parser) : m_parser(parser) {}

    void readFillStyle(RColor& fill);
    // Interpolated at the parser's morph ratio; no type is rejected.
    void readMorphFillStyle(RColor& fill);
    // Without the parser's raster context nothing happens. cellMatrix, when
    // given, is a scale-9 cell's extra mapping: applied to the fill's matrix
    // before the shape's matrix, or after it in device space (cellAfter).
    void buildFill(RColor& fill, bool prepare, const MATRIX* cellMatrix, bool cellAfter);
    // Through the parser's colour transform, then premultiplied when not
    // opaque; line colours follow the same rule.
    void storeColor(RColor& fill, ChannelColor color);

    // Each channel through the transform, clamped to 0..255; the count is cut
    // to the record's sixteen colours.
    static void transformGradientColors(const ColorTransform& transform, uint8_t& count, uint32_t* colors);
    // The value at ratio (a 16.16 fraction) between start and end.
    static int32_t morphValue(int32_t start, int32_t end, int32_t ratio);
    static ChannelColor morphColor(const ChannelColor& start, const ChannelColor& end, int32_t ratio);

private:
    void readGradient(RColor& fill, uint8_t type, bool morph);
    void readBitmapFill(RColor& fill, uint8_t type, bool morph);
    void buildGradientMatrix(RColor& fill, const MATRIX* cellMatrix, bool cellAfter);
    void buildBitmapMatrix(RColor& fill, const MATRIX* cellMatrix, bool cellAfter);
    MATRIX composedBitmapInverse(const MATRIX& fillMatrix, const MATRIX* cellMatrix, bool cellAfter) const;
    void checkPosition();
    int32_t swfVersion() const;
    CorePlayer* moviePlayer() const;
    CorePlayer* listPlayer() const;

    ShapeParser& m_parser;
};

} // namespace coreplayer
