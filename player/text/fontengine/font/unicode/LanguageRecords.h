#pragma once

#include <cstdint>

namespace fontengine {

enum LanguageFlag : uint8_t {
    kLanguageRightToLeft = 1,
    kLanguageTurkic = 2,
};

// A language, with an optional region, and its OpenType language system tag.
struct LanguageRecord {
    char language[4];
    char region[3];
    uint8_t flags;
    uint32_t tag;
};

// The record of a locale string such as "zh-Hant-TW" or "pt_BR": a script
// subtag is skipped, a region of 2 or 3 characters is kept; record 0 (the
// default) when the language is not listed.
const LanguageRecord* parseLanguageTag(const char* locale, int32_t length);
// Region records win over their language's plain record.
const LanguageRecord* findLanguageRecord(const char* language, int32_t languageLength, const char* region,
                                         int32_t regionLength);
// A region record's language record, a language's default record, then null.
const LanguageRecord* parentLanguageRecord(const LanguageRecord* record);
const LanguageRecord* defaultLanguageRecord();
uint32_t languageSystemTag(const LanguageRecord* record);
bool isTurkicLanguage(const LanguageRecord* record);
bool isRightToLeftLanguage(const LanguageRecord* record);

} // namespace fontengine
