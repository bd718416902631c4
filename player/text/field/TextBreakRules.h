#pragma once

// Where a soft line break may fall between two codes of a text field, by
// the rules of wide (CJK and similar) characters' punctuation classes, the
// space-and-hyphen rule of other text, and the Japanese rules of old
// double-byte content; and the conversions of that content's bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace coreplayer {

class TextBreakRules {
public:
    // U+0500 and above, outside U+0530..U+05FF and U+1E00..U+22FF.
    static bool isWide(uint16_t code);
    static bool noBreakAfter(uint16_t code);        // opening punctuation
    static bool noBreakBefore(uint16_t code);       // closing punctuation, small kana
    static bool numericPrefix(uint16_t code);       // no break before a digit
    static bool numericSuffix(uint16_t code);       // no break after a digit

    // A packed list: byte 1 then the high byte, byte 2 then an inclusive
    // range of low bytes, any other non-zero byte one low byte, 0 the end.
    static bool codeInRangeList(const uint8_t* list, uint16_t code);
    static const uint8_t* legacyNoBreakAfter();
    static const uint8_t* legacyNoBreakBefore();
    static const uint8_t* legacyNumericPrefix();
    static const uint8_t* legacyNumericSuffix();

    static bool canBreakUnicode(uint16_t prev, uint16_t next);
    // With the flag, in a double-byte system code page, codes of 128 and
    // above follow the Japanese rules; otherwise only after a space or hyphen.
    static bool canBreakLegacy(uint16_t prev, uint16_t next, bool flag);
    // Mode 0 is a font without a language: the legacy rule without its flag.
    static bool canBreakBetween(uint16_t prev, uint16_t next, int32_t mode, bool legacyFlag);
    // The test of the current wrap: never inside a surrogate pair; for
    // narrow codes before a space or after a space or hyphen.
    static bool canWrapBetween(uint16_t prev, uint16_t next, int32_t mode);

    // A lead byte of the system code page and its trail make one code (lead
    // in the high half); a lead byte that is the last of the count is dropped.
    static std::vector<uint16_t> legacyBytesToCodes(const uint8_t* text, int32_t start, int32_t count);
    // Codes of 256 and above as their high byte, then their low byte.
    static std::string codesToLegacyBytes(const uint16_t* codes, int32_t start, int32_t count);
};

inline bool isHighSurrogate(uint16_t code) { return code >= 0xd800 && code <= 0xdbff; }
inline bool isLowSurrogate(uint16_t code) { return code >= 0xdc00 && code <= 0xdfff; }

} // namespace coreplayer
