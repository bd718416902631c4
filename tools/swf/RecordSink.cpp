#include "tools/swf/RecordSink.h"

#include <bit>
#include <stdexcept>

namespace swfbuild {

void RecordSink::u8(uint8_t value)
{
    align();
    m_bytes.push_back(value);
}

void RecordSink::u16(uint16_t value)
{
    u8(static_cast<uint8_t>(value));
    u8(static_cast<uint8_t>(value >> 8));
}

void RecordSink::u32(uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        u8(static_cast<uint8_t>(value >> (8 * i)));
}

void RecordSink::f32(float value)
{
    u32(std::bit_cast<uint32_t>(value));
}

void RecordSink::bytes(std::span<const uint8_t> data)
{
    align();
    m_bytes.insert(m_bytes.end(), data.begin(), data.end());
}

void RecordSink::string(std::string_view text)
{
    align();
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    m_bytes.push_back(0);
}

void RecordSink::encodedU32(uint32_t value)
{
    bytes(encodeEncodedU32(value));
}

std::vector<uint8_t> RecordSink::encodeEncodedU32(uint32_t value)
{
    std::vector<uint8_t> out;
    do {
        uint8_t group = value & 0x7F;
        value >>= 7;
        if (value != 0)
            group |= 0x80;
        out.push_back(group);
    } while (value != 0);
    return out;
}

void RecordSink::ubits(uint32_t value, int count)
{
    if (count < 0 || count > 32)
        throw std::invalid_argument("a bit field of " + std::to_string(count) + " bits");
    for (int bit = count - 1; bit >= 0; --bit) {
        if (m_bitsFree == 0) {
            m_bytes.push_back(0);
            m_bitsFree = 8;
        }
        --m_bitsFree;
        if ((value >> bit) & 1)
            m_bytes.back() |= static_cast<uint8_t>(1u << m_bitsFree);
    }
}

std::string RecordSink::qualified(std::string_view name) const
{
    if (m_prefix.empty())
        return std::string(name);
    if (name.empty())
        return m_prefix;
    return m_prefix + "." + std::string(name);
}

void RecordSink::note(std::string_view name, size_t start)
{
    if (m_layout)
        m_layout->record(qualified(name), Span{start, m_bytes.size() - start});
}

RecordSink::Element::Element(RecordSink& sink, std::string_view name)
    : m_sink(sink), m_savedPrefix(sink.m_prefix), m_name(sink.qualified(name)), m_start(sink.position())
{
    sink.m_prefix = m_name;
}

RecordSink::Element::~Element()
{
    m_sink.m_prefix = m_savedPrefix;
    if (m_sink.m_layout)
        m_sink.m_layout->record(m_name, Span{m_start, m_sink.m_bytes.size() - m_start});
}

int signedBits(int64_t value)
{
    if (value == 0)
        return 0;
    const uint64_t magnitude = static_cast<uint64_t>(value < 0 ? ~value : value);
    return std::bit_width(magnitude) + 1;
}

int unsignedBits(uint64_t value)
{
    return std::bit_width(value);
}

std::string indexed(std::string_view base, size_t index)
{
    return std::string(base) + "[" + std::to_string(index) + "]";
}

}
