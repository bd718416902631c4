#pragma once

// Appends the primitive encodings of SWF records: little-endian integers, bit
// fields most significant bit first (a byte write first pads the pending bits
// with zeros), strings with their NUL, EncodedU32. It also records, in an
// optional layout, where named elements lie; names given inside an Element
// scope are prefixed with the scope's name.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/swf/MovieLayout.h"

namespace swfbuild {

class RecordSink {
public:
    explicit RecordSink(MovieLayout* layout = nullptr) : m_layout(layout) {}

    void u8(uint8_t value);
    void u16(uint16_t value);
    void s16(int16_t value) { u16(static_cast<uint16_t>(value)); }
    void u32(uint32_t value);
    void f32(float value);
    void bytes(std::span<const uint8_t> data);
    // The text and its NUL.
    void string(std::string_view text);
    void encodedU32(uint32_t value);

    void ubits(uint32_t value, int count);
    void sbits(int32_t value, int count) { ubits(static_cast<uint32_t>(value), count); }
    void flag(bool value) { ubits(value ? 1 : 0, 1); }
    void align() { m_bitsFree = 0; }

    // The byte the next field starts in.
    size_t position() const { return m_bitsFree > 0 ? m_bytes.size() - 1 : m_bytes.size(); }
    size_t size() const { return m_bytes.size(); }
    const std::vector<uint8_t>& data() const { return m_bytes; }
    std::vector<uint8_t> take() { return std::move(m_bytes); }
    MovieLayout* layout() const { return m_layout; }

    // Records [start, end of the written bytes) under the current prefix.
    void note(std::string_view name, size_t start);
    std::string qualified(std::string_view name) const;

    // Records the span of a whole element when it goes out of scope; names
    // noted inside it are prefixed with its name.
    class Element {
    public:
        Element(RecordSink& sink, std::string_view name);
        ~Element();
        Element(const Element&) = delete;
        Element& operator=(const Element&) = delete;

    private:
        RecordSink& m_sink;
        std::string m_savedPrefix;
        std::string m_name;
        size_t m_start;
    };

    static std::vector<uint8_t> encodeEncodedU32(uint32_t value);

private:
    std::vector<uint8_t> m_bytes;
    int m_bitsFree = 0;
    MovieLayout* m_layout;
    std::string m_prefix;
};

// Bits needed for signed values in [-2^(n-1), 2^(n-1)) and unsigned values
// below 2^n; 0 needs none.
int signedBits(int64_t value);
int unsignedBits(uint64_t value);
std::string indexed(std::string_view base, size_t index);

}
