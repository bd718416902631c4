// Locale names: their canonical form, their parts with the assumed script
// and region, their keywords, and the buffer rules of every read.

#include <gtest/gtest.h>
#include <string>

#include "player/globalization/LocaleRecord.h"

namespace coreplayer::globalization {

namespace {

// Drives LocaleRecord through names in many spellings and checks what its name, component,
// keyword, fallback and copy reads give back. The record tests create their records through
// parsed, which expects a clean status, so a name that fits no rule must still yield a record and
// not an error. The reads then take a status by reference, and several tests hand the same
// variable from one read to the next to see that an earlier result does not linger. The last test
// needs no record: it covers how one status is raised over another and how statuses are named.
LocaleRecordPtr parsed(const char* name)
{
    LocaleStatus status = kStatusNoError;
    LocaleRecordPtr record = LocaleRecord::create(name, status);
    EXPECT_EQ(status, kStatusNoError);
    return record;
}

TEST(LocaleRecordTest, NamesAreRewrittenIntoCanonicalForm)
{
    // Language ends in lower case, script with one capital, region and variant in upper case,
    // joined by hyphens whichever separator came in. Several variants stay one component, as in
    // ROZAJ-BISKE. A keyword's key is lowered while its value keeps its case, and a comma between
    // keywords turns into a semicolon. Null and empty differ: null becomes i-default, an empty
    // name stays empty.
    struct Case {
        const char* name;
        const char* canonical;
        const char* language;
        const char* script;
        const char* region;
        const char* variant;
    } cases[] = {
        {"en_us", "en-US", "en", "", "US", ""},
        {"EN_us", "en-US", "en", "", "US", ""},
        {"zh-hant-tw", "zh-Hant-TW", "zh", "Hant", "TW", ""},
        {"zh_hant_tw", "zh-Hant-TW", "zh", "Hant", "TW", ""},
        {"es-419", "es-419", "es", "", "419", ""},
        {"sl-rozaj-biske", "sl-ROZAJ-BISKE", "sl", "", "", "ROZAJ-BISKE"},
        {"de-DE@COLLATION=phonebook", "de-DE@collation=phonebook", "de", "", "DE", ""},
        {"de-DE@collation=phonebook,currency=EUR", "de-DE@collation=phonebook;currency=EUR", "de", "", "DE", ""},
        // A first token of one letter fits no rule: the name is one language.
        {"I-DEFAULT", "i-default", "i-default", "", "", ""},
        {nullptr, "i-default", "i-default", "", "", ""},
        {"", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        const LocaleRecordPtr record = parsed(c.name);
        EXPECT_EQ(record->name(), c.canonical);
        EXPECT_EQ(record->component(LocaleRecord::kLanguage), c.language);
        EXPECT_EQ(record->component(LocaleRecord::kScript), c.script);
        EXPECT_EQ(record->component(LocaleRecord::kRegion), c.region);
        EXPECT_EQ(record->component(LocaleRecord::kVariant), c.variant);
    }
}

TEST(LocaleRecordTest, ANameThatStopsBeforeItsKeywordsIsOneLanguage)
{
    // Four digits fit no rule, so the name is kept whole as the language.
    const LocaleRecordPtr record = parsed("de-DE-1996");
    // Kept whole does not mean unchanged: DE comes back as de, because the entire text now takes
    // the case of a language.
    EXPECT_EQ(record->name(), "de-de-1996");
    EXPECT_EQ(record->component(LocaleRecord::kLanguage), "de-de-1996");
}

TEST(LocaleRecordTest, NamesOfTwoHundredBytesOrMoreAreEmpty)
{
    // The longest name kept is one byte short of kNameCapacity. One letter more leaves the record
    // empty, not cut short, and parsed still sees no error.
    const std::string fits(LocaleRecord::kNameCapacity - 1, 'a');
    EXPECT_EQ(parsed(fits.c_str())->name(), fits);
    const std::string tooLong = fits + "b";
    EXPECT_EQ(parsed(tooLong.c_str())->name(), "");
    EXPECT_EQ(parsed((tooLong + std::string(5000, 'c')).c_str())->name(), "");
}

TEST(LocaleRecordTest, ScriptAndRegionFallBackToTheLikelyOnes)
{
    // The status tells a written part from an assumed one: en-US gives its own region with no
    // error, but its script Latn with the fallback warning. Each part steers the other, so zh
    // alone assumes Hans and CN, zh-TW assumes Hant, and zh-Hant assumes TW. An unknown language
    // such as xx gives empty text with the same warning.
    struct Case {
        const char* name;
        const char* script;
        LocaleStatus scriptStatus;
        const char* region;
        LocaleStatus regionStatus;
    } cases[] = {
        {"en", "Latn", kStatusUsingFallbackWarning, "US", kStatusUsingFallbackWarning},
        {"en-US", "Latn", kStatusUsingFallbackWarning, "US", kStatusNoError},
        {"zh-Hant", "Hant", kStatusNoError, "TW", kStatusUsingFallbackWarning},
        {"zh-TW", "Hant", kStatusUsingFallbackWarning, "TW", kStatusNoError},
        {"zh", "Hans", kStatusUsingFallbackWarning, "CN", kStatusUsingFallbackWarning},
        {"mn-Mong", "Mong", kStatusNoError, "CN", kStatusUsingFallbackWarning},
        {"eo", "Latn", kStatusUsingFallbackWarning, "", kStatusUsingFallbackWarning},
        {"xx", "", kStatusUsingFallbackWarning, "", kStatusUsingFallbackWarning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LocaleRecordPtr record = parsed(c.name);
        LocaleStatus status = kStatusNoError;
        EXPECT_EQ(record->scriptWithFallback(status), c.script);
        EXPECT_EQ(status, c.scriptStatus);
        // Cleared so that the region is judged by itself; for en-US the script read has just left
        // a warning here.
        status = kStatusNoError;
        EXPECT_EQ(record->regionWithFallback(status), c.region);
        EXPECT_EQ(status, c.regionStatus);
    }
}

TEST(LocaleRecordTest, ComponentReadsFollowTheBufferRules)
{
    const LocaleRecordPtr record = parsed("de-DE");
    LocaleStatus status = kStatusNoError;
    // A null buffer of size zero asks for the room needed: five characters and the terminating
    // zero make 6.
    EXPECT_EQ(record->component(LocaleRecord::kWholeName, nullptr, 0, status), 6);
    char buffer[6];
    EXPECT_EQ(record->component(LocaleRecord::kWholeName, buffer, sizeof buffer, status), 6);
    EXPECT_STREQ(buffer, "de-DE");
    // Five bytes would hold the letters but not the zero, so nothing counts as written: the result
    // is 0 with an error.
    EXPECT_EQ(record->component(LocaleRecord::kWholeName, buffer, 5, status), 0);
    EXPECT_EQ(status, kStatusBufferOverflowError);
    // An absent part is no error but an empty text, whose length with its zero is 1. The read also
    // replaces the overflow left in the status.
    EXPECT_EQ(record->component(LocaleRecord::kScript, buffer, sizeof buffer, status), 1);
    EXPECT_EQ(status, kStatusNoError);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(record->component(7, buffer, sizeof buffer, status), 0);
    EXPECT_EQ(status, kStatusIllegalArgumentError);
}

TEST(LocaleRecordTest, KeywordsAreListedAndRead)
{
    const LocaleRecordPtr record = parsed("de-DE@collation=phonebook;currency=EUR");
    ASSERT_EQ(record->keywordCount(), 2u);
    char buffer[32];
    LocaleStatus status = kStatusNoError;
    const char* keys[] = {"collation", "currency"};
    const char* values[] = {"phonebook", "EUR"};
    // Keys are listed in the order of the name, and each listed key must lead back to its own
    // value.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_GT(record->keywordAt(i, buffer, sizeof buffer, status), 0);
        EXPECT_STREQ(buffer, keys[i]);
        EXPECT_GT(record->keywordValue(keys[i], buffer, sizeof buffer, status), 0);
        EXPECT_STREQ(buffer, values[i]);
        EXPECT_EQ(status, kStatusNoError);
    }
    // The index 2 equals the count, one past the last keyword. A key that the name lacks reports
    // the same status as a bad index.
    record->keywordAt(2, buffer, sizeof buffer, status);
    EXPECT_EQ(status, kStatusIndexOutOfBoundsError);
    record->keywordValue("calendar", buffer, sizeof buffer, status);
    EXPECT_EQ(status, kStatusIndexOutOfBoundsError);
    // Keyword values differ from components here: phonebook does not fit four bytes, yet the
    // status is clean and the buffer holds an empty string.
    record->keywordValue("collation", buffer, 4, status);
    EXPECT_EQ(status, kStatusNoError);
    EXPECT_STREQ(buffer, "");

    EXPECT_EQ(parsed("ar-SA@calendar=islamic-civil")->keywordValue("calendar"), "islamic-civil");
    // A keyword without an equals sign passes when the record is created; the error appears when
    // its value is read.
    parsed("de@collation")->keywordValue("collation", buffer, sizeof buffer, status);
    EXPECT_EQ(status, kStatusUnexpectedToken);
    EXPECT_EQ(parsed("en-US")->keywordCount(), 0u);
}

TEST(LocaleRecordTest, CopiesAreDeep)
{
    LocaleRecordPtr record = parsed("fr-CA@calendar=gregorian");
    record->setPlatformLocale(host::PlatformLocale::create("fr-CA@calendar=gregorian"));
    LocaleStatus status = kStatusNoError;
    const LocaleRecordPtr copy = record->copy(status);
    // The original is destroyed before the copy is read, so a copy that merely pointed into it
    // would be left without its storage.
    record.reset();
    EXPECT_EQ(copy->name(), "fr-CA@calendar=gregorian");
    EXPECT_EQ(copy->keywordValue("calendar"), "gregorian");
    ASSERT_NE(copy->platformLocale(), nullptr);
    EXPECT_EQ(copy->platformLocale()->identifier(), "fr_CA@calendar=gregorian");
}

TEST(LocaleStatusTest, RaisingKeepsErrorsOverWarningsAndTheHigherWarning)
{
    // Order of arrival does not matter between two errors or two warnings: unsupported wins over
    // parse, and default over fallback, whichever came first. A warning does not displace an
    // error, while an error replaces a warning.
    struct Case {
        LocaleStatus current;
        LocaleStatus raised;
        LocaleStatus result;
    } cases[] = {
        {kStatusNoError, kStatusNoError, kStatusNoError},
        {kStatusNoError, kStatusUsingFallbackWarning, kStatusUsingFallbackWarning},
        {kStatusUsingFallbackWarning, kStatusUsingDefaultWarning, kStatusUsingDefaultWarning},
        {kStatusUsingDefaultWarning, kStatusUsingFallbackWarning, kStatusUsingDefaultWarning},
        {kStatusParseError, kStatusUsingFallbackWarning, kStatusParseError},
        {kStatusParseError, kStatusUnsupportedError, kStatusUnsupportedError},
        {kStatusUnsupportedError, kStatusParseError, kStatusUnsupportedError},
        {kStatusUsingFallbackWarning, kStatusParseError, kStatusParseError},
    };
    for (const Case& c : cases) {
        LocaleStatus status = c.current;
        raiseStatus(status, c.raised);
        EXPECT_EQ(status, c.result) << c.current << " raised by " << c.raised;
    }
    EXPECT_STREQ(statusName(kStatusUsingDefaultWarning), "usingDefaultWarning");
    EXPECT_STREQ(statusName(kStatusPlatformApiFailed), "platformAPIFailed");
    EXPECT_STREQ(statusName(1), "errorCodeUnknown");
    EXPECT_STREQ(statusName(-1), "errorCodeUnknown");
}

} // namespace

} // namespace coreplayer::globalization
