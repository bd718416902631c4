/*
 * Decides where the field's text may break. isWordBreakAt accepts paragraph ends, spaces and
 * hyphens itself and hands other cells to canBreakAfter, which picks its rules by content version
 * and from version 6 asks fontBreakMode for the record font's mode.
 */
#include <cstring>

#include "player/core/player/CorePlayer.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"
#include "player/text/field/RichEditField.h"
#include "player/text/field/TextBreakRules.h"

namespace coreplayer {

namespace {

constexpr uint16_t kDefineFont2 = 48;
constexpr uint16_t kDefineFont3 = 75;
constexpr uint16_t kDefineFontInfo2 = 62;
constexpr uint8_t kShiftJisFlag = 0x40;
constexpr int32_t kLatinMode = 1;
constexpr int32_t kJapaneseMode = 2;

} // namespace

bool RichEditField::canBreakAfter(int64_t index)
{
    if (index < 0 || index >= m_textLength)
        return false;
    const EChar* cell = charAt(index);
    const EChar* next = charAt(index + 1);
    if (!cell)
        return false;
    const int32_t version = contentSwfVersion();
    if (version < 6) {
        // One flagged format on either side of the break is enough; with no next cell the flag is
        // false and the next code 0.
        const bool flag = next
            && ((charFormatAt(cell->charFormat).styleFlags | charFormatAt(next->charFormat).styleFlags) & ECharFormat::kLegacyBreakFont);
        return TextBreakRules::canBreakLegacy(cell->code, next ? next->code : 0, flag);
    }
    // From version 6 the last cell allows no break, whereas the older rules above still get asked.
    if (!next)
        return false;
    // Newer content decides by the cell alone, "a" standing for what follows.
    const uint16_t following = version >= 10 ? uint16_t('a') : next->code;
    return TextBreakRules::canBreakBetween(cell->code, following, fontBreakMode(), false);
}

bool RichEditField::isWordBreakAt(int64_t index)
{
    const EChar* cell = charAt(index);
    if (cell && (isParagraphEnd(cell->code) || cell->code == ' ' || cell->code == '-'))
        return true;
    return canBreakAfter(index);
}

int32_t RichEditField::fontBreakMode()
{
    const SCharacter* font = recordFont();
    if (!font || font->kind != SCharacter::kFont)
        return kLatinMode;
    if (font->tagCode == kDefineFont2 || font->tagCode == kDefineFont3) {
        const SCharacter::FontParts& parts = font->font;
        if (!parts.body || parts.bodyLength < 2) {
            // Only a tag that has data but no usable body aborts; an empty one just falls back to
            // Latin.
            if (font->dataLength != 0 && m_player)
                m_player->abortExecution();
            return kLatinMode;
        }
        if (contentSwfVersion() <= 5)
            return (parts.body[0] & kShiftJisFlag) ? kJapaneseMode : kLatinMode;
        // Returned as stored, so the mode is not limited to the two constants.
        return parts.body[1];
    }
    const SCharacter::FontParts& parts = font->font;
    // The first byte tells how many bytes to skip before the flags. With 5 there, the flags sit at
    // index 6 and at least 7 bytes are needed.
    if (!parts.infoData || parts.infoDataLength < 1 || parts.infoDataLength < parts.infoData[0] + 2) {
        if (m_player)
            m_player->setAborting(true);
        return kLatinMode;
    }
    const int32_t flagsAt = 1 + parts.infoData[0];
    // This tag holds its mode in the byte after the flags, and 0 stands in when the data ends
    // before it.
    if (parts.infoTagCode == kDefineFontInfo2)
        return flagsAt + 1 < parts.infoDataLength ? parts.infoData[flagsAt + 1] : 0;
    return (parts.infoData[flagsAt] & kShiftJisFlag) ? kJapaneseMode : kLatinMode;
}

} // namespace coreplayer
