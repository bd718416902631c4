/*
 * Finds the font-engine font for a font description and reads its measurements. resolveEngineFont
 * walks the name list, sends a name to embeddedEngineFont or deviceFont according to the
 * description's lookup, and ends at the host's fallback. readEngineFontMetrics starts from that
 * result and uses the font's client data to tell whether the numbers must be read under the
 * renderer's lock. The other two entry points answer for a single name: they neither split on
 * commas nor fall back.
 */
#include "api/text/engine/EngineFontResolver.h"

#include <cstring>
#include <string>
#include <string_view>

#include "api/text/engine/FontDescriptionObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/util/ScopedLock.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/SCharacter.h"
#include "player/swf/ScriptPlayer.h"
#include "player/text/FontEngineHost.h"
#include "player/text/device/EFont.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/device/FontLibraryContext.h"
#include "player/text/glyph/EngineFontFace.h"
#include "player/text/glyph/Glyphfield.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

// Bits of the style byte given to findCffFont: plain is 0, bold italic is 1 | 2 = 3.
constexpr uint8_t kBoldBit = 1;
constexpr uint8_t kItalicBit = 2;

// Each pointer on the way is dereferenced, so env must belong to a toplevel with a player core and
// a player behind it.
FontEngineHost* hostOf(razuvez::MethodEnv* env)
{
    auto* toplevel = PlayerToplevel::from(env->toplevel());
    return FontEngineHost::instance(*toplevel->playerCore()->player()->globals(), env->toplevel());
}

// Takes no lock itself, so for an embedded face the caller must already hold the renderer's. The
// engine fills the fields through pointers, and the argument order matters: getBaselines gives
// left, bottom, right, top, while the struct declares left, right, bottom, top.
EngineFontMetrics metricsOf(const fontengine::FontObject* font)
{
    EngineFontMetrics metrics;
    metrics.unitsPerEm = int32_t(fontengine::getUnitsPerEm(font));
    fontengine::getStrikeoutMetrics(font, &metrics.strikeoutPosition, &metrics.strikeoutSize);
    fontengine::getUnderlineMetrics(font, &metrics.underlinePosition, &metrics.underlineThickness);
    fontengine::getBaselines(font, &metrics.emLeft, &metrics.emBottom, &metrics.emRight, &metrics.emTop);
    int32_t* sub = metrics.subscript;
    int32_t* super = metrics.superscript;
    fontengine::getSubscriptMetrics(font, &sub[0], &sub[1], &sub[2], &sub[3]);
    fontengine::getSuperscriptMetrics(font, &super[0], &super[1], &super[2], &super[3]);
    fontengine::getLineMetrics(font, &metrics.ascent, &metrics.descent, &metrics.lineGap);
    return metrics;
}

// The name is first mapped by the platform layer, then turned from UTF-8 into a script string and
// copied out as 16-bit units, the form the engine's request takes. The length passed counts those
// units, not UTF-8 bytes.
const fontengine::FontObject* deviceFont(const std::string& name, bool bold, bool italic, razuvez::MethodEnv* env)
{
    FontEngineHost* host = hostOf(env);
    const char* mapped = EFont::mapTextEngineName(name.c_str());
    razuvez::String* text = env->core()->newStringFromUtf8(mapped, int32_t(std::strlen(mapped)));
    std::u16string units;
    for (int32_t i = 0; i < text->length(); ++i)
        units.push_back(text->charCodeAtIndex(i));
    // The code is not handed on: callers go by the returned pointer alone.
    int32_t error = 0;
    return fontengine::resolveDeviceFont(&error, host->libraryContext(),
                                         {reinterpret_cast<const uint16_t*>(units.data()), int32_t(units.size()),
                                          bold ? 1 : 0, italic ? 1 : 0});
}

// Searches only the movie whose script is running; with no such movie the answer is null, the same
// as for a font that is not there.
SCharacter* embeddedFontCharacter(const std::string& name, bool bold, bool italic, razuvez::MethodEnv* env)
{
    const ScriptPlayer* movie = PlayerToplevel::from(env->toplevel())->currentScriptPlayer();
    const uint8_t style = uint8_t((bold ? kBoldBit : 0) | (italic ? kItalicBit : 0));
    return movie ? movie->findCffFont(name.c_str(), style) : nullptr;
}

// The renderer keeps a DefineFont4 record's face; it is read under its lock.
bool readEmbeddedMetrics(const SCharacter& character, EngineFontMetrics* metrics)
{
    // A record without a movie asks for the renderer with version 0.
    Glyphfield* renderer = Glyphfield::instance(character.movie ? character.movie->swfVersion() : 0);
    if (!renderer)
        return false;
    // Held until return, so that finding the face and copying all its numbers happen under one
    // hold. Only plain integers leave.
    ScopedLock hold(renderer->rendererLock());
    EngineFontFace* face = EngineFontFace::of(character);
    if (!face || !face->font())
        return false;
    // A null pointer asks just whether the face has a font, as hasEmbeddedEngineFont does.
    if (metrics)
        *metrics = metricsOf(face->font());
    return true;
}

// The engine's font of a DefineFont4 record, made with the record's face
// under the renderer's lock; its client data is the record.
fontengine::FontObject* embeddedEngineFont(const std::string& name, bool bold, bool italic, razuvez::MethodEnv* env)
{
    SCharacter* character = embeddedFontCharacter(name, bold, italic, env);
    if (!character)
        return nullptr;
    Glyphfield* renderer = Glyphfield::instance(character->movie ? character->movie->swfVersion() : 0);
    if (!renderer)
        return nullptr;
    // Covers making the face, not later use of the font. That is why readEngineFontMetrics goes
    // back through the record and takes the lock again before it reads.
    ScopedLock hold(renderer->rendererLock());
    EngineFontFace* face = EngineFontFace::of(*character);
    return face ? const_cast<fontengine::FontObject*>(face->font()) : nullptr;
}

// Strips the space character only, not tabs or line ends. The result is a view into the caller's
// text, which must outlive it; a name of nothing but spaces becomes empty.
std::string_view trimmed(std::string_view name)
{
    while (!name.empty() && name.front() == ' ')
        name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    return name;
}

} // namespace

EngineFontMetrics readEngineFontMetrics(const FontDescriptionObject* description, razuvez::MethodEnv* env)
{
    const fontengine::FontObject* font = resolveEngineFont(description, env);
    // Client data picks the path. A record other than the fallback's marks an embedded font; null,
    // or the fallback's own record, goes on to metricsOf without the renderer's lock.
    const auto* record = static_cast<const SCharacter*>(font->clientData);
    EngineFontMetrics metrics;
    // A DefineFont4 face is read under the renderer's lock; device fonts and
    // the built-in font are the host's.
    if (record && record != hostOf(env)->fallbackFontCharacter() && readEmbeddedMetrics(*record, &metrics))
        return metrics;
    return metricsOf(font);
}

fontengine::FontObject* resolveEngineFont(const FontDescriptionObject* description, razuvez::MethodEnv* env)
{
    FontEngineHost* host = hostOf(env);
    fontengine::FontObject* found = nullptr;
    // No description, or one whose name was never set, goes straight to the fallback font.
    if (description && description->fontName()) {
        // Copied into a string of its own because the UTF-8 view ends with this statement, while
        // rest keeps pointing into the text for the whole loop.
        const std::string names = razuvez::StringUtf8View(description->fontName()).c_str();
        const bool embedded = description->fontLookup() == FontDescriptionObject::kEmbeddedCff;
        std::string_view rest = names;
        // One pass for each name, ending at the first font found. For "A, ,B" the passes see "A",
        // then an empty name that is skipped, then "B", where no comma is left and the loop ends.
        // An empty list makes one pass and finds nothing. Bold and italic are the same for every
        // name tried.
        while (!found) {
            const size_t comma = rest.find(',');
            const std::string name(trimmed(rest.substr(0, comma)));
            if (!name.empty()) {
                found = embedded ? embeddedEngineFont(name, description->bold(), description->italic(), env)
                                 : const_cast<fontengine::FontObject*>(
                                       deviceFont(name, description->bold(), description->italic(), env));
            }
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
    }
    // Raised only after the names are freed: a raise leaves by a long jump.
    return found ? found : host->fallbackFont(env->toplevel());
}

// The name is taken whole, so "A,B" is looked up as one name with a comma in it.
bool hasEmbeddedEngineFont(razuvez::String* name, bool bold, bool italic, razuvez::MethodEnv* env)
{
    SCharacter* character = embeddedFontCharacter(razuvez::StringUtf8View(name).c_str(), bold, italic, env);
    return character && readEmbeddedMetrics(*character, nullptr);
}

// Here too the name is not a list. A null result is passed on rather than replaced by the
// fallback, and isDeviceFontCompatible turns it into false.
const fontengine::FontObject* findDeviceEngineFont(razuvez::String* name, bool bold, bool italic,
                                                   razuvez::MethodEnv* env)
{
    return deviceFont(razuvez::StringUtf8View(name).c_str(), bold, italic, env);
}

} // namespace coreplayer::api
