/*
 * Keeps the state that measuring and drawing text in device fonts rely on: the selected face, its
 * pixel size, the font engine's matching font and the open drawing context. selectFont works out
 * the size first, then the platform font, then the engine font, each step using the one before.
 * beginDraw and endDraw bracket the drawing, and outside them graphics() is null. Fonts found are
 * kept in a face cache, either given by the caller or acquired for the field's player.
 */
#include "platform/ios/text/CTEDevice.h"

#include <cmath>
#include <mutex>

#include "host/uikit/DeviceProfile.h"
#include "platform/ios/text/CTDrawingContext.h"
#include "platform/ios/text/CTEFont.h"
#include "platform/ios/text/DeviceFaceCache.h"
#include "platform/ios/text/DeviceGlyphImages.h"
#include "player/core/player/CorePlayer.h"
#include "player/render/surface/CGBitmapSurface.h"
#include "player/text/FontEngineHost.h"
#include "player/text/device/DeviceField.h"
#include "player/text/fontengine/font/device/FontLibraryContext.h"

namespace vyr {

using coreplayer::ECharFormat;

namespace {

// Expects well-formed UTF-8. The lead byte tells how many bytes follow and how many of its own
// bits count: E2 82 AC has two followers, keeps 0x2 of the lead and builds up 0x82, then 0x20AC.
std::u16string utf16Of(const std::string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = uint8_t(text[i]);
        const size_t extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        uint32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (size_t k = 1; k <= extra && i + k < text.size(); ++k)
            c = c << 6 | (uint8_t(text[i + k]) & 0x3F);
        i += extra + 1;
        // Code points past 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which
        // splits into 0xD83D and 0xDE00.
        if (c >= 0x10000) {
            out += char16_t(0xD800 + ((c - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

} // namespace

// m_sharedCache holds a cache only when it was acquired here, so the destructor never releases one
// the caller passed in. It is declared before m_cache, which reads it during initialisation.
CTEDevice::CTEDevice(coreplayer::DeviceField* field, DeviceFaceCache* cache)
    : EDevice(field)
    , m_sharedCache(cache ? nullptr : DeviceFaceCache::acquire(field ? field->corePlayer() : nullptr))
    , m_cache(cache ? cache : m_sharedCache)
    , m_fallbackLanguage(fallbackLanguageOf(preferredLanguage()))
{
}

CTEDevice::~CTEDevice() { DeviceFaceCache::release(m_sharedCache); }

const std::string& CTEDevice::preferredLanguage()
{
    // Workers draw text on their own threads: the first reader reads it.
    static const std::string language = [] {
        const std::vector<std::string>& languages = host::DeviceProfile::current().preferredLanguages;
        return languages.empty() ? std::string() : languages.front();
    }();
    return language;
}

std::string CTEDevice::fallbackLanguageOf(const std::string& preferred)
{
    // Compares whole tags without regard to letter case, so "ZH-hans" also becomes "zh-CN"; a tag
    // that matches neither form is returned unchanged.
    auto is = [&](const char* tag) {
        if (preferred.size() != std::char_traits<char>::length(tag))
            return false;
        for (size_t i = 0; i < preferred.size(); ++i) {
            if (std::tolower(uint8_t(preferred[i])) != std::tolower(uint8_t(tag[i])))
                return false;
        }
        return true;
    };
    if (is("zh-Hans"))
        return "zh-CN";
    if (is("zh-Hant"))
        return "zh-TW";
    return preferred;
}

void CTEDevice::setFallbackLanguage(const std::string& language) { m_fallbackLanguage = fallbackLanguageOf(language); }

void CTEDevice::selectFont(const ECharFormat& format, int32_t swfVersion)
{
    // An equal format costs nothing while the selection stands; endDraw clears the flag, so the
    // first selection after a bracket always does the full work.
    if (m_fontSelected && format.equals(m_selected))
        return;
    m_fontSelected = true;
    m_selected = format;
    EDevice::selectFont(format, swfVersion);
    coreplayer::DeviceField* owner = field();
    CTEFont::SizeRules rules;
    if (owner) {
        rules.outlines = owner->usesOutlines();
        rules.swfVersion = owner->contentSwfVersion();
        rules.antialiasFactor = antialiasFactor();
        rules.swf8Rules = coreplayer::MATRIX::playerUsesFloat(owner->corePlayer());
        rules.deviceMatrix = owner->deviceMatrix();
    }
    // Must come before the font lookups below, which are both made for this size. Without a field
    // the rules keep their defaults.
    m_pixelSize = CTEFont::pixelSize(m_selected.size, rules);
    const ECharFormat* remembered = m_cache->rememberedFormat();
    if (!remembered || !remembered->equalsIgnoringLink(m_selected))
        m_cache->rememberFormat(m_selected);
    if (mode() != kDeviceFonts)
        return;
    // The format's font is the device's: the factories are installed together.
    auto& font = static_cast<CTEFont&>(m_selected.font());
    m_uiFont = font.platformFont(*m_cache, {swfVersion, m_pixelSize, owner ? owner->fontBreakMode() : 0});
    findEngineFont(CTEFont::styleOf(m_selected.styleFlags));
}

// Clears the old font first, so that with no platform font or no engine it stays null, and
// layoutRun then gives an empty run of width 0.
void CTEDevice::findEngineFont(int32_t style)
{
    m_engineFont = nullptr;
    if (!m_uiFont)
        return;
    const float size = float(m_pixelSize);
    if ((m_engineFont = m_cache->engineFontOf(m_uiFont.get(), style, size)))
        return;
    coreplayer::FontEngineHost* engine = m_cache->engine();
    if (!engine)
        return;
    const int32_t bold = m_selected.styleFlags & ECharFormat::kBold ? 1 : 0;
    const int32_t italic = m_selected.styleFlags & ECharFormat::kItalic ? 1 : 0;
    // The face's own family is tried first, and Helvetica only when the engine has no font for it.
    for (const std::string& family : {m_uiFont->familyName(), std::string("Helvetica")}) {
        // The request holds a bare pointer into this string, so it has to stay alive until the
        // call returns.
        const std::u16string name = utf16Of(family);
        int32_t error = 0;
        m_engineFont = fontengine::resolveDeviceFont(
            &error, engine->libraryContext(),
            {reinterpret_cast<const uint16_t*>(name.data()), int32_t(name.size()), bold, italic});
        if (m_engineFont)
            break;
    }
    m_cache->setEngineFont(m_uiFont.get(), style, size, m_engineFont);
}

// Leaves the outputs untouched without a face, so the caller's values stand. Fractions are cut off
// one by one: ascender 14.7 and descender -3.9 give 14 and 3.
void CTEDevice::getFontMetrics(int32_t& ascent, int32_t& descent, int32_t& halfExtent)
{
    if (!m_uiFont)
        return;
    ascent = int32_t(float(m_uiFont->ascender()));
    descent = int32_t(float(std::fabs(m_uiFont->descender())));
    halfExtent = int32_t(float(m_uiFont->pointSize()));
}

void CTEDevice::beginDraw(coreplayer::DrawingContext* context)
{
    begin();
    // Only the first context of a bracket is taken: a nested call still counts in begin() but
    // neither replaces the context nor saves the state again. The cast below relies on contexts in
    // this mode being CTDrawingContext objects.
    if (mode() != kDeviceFonts || !context || m_drawing)
        return;
    m_drawing = static_cast<CTDrawingContext*>(context);
    if (host::BitmapDrawingContext* cg = graphics()) {
        cg->save();
        m_stateSaved = true;
    }
}

void CTEDevice::endDraw()
{
    const bool deviceMode = mode() == kDeviceFonts;
    if (!end() || !deviceMode)
        return;
    // Undoes the one save made in beginDraw, and with it the clips set in between. m_stateSaved
    // prevents a restore that has no matching save.
    if (host::BitmapDrawingContext* cg = graphics(); cg && m_stateSaved) {
        cg->flush();
        cg->restore();
    }
    m_stateSaved = false;
    m_drawing = nullptr;
    m_fontSelected = false;
}

// A non-null result also proves that m_drawing is set, which the drawing methods count on when
// they read its origin.
host::BitmapDrawingContext* CTEDevice::graphics() const
{
    return m_drawing && m_drawing->surface() ? m_drawing->surface()->cgContext() : nullptr;
}

} // namespace vyr
