#include "tools/swf/MovieImage.h"

#include <stdexcept>
#include <string>

namespace swfbuild {

namespace {

constexpr uint16_t kLongLength = 0x3f;

std::vector<uint8_t> littleEndian(uint32_t value, size_t width)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < width; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return out;
}

}

std::vector<uint8_t> MovieImage::bytesOf(std::string_view name) const
{
    const Span s = span(name);
    const auto first = m_bytes.begin() + static_cast<std::ptrdiff_t>(s.offset);
    return std::vector<uint8_t>(first, first + static_cast<std::ptrdiff_t>(s.length));
}

MovieImage& MovieImage::truncate(size_t length)
{
    if (length > m_bytes.size())
        throw std::out_of_range("cannot truncate a movie of " + std::to_string(m_bytes.size()) + " bytes to " + std::to_string(length));
    m_bytes.resize(length);
    m_layout.truncate(length);
    return *this;
}

MovieImage& MovieImage::truncateBefore(std::string_view name)
{
    return truncate(span(name).offset);
}

MovieImage& MovieImage::truncateAfter(std::string_view name)
{
    return truncate(span(name).end());
}

MovieImage& MovieImage::patchByte(std::string_view name, uint8_t value)
{
    patch(name, value, 1);
    return *this;
}

MovieImage& MovieImage::patchU16(std::string_view name, uint16_t value)
{
    patch(name, value, 2);
    return *this;
}

MovieImage& MovieImage::patchU32(std::string_view name, uint32_t value)
{
    patch(name, value, 4);
    return *this;
}

void MovieImage::patch(std::string_view name, uint32_t value, size_t width)
{
    const Span s = span(name);
    if (s.length < width)
        throw std::out_of_range("element " + std::string(name) + " is shorter than " + std::to_string(width) + " bytes");
    const std::vector<uint8_t> encoded = littleEndian(value, width);
    std::copy(encoded.begin(), encoded.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(s.offset));
}

MovieImage& MovieImage::replace(std::string_view name, const std::vector<uint8_t>& bytes)
{
    const Span s = span(name);
    splice(s.offset, s.length, bytes);
    return *this;
}

MovieImage& MovieImage::insertBefore(std::string_view name, const std::vector<uint8_t>& bytes)
{
    splice(span(name).offset, 0, bytes);
    return *this;
}

MovieImage& MovieImage::append(const std::vector<uint8_t>& bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

uint16_t MovieImage::u16At(size_t offset) const
{
    return static_cast<uint16_t>(m_bytes.at(offset) | (m_bytes.at(offset + 1) << 8));
}

MovieImage& MovieImage::setTagLength(std::string_view tag, uint32_t length)
{
    const std::string base(tag);
    const Span header = span(base + ".header");
    if (header.length == 6) {
        patchU32(base + ".length", length);
        return *this;
    }
    if (length >= kLongLength)
        throw std::out_of_range("the short header of " + base + " cannot hold the length " + std::to_string(length));
    const uint16_t word = static_cast<uint16_t>((u16At(header.offset) & ~kLongLength) | length);
    patchU16(base + ".header", word);
    return *this;
}

MovieImage& MovieImage::forceLongForm(std::string_view tag)
{
    const std::string base(tag);
    const Span header = span(base + ".header");
    if (header.length == 6)
        return *this;
    const uint16_t word = u16At(header.offset);
    std::vector<uint8_t> longHeader = littleEndian((word & ~kLongLength) | kLongLength, 2);
    const std::vector<uint8_t> length = littleEndian(word & kLongLength, 4);
    longHeader.insert(longHeader.end(), length.begin(), length.end());
    splice(header.offset, header.length, longHeader);
    // Every name of the header word (the tag's own and its label's) now
    // names the u32 behind it.
    const Span lengthField{header.offset + 2, 4};
    const auto spans = m_layout.spans();
    for (const auto& [name, s] : spans) {
        if (s.offset == header.offset && s.length == 6 && name.ends_with(".length"))
            m_layout.record(name, lengthField);
    }
    return *this;
}

MovieImage& MovieImage::fixFileLength()
{
    return patchU32("header.length", static_cast<uint32_t>(m_bytes.size()));
}

void MovieImage::splice(size_t offset, size_t removed, const std::vector<uint8_t>& inserted)
{
    auto first = m_bytes.begin() + static_cast<std::ptrdiff_t>(offset);
    m_bytes.erase(first, first + static_cast<std::ptrdiff_t>(removed));
    m_bytes.insert(m_bytes.begin() + static_cast<std::ptrdiff_t>(offset), inserted.begin(), inserted.end());
    m_layout.splice(offset, removed, inserted.size());
}

}
