/*
 * Encodes glyph run rows as an AMF0 strict array with one object per row, numbers going out
 * highest byte first. write makes its own writer, puts the marker and the row count in front and
 * lets writeRow append each row; the helpers all add to the same m_bytes, so the order of calls is
 * the order of the output.
 */
#include "api/text/GlyphRunInfoWriter.h"

#include <algorithm>
#include <cstring>

#include "player/core/util/TextEncodings.h"
#include "player/core/vm/Amf0Marker.h"

namespace coreplayer::api {

namespace {

constexpr const char* kMatrixNames[6] = {"matrix_a", "matrix_b", "matrix_c", "matrix_d", "matrix_tx", "matrix_ty"};

std::string utf8Of(const std::u16string& text)
{
    // This call has no buffer and yields just the length; the second one fills a string of that
    // size.
    const int32_t length = encodeUtf16(text.data(), int32_t(text.size()), nullptr, 0);
    std::string out(size_t(length), '\0');
    encodeUtf16(text.data(), int32_t(text.size()), reinterpret_cast<uint8_t*>(out.data()), length);
    return out;
}

} // namespace

std::vector<uint8_t> GlyphRunInfoWriter::write(const std::vector<SObject::GlyphRunInfo>& rows)
{
    GlyphRunInfoWriter writer;
    writer.m_bytes.push_back(Amf0Marker::kStrictArray);
    writer.u32(uint32_t(rows.size()));
    for (const SObject::GlyphRunInfo& row : rows)
        writer.writeRow(row);
    return std::move(writer.m_bytes);
}

void GlyphRunInfoWriter::writeRow(const SObject::GlyphRunInfo& row)
{
    m_bytes.push_back(Amf0Marker::kObject);
    if (row.hasFont)
        string("font", row.font);
    number("color", double(row.color));
    number("indexInRun", row.indexInRun);
    number("height", row.height);
    for (int i = 0; i < 6; ++i)
        number(kMatrixNames[i], row.matrix[i]);
    boolean("selected", row.selected);
    // Without a box the loop does not run and the corner properties are left out. Index 6 is the
    // digit: corner 2 writes corner2x from corners[4] and corner2y from corners[5].
    for (int corner = 0; row.hasBox && corner < 4; ++corner) {
        std::string x = "corner0x", y = "corner0y";
        x[6] = y[6] = char('0' + corner);
        number(x.c_str(), row.corners[2 * corner]);
        number(y.c_str(), row.corners[2 * corner + 1]);
    }
    // AMF0 closes an object with an empty property name, here just its length of 0, before the end
    // marker.
    u16(0);
    m_bytes.push_back(Amf0Marker::kObjectEnd);
}

void GlyphRunInfoWriter::name(const char* text)
{
    const size_t length = std::strlen(text);
    u16(uint32_t(length));
    m_bytes.insert(m_bytes.end(), text, text + length);
}

void GlyphRunInfoWriter::number(const char* property, double value)
{
    name(property);
    m_bytes.push_back(Amf0Marker::kNumber);
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // The value 1.0 goes out as 3F F0 and six zero bytes.
    for (int shift = 56; shift >= 0; shift -= 8)
        m_bytes.push_back(uint8_t(bits >> shift));
}

void GlyphRunInfoWriter::boolean(const char* property, bool value)
{
    name(property);
    m_bytes.push_back(Amf0Marker::kBoolean);
    m_bytes.push_back(value ? 1 : 0);
}

void GlyphRunInfoWriter::string(const char* property, const std::u16string& value)
{
    name(property);
    const std::string utf8 = utf8Of(value);
    m_bytes.push_back(Amf0Marker::kString);
    // The length field has 16 bits, so length and copy share the cap of 65535; if they differed, a
    // reader would look for the next property in the wrong place.
    u16(uint32_t(std::min<size_t>(utf8.size(), 0xffff)));
    m_bytes.insert(m_bytes.end(), utf8.begin(), utf8.begin() + std::min<size_t>(utf8.size(), 0xffff));
}

void GlyphRunInfoWriter::u16(uint32_t value)
{
    m_bytes.push_back(uint8_t(value >> 8));
    m_bytes.push_back(uint8_t(value));
}

void GlyphRunInfoWriter::u32(uint32_t value)
{
    u16(value >> 16);
    u16(value & 0xffff);
}

} // namespace coreplayer::api
