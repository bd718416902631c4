#pragma once

// A written block together with the layout of its named elements, and the
// byte-level edits that make malformed blocks out of well-formed ones: cut it
// short, overwrite a byte, re-encode a u30, replace or insert bytes. Element
// names are those of AbcLayout; an edit keeps the layout in step with the
// bytes, so edits can be chained. Unknown names throw std::out_of_range.

#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/abc/AbcLayout.h"

namespace abcasm {

class AbcImage {
public:
    AbcImage(std::vector<uint8_t> bytes, AbcLayout layout) : m_bytes(std::move(bytes)), m_layout(std::move(layout)) {}

    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    Span span(std::string_view name) const { return m_layout.at(name); }

    AbcImage& truncate(size_t length);
    // Ends the block just before, or just after, the element.
    AbcImage& truncateBefore(std::string_view name);
    AbcImage& truncateAfter(std::string_view name);
    // Overwrites the element's first byte.
    AbcImage& patchByte(std::string_view name, uint8_t value);
    // Replaces the element with the variable-length encoding of the value,
    // whatever length either has.
    AbcImage& patchU30(std::string_view name, uint32_t value);
    AbcImage& replace(std::string_view name, const std::vector<uint8_t>& bytes);
    AbcImage& insertBefore(std::string_view name, const std::vector<uint8_t>& bytes);
    AbcImage& append(const std::vector<uint8_t>& bytes);

private:
    void splice(size_t offset, size_t removed, const std::vector<uint8_t>& inserted);

    std::vector<uint8_t> m_bytes;
    AbcLayout m_layout;
};

}
