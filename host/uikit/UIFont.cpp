/*
 * Finds a face by name in the font tables and turns its raw 'head', 'hhea' and 'name' tables into
 * a font with scaled metrics. A fixed table of device families is consulted first, so a family
 * name leads to its regular face and a device face reports its device family. Names are UTF-8 here
 * and are converted to UTF-16 for the font tables. The font and table objects those hand out are
 * released before a lookup returns, so the finished font holds plain values.
 */
#include "host/uikit/UIFont.h"

#include <algorithm>
#include <set>

#include "host/fonttables/FontTables.h"

namespace host {

std::atomic<int64_t> UIFont::s_lookups{0};

namespace {

// The device's families and their faces: regular, bold, italic, bold italic.
struct DeviceFamily {
    const char* family;
    // Null where the family has no such style. The first slot must be set, since lookups read it
    // unchecked.
    const char* faces[4];
};
const DeviceFamily kDeviceFamilies[] = {
    {"Arial", {"ArialMT", "Arial-BoldMT", "Arial-ItalicMT", "Arial-BoldItalicMT"}},
    {"Courier", {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"}},
    {"Courier New", {"CourierNewPSMT", "CourierNewPS-BoldMT", "CourierNewPS-ItalicMT", "CourierNewPS-BoldItalicMT"}},
    {"Heiti J", {"STHeitiJ-Light", "STHeitiJ-Medium", nullptr, nullptr}},
    {"Heiti K", {"STHeitiK-Light", "STHeitiK-Medium", nullptr, nullptr}},
    {"Heiti SC", {"STHeitiSC-Light", "STHeitiSC-Medium", nullptr, nullptr}},
    {"Heiti TC", {"STHeitiTC-Light", "STHeitiTC-Medium", nullptr, nullptr}},
    {"Helvetica", {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"}},
    {"Hiragino Kaku Gothic ProN", {"HiraKakuProN-W3", "HiraKakuProN-W6", nullptr, nullptr}},
    {"Times New Roman",
     {"TimesNewRomanPSMT", "TimesNewRomanPS-BoldMT", "TimesNewRomanPS-ItalicMT", "TimesNewRomanPS-BoldItalicMT"}},
};
constexpr const char* kSystemFace = "Helvetica";

constexpr uint32_t kHeadTag = 0x68656164; // 'head'
constexpr uint32_t kHheaTag = 0x68686561; // 'hhea'
constexpr uint32_t kNameTag = 0x6E616D65; // 'name'

// Null means the face is not one of the device's own, and its family must come from the font file.
const DeviceFamily* familyOfFace(const std::string& face)
{
    for (const DeviceFamily& row : kDeviceFamilies) {
        for (const char* name : row.faces) {
            if (name && face == name)
                return &row;
        }
    }
    return nullptr;
}

// "Arial" becomes "ArialMT". A name that is no device family passes through unchanged, so face
// names work too.
std::string regularFaceOf(const std::string& name)
{
    for (const DeviceFamily& row : kDeviceFamilies) {
        if (name == row.family)
            return row.faces[0];
    }
    return name;
}

std::u16string toUtf16(const std::string& text);

// Whether the font tables hold the face a device name stands for.
bool faceInstalled(const std::string& face)
{
    const std::u16string units = toUtf16(face);
    PlatformFont* font =
        FontTables::current().createFont(reinterpret_cast<const uint16_t*>(units.data()), int32_t(units.size()));
    if (!font)
        return false;
    font->release();
    return true;
}

// Decodes UTF-8 by lead byte. The bytes E2 80 A2 start with 2, grow to 0x80 and end as 0x2022, a
// single unit.
std::u16string toUtf16(const std::string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = uint8_t(text[i]);
        const int32_t extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three
        // following bytes.
        uint32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int32_t k = 1; k <= extra && i + size_t(k) < text.size(); ++k)
            c = c << 6 | (uint8_t(text[i + size_t(k)]) & 0x3F);
        i += size_t(extra) + 1;
        if (c >= 0x10000) {
            // Code points past 0xFFFF need a surrogate pair: 0x1F600 becomes 0xD83D and 0xDE00.
            out += char16_t(0xD800 + ((c - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

// Font tables are big-endian. The bytes FF 38 read as -200, and a read past the end gives 0.
int32_t readS16(const FontTableData& table, int64_t at)
{
    if (at + 2 > table.length())
        return 0;
    return int16_t(uint16_t(table.bytes()[at] << 8 | table.bytes()[at + 1]));
}

// Name 1 of the face's 'name' table in its Windows or Unicode form.
std::string familyOfTable(const FontTableData& table)
{
    const uint8_t* b = table.bytes();
    const int64_t length = table.length();
    auto u16 = [&](int64_t at) { return at + 2 <= length ? uint16_t(b[at] << 8 | b[at + 1]) : uint16_t(0); };
    // The table starts with a 6-byte header holding the record count and the offset of the string
    // area; 12-byte records follow.
    const int64_t count = u16(2), strings = u16(4);
    for (int64_t i = 0; i < count; ++i) {
        const int64_t at = 6 + i * 12;
        const uint16_t platform = u16(at);
        // Platforms 0 and 3 store their strings as big-endian UTF-16, which the loop below relies
        // on.
        if (u16(at + 6) != 1 || (platform != 0 && platform != 3))
            continue;
        const int64_t start = strings + u16(at + 10), size = u16(at + 8);
        // A record that points outside the table is passed over, and a later one may still serve.
        if (start + size > length)
            continue;
        std::string out;
        for (int64_t k = 0; k + 1 < size; k += 2) {
            const uint16_t unit = u16(start + k);
            if (unit < 0x80)
                out += char(unit);
        }
        return out;
    }
    return {};
}

} // namespace

UIFont::UIFont(std::string fontName, std::string familyName, double pointSize, double ascender, double descender,
               std::string filePath)
    : m_fontName(std::move(fontName))
    , m_familyName(std::move(familyName))
    , m_pointSize(pointSize)
    , m_ascender(ascender)
    , m_descender(descender)
    , m_filePath(std::move(filePath))
{
}

std::shared_ptr<const UIFont> UIFont::fontWithName(const std::string& name, double size)
{
    // Counted before the search, so names that are not found count too. Relaxed order is enough
    // for a plain tally.
    s_lookups.fetch_add(1, std::memory_order_relaxed);
    const std::string face = regularFaceOf(name);
    const std::u16string units = toUtf16(face);
    FontTables& tables = FontTables::current();
    PlatformFont* font = tables.createFont(reinterpret_cast<const uint16_t*>(units.data()), int32_t(units.size()));
    if (!font)
        return nullptr;
    FontTableData* head = tables.copyTableForTag(font, kHeadTag);
    FontTableData* hhea = tables.copyTableForTag(font, kHheaTag);
    FontTableData* names = tables.copyTableForTag(font, kNameTag);
    std::shared_ptr<const UIFont> made;
    // The units per em are unsigned, so the mask undoes the sign extension of readS16. A missing
    // or short table gives 0, which the check below refuses before it could divide.
    const int32_t unitsPerEm = head ? readS16(*head, 18) & 0xFFFF : 0;
    if (hhea && unitsPerEm > 0) {
        const DeviceFamily* device = familyOfFace(face);
        std::string family = device ? device->family : names ? familyOfTable(*names) : std::string();
        const double scale = size / unitsPerEm;
        // Ascender and descender sit at bytes 4 and 6 of 'hhea'. At size 16 with 2048 units per
        // em, an ascender of 1854 becomes about 14.48. The constructor is private, which rules out
        // make_shared.
        made.reset(new UIFont(face, std::move(family), size, readS16(*hhea, 4) * scale, readS16(*hhea, 6) * scale,
                              font->path()));
    }
    // Reached with or without a finished font, so the tables and the font are released either way;
    // a table that was not found is null.
    for (FontTablesObject* object : {static_cast<FontTablesObject*>(head), static_cast<FontTablesObject*>(hhea),
                                     static_cast<FontTablesObject*>(names), static_cast<FontTablesObject*>(font)}) {
        if (object)
            object->release();
    }
    return made;
}

std::shared_ptr<const UIFont> UIFont::systemFontOfSize(double size) { return fontWithName(kSystemFace, size); }

std::vector<std::string> UIFont::fontNamesForFamilyName(const std::string& family)
{
    for (const DeviceFamily& row : kDeviceFamilies) {
        if (family != row.family)
            continue;
        // A device family is answered from its row alone: with none of its faces installed the
        // list is empty, and the font tables are not asked.
        std::vector<std::string> faces;
        for (const char* face : row.faces) {
            if (face && faceInstalled(face))
                faces.push_back(face);
        }
        return faces;
    }
    return FontTables::current().faceNamesOfFamily(family);
}

std::vector<std::string> UIFont::familyNames()
{
    std::vector<std::string> installed = FontTables::current().familyNames();
    // The set drops a family that is both installed and listed for the device, and leaves the
    // result sorted.
    std::set<std::string> names(installed.begin(), installed.end());
    for (const DeviceFamily& row : kDeviceFamilies) {
        if (faceInstalled(row.faces[0]))
            names.insert(row.family);
    }
    return {names.begin(), names.end()};
}

} // namespace host
