/*
 * Resolves a StageText's family, weight and slant to a face name, and that name with a size to a
 * font object. The application's own font files are registered once per process and looked up
 * first; the result then passes through the generic-name mapping and the device's table, and last
 * through the faces the platform lists for the family.
 */
#include "platform/ios/stagetext/StageTextFont.h"

#include <cctype>
#include <cmath>
#include <initializer_list>
#include <mutex>

#include "host/bundle/Bundle.h"
#include "host/fonttables/FontTables.h"
#include "host/uikit/UIFont.h"
#include "platform/ios/text/FontNameMapping.h"
#include "player/text/fontengine/font/device/FamilyNameMapper.h"

namespace vyr {

namespace {

bool equalsNoCase(const std::string& a, const char* b)
{
    const std::string other(b);
    if (a.size() != other.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts matter: tolower is undefined for a negative char, which bytes beyond ASCII can
        // be.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(other[i])))
            return false;
    }
    return true;
}

bool containsAny(const std::string& name, std::initializer_list<const char*> parts)
{
    for (const char* part : parts) {
        if (name.find(part) != std::string::npos)
            return true;
    }
    return false;
}

// The system face's name as a family the device's table knows.
std::string systemFamily()
{
    std::string name = host::UIFont::systemFontOfSize(12)->fontName();
    if (equalsNoCase(name, ".HelveticaNeueUI") || equalsNoCase(name, ".HelveticaNeueInterface-Regular"))
        name = "Helvetica Neue";
    if (equalsNoCase(name, ".SFUIText") || equalsNoCase(name, ".SFUIText-Regular"))
        name = "SFUIText";
    return name;
}

} // namespace

void AppFontMap::fill(const host::Bundle& bundle)
{
    for (const std::string& entry : bundle.settingsList("UIAppFonts")) {
        if (entry.find('.') == std::string::npos)
            continue;
        const std::optional<std::string> path = bundle.resourcePath(entry);
        if (!path)
            continue;
        // The map is keyed by the family read from the file, not by the entry's name, and a file
        // that yields no names adds nothing.
        if (const auto names = host::FontTables::current().addFontFile(*path))
            m_faces[names->family] = names->face;
    }
}

std::optional<std::string> AppFontMap::faceOf(const std::string& family) const
{
    auto found = m_faces.find(family);
    if (found == m_faces.end())
        return std::nullopt;
    return found->second;
}

const AppFontMap& AppFontMap::shared()
{
    static AppFontMap map;
    static std::once_flag filled;
    // Concurrent first callers wait here until the map is filled. The fill runs once, so with no
    // current bundle at that moment the map stays empty for the process.
    std::call_once(filled, [] {
        if (const host::Bundle* bundle = host::Bundle::current())
            map.fill(*bundle);
    });
    return map;
}

std::string StageTextFont::faceName(const AppFontMap& appFonts, const std::string& family, bool bold, bool italic)
{
    std::string name = family;
    if (!name.empty()) {
        if (const auto face = appFonts.faceOf(name))
            name = *face;
    }
    if (name.empty())
        name = systemFamily();
    const std::string mapped = mapGenericFontName(name.c_str());
    std::string face = fontengine::mapFamilyToPostScriptName(mapped.c_str(), bold, italic);
    // An unchanged name is the sign that the table had no styled face to offer. A plain request
    // skips the search and keeps what the table gave.
    if ((bold || italic) && face == mapped) {
        // A family the table lacks: the first of its faces whose name tells
        // the same weight and slant.
        const int32_t wanted = (bold ? 1 : 0) + (italic ? 2 : 0);
        for (const std::string& candidate : host::UIFont::fontNamesForFamilyName(mapped)) {
            const int32_t weight = containsAny(candidate, {"Bold", "Wide", "Medium", "Black"}) ? 1 : 0;
            const int32_t style = containsAny(candidate, {"Italic", "Oblique"}) ? 2 : 0;
            // Weight counts 1 and slant 2, so the sum must match exactly: for italic alone (2), a
            // face ending in "MediumItalic" sums to 3 and is passed over. Without a match the face
            // stays the mapped name.
            if (weight + style == wanted) {
                face = candidate;
                break;
            }
        }
    }
    return face;
}

int32_t StageTextFont::pointSize(int32_t fontSize, double screenScale, double deviceScale)
{
    // The inner cast drops the fraction before scaling, and the 0.5 then rounds. Size 25 with both
    // scales 2 gives 12, then 24.5, then 24.
    return int32_t(std::trunc(double(int32_t(fontSize / screenScale)) * deviceScale + 0.5));
}

std::shared_ptr<const host::UIFont> StageTextFont::font(const std::string& faceName, int32_t pointSize)
{
    if (auto made = host::UIFont::fontWithName(faceName, pointSize))
        return made;
    return host::UIFont::systemFontOfSize(pointSize);
}

} // namespace vyr
