#include "player/swf/FontTags.h"

#include <cstring>

#include "player/core/player/CorePlayer.h"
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
};

constexpr uint8_t kFontWideOffsets = 0x08;
constexpr uint8_t kFontShiftJis = 0x40;
constexpr uint8_t kLanguageLatin = 1;
constexpr uint8_t kLanguageJapanese = 2;

void abortPlayer(ScriptThread& thread)
{
    thread.movie()->player()->abortExecution();
}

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
    if (thread.stream().checkOffsetTable(0, 0))
        thread.movie()->setCharacterData(thread, *record);
    else
        abortPlayer(thread);
}

// The name only leads to the glyph count here: fonts are not yet found by
// name.
void FontTags::handleFont2(ScriptThread& thread)
{
    SCharacter* record = newFont(thread);
    if (!record)
        return;
    SwfStream& stream = thread.stream();
    if (stream.tagEnd() - stream.position() < 2) {
        abortPlayer(thread);
        return;
    }
    SCharacter::FontParts& font = record->font;
    font.fontFlags = stream.readU8();
    font.languageCode = languageOf(thread.movie()->swfVersion(), font.fontFlags, stream.readU8());
    const int32_t nameLength = stream.readU8();
    if (stream.error() || stream.tagEnd() - stream.position() < nameLength) {
        abortPlayer(thread);
        return;
    }
    stream.skip(nameLength);
    font.glyphCount = stream.readU16();
    if (stream.checkOffsetTable(font.glyphCount, font.fontFlags))
        thread.movie()->setCharacterData(thread, *record);
    else
        abortPlayer(thread);
}

// The first info tag's body is kept; a later one only changes the form.
void FontTags::handleFontInfo(ScriptThread& thread)
{
    SwfStream& stream = thread.stream();
    SCharacter* record = thread.movie()->findCharacter(stream.readU16());
    if (!record || record->kind != SCharacter::kFont)
        return;
    SCharacter::FontParts& font = record->font;
    font.infoTagCode = stream.tagCode();
    if (font.infoData)
        return;
    if (stream.error() || stream.position() > stream.tagEnd() || !stream.data()) {
        stream.setError();
        return;
    }
    const int32_t length = stream.tagEnd() - stream.position();
    font.infoData = static_cast<uint8_t*>(TVgc::systemAlloc(size_t(length) + 1));
    std::memcpy(font.infoData, stream.data() + stream.position(), size_t(length));
    font.infoDataLength = length;
}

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
