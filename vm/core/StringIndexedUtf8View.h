#pragma once

// A UTF-8 copy of a String that also converts between the string's indices
// (UTF-16 units) and byte offsets in the copy. Each conversion walks on from
// the last position it reached, or from the start when asked for an earlier
// one, so ascending queries cost linear time overall.

#include <cstdint>

#include "vm/core/StringUtf8View.h"

namespace razuvez {

class StringIndexedUtf8View : public StringUtf8View {
public:
    explicit StringIndexedUtf8View(String* s);

    // An index inside a surrogate pair gives the offset after the pair.
    int32_t byteOffsetOf(int32_t index);
    // An offset inside a sequence gives the index after the sequence.
    int32_t indexOfByteOffset(int32_t offset);

private:
    // Bytes and UTF-16 units of the sequence led by the byte at offset.
    void step(int32_t& index, int32_t& offset) const;
    // Walks the cached position on until its index or byte offset (the
    // member `cached` names) reaches target or the copy ends.
    void walkCacheTo(int32_t StringIndexedUtf8View::*cached, int32_t target);

    bool m_asciiOnly;
    int32_t m_cachedIndex = 0;
    int32_t m_cachedOffset = 0;
};

} // namespace razuvez
