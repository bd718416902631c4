#pragma once

// Where each named element of a written movie lies. Names are paths:
//   header, header.signature, header.version, header.length, header.rect,
//   header.rate, header.frame_count
//   tag[i], tag[i].header, tag[i].length (the u32 of a long header, the
//     code-and-length word of a short one), tag[i].body, and the fields of the
//     body below tag[i]; a sprite's tags are tag[i].tag[j] ...
//   the same tag under its label: shape(3), morph(3), bitmap(4), font(5),
//     text(6), edit_text(7), button(8), sound(9), sprite(10), video(11),
//     binary(12), place(depth), remove(depth) ... (the first tag of a label)
//   body fields by tag: id, bounds, edge_bounds, flags, fill[i], fill[i].type,
//     .color, .matrix, .stops, .focal, .bitmap, line[i], line[i].width, .flags,
//     .miter, .color, .fill, fill_count, line_count, index_bits, records,
//     record[i]; PlaceObject: flags, depth, class, matrix, cxform, ratio, name,
//     clip_depth, filters, filter[i], blend, cache, visible, background,
//     clip_actions; and so on (docs/tools-swf.md, "Movies and the movie builder").
// After compression (MovieWriter::pack) the layout holds header.signature,
// header.version, header.length and zlib (the deflate stream) or
// lzma.compressed_length, lzma.properties, lzma.data.
// Indices count from 0, fill and line styles from 1 as the shape records do.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace swfbuild {

struct Span {
    size_t offset = 0;
    size_t length = 0;
    size_t end() const { return offset + length; }
};

class MovieLayout {
public:
    void record(std::string name, Span span) { m_spans[std::move(name)] = span; }
    // Throws std::out_of_range naming the element when there is none.
    Span at(std::string_view name) const;
    bool has(std::string_view name) const { return m_spans.find(name) != m_spans.end(); }

    // Records every element of another layout, its offsets moved by `base`,
    // under `prefix` + "." + its name (the bare prefix stays unrecorded).
    void merge(const MovieLayout& inner, std::string_view prefix, size_t base);

    // The bytes [offset, offset + removed) became `inserted` bytes: elements
    // after them move, elements around them stretch, elements inside them go.
    void splice(size_t offset, size_t removed, size_t inserted);
    // Forgets every element that does not lie wholly in the first `length` bytes.
    void truncate(size_t length);

    const std::map<std::string, Span, std::less<>>& spans() const { return m_spans; }

private:
    std::map<std::string, Span, std::less<>> m_spans;
};

}
