/*
 * Turns font tags into character records and registers font names with the movie. handle picks a
 * reader by tag code; the readers that define a font get their record from newFont and then take
 * the fields in tag order from the thread's stream. DefineFont2 and DefineFont3 share one path:
 * name, glyph count, offset table check, setCharacterData, then readKerning, which works on the
 * record's data and no longer on the stream. The info tags instead look up a font record that
 * already exists and add to it.
 */
#include "player/swf/FontTags.h"

#include <cstring>
#include <string>

#include "player/core/player/CorePlayer.h"
#include "player/display/FontKerning.h"
#include "player/display/SCharacter.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"
#include "player/swf/SwfStream.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

enum FontTagCode : int32_t {
    kDefineFont = 10,
    kDefineFontInfo = 13,
    kDefineFont2 = 48,
    kDefineFontInfo2 = 62,
    kDefineFont3 = 75,
    kDefineFont4 = 91,
};

constexpr uint8_t kFontHasLayout = 0x80;
constexpr uint8_t kFontWideOffsets = 0x08;
constexpr uint8_t kFontWideCodes = 0x04;
constexpr uint8_t kFontShiftJis = 0x40;
constexpr uint8_t kFont2StyleBits = 0x43;
constexpr uint8_t kFont4HasData = 0x04;
constexpr uint8_t kFont4StyleBits = 0x03;
constexpr uint8_t kLanguageLatin = 1;
constexpr uint8_t kLanguageJapanese = 2;

void abortPlayer(ScriptThread& thread)
{
    thread.movie()->player()->abortExecution();
}

// Takes the character id off the stream, so a caller goes on at the first byte after it. The font
// parts are reset before the caller fills them. Null means no record could be made, and the
// callers then drop the tag without aborting the player.
SCharacter* newFont(ScriptThread& thread)
{
    SwfStream& stream = thread.stream();
    SCharacter* record = thread.movie()->createCharacter(stream.readU16());
    if (!record)
        return nullptr;
    record->kind = SCharacter::kFont;
    record->tagCode = stream.tagCode();
    record->font = SCharacter::FontParts();
    return record;
}

// Early content marks Japanese fonts by their shift-JIS flag alone; later
// content names a language, 0 meaning Latin.
uint8_t languageOf(int32_t swfVersion, uint8_t flags, uint8_t language)
{
    if (swfVersion <= 5)
        return (flags & kFontShiftJis) ? kLanguageJapanese : kLanguageLatin;
    return language ? language : kLanguageLatin;
}

} // namespace

bool FontTags::handle(ScriptThread& thread, int32_t code)
{
    switch (code) {
    case kDefineFont:
        handleFont(thread);
        return true;
    case kDefineFont2:
    case kDefineFont3:
        handleFont2(thread);
        return true;
    case kDefineFont4:
        handleFont4(thread);
        return true;
    case kDefineFontInfo:
    case kDefineFontInfo2:
        handleFontInfo(thread);
        return true;
    default:
        return false;
    }
}

void FontTags::handleFont(ScriptThread& thread)
{
    SCharacter* record = newFont(thread);
    if (!record)
        return;
    // No flags or glyph count have been read for this tag, so the check gets zero for both.
    if (thread.stream().checkOffsetTable(0, 0))
        thread.movie()->setCharacterData(thread, *record);
    else
        abortPlayer(thread);
}

void FontTags::handleFont2(ScriptThread& thread)
{
    SCharacter* record = newFont(thread);
    if (!record)
        return;
    SwfStream& stream = thread.stream();
    // Room for the flags and the language byte, which are read without another check below.
    if (stream.tagEnd() - stream.position() < 2) {
        abortPlayer(thread);
        return;
    }
    SCharacter::FontParts& font = record->font;
    // Taken before the flags are read, so body[0] is the flags byte and the length runs to the
    // tag's end. The pointer goes into the stream's data; nothing is copied.
    if (stream.data()) {
        font.body = stream.data() + stream.position();
        font.bodyLength = stream.tagEnd() - stream.position();
    }
    font.fontFlags = stream.readU8();
    // The language byte is read even for versions up to 5, where languageOf ignores it; otherwise
    // the name's length byte would be read from the wrong place.
    font.languageCode = languageOf(thread.movie()->swfVersion(), font.fontFlags, stream.readU8());
    // On success the stream stands just past the name, at the glyph count. On failure registerName
    // has already put the player in its aborting state.
    if (!registerName(thread, *record, uint8_t(font.fontFlags & kFont2StyleBits)))
        return;
    font.glyphCount = stream.readU16();
    if (!stream.checkOffsetTable(font.glyphCount, font.fontFlags)) {
        abortPlayer(thread);
        return;
    }
    // Must come before readKerning, which finds the code table and the layout through the record's
    // data and dataLength.
    thread.movie()->setCharacterData(thread, *record);
    if (font.fontFlags & kFontHasLayout)
        readKerning(thread, *record);
}

// Flags and a name, then the font file the font engine reads, when the
// flags say one follows.
void FontTags::handleFont4(ScriptThread& thread)
{
    SCharacter* record = newFont(thread);
    if (!record)
        return;
    SwfStream& stream = thread.stream();
    SCharacter::FontParts& font = record->font;
    if (stream.data()) {
        font.body = stream.data() + stream.position();
        font.bodyLength = stream.tagEnd() - stream.position();
    }
    font.fontFlags = stream.readU8();
    const char* name = stream.readString();
    // The name has no length byte, so its end is known only after reading; one that ran over the
    // tag's end is refused before anything is registered.
    if (stream.error() || stream.position() > stream.tagEnd()) {
        abortPlayer(thread);
        return;
    }
    thread.movie()->registerCffFontName(name ? name : "", uint8_t(font.fontFlags & kFont4StyleBits), record);
    if (font.fontFlags & kFont4HasData)
        thread.movie()->setCharacterData(thread, *record);
}

// The name is the length byte's count of bytes; a name cut short by the
// tag's end aborts the player and registers nothing.
bool FontTags::registerName(ScriptThread& thread, SCharacter& record, uint8_t style)
{
    SwfStream& stream = thread.stream();
    if (stream.error() || stream.tagEnd() - stream.position() < 1) {
        abortPlayer(thread);
        return false;
    }
    const int32_t nameLength = stream.readU8();
    if (stream.tagEnd() - stream.position() < nameLength || !stream.data()) {
        thread.movie()->player()->setAborting(true);
        return false;
    }
    // The name may hold a NUL before its counted end, and none need follow it, so strnlen looks at
    // nameLength bytes at most. Six bytes "Arial" and NUL give a five-letter name.
    const std::string name(reinterpret_cast<const char*>(stream.data() + stream.position()),
                           strnlen(reinterpret_cast<const char*>(stream.data() + stream.position()), size_t(nameLength)));
    // Skips the counted length, not the length of the shortened name, to reach the field after it.
    stream.skip(nameLength);
    thread.movie()->registerFontName(name.c_str(), style, &record);
    return true;
}

// The layout after the code table: ascent, descent and leading, the
// advances and bounds of every glyph, then the kerning pairs. A layout that
// ends early simply has fewer pairs; one whose code table lies past the
// data aborts the player.
void FontTags::readKerning(ScriptThread& thread, SCharacter& record)
{
    const SCharacter::FontParts& font = record.font;
    const uint32_t offset = codeTableOffset(record);
    // Also catches the 0xffffffff that codeTableOffset returns on failure, since dataLength can't
    // be that large.
    if (offset > uint32_t(record.dataLength)) {
        abortPlayer(thread);
        return;
    }
    const bool wideCodes = font.fontFlags & kFontWideCodes;
    const int64_t length = record.dataLength;
    // Steps over the codes, the 6 bytes of ascent, descent and leading, and a 2-byte advance per
    // glyph. With offset 200, 10 glyphs and wide codes that is 200 + 20 + 6 + 20 = 246. The sum is
    // 64-bit, so a huge offset can't wrap around and pass the test below.
    int64_t at = int64_t(offset) + int64_t(font.glyphCount) * (wideCodes ? 2 : 1) + 6 + int64_t(font.glyphCount) * 2;
    if (at > length) {
        abortPlayer(thread);
        return;
    }
    // The bounds vary in size, so they have to be walked one by one to find the pair count. The
    // last step may land past length; the next test then ends the read without pairs.
    for (int32_t i = 0; i < font.glyphCount && at < length; ++i)
        at = skipRect(record.data, length, at);
    if (at + 2 > length)
        return;
    // Reads two bytes, low byte first, with no bounds check: each use needs p + 2 <= length tested
    // beforehand.
    const auto u16 = [&record](int64_t p) { return uint16_t(record.data[p] | record.data[p + 1] << 8); };
    const int32_t count = u16(at);
    at += 2;
    // Two codes of 2 or 1 bytes each, then a signed 2-byte adjustment.
    const int64_t size = wideCodes ? 6 : 4;
    if (count <= 0)
        return;
    auto* kerning = new FontKerning;
    // The count comes from the tag, so the loop also stops when no whole pair is left.
    for (int32_t i = 0; i < count && at + size <= length; ++i, at += size) {
        if (wideCodes)
            kerning->add(u16(at), u16(at + 2), int16_t(u16(at + 4)));
        else
            kerning->add(record.data[at], record.data[at + 1], int16_t(u16(at + 2)));
    }
    record.font.kerning = kerning;
}

// A RECT's bytes: five bits give the width of its four fields.
int64_t FontTags::skipRect(const uint8_t* data, int64_t length, int64_t at)
{
    // The result is at least one byte past at, so the caller's loop moves on. With 15 bits per
    // field the rectangle takes (5 + 60 + 7) / 8 = 9 bytes; with 0 bits it takes 1.
    if (at >= length)
        return length;
    const int32_t bits = data[at] >> 3;
    return at + (5 + 4 * bits + 7) / 8;
}

// The first info tag's body is kept; a later one only changes the form,
// and registers its name.
void FontTags::handleFontInfo(ScriptThread& thread)
{
    SwfStream& stream = thread.stream();
    SCharacter* record = thread.movie()->findCharacter(stream.readU16());
    if (!record || record->kind != SCharacter::kFont)
        return;
    SCharacter::FontParts& font = record->font;
    // Set for later info tags too, and before registerInfoName, which tells by it whether a
    // language byte can follow the flags.
    font.infoTagCode = stream.tagCode();
    if (!font.infoData) {
        if (stream.error() || stream.position() > stream.tagEnd() || !stream.data()) {
            stream.setError();
            return;
        }
        const int32_t length = stream.tagEnd() - stream.position();
        // Unlike font.body, this is a copy with its own allocation. Copying doesn't move the
        // stream, so registerInfoName still starts at the name's length byte.
        font.infoData = static_cast<uint8_t*>(TVgc::systemAlloc(size_t(length) + 1));
        std::memcpy(font.infoData, stream.data() + stream.position(), size_t(length));
        font.infoDataLength = length;
    }
    registerInfoName(thread, *record);
}

// The info flags: 0x20 small text, 0x10 shift-JIS, 0x04 italic, 0x02 bold.
void FontTags::registerInfoName(ScriptThread& thread, SCharacter& record)
{
    SwfStream& stream = thread.stream();
    const int32_t start = stream.position();
    if (stream.tagEnd() - start < 1 || !stream.data()) {
        abortPlayer(thread);
        return;
    }
    const int32_t nameLength = stream.data()[start];
    // After the length byte there must be the whole name and one flags byte. With start 100 and
    // nameLength 5, the name is at 101 to 105, the flags at 106 and a DefineFontInfo2 language at
    // 107.
    if (stream.tagEnd() - start - 1 < nameLength + 1) {
        thread.movie()->player()->setAborting(true);
        return;
    }
    const char* bytes = reinterpret_cast<const char*>(stream.data() + start + 1);
    const std::string name(bytes, strnlen(bytes, size_t(nameLength)));
    const uint8_t flags = stream.data()[start + 1 + nameLength];
    // The right shift brings italic to 0x02 and bold to 0x01, the low two bits that
    // kFont2StyleBits keeps for DefineFont2.
    const uint8_t style = uint8_t(((flags << 1) & 0x40) | ((flags >> 1) & 3));
    SCharacter::FontParts& font = record.font;
    // The language byte has its own bounds test, as the check above reaches only to the flags;
    // without the byte the code is 0.
    if (font.infoTagCode == kDefineFontInfo2)
        font.languageCode = stream.tagEnd() - start - 2 - nameLength >= 1 ? stream.data()[start + 2 + nameLength] : 0;
    else
        font.languageCode = (flags & 0x10) ? kLanguageJapanese : kLanguageLatin;
    thread.movie()->registerFontName(name.c_str(), style, &record);
}

// Entries 0 to glyphCount - 1 belong to glyphs, so the one wanted has index glyphCount. With 10
// glyphs and 2-byte entries it is at byte 20 and needs 22 bytes of data. The offset found is not
// compared with dataLength here; readKerning does that itself.
uint32_t FontTags::codeTableOffset(const SCharacter& font)
{
    const bool wide = font.font.fontFlags & kFontWideOffsets;
    const int64_t width = wide ? 4 : 2;
    const int64_t entry = int64_t(font.font.glyphCount) * width;
    if (!font.data || font.dataLength < entry + width)
        return 0xffffffff;
    const uint8_t* at = font.data + entry;
    uint32_t offset = at[0] | uint32_t(at[1]) << 8;
    if (wide)
        offset |= uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
    return offset;
}

} // namespace coreplayer
