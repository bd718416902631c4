/*
 * Checks how locale strings are resolved to language records, and what can be read from a record:
 * its tag, its parent and its right-to-left and Turkic flags. The tests look records up through
 * parse and compare tags as text through tagText. Lookup falls back from region to language to the
 * default record, so an unknown locale still gives a record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "player/text/fontengine/font/unicode/LanguageRecords.h"

namespace fontengine {
namespace language_records_test {

// The first letter sits in the top byte: 0x5A485420 reads "ZHT ", with the space as padding.
std::string tagText(uint32_t tag)
{
    return {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag)};
}

const LanguageRecord* parse(const char* locale)
{
    return parseLanguageTag(locale, static_cast<int32_t>(std::strlen(locale)));
}

struct LocaleCase {
    const char* locale;
    const char* tag;
    const char* language;
    const char* region;
};

// Script subtags are passed over, so "zh-Hant-TW" finds the TW record. A region without its own
// record, as in "zh_SG", gives the plain language, and "zh-TWN" shows that a region must match in
// full.
TEST(LanguageRecordsTest, LocaleStringsFindTheirRecords)
{
    const LocaleCase cases[] = {
        {"zh-Hant-TW", "ZHT ", "zh", "TW"},
        {"zh_SG", "ZHS ", "zh", ""},
        {"zh_HK", "ZHS ", "zh", "HK"},
        {"pt-BR", "PTG ", "pt", ""},
        {"", "dflt", "", ""},
        {"xx", "dflt", "", ""},
        {"en", "ENG ", "en", ""},
        {"en-Latn", "ENG ", "en", ""},
        {"sms", "SKS ", "sms", ""},
        {"zh-Hans", "ZHS ", "zh", ""},
        {"zh-TWN", "ZHS ", "zh", ""},
    };
    for (const LocaleCase& c : cases) {
        const LanguageRecord* record = parse(c.locale);
        ASSERT_NE(record, nullptr) << c.locale;
        EXPECT_EQ(tagText(languageSystemTag(record)), c.tag) << c.locale;
        // The bounds let a code that fills them be read without a closing NUL.
        EXPECT_EQ(std::string(record->language, strnlen(record->language, 4)), c.language) << c.locale;
        EXPECT_EQ(std::string(record->region, strnlen(record->region, 3)), c.region) << c.locale;
    }
    // A length cuts the string as a NUL would.
    EXPECT_EQ(tagText(languageSystemTag(parseLanguageTag("zh_TWxyz", 5))), "ZHT ");
}

// Records are compared by address: the parent of "zh_TW" has to be the very record that "zh"
// finds. Null is accepted as input, has no parent and gives the default tag.
TEST(LanguageRecordsTest, ParentsLeadToTheDefaultThenNull)
{
    const LanguageRecord* taiwan = parse("zh_TW");
    const LanguageRecord* chinese = parentLanguageRecord(taiwan);
    ASSERT_NE(chinese, nullptr);
    EXPECT_EQ(chinese, parse("zh"));
    EXPECT_EQ(parentLanguageRecord(chinese), defaultLanguageRecord());
    EXPECT_EQ(parentLanguageRecord(defaultLanguageRecord()), nullptr);
    EXPECT_EQ(parentLanguageRecord(nullptr), nullptr);
    EXPECT_EQ(tagText(languageSystemTag(nullptr)), "dflt");
}

TEST(LanguageRecordsTest, FlagsMarkRightToLeftAndTurkicLanguages)
{
    for (const char* rtl : {"ar", "he", "iw", "dv", "syr", "ur"})
        EXPECT_TRUE(isRightToLeftLanguage(parse(rtl))) << rtl;
    for (const char* turkic : {"tr", "az"})
        EXPECT_TRUE(isTurkicLanguage(parse(turkic))) << turkic;
    EXPECT_FALSE(isRightToLeftLanguage(parse("fa"))) << "the table does not flag Persian";
    EXPECT_FALSE(isTurkicLanguage(parse("en")));
    EXPECT_FALSE(isTurkicLanguage(nullptr));
}

} // namespace language_records_test
} // namespace fontengine
