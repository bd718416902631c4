#include "tools/swf/MovieBuilder.h"

#include <algorithm>

#include "tools/swf/RecordWriter.h"
#include "tools/swf/TagDraft.h"

namespace swfbuild {

using namespace tag_codes;

namespace {

ShapeForm formOf(int version)
{
    return ShapeForm{.alpha = version >= 3, .lineStyle2 = version >= 4, .extendedCounts = version >= 2};
}

std::vector<ShapeRecord> withEnd(const std::vector<ShapeRecord>& records)
{
    std::vector<ShapeRecord> all = records;
    all.push_back(ShapeRecord{});
    return all;
}

void styleCount(TagDraft& draft, std::string_view name, size_t count)
{
    draft.field(name, [&] {
        if (count >= 0xff) {
            draft.out.u8(0xff);
            draft.out.u16(static_cast<uint16_t>(count));
        } else {
            draft.out.u8(static_cast<uint8_t>(count));
        }
    });
}

}

Tag& MovieBuilder::defineShape(const DefineShape& shape)
{
    TagDraft draft;
    RecordSink& out = draft.out;
    const ShapeForm form = formOf(shape.version);
    draft.u16("id", shape.id);
    draft.field("bounds", [&] { RecordWriter::rect(out, shape.bounds); });
    if (shape.version >= 4) {
        draft.field("edge_bounds", [&] { RecordWriter::rect(out, shape.edgeBounds); });
        draft.u8("flags", shape.flags);
    }
    RecordWriter::styleArrays(out, shape.shape.styles, form, true);
    RecordWriter::shapeRecords(out, withEnd(shape.shape.records), RecordWriter::fillBitsOf(shape.shape.styles),
                               RecordWriter::lineBitsOf(shape.shape.styles), form);
    const uint16_t codes[] = {kDefineShape, kDefineShape, kDefineShape2, kDefineShape3, kDefineShape4};
    return add(codes[std::clamp(shape.version, 1, 4)], labelOf("shape", shape.id), out, std::move(draft.layout));
}

Tag& MovieBuilder::defineMorphShape(const DefineMorphShape& morph)
{
    TagDraft draft;
    RecordSink& out = draft.out;
    const bool version2 = morph.version >= 2;
    const ShapeForm form{.alpha = true, .lineStyle2 = version2, .extendedCounts = true};
    draft.u16("id", morph.id);
    draft.field("start_bounds", [&] { RecordWriter::rect(out, morph.startBounds); });
    draft.field("end_bounds", [&] { RecordWriter::rect(out, morph.endBounds); });
    if (version2) {
        draft.field("start_edge_bounds", [&] { RecordWriter::rect(out, morph.startEdgeBounds); });
        draft.field("end_edge_bounds", [&] { RecordWriter::rect(out, morph.endEdgeBounds); });
        draft.u8("flags", morph.flags);
    }
    const size_t offsetField = out.size();
    draft.u32("offset", morph.endEdgesOffset.value_or(0));
    styleCount(draft, "fill_count", morph.fills.size());
    for (size_t i = 0; i < morph.fills.size(); ++i)
        draft.field(indexed("fill", i + 1), [&] { RecordWriter::morphFillStyle(out, morph.fills[i]); });
    styleCount(draft, "line_count", morph.lines.size());
    for (size_t i = 0; i < morph.lines.size(); ++i)
        draft.field(indexed("line", i + 1), [&] { RecordWriter::morphLineStyle(out, morph.lines[i], version2); });
    StyleArrays counts;
    counts.fills.resize(morph.fills.size());
    counts.lines.resize(morph.lines.size());
    auto edges = [&](std::string_view name, const Shape& shape) {
        Shape edgeShape = shape;
        edgeShape.styles.fills = counts.fills;
        edgeShape.styles.lines = counts.lines;
        edgeShape.records = withEnd(shape.records);
        draft.field(name, [&] { RecordWriter::shapeWithoutStyles(out, edgeShape, form); });
    };
    edges("start", morph.start);
    const size_t endEdges = out.size();
    edges("end", morph.end);
    std::vector<uint8_t> body = out.take();
    if (!morph.endEdgesOffset) {
        const auto offset = static_cast<uint32_t>(endEdges - offsetField - 4);
        for (size_t i = 0; i < 4; ++i)
            body[offsetField + i] = static_cast<uint8_t>(offset >> (8 * i));
    }
    RecordSink finished;
    finished.bytes(body);
    return add(version2 ? kDefineMorphShape2 : kDefineMorphShape, labelOf("morph", morph.id), finished, std::move(draft.layout));
}

}
