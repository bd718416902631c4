#pragma once

// Writers of the shared records into a RecordSink. Each records its parts
// under the sink's current element (see MovieLayout); a test can write one
// FILLSTYLE or one run of shape records in a few lines.

#include <cstdint>
#include <span>
#include <vector>

#include "tools/swf/RecordSink.h"
#include "tools/swf/SwfRecords.h"

namespace swfbuild {

class RecordWriter {
public:
    static void rect(RecordSink& out, const Rect& rect);
    static void matrix(RecordSink& out, const Matrix& matrix);
    static void colorTransform(RecordSink& out, const ColorTransform& cxform, bool withAlpha);
    static void color(RecordSink& out, const Rgba& color, bool withAlpha);

    static void fillStyle(RecordSink& out, const FillStyle& fill, const ShapeForm& form);
    static void lineStyle(RecordSink& out, const LineStyle& line, const ShapeForm& form);
    // The two arrays and, when `indexBits`, the fill and line index sizes.
    static void styleArrays(RecordSink& out, const StyleArrays& styles, const ShapeForm& form, bool indexBits);
    // Records under record[i]; the index sizes follow new-styles records.
    static void shapeRecords(RecordSink& out, std::span<const ShapeRecord> records, int fillBits, int lineBits,
                             const ShapeForm& form);
    // Index sizes then records, as a glyph or a morph edge list holds them.
    static void shapeWithoutStyles(RecordSink& out, const Shape& shape, const ShapeForm& form);
    static int fillBitsOf(const StyleArrays& styles);
    // The bits per coordinate an edge needs (at least 2).
    static int edgeBits(const ShapeRecord& record);
    static int lineBitsOf(const StyleArrays& styles);

    static void morphFillStyle(RecordSink& out, const MorphFillStyle& fill);
    static void morphLineStyle(RecordSink& out, const MorphLineStyle& line, bool lineStyle2);

    static void filterList(RecordSink& out, std::span<const Filter> filters);
    static void filter(RecordSink& out, const Filter& filter);
    static void soundInfo(RecordSink& out, const SoundInfo& info);
    static void buttonRecord(RecordSink& out, const ButtonRecord& record, bool button2);
    static void textRecord(RecordSink& out, const TextRecord& record, bool alpha, int glyphBits, int advanceBits);

private:
    static void styleCount(RecordSink& out, size_t count, bool escape, bool extended);
    static void gradient(RecordSink& out, const FillStyle& fill, const ShapeForm& form);
    static void changeRecord(RecordSink& out, const ShapeRecord& record, int& fillBits, int& lineBits,
                             const ShapeForm& form);
    static void edgeRecord(RecordSink& out, const ShapeRecord& record);
    static void lineStyle2Flags(RecordSink& out, const LineStyle& line);
};

}
