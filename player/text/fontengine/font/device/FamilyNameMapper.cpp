/*
 * Turns a family name plus bold and italic flags into the PostScript name of one font, using a
 * fixed table searched by binary search. FamilyNameMapper::map does this for UTF-16 requests,
 * narrowing the name to ASCII and widening the result into its own buffer, while
 * mapFamilyToPostScriptName does it for C strings. Both hand back their input when the table has
 * no answer, so callers cannot tell a failed lookup from a name that needed no mapping.
 */
#include "player/text/fontengine/font/device/FamilyNameMapper.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace fontengine {

namespace {

// Sorted by family name in byte order; columns regular, bold, italic, bold
// italic; null where the family has no such style.
struct FamilyRow {
    const char* family;
    const char* styles[4];
};

// A new row must go in its strcmp place, or lower_bound may miss it and its neighbours. A name
// that is a prefix of another comes first, as Arial does before Arial Hebrew.
constexpr FamilyRow kFamilies[] = {
    {"American Typewriter", {"AmericanTypewriter", "AmericanTypewriter-Bold", nullptr, nullptr}},
    {"Arial", {"ArialMT", "Arial-BoldMT", "Arial-ItalicMT", "Arial-BoldItalicMT"}},
    {"Arial Hebrew", {"ArialHebrew", "ArialHebrew-Bold", nullptr, nullptr}},
    {"Arial Rounded MT Bold", {"ArialRoundedMTBold", nullptr, nullptr, nullptr}},
    {"Arial Unicode MS", {"ArialUnicodeMS", nullptr, nullptr, nullptr}},
    {"Courier", {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"}},
    {"Courier New", {"CourierNewPSMT", "CourierNewPS-BoldMT", "CourierNewPS-ItalicMT", "CourierNewPS-BoldItalicMT"}},
    {"DB LCD Temp", {"DBLCDTempBlack", nullptr, nullptr, nullptr}},
    {"Geeza Pro", {"GeezaPro", "GeezaPro-Bold", nullptr, nullptr}},
    {"Georgia", {"Georgia", "Georgia-Bold", "Georgia-Italic", "Georgia-BoldItalic"}},
    {"Heiti J", {"STHeitiJ-Light", "STHeitiJ-Medium", nullptr, nullptr}},
    {"Heiti K", {"STHeitiK-Light", "STHeitiK-Medium", nullptr, nullptr}},
    {"Heiti SC", {"STHeitiSC-Light", "STHeitiSC-Medium", nullptr, nullptr}},
    {"Heiti TC", {"STHeitiTC-Light", "STHeitiTC-Medium", nullptr, nullptr}},
    {"Helvetica", {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"}},
    {"Helvetica Neue", {"HelveticaNeue", "HelveticaNeue-Bold", nullptr, nullptr}},
    {"Hiragino Kaku Gothic ProN", {"HiraKakuProN-W3", "HiraKakuProN-W6", nullptr, nullptr}},
    {"Marker Felt", {"MarkerFelt-Thin", "MarkerFelt-Wide", nullptr, nullptr}},
    {"SFUIText", {".SFUIText-Regular", ".SFUIText-Bold", ".SFUIText-Italic", ".SFUIText-BoldItalic"}},
    {"Thonburi", {"Thonburi", "Thonburi-Bold", nullptr, nullptr}},
    {"Times New Roman",
     {"TimesNewRomanPSMT", "TimesNewRomanPS-BoldMT", "TimesNewRomanPS-ItalicMT", "TimesNewRomanPS-BoldItalicMT"}},
    {"Trebuchet MS", {"TrebuchetMS", "TrebuchetMS-Bold", "TrebuchetMS-Italic", "Trebuchet-BoldItalic"}},
    {"Verdana", {"Verdana", "Verdana-Bold", "Verdana-Italic", "Verdana-BoldItalic"}},
};

// Matches the exact spelling, case included. Null means either an unknown family or a style the
// family lacks.
const char* lookUp(const char* family, bool bold, bool italic)
{
    const FamilyRow* end = std::end(kFamilies);
    const FamilyRow* row = std::lower_bound(std::begin(kFamilies), end, family, [](const FamilyRow& r, const char* f) {
        return std::strcmp(r.family, f) < 0;
    });
    if (row == end || std::strcmp(row->family, family) != 0)
        return nullptr;
    // Bold adds 1 and italic 2, so Arial with both reads column 3, "Arial-BoldItalicMT".
    return row->styles[(bold ? 1 : 0) + (italic ? 2 : 0)];
}

} // namespace

// A mapped result points into m_buffer, so the next successful map on the same object overwrites
// it. An unmapped one still points at the caller's name.
FontStyleRequest FamilyNameMapper::map(const FontStyleRequest& request)
{
    // Refusing a length equal to kCapacity leaves room for the terminator added below.
    if (!request.name || request.nameLength <= 0 || request.nameLength >= kCapacity)
        return request;
    char family[kCapacity];
    for (int32_t i = 0; i < request.nameLength; ++i) {
        // The table is plain ASCII, so other characters cannot match. An embedded zero would end
        // the comparison early and let "Arial" plus a zero and more text pass for Arial.
        if (request.name[i] >= 128 || request.name[i] == 0)
            return request;
        family[i] = static_cast<char>(request.name[i]);
    }
    family[request.nameLength] = 0;
    const char* mapped = lookUp(family, request.bold != 0, request.italic != 0);
    if (!mapped)
        return request;
    int32_t length = static_cast<int32_t>(std::strlen(mapped));
    for (int32_t i = 0; i < length; ++i)
        m_buffer[i] = static_cast<uint8_t>(mapped[i]);
    // The name is not terminated, so length is its only bound. The style flags are passed on
    // although the name already reflects them.
    return FontStyleRequest{m_buffer, length, request.bold, request.italic};
}

const char* mapFamilyToPostScriptName(const char* family, bool bold, bool italic)
{
    if (!family)
        return family;
    const char* mapped = lookUp(family, bold, italic);
    // Italic "Heiti TC" has a row but no such style, so the family name itself comes back. That
    // pointer is the caller's, while a mapped name is a static string.
    return mapped ? mapped : family;
}

} // namespace fontengine
