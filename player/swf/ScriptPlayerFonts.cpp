/*
 * Registers fonts by name and style and finds them again, with separate tables for ordinary and
 * CFF fonts. Name and style are folded into one string key by fontKey, which registration and
 * lookup must share. findFont asks the movie's own table first, then the movies it imported, and
 * last the fonts script registered in the toplevel. When fallback is allowed, other styles of the
 * same name are tried in the order of kFallbackOrder.
 */
#include <cstring>
#include <string>

#include "player/core/player/CorePlayer.h"
#include "player/core/util/CStrings.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/SCharacter.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/core/VmObject.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

// These bits also index kFallbackOrder, so masking with them must leave a value from 0 to 3.
constexpr uint8_t kStyleBits = ScriptPlayer::kFontBold | ScriptPlayer::kFontItalic;
constexpr uint8_t kKeyStyleBits = kStyleBits | ScriptPlayer::kFontThirdFlag;
constexpr int32_t kFirstFallbackVersion = 9;

// The styles tried, in order, for each style asked for.
constexpr uint8_t kFallbackOrder[4][4] = {
    {0, 1, 2, 3}, // regular: bold, italic, bold-italic
    {1, 0, 3, 2}, // bold: regular, bold-italic, italic
    {2, 0, 3, 1}, // italic: regular, bold-italic, bold
    {3, 0, 1, 2}, // bold-italic: regular, bold, italic
};

// The style names of script's Font, which key the fonts script registered.
constexpr const char* kScriptStyleNames[4] = {"regular", "bold", "italic", "boldItalic"};

// The style becomes the key's first character. Adding 32 keeps it from being a zero byte, which
// would end the C string before the name: style 0 of "Sans" gives " Sans", style 1 gives "!Sans".
std::string fontKey(const char* name, uint8_t style)
{
    std::string key(1, char(32 + (style & kKeyStyleBits)));
    key += name;
    return key;
}

struct FontSearch {
    const char* name;
    uint8_t style;
    bool allowFallback;
    int32_t depth;
    SCharacter* found;
};

// The first font registered under a key stays; later ones are refused with false. The table holds
// on to the key pointer, so it gets a copy of its own.
bool registerIn(StringHashTable& table, const char* name, uint8_t style, SCharacter* font)
{
    const std::string key = fontKey(name, style);
    void* existing = nullptr;
    if (table.lookup(key.c_str(), &existing))
        return false;
    char* owned = duplicateCString(key.c_str());
    if (table.insert(owned, font))
        return true;
    TVgc::systemFree(owned);
    return false;
}

} // namespace

bool ScriptPlayer::registerFontName(const char* name, uint8_t style, SCharacter* font)
{
    return registerIn(m_fontTable, name, style, font);
}

bool ScriptPlayer::registerCffFontName(const char* name, uint8_t style, SCharacter* font)
{
    return registerIn(m_cffFontTable, name, style, font);
}

// Only the exact style in this movie counts here: there is no fallback and no search of imported
// movies.
SCharacter* ScriptPlayer::findCffFont(const char* name, uint8_t style) const
{
    void* value = nullptr;
    if (!name || !m_cffFontTable.lookup(fontKey(name, style).c_str(), &value))
        return nullptr;
    return static_cast<SCharacter*>(value);
}

void ScriptPlayer::forEachFont(bool cff, FontVisitor visit, void* user) const
{
    // The table's walk passes on a single user pointer, so the visitor and its own argument travel
    // together. The struct lives on the stack and serves only during the call.
    struct Walk {
        FontVisitor visit;
        void* user;
    } walk{visit, user};
    (cff ? m_cffFontTable : m_fontTable).forEach(
        [](void* font, void* user) {
            auto* w = static_cast<Walk*>(user);
            w->visit(static_cast<SCharacter*>(font), w->user);
        },
        &walk);
}

void ScriptPlayer::forEachImportedMovie(MovieVisitor visit, void* user) const
{
    struct Walk {
        MovieVisitor visit;
        void* user;
    } walk{visit, user};
    m_importedMovies.forEach(
        [](void* movie, void* user) {
            auto* w = static_cast<Walk*>(user);
            w->visit(static_cast<ScriptPlayer*>(movie), w->user);
        },
        &walk);
}

SCharacter* ScriptPlayer::findFont(const char* name, uint8_t style, bool allowFallback) const
{
    if (SCharacter* font = findFontIn(name, style, allowFallback, 0))
        return font;
    return findRegisteredFont(name, style, allowFallback);
}

// Fonts script registered live in the toplevel of the movie's script
// environment, keyed by name, a space and the style's name.
SCharacter* ScriptPlayer::findRegisteredFont(const char* name, uint8_t style, bool allowFallback) const
{
    // Only movies running script 3 have such fonts. Each later step yields null if the one before
    // did, so a missing player, core or environment simply means no font.
    PlayerVmCore* core = m_runsScript3 && m_player && name ? m_player->vmCore() : nullptr;
    const MovieScriptEnv* env = core ? core->findMovieScriptEnv(&m_scriptSide) : nullptr;
    PlayerToplevel* toplevel = env ? env->toplevel() : nullptr;
    razuvez::VmObject* table = toplevel ? toplevel->registeredFontsIfAny(false) : nullptr;
    if (!table)
        return nullptr;
    const uint8_t* order = kFallbackOrder[style & kStyleBits];
    // Unlike findFontIn, this fallback does not depend on the movie's version. Bold without
    // fallback tries just "Sans bold"; with it, "Sans regular", "Sans boldItalic" and "Sans
    // italic" follow.
    for (int32_t i = 0; i < (allowFallback ? 4 : 1); ++i) {
        const std::string key = std::string(name) + " " + kScriptStyleNames[order[i]];
        razuvez::String* interned = core->internStringObject(core->newStringFromUtf8(key.data(), int32_t(key.size())));
        const razuvez::Atom font = table->getByAtom(interned->toAtom());
        if (!razuvez::isObjectAtom(font))
            continue;
        if (SCharacter* record = toplevel->findSymbolForClass(razuvez::atomObject(font)->traits(), SCharacter::kFont))
            return record;
    }
    return nullptr;
}

// A fallback style in this movie beats the exact style in an imported one, because the own table
// is tried through before any import. Below version 9 neither fallback nor imports take part.
SCharacter* ScriptPlayer::findFontIn(const char* name, uint8_t style, bool allowFallback, int32_t depth) const
{
    if (!name || depth > kMaxImportSteps)
        return nullptr;
    const bool fallback = allowFallback && swfVersion() >= kFirstFallbackVersion;
    const uint8_t* order = kFallbackOrder[style & kStyleBits];
    for (int32_t i = 0; i < (fallback ? 4 : 1); ++i) {
        void* value = nullptr;
        // The third flag is carried into each candidate, so fallback changes bold and italic but
        // never that flag.
        if (m_fontTable.lookup(fontKey(name, uint8_t(order[i] | (style & kFontThirdFlag))).c_str(), &value))
            return static_cast<SCharacter*>(value);
    }
    if (swfVersion() < kFirstFallbackVersion)
        return nullptr;
    // The caller's allowFallback is passed on, not the local result, since each movie tests its
    // own version.
    FontSearch search{name, style, allowFallback, depth + 1, nullptr};
    m_importedMovies.forEachUntil(
        [](const void*, void* movie, void* user) -> int32_t {
            auto* s = static_cast<FontSearch*>(user);
            s->found = static_cast<ScriptPlayer*>(movie)->findFontIn(s->name, s->style, s->allowFallback, s->depth);
            return s->found ? 0 : 1;
        },
        &search);
    return search.found;
}

} // namespace coreplayer
