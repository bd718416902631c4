/*
 * Builds the list of fonts a script can see and answers whether a font has the glyphs for a text.
 * enumerateFonts walks the current movie and its imports, adds the fonts that registerFont stored
 * and, where allowed, those of the device, and sorts the result by name. fillFromCharacter turns a
 * font character into name, style, type and key; hasGlyphs goes the other way, from the object
 * back to a character, and then searches its code table or asks the renderer's face. The texts are
 * interned, which lets registerFont compare a type by pointer.
 */
#include "api/text/FontObject.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/util/ScopedLock.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/SCharacter.h"
#include "player/swf/FontTags.h"
#include "player/swf/ScriptPlayer.h"
#include "player/text/device/EFont.h"
#include "player/text/glyph/EngineFontFace.h"
#include "player/text/glyph/Glyphfield.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ArraySorter.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::MethodEnv;
using razuvez::String;

constexpr uint16_t kDefineFont2 = 48;
constexpr uint16_t kDefineFont3 = 75;
constexpr uint16_t kDefineFont4 = 91;
constexpr uint8_t kHasLayout = 0x80;
constexpr uint8_t kWideCodes = 0x04;
constexpr uint8_t kFontDataPresent = 0x04;
constexpr uint8_t kStyleBits = 0x03;
// Stands for a code without a glyph in both lookups; hasGlyphs stops at the first one.
constexpr uint32_t kNoGlyph = 0xFFFF;
constexpr const char* kUnnamedFontFile = "Builtin-Notdef";
// Indexed by the two style bits of the font flags, bit 0 for bold and bit 1 for italic, so 3 gives
// boldItalic. fontCharacter searches the same table to turn a style name back into bits, so the
// order must hold.
constexpr const char* kStyleNames[4] = {"regular", "bold", "italic", "boldItalic"};

String* internText(MethodEnv* env, const char* bytes, size_t length)
{
    razuvez::VmCore* core = env->core();
    return core->internStringObject(core->newStringFromUtf8(bytes, int32_t(length)));
}

// A DefineFont4 name ends at its NUL; DefineFont2 and 3 count theirs.
String* fontNameOf(const SCharacter& font, MethodEnv* env)
{
    const SCharacter::FontParts& parts = font.font;
    if (font.tagCode == kDefineFont4) {
        if (!(parts.fontFlags & kFontDataPresent))
            return nullptr;
        // The name starts at the second byte, and strnlen keeps the scan inside the body when no
        // NUL follows. An empty name is replaced by kUnnamedFontFile rather than refused, so such
        // a font still counts as named.
        const char* name = parts.bodyLength > 1 ? reinterpret_cast<const char*>(parts.body + 1) : "";
        const size_t length = strnlen(name, size_t(std::max(parts.bodyLength - 1, 0)));
        return internText(env, length ? name : kUnnamedFontFile, length ? length : strlen(kUnnamedFontFile));
    }
    if (!(parts.fontFlags & kHasLayout) || (font.tagCode != kDefineFont2 && font.tagCode != kDefineFont3))
        return nullptr;
    if (!parts.body || parts.bodyLength < 3)
        return nullptr;
    // Byte 2 counts the bytes of the name, which starts at byte 3. The count is cut to what the
    // body holds: with a body of 10 bytes and a count of 9, 7 bytes are read.
    const size_t length = std::min<size_t>(parts.body[2], size_t(parts.bodyLength - 3));
    return internText(env, reinterpret_cast<const char*>(parts.body + 3), length);
}

uint32_t readLittleEndian(const uint8_t* bytes, int32_t width)
{
    uint32_t value = 0;
    // Runs from the highest byte down: the bytes 34 12 (hex) give 0x12 first, then 0x1234.
    for (int32_t i = width - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

// Where the codes of a shape font's glyphs start in its data; -1 when it
// has no glyphs or the offset lies beyond the data.
int64_t codeTableOffset(const SCharacter* font)
{
    if (!font || font->kind != SCharacter::kFont)
        return -1;
    // Glyphs of this kind of font are looked up through the engine's face, so the 0 is not used as
    // an offset; it only lets hasGlyphs go on.
    if (font->tagCode == kDefineFont4)
        return 0;
    if (font->font.glyphCount == 0)
        return -1;
    const uint32_t offset = FontTags::codeTableOffset(*font);
    return offset == 0xffffffff || int64_t(offset) >= font->dataLength ? -1 : int64_t(offset);
}

// A binary search, which needs the codes in ascending order; the position of a code is the index
// of its glyph. With the codes 65, 66 and 70, a search for 70 tries position 1 (66, too low), then
// position 2, and returns 2.
uint32_t shapeGlyphForCode(const SCharacter& font, int64_t tableOffset, char16_t code)
{
    const SCharacter::FontParts& parts = font.font;
    const int32_t width = (parts.fontFlags & kWideCodes) ? 2 : 1;
    // The whole table must lie within the data before any code is read, since the search may touch
    // an entry anywhere in it.
    if (tableOffset + int64_t(parts.glyphCount) * width > font.dataLength)
        return kNoGlyph;
    const uint8_t* codes = font.data + tableOffset;
    int32_t low = 0, high = parts.glyphCount - 1;
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        const uint32_t found = readLittleEndian(codes + middle * width, width);
        if (found == code)
            return uint32_t(middle);
        if (found < code)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return kNoGlyph;
}

// The renderer keeps a font file's face; it is read under the renderer's lock.
uint32_t engineGlyphForCode(const SCharacter& font, char16_t code)
{
    const int32_t version = font.movie ? font.movie->swfVersion() : 0;
    Glyphfield* renderer = Glyphfield::instance(version);
    if (!renderer)
        return kNoGlyph;
    ScopedLock hold(renderer->rendererLock());
    EngineFontFace* face = EngineFontFace::of(font);
    return face ? face->glyphForCode(code) : kNoGlyph;
}

// None outside any movie's code, which no domain record then exempts.
SecurityContext* callerSecurity(MethodEnv* env)
{
    razuvez::CodeContext* code = env->core()->findCodeContext();
    return code ? PlayerCodeContext::from(code)->securityContext() : nullptr;
}

// The state handed through the void pointer of the font and movie walks. make is a function
// pointer because construct is private to FontObject and these free functions cannot name it;
// depth counts the import steps taken so far.
struct Collection {
    FontObject* (*make)(razuvez::Toplevel*);
    razuvez::ArrayObject* fonts;
    MethodEnv* env;
    int32_t depth;
};

void appendMovieFont(SCharacter* font, void* user);
void appendMovieFonts(ScriptPlayer* movie, void* user)
{
    auto* collection = static_cast<Collection*>(user);
    // Bounds the recursion, so that movies importing each other still come to an end. The depth is
    // raised before the imports and lowered after them, so that sibling imports start from the
    // same depth.
    if (!movie || collection->depth > ScriptPlayer::kMaxImportSteps)
        return;
    movie->forEachFont(false, appendMovieFont, collection);
    movie->forEachFont(true, appendMovieFont, collection);
    ++collection->depth;
    movie->forEachImportedMovie(appendMovieFonts, collection);
    --collection->depth;
}

void appendMovieFont(SCharacter* font, void* user)
{
    auto* collection = static_cast<Collection*>(user);
    FontObject* made = collection->make(collection->env->toplevel());
    made->fillFromCharacter(font, collection->env);
    if (made->isNamed()) {
        Atom value = made->toAtom();
        collection->fonts->push(&value, 1);
    }
}

void appendValues(razuvez::VmObject* table, razuvez::ArrayObject* fonts)
{
    // Index 0 both starts the walk and marks its end.
    for (int32_t index = table->nextIndex(0); index > 0; index = table->nextIndex(index)) {
        Atom value = table->valueAtIndex(index);
        fonts->push(&value, 1);
    }
}

} // namespace

FontObject::FontObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : razuvez::VmObject(dispatchTable, delegate)
{
}

FontObject::~FontObject()
{
    TVgc::GC::clearRCSlot(&m_key);
    TVgc::GC::clearRCSlot(&m_fontName);
    TVgc::GC::clearRCSlot(&m_fontType);
    TVgc::GC::clearRCSlot(&m_fontStyle);
}

razuvez::VmObject* FontObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra size is the room for the instance's script slots behind the native part: a total
    // of 96 bytes with 64 native ones would ask for 32 more.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        FontObject(table, classObject->prototype());
}

bool FontObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    razuvez::VmObject::gcTrace(gc, cursor);
    gc->markReference(m_key);
    gc->markReference(m_fontName);
    gc->markReference(m_fontType);
    gc->markReference(m_fontStyle);
    return false;
}

FontObject* FontObject::construct(razuvez::Toplevel* toplevel)
{
    razuvez::VmObject* fontClass = PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_text_Font);
    Atom argv[1] = {fontClass->toAtom()};
    return static_cast<FontObject*>(razuvez::atomObject(fontClass->construct(0, argv)));
}

// The slot must be a field of this object, because the barrier is told that this object holds the
// reference.
void FontObject::setText(String** slot, String* value) { TVgc::GC::writeBarrierRC(gc(), this, slot, value); }

void FontObject::fillFromCharacter(const SCharacter* font, MethodEnv* env)
{
    if (!font || font->kind != SCharacter::kFont)
        return;
    razuvez::VmCore* core = env->core();
    String* name = fontNameOf(*font, env);
    String* style = core->internCString(kStyleNames[font->font.fontFlags & kStyleBits]);
    setText(&m_fontStyle, style);
    // Style and type are set even for a font without a readable name, while name and key are set
    // together, so an object with a key has all four texts. The name Demo with style bits 1 gives
    // the key "Demo bold".
    if (name) {
        setText(&m_fontName, name);
        String* spaced = core->concatStrings(name, core->internCString(" "));
        setText(&m_key, core->internStringObject(core->concatStrings(spaced, style)));
    }
    setText(&m_fontType, core->internCString(font->tagCode == kDefineFont4 ? "embeddedCFF" : "embedded"));
}

// Without a font character bound to the class the texts stay null; the getter then returns null
// and looks again at its next call.
void FontObject::fillFromClass(MethodEnv* env)
{
    auto* toplevel = PlayerToplevel::from(env->toplevel());
    fillFromCharacter(toplevel->findSymbolForClass(traits(), SCharacter::kFont), env);
}

String* FontObject::getFontName(FontObject* self, MethodEnv* env)
{
    if (!self->m_fontName)
        self->fillFromClass(env);
    return self->m_fontName;
}

String* FontObject::getFontStyle(FontObject* self, MethodEnv* env)
{
    if (!self->m_fontStyle)
        self->fillFromClass(env);
    return self->m_fontStyle;
}

String* FontObject::getFontType(FontObject* self, MethodEnv* env)
{
    if (!self->m_fontType)
        self->fillFromClass(env);
    return self->m_fontType;
}

const SCharacter* FontObject::fontCharacter(MethodEnv* env)
{
    auto* toplevel = PlayerToplevel::from(env->toplevel());
    if (const SCharacter* bound = toplevel->findSymbolForClass(traits(), SCharacter::kFont))
        return bound;
    // Device fonts made by enumerateFonts have no key, so unless their class is bound to a
    // character they end here with null, and hasGlyphs answers false.
    const ScriptPlayer* movie = m_key ? toplevel->currentScriptPlayer() : nullptr;
    if (!movie || !m_fontName || !m_fontStyle)
        return nullptr;
    const std::string name = razuvez::StringUtf8View(m_fontName).c_str();
    const std::string style = razuvez::StringUtf8View(m_fontStyle).c_str();
    uint8_t bits = 0;
    for (uint8_t i = 0; i < 4; ++i) {
        if (style == kStyleNames[i])
            bits = i;
    }
    const bool cff = razuvez::StringUtf8View(m_fontType).c_str() == std::string("embeddedCFF");
    return cff ? movie->findCffFont(name.c_str(), bits) : movie->findFont(name.c_str(), bits, false);
}

bool FontObject::hasGlyphs(FontObject* self, String* text, MethodEnv* env)
{
    requireArgument(text, "string", env);
    const SCharacter* font = self->fontCharacter(env);
    const int64_t tableOffset = codeTableOffset(font);
    if (tableOffset < 0)
        return false;
    // An empty text misses no glyph, so it gives true for a font that got this far. Each UTF-16
    // unit is looked up by itself.
    for (int32_t i = 0; i < text->length(); ++i) {
        const char16_t unit = text->charCodeAtIndex(i);
        const uint32_t glyph = font->tagCode == kDefineFont4 ? engineGlyphForCode(*font, unit)
                                                             : shapeGlyphForCode(*font, tableOffset, unit);
        if (glyph == kNoGlyph)
            return false;
    }
    return true;
}

razuvez::VmObject* FontObject::enumerateFonts(razuvez::VmObject*, bool deviceFonts, MethodEnv* env)
{
    razuvez::Toplevel* base = env->toplevel();
    auto* toplevel = PlayerToplevel::from(base);
    razuvez::ArrayObject* fonts = razuvez::ArrayClass::of(base)->newArray(0);
    Collection collection{&FontObject::construct, fonts, env, 0};
    appendMovieFonts(toplevel->currentScriptPlayer(), &collection);
    appendValues(toplevel->registeredFonts(false, env), fonts);
    appendValues(toplevel->registeredFonts(true, env), fonts);
    CorePlayer* player = toplevel->playerCore()->player();
    // Whether device fonts may be listed depends on the security context of the calling code,
    // which is looked up only when they are wanted. The objects made here get a name, a style and
    // a type, but no key.
    if (deviceFonts && !player->globals()->isDeviceFontEnumerationDisabled(callerSecurity(env))) {
        std::vector<std::string> families;
        EFont::listDeviceFamilies(families);
        razuvez::VmCore* core = env->core();
        for (const std::string& family : families) {
            FontObject* font = construct(base);
            font->setText(&font->m_fontName, internText(env, family.data(), family.size()));
            font->setText(&font->m_fontStyle, core->internCString("regular"));
            font->setText(&font->m_fontType, core->internCString("device"));
            Atom value = font->toAtom();
            fonts->push(&value, 1);
        }
    }
    razuvez::ArraySorter::sortOn(base, fonts->toAtom(), env->core()->internCString("fontName")->toAtom(),
                                 razuvez::intAtom(razuvez::ArraySorter::kCaseInsensitive));
    return fonts;
}

void FontObject::registerFont(razuvez::VmObject*, razuvez::VmObject* font, MethodEnv* env)
{
    requireArgument(font, "font", env);
    auto* toplevel = PlayerToplevel::from(env->toplevel());
    auto* fontClass = static_cast<razuvez::ClassClosure*>(font);
    // Looked up before the instance is made, so that a class without a font character is refused
    // before its constructor runs.
    const SCharacter* character = toplevel->findSymbolForClass(fontClass->instanceTraits(), SCharacter::kFont);
    if (!character)
        toplevel->throwArgumentErrorCString(1508, "font");
    auto* apiFont = static_cast<razuvez::ClassClosure*>(toplevel->apiClass(classes::zephyl_text_Font));
    // The class comes from script, so its instance is coerced to Font first; the static_cast below
    // checks nothing.
    Atom made = apiFont->coerce(fontClass->constructObject()->toAtom());
    auto* self = static_cast<FontObject*>(razuvez::atomObject(made));
    self->fillFromCharacter(character, env);
    if (!self->m_key)
        return;
    const bool cff = self->m_fontType == env->core()->internCString("embeddedCFF");
    razuvez::VmObject* table = toplevel->registeredFonts(cff, env);
    // The table keeps one entry per name and style: a second font registered under the same key
    // replaces the first.
    table->deleteByAtom(self->m_key->toAtom());
    table->setByAtom(self->m_key->toAtom(), made);
}

} // namespace coreplayer::api
