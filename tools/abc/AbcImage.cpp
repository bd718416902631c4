#include "tools/abc/AbcImage.h"

#include <stdexcept>

#include "tools/abc/ByteWriter.h"

namespace abcasm {

AbcImage& AbcImage::truncate(size_t length)
{
    if (length > m_bytes.size())
        throw std::out_of_range("cannot truncate a block of " + std::to_string(m_bytes.size()) + " bytes to " + std::to_string(length));
    m_bytes.resize(length);
    m_layout.truncate(length);
    return *this;
}

AbcImage& AbcImage::truncateBefore(std::string_view name)
{
    return truncate(span(name).offset);
}

AbcImage& AbcImage::truncateAfter(std::string_view name)
{
    return truncate(span(name).end());
}

AbcImage& AbcImage::patchByte(std::string_view name, uint8_t value)
{
    const Span s = span(name);
    if (s.length == 0)
        throw std::out_of_range("element " + std::string(name) + " has no bytes");
    m_bytes[s.offset] = value;
    return *this;
}

AbcImage& AbcImage::patchU30(std::string_view name, uint32_t value)
{
    return replace(name, ByteWriter::encodeVarU32(value));
}

AbcImage& AbcImage::replace(std::string_view name, const std::vector<uint8_t>& bytes)
{
    const Span s = span(name);
    splice(s.offset, s.length, bytes);
    return *this;
}

AbcImage& AbcImage::insertBefore(std::string_view name, const std::vector<uint8_t>& bytes)
{
    splice(span(name).offset, 0, bytes);
    return *this;
}

AbcImage& AbcImage::append(const std::vector<uint8_t>& bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

void AbcImage::splice(size_t offset, size_t removed, const std::vector<uint8_t>& inserted)
{
    auto first = m_bytes.begin() + static_cast<std::ptrdiff_t>(offset);
    m_bytes.erase(first, first + static_cast<std::ptrdiff_t>(removed));
    m_bytes.insert(m_bytes.begin() + static_cast<std::ptrdiff_t>(offset), inserted.begin(), inserted.end());
    m_layout.splice(offset, removed, inserted.size());
}

}
