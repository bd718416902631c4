#include "vm/core/StringIndexedUtf8View.h"

#include "vm/core/String.h"

namespace razuvez {

namespace {

// Sequence length by the lead byte's low six bits (the lead is 0xC0 or above).
constexpr uint8_t kSequenceLength[64] = {
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6,
};

} // namespace

StringIndexedUtf8View::StringIndexedUtf8View(String* s)
    : StringUtf8View(s), m_asciiOnly(!s || length() == s->length())
{
}

// A four-byte sequence is a supplementary character: two units of the string.
void StringIndexedUtf8View::step(int32_t& index, int32_t& offset) const
{
    const uint8_t lead = uint8_t(c_str()[offset]);
    const int32_t bytes = lead < 0x80 ? 1 : kSequenceLength[lead & 0x3F];
    offset += bytes;
    index += bytes == 4 ? 2 : 1;
}

int32_t StringIndexedUtf8View::byteOffsetOf(int32_t index)
{
    if (index <= 0 || index >= length() || m_asciiOnly)
        return index;
    walkCacheTo(&StringIndexedUtf8View::m_cachedIndex, index);
    return m_cachedOffset;
}

int32_t StringIndexedUtf8View::indexOfByteOffset(int32_t offset)
{
    if (offset <= 0 || m_asciiOnly)
        return offset;
    walkCacheTo(&StringIndexedUtf8View::m_cachedOffset, offset);
    return m_cachedIndex;
}

void StringIndexedUtf8View::walkCacheTo(int32_t StringIndexedUtf8View::*cached, int32_t target)
{
    if (target < this->*cached)
        m_cachedIndex = m_cachedOffset = 0;
    while (this->*cached < target && m_cachedOffset < length())
        step(m_cachedIndex, m_cachedOffset);
}

} // namespace razuvez
