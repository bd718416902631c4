/*
 * Builds shape and morph shape tags from a statement line and the body of its block. The line's
 * options are read first, since the version decides which line styles the body may use. Body
 * statements go first to pathStatement, which appends to a DescriptionPath holding the pen
 * position, the records and the extent reached; what it declines is tried as a fill or line style.
 * Coordinates in the text are absolute, while edges are stored as differences from the pen, so the
 * order of the statements matters. Bounds the text leaves out are taken from the path's extent
 * once the body has been read.
 */
#include <algorithm>
#include <limits>

#include "tools/swf/DescriptionPath.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/RecordSink.h"
#include "tools/swf/RecordWriter.h"

namespace swfbuild {

namespace {

// Reads an optional "bits N". Without it the result is empty, meaning that no width was stated. A
// width larger than needed is accepted, a smaller one is an error: with 7 needed, "bits 5" fails
// and "bits 9" returns 9.
std::optional<int> bitsOption(StatementReader& r, int needed, const char* what)
{
    if (!r.accept("bits"))
        return std::nullopt;
    const int bits = static_cast<int>(r.integer(0, 31));
    if (bits < needed)
        r.fail(std::string(what) + " needs " + std::to_string(needed) + " bits, " + std::to_string(bits) + " given");
    return bits;
}

// The position of the next word among the modes.
uint8_t modeCode(StatementReader& r, std::initializer_list<std::string_view> modes)
{
    const std::string mode = r.word();
    // The iterators of an initializer_list are plain pointers, so the distance from begin() is the
    // code. The order of the words at a call is therefore part of the file format: in {"pad",
    // "reflect", "repeat"}, "reflect" is 1.
    const auto* found = std::find(modes.begin(), modes.end(), mode);
    if (found == modes.end())
        r.fail("unknown mode " + mode);
    return static_cast<uint8_t>(found - modes.begin());
}

// The codes are round 0, none 1 and square 2, not yet shifted to the start or end cap position.
uint8_t capCode(StatementReader& r)
{
    return modeCode(r, {"round", "none", "square"});
}

}

// Returns false for a keyword that is not a path statement, having read nothing more from the
// line, so the caller can go on with the same reader. When it returns true, the line has been read
// to its end.
bool MovieDescription::pathStatement(StatementReader& r, const std::string& keyword, DescriptionPath& path)
{
    if (keyword == "move") {
        const int32_t x = r.twips(), y = r.twips();
        // Style changes and moves share a record type. The predicate tells `change` whether a
        // record already has the field this statement sets; the fill, stroke and new_styles
        // statements do the same with their own fields.
        ShapeRecord& change = path.change([](const ShapeRecord& c) { return c.moveTo.has_value(); });
        change.moveTo = {{x, y}};
        // One width serves both coordinates, so the larger need of the two counts.
        change.moveBits = bitsOption(r, std::max(signedBits(x), signedBits(y)), "the move");
        path.x = x;
        path.y = y;
        path.reach(x, y);
    } else if (keyword == "fill0") {
        path.change([](const ShapeRecord& c) { return c.fill0.has_value(); }).fill0 = r.u32();
    } else if (keyword == "fill1") {
        path.change([](const ShapeRecord& c) { return c.fill1.has_value(); }).fill1 = r.u32();
    } else if (keyword == "stroke") {
        path.change([](const ShapeRecord& c) { return c.line.has_value(); }).line = r.u32();
    } else if (keyword == "new_styles") {
        path.change([](const ShapeRecord& c) { return c.newStyles.has_value(); }).newStyles.emplace();
        // The record is remembered by index, which stays valid when later statements add to the
        // records.
        path.newStylesRecord = path.records.size() - 1;
    } else if (keyword == "to" || keyword == "curve") {
        ShapeRecord edge;
        if (keyword == "curve") {
            const int32_t cx = r.twips(), cy = r.twips();
            const int32_t x = r.twips(), y = r.twips();
            // The control point is stored relative to the pen and the end point relative to the
            // control point. From (0, 0) with control (100, 0) and end (100, 100), the differences
            // are (100, 0) and (0, 100).
            edge = ShapeRecord::curve(cx - path.x, cy - path.y, x - cx, y - cy);
            // The extent takes in the control point too, so it may be larger than the curve
            // itself, but never cuts it off.
            path.reach(cx, cy);
            path.x = x;
            path.y = y;
        } else {
            const int32_t x = r.twips(), y = r.twips();
            edge = ShapeRecord::straight(x - path.x, y - path.y);
            path.x = x;
            path.y = y;
        }
        edge.general = r.accept("general");
        // The needed width depends on the stored differences, so the edge must be complete before
        // this check.
        edge.numBits = bitsOption(r, RecordWriter::edgeBits(edge), "the edge");
        // An edge record stores its width less 2 in four bits, so the largest is 15 + 2 = 17,
        // although bitsOption accepts up to 31.
        if (edge.numBits && *edge.numBits > 17)
            r.fail("an edge holds at most 17 bits per coordinate");
        path.reach(path.x, path.y);
        path.records.push_back(edge);
    } else {
        return false;
    }
    r.expectEnd();
    return true;
}

// Reads one fill and stops at the first word that is not one of its options. Callers rely on this:
// a morph goes on with "to" and a line style with further line options. A solid fill ends right
// after its colour.
FillStyle MovieDescription::fillStyle(StatementReader& r)
{
    FillStyle fill;
    const std::string kind = r.word();
    if (kind == "solid") {
        fill.color = r.color();
        return fill;
    }
    if (kind == "bitmap") {
        fill.bitmapId = r.u16();
        // The options set bits on the base type: "clipped" alone gives 0x41, "hard" alone 0x42,
        // both 0x43.
        fill.type = 0x40;
        while (!r.done() && r.nextIsOneOf({"clipped", "hard", "matrix"})) {
            const std::string option = r.word();
            if (option == "clipped")
                fill.type |= 0x01;
            else if (option == "hard")
                fill.type |= 0x02;
            else
                fill.matrix = r.matrix();
        }
        return fill;
    }
    if (kind == "linear")
        fill.type = 0x10;
    else if (kind == "radial")
        fill.type = 0x12;
    else if (kind == "focal")
        fill.type = 0x13;
    else
        r.fail("unknown fill " + kind);
    while (!r.done() && r.nextIsOneOf({"spread", "interpolation", "focal_ratio", "matrix", "stop", "count"})) {
        const std::string option = r.word();
        if (option == "spread") {
            fill.spread = modeCode(r, {"pad", "reflect", "repeat"});
        } else if (option == "interpolation") {
            fill.interpolation = modeCode(r, {"normal", "linear"});
        } else if (option == "focal_ratio") {
            fill.focal = r.fixed8();
        } else if (option == "matrix") {
            fill.matrix = r.matrix();
        } else if (option == "count") {
            // The stated count is kept apart from the list of stops, and the two are not compared
            // here.
            fill.stopCount = static_cast<uint8_t>(r.integer(0, 15));
        } else {
            const uint8_t ratio = r.u8();
            fill.stops.push_back(GradientStop{ratio, r.color()});
        }
    }
    // The count field of a gradient has four bits, hence 15.
    if (fill.stops.size() > 15)
        r.fail("a gradient holds at most 15 stops");
    return fill;
}

// Reads a width, a colour and then options up to the end of the line or a "to", which is left for
// morph to read. The colour may be left out only when "fill" follows the width directly.
LineStyle MovieDescription::lineStyle(StatementReader& r, bool lineStyle2)
{
    LineStyle line;
    line.width = r.u16();
    if (!r.nextIsWord("fill"))
        line.color = r.color();
    while (!r.done() && !r.nextIsWord("to")) {
        const std::string option = r.word();
        if (option == "cap") {
            // One word sets both ends; start_cap and end_cap set one end each. Flags are combined
            // with OR, so options add to those already read.
            const uint8_t cap = capCode(r);
            line.flags |= static_cast<uint16_t>(cap << line_flags::kStartCapShift | cap << line_flags::kEndCapShift);
        } else if (option == "start_cap") {
            line.flags |= static_cast<uint16_t>(capCode(r) << line_flags::kStartCapShift);
        } else if (option == "end_cap") {
            line.flags |= static_cast<uint16_t>(capCode(r) << line_flags::kEndCapShift);
        } else if (option == "join") {
            const std::string join = r.word();
            // "round" is the join with no bits set. An unknown word adds none either and is
            // refused by the next test.
            line.flags |= join == "bevel" ? line_flags::kJoinBevel : join == "miter" ? line_flags::kJoinMiter : 0;
            if (join != "round" && join != "bevel" && join != "miter")
                r.fail("unknown join " + join);
        } else if (option == "miter") {
            // The miter limit is an option of its own; "join miter" does not read one.
            line.miter = static_cast<uint16_t>(r.fixed8());
        } else if (option == "no_hscale") {
            line.flags |= line_flags::kNoHScale;
        } else if (option == "no_vscale") {
            line.flags |= line_flags::kNoVScale;
        } else if (option == "hinting") {
            line.flags |= line_flags::kPixelHinting;
        } else if (option == "no_close") {
            line.flags |= line_flags::kNoClose;
        } else if (option == "fill") {
            // fillStyle returns at the first word it does not know, so further line options may
            // follow the fill.
            line.fill = fillStyle(r);
        } else {
            r.fail("unknown element " + option);
        }
    }
    // LINESTYLE has only a width and a colour.
    if (!lineStyle2 && (line.flags != 0 || line.fill))
        r.fail("caps, joins, scaling flags and fills of lines need DefineShape4 or DefineMorphShape2");
    return line;
}

// Styles and edges may be mixed in the body. Fills and lines go to whichever style lists
// path.styles() returns at that point, so their place relative to "new_styles" matters.
void MovieDescription::shape(StatementReader& r, const Statements& body)
{
    DefineShape shapeTag;
    shapeTag.id = r.u16();
    std::optional<Rect> bounds, edgeBounds;
    std::optional<std::pair<int, int>> indexBits;
    bool escapeCounts = false;
    while (!r.done()) {
        const std::string option = r.word();
        if (option == "version")
            shapeTag.version = static_cast<int>(r.integer(1, 4));
        else if (option == "bounds")
            bounds = r.rect();
        else if (option == "edge_bounds")
            edgeBounds = r.rect();
        else if (option == "flags")
            shapeTag.flags = r.u8();
        else if (option == "index_bits")
            indexBits = {{static_cast<int>(r.integer(0, 15)), static_cast<int>(r.integer(0, 15))}};
        else if (option == "escape_counts")
            escapeCounts = true;
        else
            r.fail("unknown element " + option);
    }
    DescriptionPath path;
    for (const DescriptionStatement& statement : body) {
        StatementReader inner(m_file, statement);
        const std::string keyword = inner.word();
        if (pathStatement(inner, keyword, path))
            continue;
        if (keyword == "fill")
            path.styles().fills.push_back(fillStyle(inner));
        else if (keyword == "line")
            path.styles().lines.push_back(lineStyle(inner, shapeTag.version >= 4));
        else
            inner.fail("unknown element " + keyword);
        inner.expectEnd();
    }
    // Both fallbacks are applied after the body, when the extent is final. Edge bounds left out
    // follow the shape bounds, including bounds given in the text.
    shapeTag.bounds = bounds.value_or(path.extent());
    shapeTag.edgeBounds = edgeBounds.value_or(shapeTag.bounds);
    shapeTag.shape.styles = path.baseStyles;
    shapeTag.shape.styles.escapeFillCount = shapeTag.shape.styles.escapeLineCount = escapeCounts;
    if (indexBits) {
        // Style indices start at 1, with 0 for no style, so the highest index equals the number of
        // styles: 4 fills use the values 0 to 4 and need 3 bits. Only the base styles are checked
        // against the given widths.
        const int fills = unsignedBits(path.baseStyles.fills.size()), lines = unsignedBits(path.baseStyles.lines.size());
        if (indexBits->first < fills || indexBits->second < lines)
            r.fail("the style indices need " + std::to_string(fills) + " and " + std::to_string(lines) + " bits, "
                   + std::to_string(indexBits->first) + " and " + std::to_string(indexBits->second) + " given");
        shapeTag.shape.styles.fillBits = indexBits->first;
        shapeTag.shape.styles.lineBits = indexBits->second;
    }
    shapeTag.shape.records = path.records;
    define(shapeTag.id);
    m_builder.defineShape(shapeTag);
}

// Start and end edges are collected in two separate paths, each with its own pen and extent.
// Styles belong to neither: every fill or line statement gives a start and an end style, joined by
// "to".
void MovieDescription::morph(StatementReader& r, const Statements& body)
{
    DefineMorphShape morph;
    morph.id = r.u16();
    std::optional<Rect> startBounds, endBounds, startEdge, endEdge;
    while (!r.done()) {
        const std::string option = r.word();
        if (option == "version")
            morph.version = static_cast<int>(r.integer(1, 2));
        else if (option == "start_bounds")
            startBounds = r.rect();
        else if (option == "end_bounds")
            endBounds = r.rect();
        else if (option == "start_edge_bounds")
            startEdge = r.rect();
        else if (option == "end_edge_bounds")
            endEdge = r.rect();
        else if (option == "flags")
            morph.flags = r.u8();
        else if (option == "offset")
            morph.endEdgesOffset = r.u32();
        else
            r.fail("unknown element " + option);
    }
    DescriptionPath start, end;
    // Edges belong to the start shape until "end_edges" appears. The body may switch back and
    // forth, and each path continues from where its pen was.
    DescriptionPath* path = &start;
    for (const DescriptionStatement& statement : body) {
        StatementReader inner(m_file, statement);
        const std::string keyword = inner.word();
        if (keyword == "start_edges" || keyword == "end_edges") {
            path = keyword == "start_edges" ? &start : &end;
            inner.expectEnd();
            continue;
        }
        if (pathStatement(inner, keyword, *path))
            continue;
        if (keyword == "fill") {
            // The start style is read in a statement of its own because "to" has to be consumed
            // before the second style can be read.
            const FillStyle from = fillStyle(inner);
            inner.expect("to");
            morph.fills.push_back(MorphFillStyle{from, fillStyle(inner)});
        } else if (keyword == "line") {
            // Both halves follow the same version rule, so version 1 refuses caps, joins and line
            // fills on either side.
            const LineStyle from = lineStyle(inner, morph.version >= 2);
            inner.expect("to");
            morph.lines.push_back(MorphLineStyle{from, lineStyle(inner, morph.version >= 2)});
        } else {
            inner.fail("unknown element " + keyword);
        }
        inner.expectEnd();
    }
    // Start and end fall back independently. The edge bounds come afterwards because they default
    // to the shape bounds just settled.
    morph.startBounds = startBounds.value_or(start.extent());
    morph.endBounds = endBounds.value_or(end.extent());
    morph.startEdgeBounds = startEdge.value_or(morph.startBounds);
    morph.endEdgeBounds = endEdge.value_or(morph.endBounds);
    // Only the records are taken from the paths; the styles are already in morph.fills and
    // morph.lines.
    morph.start.records = start.records;
    morph.end.records = end.records;
    define(morph.id);
    m_builder.defineMorphShape(morph);
}

}
