// Case conversion by a locale's rules, the direction of a locale's script,
// and the order in which available locales serve wanted ones.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "player/globalization/LocaleTools.h"
#include "tests/player/globalization/FixedLocaleServices.h"

namespace coreplayer::globalization {

namespace {

// Checks case conversion by locale, the direction of scripts and the ordering of preferred
// locales. converted creates a record, opens a CaseConverter for it and converts one text, with
// one status passed through all three steps, so the caller's check covers the whole chain. The
// conversion test installs fixed services first, because opening a converter resolves the request
// against them; the other two tests call their functions without any.
std::u16string converted(const char* name, std::u16string_view text, bool toLowerCase, LocaleStatus& status)
{
    const LocaleRecordPtr requested = LocaleRecord::create(name, status);
    const std::unique_ptr<CaseConverter> converter = CaseConverter::open(requested.get(), status);
    EXPECT_NE(converter, nullptr);
    return converter->convert(text, toLowerCase, status);
}

TEST(CaseConverterTest, TurkishRulesApplyOnlyWhereTurkishIsRequested)
{
    // The current locale is Turkish, yet it converts without locale rules.
    FixedLocaleServices services({"tr_TR", "en_US", "de_DE"}, "tr_TR");
    struct Case {
        const char* locale;
        const char16_t* text;
        bool toLowerCase;
        const char16_t* result;
    } cases[] = {
        {"tr-TR", u"i", false, u"\u0130"},
        {"tr-TR", u"I", true, u"\u0131"},
        {"i-default", u"i", false, u"I"},
        {"en-US", u"i", false, u"I"},
        {"de-DE", u"stra\u00DFe", false, u"STRASSE"},
        {"en-US", u"", false, u""},
    };
    for (const Case& c : cases) {
        LocaleStatus status = kStatusNoError;
        EXPECT_EQ(converted(c.locale, c.text, c.toLowerCase, status), c.result) << c.locale;
        EXPECT_EQ(status, kStatusNoError) << c.locale;
    }
    LocaleStatus status = kStatusNoError;
    // The explicit length of 5 carries the zero and cd into the call; conversion ends at the zero,
    // so only ab is converted.
    EXPECT_EQ(converted("en-US", std::u16string(u"ab\0cd", 5), false, status), u"AB");
}

TEST(ScriptDirectionTest, ArabicHebrewAndPersianAreWrittenRightToLeft)
{
    // A script written in the name decides, as in az-Arab and mn-Mong; otherwise the assumed one
    // does. For xx no script is known, and it counts as left to right without an error.
    struct Case {
        const char* name;
        int32_t direction;
    } cases[] = {{"ar", kRightToLeft}, {"he", kRightToLeft}, {"fa", kRightToLeft},  {"en", kLeftToRight},
                 {"mn-Mong", kTopToBottom}, {"dv", kRightToLeft}, {"az-Arab", kRightToLeft}, {"xx", kLeftToRight}};
    for (const Case& c : cases) {
        LocaleStatus status = kStatusNoError;
        const LocaleRecordPtr record = LocaleRecord::create(c.name, status);
        // An error is planted first, so a clean status afterwards shows that the call sets it anew
        // and does not merely raise it.
        status = kStatusParseError;
        EXPECT_EQ(scriptDirection(record.get(), status), c.direction) << c.name;
        EXPECT_EQ(status, kStatusNoError) << c.name;
    }
    LocaleStatus status = kStatusNoError;
    EXPECT_EQ(scriptDirection(nullptr, status), kLeftToRight);
    EXPECT_EQ(status, kStatusIllegalArgumentError);
}

TEST(PreferredLocalesTest, HaveNamesAreOrderedByHowWellTheyServeTheWantedOnes)
{
    using Names = std::vector<std::string>;
    // The order follows the wanted names, not the available ones: fr-FR stands first in have, yet
    // comes after en-GB and en-US because en-GB is wanted first. Names that share no language with
    // a wanted one are left out, so the result can be empty.
    struct Case {
        Names want;
        Names have;
        const char* keyword;
        Names result;
    } cases[] = {
        {{"fr-FR"}, {"en-US", "fr-CA"}, kUserInterfaceKeyword, {"fr-CA"}},
        {{}, {"en-US"}, kUserInterfaceKeyword, {}},
        {{"en-US"}, {}, kUserInterfaceKeyword, {}},
        {{"en-GB", "fr-FR"}, {"fr-FR", "en-US", "en-GB", "de-DE"}, kUserInterfaceKeyword, {"en-GB", "en-US", "fr-FR"}},
        // A group takes in the wanted names of the same language and script.
        {{"en-GB", "en-US"}, {"en-US", "en-GB", "en-AU"}, kUserInterfaceKeyword, {"en-GB", "en-US", "en-AU"}},
        // Outside the user-interface mode an exact match comes first.
        {{"de-AT"}, {"de-DE", "de-AT"}, kCollationKeyword, {"de-AT", "de-DE"}},
        {{"ja-JP"}, {"zh-CN", "ko-KR"}, kUserInterfaceKeyword, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(determinePreferredLocales(c.want, c.have, c.keyword), c.result);
}

} // namespace

} // namespace coreplayer::globalization
