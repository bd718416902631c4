/*
 * Chooses the device face for a character format and holds it with the style flags it was made
 * for. platformFont picks the modern or legacy name, maps it to a comma-separated list and asks
 * findOrCreateUIFont for each candidate, then for a fallback family. That goes through the
 * player's DeviceFaceCache before createUIFont makes a face. Changing the names drops the held
 * face, as does resetPlatformFont. A new pixel size, language or version in the request does not,
 * because only the style flags are compared.
 */
#include "platform/ios/text/CTEFont.h"

#include <cmath>
#include <string>

#include "platform/ios/text/DeviceFaceCache.h"
#include "platform/ios/text/FontNameMapping.h"
#include "player/text/device/ECharFormat.h"
#include "player/text/fontengine/font/device/FamilyNameMapper.h"

namespace vyr {

using coreplayer::ECharFormat;

namespace {

constexpr size_t kMaxCandidateLength = 255;

bool isUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = uint8_t(text[i]);
        size_t extra = 0;
        if (lead >= 0xC2 && lead < 0xE0)
            extra = 1;
        else if (lead >= 0xE0 && lead < 0xF0)
            extra = 2;
        else if (lead >= 0xF0 && lead < 0xF5)
            extra = 3;
        else if (lead >= 0x80)
            return false;
        // A sequence must end inside the text: with 4 bytes, a three-byte lead at index 2 gives 2
        // + 2 >= 4 and fails, while at index 1 it fits. For a single byte the added 1 keeps the
        // test from failing.
        if (i + extra >= text.size() + (extra == 0 ? 1 : 0))
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((uint8_t(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        // Overlong forms and surrogates are no text.
        const uint8_t second = extra ? uint8_t(text[i + 1]) : 0;
        // ED A0 80 would be the surrogate U+D800, and F4 followed by 90 or more would lie beyond
        // U+10FFFF.
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
            (lead == 0xF4 && second >= 0x90))
            return false;
        i += extra + 1;
    }
    return true;
}

} // namespace

void CTEFont::setName(const char* name, int32_t swfVersion)
{
    m_uiFont.reset();
    setNameForVersion(name, swfVersion);
}

// The other font's face is not taken over; the next platformFont finds one for the copied names.
void CTEFont::copyFrom(const EFont& other)
{
    copyNames(other);
    m_uiFont.reset();
}

int32_t CTEFont::styleOf(uint32_t styleFlags)
{
    return (styleFlags & ECharFormat::kBold ? DeviceFaceCache::kBoldStyle : 0) |
           (styleFlags & ECharFormat::kItalic ? DeviceFaceCache::kItalicStyle : 0);
}

double CTEFont::pixelSize(int32_t size, const SizeRules& rules)
{
    // Integer division drops the fraction: -12 gives 12, and 125 tenths give 12 too. The factor
    // test below also keeps a factor of 0 from dividing.
    int32_t magnitude = size < 0 ? -size : size / 10;
    if (rules.outlines && rules.swfVersion >= 13 && rules.antialiasFactor >= 1)
        magnitude /= rules.antialiasFactor;
    // Converted as a copy, since the rules are const.
    coreplayer::MATRIX matrix = rules.deviceMatrix;
    double result;
    if (rules.swfVersion > 7 && rules.swf8Rules) {
        coreplayer::MATRIX::toFloat(matrix);
        result = double(std::lrintf(float(magnitude) * matrix.fd()));
    } else {
        coreplayer::MATRIX::toFixed(matrix);
        // Widened to 64 bits so the product cannot overflow 32. In 16.16 a factor of 98304 is 1.5
        // and turns 12 into 18.
        result = double(int64_t(magnitude) * matrix.d / 65536);
    }
    // A size of 5 tenths has magnitude 0 and becomes one pixel from version 8 on; older versions
    // keep 0.
    if (result == 0 && rules.swfVersion > 7)
        result = 1.0;
    return result;
}

std::shared_ptr<const host::UIFont> CTEFont::createUIFont(const std::string& name, int32_t style, int32_t size)
{
    const std::string face = fontengine::mapFamilyToPostScriptName(name.c_str(), style & DeviceFaceCache::kBoldStyle,
                                                                   style & DeviceFaceCache::kItalicStyle);
    // The mapped name is the one handed to fontWithName, so it is the one checked.
    if (!isUtf8(face))
        return nullptr;
    if (std::shared_ptr<const host::UIFont> font = host::UIFont::fontWithName(face, size))
        return font;
    return host::UIFont::systemFontOfSize(size);
}

std::shared_ptr<const host::UIFont> CTEFont::findOrCreateUIFont(DeviceFaceCache& cache, const std::string& name,
                                                                int32_t size, int32_t style)
{
    if (!isUtf8(name))
        return nullptr;
    if (std::shared_ptr<const host::UIFont> cached = cache.find(name, float(size), style))
        return cached;
    std::shared_ptr<const host::UIFont> made = createUIFont(name, style, size);
    // Kept under the name asked for, even when the face is the system's, so a family the device
    // lacks is not looked up again while the entry lasts. A null is not kept.
    if (made)
        cache.insert(made, name, float(size), style);
    return made;
}

const char* CTEFont::fallbackFamily(const FaceRequest& request, uint32_t styleFlags)
{
    // Before version 6 the language plays no part; the style flag alone decides.
    if (request.swfVersion < 6)
        return styleFlags & ECharFormat::kLegacyBreakFont ? "Hiragino Kaku Gothic ProN" : "Times New Roman";
    switch (request.language) {
    case 2:
        return "Hiragino Kaku Gothic ProN";
    case 3:
        return "AppleGothic";
    case 4:
        return "Heiti SC";
    case 5:
        return "Heiti TC";
    default:
        return "Times New Roman";
    }
}

std::shared_ptr<const host::UIFont> CTEFont::platformFont(DeviceFaceCache& cache, const FaceRequest& request)
{
    const uint32_t flags = owner()->styleFlags;
    if (m_uiFont && m_uiFontFlags == flags)
        return m_uiFont;
    const int32_t size = int32_t(request.pixelSize);
    const int32_t style = styleOf(flags);
    const std::string& name = request.swfVersion > 5 ? modernName() : legacyName();
    const std::string list = mapGenericFontName(name.c_str());
    std::shared_ptr<const host::UIFont> found;
    // For "Foo,Arial" the starts are 0, 4 and 10, and 10 is past the size of 9. A candidate the
    // device lacks still gets the system's face, so the walk goes on only past empty candidates
    // and those that give null.
    for (size_t start = 0; start <= list.size() && !found;) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        const std::string candidate = list.substr(start, std::min(comma - start, kMaxCandidateLength));
        if (!candidate.empty())
            found = findOrCreateUIFont(cache, candidate, size, style);
        start = comma + 1;
    }
    if (!found)
        found = findOrCreateUIFont(cache, fallbackFamily(request, flags), size, style);
    setPlatformFont(found, flags);
    return m_uiFont;
}

// The owner's metrics are dropped only when the face differs from the held one. After setName or
// copyFrom the held face is null, so the next face found invalidates them.
void CTEFont::setPlatformFont(std::shared_ptr<const host::UIFont> font, uint32_t flags)
{
    if (font == m_uiFont)
        return;
    m_uiFont = std::move(font);
    m_uiFontFlags = flags;
    owner()->invalidateMetrics();
}

} // namespace vyr
