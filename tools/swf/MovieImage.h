#pragma once

// A written movie together with the layout of its named elements, and the
// byte-level edits that make malformed movies out of well-formed ones. Names
// are those of MovieLayout; an edit keeps the layout in step with the bytes,
// so edits can be chained. Unknown names throw std::out_of_range.
//
// Which edit reaches which refusal of the movie reader:
//   bad signature, version 0       patchByte("header.signature"/"header.version")
//   declared length below 8        patchU32("header.length", 7)
//   body shorter than declared     truncate...() of an uncompressed image
//   bytes past the declared length append() to an uncompressed image
//   tag not all arrived            truncate inside "tag[i]"
//   tag length with the top bit    forceLongForm("tag[i]") then setTagLength
//   tag body past its data         setTagLength beyond the bytes left
//   zlib error, unconsumed input   on pack(): patchByte inside "zlib",
//                                  truncate inside "zlib"
//   LZMA error or unfinished       on pack(): patchU32("lzma.compressed_length"),
//                                  truncate inside "lzma.properties" or "lzma.data"
//   ZWS below version 13           header.version of an Lzma movie (the writer
//                                  writes any version it is given)

#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/swf/MovieLayout.h"

namespace swfbuild {

class MovieImage {
public:
    MovieImage() = default;
    MovieImage(std::vector<uint8_t> bytes, MovieLayout layout) : m_bytes(std::move(bytes)), m_layout(std::move(layout)) {}

    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    const MovieLayout& layout() const { return m_layout; }
    Span span(std::string_view name) const { return m_layout.at(name); }
    std::vector<uint8_t> bytesOf(std::string_view name) const;

    MovieImage& truncate(size_t length);
    MovieImage& truncateBefore(std::string_view name);
    MovieImage& truncateAfter(std::string_view name);
    // Overwrite the element's first bytes.
    MovieImage& patchByte(std::string_view name, uint8_t value);
    MovieImage& patchU16(std::string_view name, uint16_t value);
    MovieImage& patchU32(std::string_view name, uint32_t value);
    MovieImage& replace(std::string_view name, const std::vector<uint8_t>& bytes);
    MovieImage& insertBefore(std::string_view name, const std::vector<uint8_t>& bytes);
    MovieImage& append(const std::vector<uint8_t>& bytes);
    // Writes a tag's length field without moving its body. A short header
    // holds lengths below 63 only.
    MovieImage& setTagLength(std::string_view tag, uint32_t length);
    // Rewrites a short tag header in the 6-byte form (the body moves by 4).
    MovieImage& forceLongForm(std::string_view tag);
    // Makes header.length the image's length again.
    MovieImage& fixFileLength();

private:
    void patch(std::string_view name, uint32_t value, size_t width);
    void splice(size_t offset, size_t removed, const std::vector<uint8_t>& inserted);
    uint16_t u16At(size_t offset) const;

    std::vector<uint8_t> m_bytes;
    MovieLayout m_layout;
};

}
