#include "tools/swf/RecordWriter.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace swfbuild {

namespace {

int fieldBits(std::initializer_list<int64_t> values)
{
    int bits = 0;
    for (int64_t value : values)
        bits = std::max(bits, signedBits(value));
    return bits;
}

int checkedBits(std::optional<int> given, int needed, int limit, const char* what)
{
    const int bits = given.value_or(needed);
    if (bits > limit)
        throw std::invalid_argument(std::string(what) + " needs " + std::to_string(bits) + " bits, more than its field holds");
    return bits;
}

bool isGradient(uint8_t type)
{
    return (type & 0x10) != 0;
}

bool isBitmap(uint8_t type)
{
    return (type & 0x40) != 0 && !isGradient(type);
}

}

void RecordWriter::rect(RecordSink& out, const Rect& rect)
{
    const size_t start = out.position();
    const int bits = checkedBits(rect.bits, fieldBits({rect.xmin, rect.xmax, rect.ymin, rect.ymax}), 31, "a RECT");
    out.ubits(static_cast<uint32_t>(bits), 5);
    for (int32_t value : {rect.xmin, rect.xmax, rect.ymin, rect.ymax})
        out.sbits(value, bits);
    out.align();
    out.note("", start);
}

void RecordWriter::matrix(RecordSink& out, const Matrix& matrix)
{
    const size_t start = out.position();
    out.flag(matrix.scale.has_value());
    if (matrix.scale) {
        const int bits = checkedBits(matrix.scaleBits, fieldBits({matrix.scale->first, matrix.scale->second}), 31, "a matrix scale");
        out.ubits(static_cast<uint32_t>(bits), 5);
        out.sbits(matrix.scale->first, bits);
        out.sbits(matrix.scale->second, bits);
    }
    out.flag(matrix.rotate.has_value());
    if (matrix.rotate) {
        const int bits = checkedBits(matrix.rotateBits, fieldBits({matrix.rotate->first, matrix.rotate->second}), 31, "a matrix rotation");
        out.ubits(static_cast<uint32_t>(bits), 5);
        out.sbits(matrix.rotate->first, bits);
        out.sbits(matrix.rotate->second, bits);
    }
    const int bits = checkedBits(matrix.translateBits, fieldBits({matrix.tx, matrix.ty}), 31, "a matrix translation");
    out.ubits(static_cast<uint32_t>(bits), 5);
    out.sbits(matrix.tx, bits);
    out.sbits(matrix.ty, bits);
    out.align();
    out.note("", start);
}

void RecordWriter::colorTransform(RecordSink& out, const ColorTransform& cxform, bool withAlpha)
{
    const size_t start = out.position();
    const size_t terms = withAlpha ? 4 : 3;
    int needed = 0;
    for (const auto* values : {cxform.mult ? &*cxform.mult : nullptr, cxform.add ? &*cxform.add : nullptr}) {
        if (!values)
            continue;
        for (size_t i = 0; i < terms; ++i)
            needed = std::max(needed, signedBits((*values)[i]));
    }
    const int bits = checkedBits(cxform.bits, needed, 15, "a colour transform");
    out.flag(cxform.add.has_value());
    out.flag(cxform.mult.has_value());
    out.ubits(static_cast<uint32_t>(bits), 4);
    for (const auto* values : {cxform.mult ? &*cxform.mult : nullptr, cxform.add ? &*cxform.add : nullptr}) {
        if (!values)
            continue;
        for (size_t i = 0; i < terms; ++i)
            out.sbits((*values)[i], bits);
    }
    out.align();
    out.note("", start);
}

void RecordWriter::color(RecordSink& out, const Rgba& color, bool withAlpha)
{
    const size_t start = out.position();
    out.u8(color.r);
    out.u8(color.g);
    out.u8(color.b);
    if (withAlpha)
        out.u8(color.a);
    out.note("", start);
}

void RecordWriter::fillStyle(RecordSink& out, const FillStyle& fill, const ShapeForm& form)
{
    size_t start = out.position();
    out.u8(fill.type);
    out.note("type", start);
    if (fill.type == 0x00) {
        RecordSink::Element element(out, "color");
        color(out, fill.color, form.alpha);
    }
    if (isGradient(fill.type)) {
        {
            RecordSink::Element element(out, "matrix");
            matrix(out, fill.matrix);
        }
        gradient(out, fill, form);
    }
    if (isBitmap(fill.type)) {
        start = out.position();
        out.u16(fill.bitmapId);
        out.note("bitmap", start);
        RecordSink::Element element(out, "matrix");
        matrix(out, fill.matrix);
    }
}

void RecordWriter::gradient(RecordSink& out, const FillStyle& fill, const ShapeForm& form)
{
    RecordSink::Element element(out, "gradient");
    const size_t start = out.position();
    out.ubits(fill.spread, 2);
    out.ubits(fill.interpolation, 2);
    out.ubits(fill.stopCount.value_or(static_cast<uint8_t>(fill.stops.size())), 4);
    out.note("count", start);
    for (size_t i = 0; i < fill.stops.size(); ++i) {
        RecordSink::Element stop(out, indexed("stop", i));
        out.u8(fill.stops[i].ratio);
        color(out, fill.stops[i].color, form.alpha);
    }
    if (fill.type == 0x13) {
        const size_t focalStart = out.position();
        out.s16(fill.focal);
        out.note("focal", focalStart);
    }
}

void RecordWriter::lineStyle(RecordSink& out, const LineStyle& line, const ShapeForm& form)
{
    size_t start = out.position();
    out.u16(line.width);
    out.note("width", start);
    if (!form.lineStyle2) {
        RecordSink::Element element(out, "color");
        color(out, line.color, form.alpha);
        return;
    }
    lineStyle2Flags(out, line);
    if (line.fill) {
        RecordSink::Element element(out, "fill");
        fillStyle(out, *line.fill, form);
    } else {
        RecordSink::Element element(out, "color");
        color(out, line.color, true);
    }
}

void RecordWriter::lineStyle2Flags(RecordSink& out, const LineStyle& line)
{
    size_t start = out.position();
    const uint16_t flags = line.fill ? (line.flags | line_flags::kHasFill) : line.flags;
    out.u16(flags);
    out.note("flags", start);
    if ((flags & line_flags::kJoinMask) == line_flags::kJoinMiter) {
        start = out.position();
        out.u16(line.miter);
        out.note("miter", start);
    }
}

void RecordWriter::styleCount(RecordSink& out, size_t count, bool escape, bool extended)
{
    if (count >= 0xFF && !extended && !escape)
        throw std::invalid_argument(std::to_string(count) + " styles do not fit a DefineShape count");
    if (escape || count >= 0xFF) {
        out.u8(0xFF);
        out.u16(static_cast<uint16_t>(count));
    } else {
        out.u8(static_cast<uint8_t>(count));
    }
}

int RecordWriter::fillBitsOf(const StyleArrays& styles)
{
    return styles.fillBits.value_or(unsignedBits(styles.fills.size()));
}

int RecordWriter::lineBitsOf(const StyleArrays& styles)
{
    return styles.lineBits.value_or(unsignedBits(styles.lines.size()));
}

void RecordWriter::styleArrays(RecordSink& out, const StyleArrays& styles, const ShapeForm& form, bool indexBits)
{
    size_t start = out.position();
    styleCount(out, styles.fills.size(), styles.escapeFillCount, form.extendedCounts);
    out.note("fill_count", start);
    for (size_t i = 0; i < styles.fills.size(); ++i) {
        RecordSink::Element element(out, indexed("fill", i + 1));
        fillStyle(out, styles.fills[i], form);
    }
    start = out.position();
    styleCount(out, styles.lines.size(), styles.escapeLineCount, form.extendedCounts);
    out.note("line_count", start);
    for (size_t i = 0; i < styles.lines.size(); ++i) {
        RecordSink::Element element(out, indexed("line", i + 1));
        lineStyle(out, styles.lines[i], form);
    }
    if (indexBits) {
        start = out.position();
        out.ubits(static_cast<uint32_t>(checkedBits(std::nullopt, fillBitsOf(styles), 15, "a fill index")), 4);
        out.ubits(static_cast<uint32_t>(checkedBits(std::nullopt, lineBitsOf(styles), 15, "a line index")), 4);
        out.note("index_bits", start);
    }
}

void RecordWriter::shapeRecords(RecordSink& out, std::span<const ShapeRecord> records, int fillBits, int lineBits,
                                const ShapeForm& form)
{
    const size_t start = out.position();
    for (size_t i = 0; i < records.size(); ++i) {
        RecordSink::Element record(out, indexed("record", i));
        const ShapeRecord& r = records[i];
        switch (r.kind) {
        case ShapeRecord::Kind::End:
            out.ubits(0, 6);
            break;
        case ShapeRecord::Kind::Change:
            changeRecord(out, r, fillBits, lineBits, form);
            break;
        case ShapeRecord::Kind::Line:
        case ShapeRecord::Kind::Curve:
            edgeRecord(out, r);
            break;
        }
    }
    out.align();
    out.note("records", start);
}

void RecordWriter::changeRecord(RecordSink& out, const ShapeRecord& record, int& fillBits, int& lineBits,
                                const ShapeForm& form)
{
    const uint32_t flags = (record.moveTo ? 0x01u : 0) | (record.fill0 ? 0x02u : 0) | (record.fill1 ? 0x04u : 0)
        | (record.line ? 0x08u : 0) | (record.newStyles ? 0x10u : 0);
    out.ubits(0, 1);
    out.ubits(flags, 5);
    if (record.moveTo) {
        const int bits = checkedBits(record.moveBits, fieldBits({record.moveTo->first, record.moveTo->second}), 31, "a move");
        out.ubits(static_cast<uint32_t>(bits), 5);
        out.sbits(record.moveTo->first, bits);
        out.sbits(record.moveTo->second, bits);
    }
    if (record.fill0)
        out.ubits(*record.fill0, fillBits);
    if (record.fill1)
        out.ubits(*record.fill1, fillBits);
    if (record.line)
        out.ubits(*record.line, lineBits);
    if (record.newStyles) {
        RecordSink::Element styles(out, "styles");
        out.align();
        styleArrays(out, *record.newStyles, form, true);
        fillBits = fillBitsOf(*record.newStyles);
        lineBits = lineBitsOf(*record.newStyles);
    }
}

int RecordWriter::edgeBits(const ShapeRecord& record)
{
    const bool curve = record.kind == ShapeRecord::Kind::Curve;
    const bool vertical = !curve && !record.general && record.dx == 0;
    const bool horizontal = !curve && !record.general && !vertical && record.dy == 0;
    if (curve)
        return std::max(2, fieldBits({record.cx, record.cy, record.dx, record.dy}));
    if (vertical)
        return std::max(2, signedBits(record.dy));
    if (horizontal)
        return std::max(2, signedBits(record.dx));
    return std::max(2, fieldBits({record.dx, record.dy}));
}

void RecordWriter::edgeRecord(RecordSink& out, const ShapeRecord& record)
{
    const bool curve = record.kind == ShapeRecord::Kind::Curve;
    const bool vertical = !curve && !record.general && record.dx == 0;
    const bool horizontal = !curve && !record.general && !vertical && record.dy == 0;
    const int bits = checkedBits(record.numBits, edgeBits(record), 17, "an edge");
    if (bits < 2)
        throw std::invalid_argument("an edge has at least 2 bits per coordinate");
    out.ubits(1, 1);
    out.flag(!curve);
    out.ubits(static_cast<uint32_t>(bits - 2), 4);
    if (curve) {
        for (int32_t value : {record.cx, record.cy, record.dx, record.dy})
            out.sbits(value, bits);
    } else if (vertical || horizontal) {
        out.ubits(0, 1);
        out.flag(vertical);
        out.sbits(vertical ? record.dy : record.dx, bits);
    } else {
        out.ubits(1, 1);
        out.sbits(record.dx, bits);
        out.sbits(record.dy, bits);
    }
}

void RecordWriter::shapeWithoutStyles(RecordSink& out, const Shape& shape, const ShapeForm& form)
{
    const int fillBits = fillBitsOf(shape.styles);
    const int lineBits = lineBitsOf(shape.styles);
    const size_t start = out.position();
    out.ubits(static_cast<uint32_t>(fillBits), 4);
    out.ubits(static_cast<uint32_t>(lineBits), 4);
    out.note("index_bits", start);
    shapeRecords(out, shape.records, fillBits, lineBits, form);
}

void RecordWriter::morphFillStyle(RecordSink& out, const MorphFillStyle& fill)
{
    size_t start = out.position();
    out.u8(fill.start.type);
    out.note("type", start);
    const uint8_t type = fill.start.type;
    if (type == 0x00) {
        RecordSink::Element element(out, "color");
        color(out, fill.start.color, true);
        color(out, fill.end.color, true);
    }
    if (isGradient(type)) {
        {
            RecordSink::Element element(out, "matrix");
            matrix(out, fill.start.matrix);
            matrix(out, fill.end.matrix);
        }
        RecordSink::Element element(out, "gradient");
        start = out.position();
        out.ubits(fill.start.spread, 2);
        out.ubits(fill.start.interpolation, 2);
        out.ubits(fill.start.stopCount.value_or(static_cast<uint8_t>(fill.start.stops.size())), 4);
        out.note("count", start);
        for (size_t i = 0; i < fill.start.stops.size(); ++i) {
            RecordSink::Element stop(out, indexed("stop", i));
            const GradientStop& end = i < fill.end.stops.size() ? fill.end.stops[i] : fill.start.stops[i];
            out.u8(fill.start.stops[i].ratio);
            color(out, fill.start.stops[i].color, true);
            out.u8(end.ratio);
            color(out, end.color, true);
        }
        if (type == 0x13) {
            start = out.position();
            out.s16(fill.start.focal);
            out.s16(fill.end.focal);
            out.note("focal", start);
        }
    }
    if (isBitmap(type)) {
        start = out.position();
        out.u16(fill.start.bitmapId);
        out.note("bitmap", start);
        RecordSink::Element element(out, "matrix");
        matrix(out, fill.start.matrix);
        matrix(out, fill.end.matrix);
    }
}

void RecordWriter::morphLineStyle(RecordSink& out, const MorphLineStyle& line, bool lineStyle2)
{
    size_t start = out.position();
    out.u16(line.start.width);
    out.u16(line.end.width);
    out.note("width", start);
    if (lineStyle2)
        lineStyle2Flags(out, line.start);
    if (lineStyle2 && line.start.fill) {
        RecordSink::Element element(out, "fill");
        morphFillStyle(out, MorphFillStyle{*line.start.fill, line.end.fill.value_or(*line.start.fill)});
        return;
    }
    RecordSink::Element element(out, "color");
    color(out, line.start.color, true);
    color(out, line.end.color, true);
}

void RecordWriter::filterList(RecordSink& out, std::span<const Filter> filters)
{
    const size_t start = out.position();
    out.u8(static_cast<uint8_t>(filters.size()));
    out.note("count", start);
    for (size_t i = 0; i < filters.size(); ++i) {
        RecordSink::Element element(out, indexed("filter", i));
        filter(out, filters[i]);
    }
}

void RecordWriter::filter(RecordSink& out, const Filter& f)
{
    const size_t start = out.position();
    out.u8(f.id);
    out.note("id", start);
    auto shadowBits = [&](bool withOnTop) {
        out.flag(f.inner);
        out.flag(f.knockout);
        out.flag(f.composite);
        if (withOnTop) {
            out.flag(f.onTop);
            out.ubits(f.passes, 4);
        } else {
            out.ubits(f.passes, 5);
        }
    };
    auto blurs = [&]() {
        out.u32(f.blurX);
        out.u32(f.blurY);
    };
    switch (f.id) {
    case 0:
        color(out, f.color, true);
        blurs();
        out.u32(static_cast<uint32_t>(f.angle));
        out.u32(static_cast<uint32_t>(f.distance));
        out.u16(f.strength);
        shadowBits(false);
        break;
    case 1:
        blurs();
        out.ubits(f.passes, 5);
        out.ubits(0, 3);
        break;
    case 2:
        color(out, f.color, true);
        blurs();
        out.u16(f.strength);
        shadowBits(false);
        break;
    case 3:
        color(out, f.color, true);
        color(out, f.color2, true);
        blurs();
        out.u32(static_cast<uint32_t>(f.angle));
        out.u32(static_cast<uint32_t>(f.distance));
        out.u16(f.strength);
        shadowBits(true);
        break;
    case 4:
    case 7:
        out.u8(static_cast<uint8_t>(f.gradient.size()));
        for (const auto& entry : f.gradient)
            color(out, entry.first, true);
        for (const auto& entry : f.gradient)
            out.u8(entry.second);
        blurs();
        out.u32(static_cast<uint32_t>(f.angle));
        out.u32(static_cast<uint32_t>(f.distance));
        out.u16(f.strength);
        shadowBits(true);
        break;
    case 5:
        out.u8(f.matrixX);
        out.u8(f.matrixY);
        out.f32(f.divisor);
        out.f32(f.bias);
        for (float value : f.matrix)
            out.f32(value);
        color(out, f.defaultColor, true);
        out.u8(static_cast<uint8_t>((f.preserveAlpha ? 1 : 0) | (f.clamp ? 2 : 0)));
        break;
    case 6:
        for (float value : f.matrix)
            out.f32(value);
        break;
    default:
        out.bytes(f.raw);
        break;
    }
    out.align();
}

void RecordWriter::soundInfo(RecordSink& out, const SoundInfo& info)
{
    const size_t start = out.position();
    const uint8_t flags = static_cast<uint8_t>((info.stop ? 0x20 : 0) | (info.noMultiple ? 0x10 : 0) | (info.envelope ? 0x08 : 0)
                                               | (info.loops ? 0x04 : 0) | (info.outPoint ? 0x02 : 0) | (info.inPoint ? 0x01 : 0));
    out.u8(flags);
    if (info.inPoint)
        out.u32(*info.inPoint);
    if (info.outPoint)
        out.u32(*info.outPoint);
    if (info.loops)
        out.u16(*info.loops);
    if (info.envelope) {
        out.u8(static_cast<uint8_t>(info.envelope->size()));
        for (const SoundEnvelopePoint& point : *info.envelope) {
            out.u32(point.position);
            out.u16(point.left);
            out.u16(point.right);
        }
    }
    out.note("", start);
}

void RecordWriter::buttonRecord(RecordSink& out, const ButtonRecord& record, bool button2)
{
    size_t start = out.position();
    const bool filters = button2 && record.filters;
    const bool blend = button2 && record.blend;
    out.u8(static_cast<uint8_t>((record.states & 0x0f) | (filters ? 0x10 : 0) | (blend ? 0x20 : 0)));
    out.note("flags", start);
    start = out.position();
    out.u16(record.id);
    out.note("id", start);
    start = out.position();
    out.u16(record.depth);
    out.note("depth", start);
    {
        RecordSink::Element element(out, "matrix");
        matrix(out, record.matrix);
    }
    if (!button2)
        return;
    {
        RecordSink::Element element(out, "cxform");
        colorTransform(out, record.cxform, true);
    }
    if (filters) {
        RecordSink::Element element(out, "filters");
        filterList(out, *record.filters);
    }
    if (blend) {
        start = out.position();
        out.u8(*record.blend);
        out.note("blend", start);
    }
}

void RecordWriter::textRecord(RecordSink& out, const TextRecord& record, bool alpha, int glyphBits, int advanceBits)
{
    size_t start = out.position();
    const uint8_t flags = static_cast<uint8_t>(0x80 | (record.fontId ? 0x08 : 0) | (record.color ? 0x04 : 0)
                                               | (record.y ? 0x02 : 0) | (record.x ? 0x01 : 0));
    out.u8(flags);
    out.note("flags", start);
    if (record.fontId)
        out.u16(*record.fontId);
    if (record.color) {
        RecordSink::Element element(out, "color");
        color(out, *record.color, alpha);
    }
    if (record.x)
        out.s16(*record.x);
    if (record.y)
        out.s16(*record.y);
    if (record.fontId)
        out.u16(record.height.value_or(0));
    start = out.position();
    out.u8(static_cast<uint8_t>(record.glyphs.size()));
    out.note("glyph_count", start);
    start = out.position();
    for (const auto& [glyph, advance] : record.glyphs) {
        out.ubits(glyph, glyphBits);
        out.sbits(advance, advanceBits);
    }
    out.align();
    out.note("glyphs", start);
}

}
