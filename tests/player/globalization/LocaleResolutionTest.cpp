// Scores and resolution against a fixed list of available locales and a
// fixed current locale, and the listing of the locales a service supports.

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "player/globalization/AvailableLocales.h"
#include "player/globalization/LocaleMatch.h"
#include "tests/player/globalization/FixedLocaleServices.h"

namespace coreplayer::globalization {

namespace {

// Checks how a requested name scores against available ones, which locale ServiceLocales then
// settles on, and which locales a service lists. The tests that resolve or list first build a
// FixedLocaleServices, whose constructor empties the AvailableLocales cache and installs it, and
// whose destructor removes it and empties the cache again, so it must outlive the calls made under
// it. resolve opens a ServiceLocales for one name and returns the actual name with the status;
// listed walks an enumerator to its end. The listing counter shows how often the fixed list was
// really read.
struct Resolved {
    std::string name;
    LocaleStatus status;
};

Resolved resolve(const char* name, const char* keyword = kNumberFormatKeyword)
{
    LocaleStatus status = kStatusNoError;
    const LocaleRecordPtr requested = LocaleRecord::create(name, status);
    ServiceLocales locales;
    // Opening succeeds even when nothing matches; that outcome shows as a warning in the status,
    // not as a failure.
    EXPECT_TRUE(locales.open(requested.get(), keyword, status));
    // The name is taken as a string of its own because locales is destroyed on return.
    return {std::string(locales.actual()->name()), status};
}

TEST(LocaleScoreTest, ScoresWeighLanguageScriptRegionAndKeywords)
{
    // An agreeing region is worth 0x2000: 0xFF00 for en-US against itself, 0xDF00 for de-AT
    // against de-DE. A differing script costs a further 0x4000, so zh-TW, whose assumed script is
    // Hant, gets 0x9F00 against zh-Hans-CN. A different language gives 0 whatever else agrees. A
    // collation key found on one side alone brings the score to 0xFCFF.
    struct Case {
        const char* requested;
        const char* available;
        const char* keyword;
        uint32_t score;
    } cases[] = {
        {"en", "en", kNumberFormatKeyword, 0xEF00},
        {"en", "en-US", kNumberFormatKeyword, 0xFF00},
        {"en-US", "en-US", kNumberFormatKeyword, 0xFF00},
        // Region differs, language and script agree.
        {"de-AT", "de-DE", kNumberFormatKeyword, 0xDF00},
        {"zh-TW", "zh-Hans-CN", kNumberFormatKeyword, 0x9F00},
        {"fr-FR", "en-US", kNumberFormatKeyword, 0},
        // The region written in the name earns nothing in the user-interface mode.
        {"fr-FR", "fr-CA", kUserInterfaceKeyword, 0xCD00},
        {"fr-FR", "fr-FR", kUserInterfaceKeyword, 0xED00},
        // Each key's agreement counts once from each side.
        {"de-DE@collation=phonebook", "de-DE@collation=phonebook", kCollationKeyword, 0xFF02},
        {"de-DE@collation=phonebook", "de-DE", kCollationKeyword, 0xFD00 - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scoreLocaleNames(c.requested, c.available, c.keyword), c.score)
            << c.requested << " against " << c.available << " for " << c.keyword;
    // Null names are accepted on both sides and score 0x100 less than en-US against itself.
    EXPECT_EQ(scoreLocaleNames(nullptr, nullptr, kNumberFormatKeyword), 0xFE00u);
}

TEST(LocaleResolutionTest, RequestsResolveToTheBestAvailableLocale)
{
    // Both en and en_US are available, so a request for en has to pick the higher score, 0xFF00
    // over 0xEF00. The current locale fr_CA is not in the list, so a result of fr-CA can come only
    // from falling back on the current locale.
    FixedLocaleServices services({"en", "en_US", "fr_FR", "ar_SA", "ar_EG", "de_DE", "zh_Hant_TW"}, "fr_CA");
    // I-DEFAULT and the empty name ask for the current locale and get it without a warning,
    // whereas xx-YY lands there for want of a match and is warned. The calendar names arabic and
    // civil-arabic are rewritten to islamic and islamic-civil. An unknown calendar is dropped;
    // when it stood last, the semicolon before it stays.
    struct Case {
        const char* requested;
        const char* actual;
        LocaleStatus status;
    } cases[] = {
        {"en", "en-US", kStatusNoError},
        {"en_us", "en-US", kStatusNoError},
        {"xx-YY", "fr-CA", kStatusUsingDefaultWarning},
        {"de-AT", "de-DE", kStatusUsingFallbackWarning},
        {"zh-TW", "zh-Hant-TW", kStatusNoError},
        {"I-DEFAULT", "fr-CA", kStatusNoError},
        {"", "fr-CA", kStatusNoError},
        {"ar-SA@calendar=arabic", "ar-SA@calendar=islamic", kStatusNoError},
        {"ar-SA@calendar=civil-arabic;numbers=latn", "ar-SA@calendar=islamic-civil;numbers=latn", kStatusNoError},
        {"fr-FR@calendar=japanese", "fr-FR@calendar=japanese", kStatusNoError},
        {"fr-FR@calendar=nosuchcalendar", "fr-FR", kStatusNoError},
        {"fr-FR@collation=phonebook;calendar=nosuchcalendar", "fr-FR@collation=phonebook;", kStatusNoError},
        // The keywords after an unknown first calendar are kept.
        {"fr-FR@calendar=nosuchcalendar;collation=phonebook", "fr-FR@collation=phonebook", kStatusNoError},
    };
    for (const Case& c : cases) {
        const Resolved resolved = resolve(c.requested);
        EXPECT_EQ(resolved.name, c.actual) << c.requested;
        EXPECT_EQ(resolved.status, c.status) << c.requested;
    }
    // A name past the capacity becomes an empty record, and an empty name means the current
    // locale, so the leading en-US has no effect.
    const std::string tooLong = "en-US@collation=" + std::string(LocaleRecord::kNameCapacity, 'a');
    EXPECT_EQ(resolve(tooLong.c_str()).name, "fr-CA");
}

TEST(LocaleResolutionTest, TheCurrentLocaleOfACollationServiceHasNoPlatformLocale)
{
    FixedLocaleServices services({"en_US"}, "de_CH");
    LocaleStatus status = kStatusNoError;
    ServiceLocales collation;
    ASSERT_TRUE(collation.open(nullptr, kCollationKeyword, status));
    EXPECT_EQ(collation.actual()->name(), "de-CH");
    EXPECT_EQ(collation.requested()->name(), "i-default");
    // Callers must be ready for null here: the number service below, opened the same way, does
    // carry the platform's de_CH.
    EXPECT_EQ(collation.platformLocale(), nullptr);
    ServiceLocales numbers;
    ASSERT_TRUE(numbers.open(nullptr, kNumberFormatKeyword, status));
    ASSERT_NE(numbers.platformLocale(), nullptr);
    EXPECT_EQ(numbers.platformLocale()->identifier(), "de_CH");

    EXPECT_EQ(numbers.copyOf(ServiceLocales::kRequested, status)->name(), "i-default");
    EXPECT_EQ(numbers.copyOf(ServiceLocales::kActualToo, status)->name(), "de-CH");
    EXPECT_EQ(numbers.copyOf(3, status), nullptr);
    EXPECT_EQ(status, kStatusIllegalArgumentError);
}

TEST(LocaleResolutionTest, AnEmptyPlatformListResolvesToTheCurrentLocaleAndIsReadAgain)
{
    // An empty list does not count as filled, so each of the two resolutions reads it again. The
    // name equals the current locale, yet the status is the default warning, as no available
    // locale matched.
    FixedLocaleServices services({}, "ja_JP");
    EXPECT_EQ(resolve("ja-JP").name, "ja-JP");
    EXPECT_EQ(resolve("ja-JP").status, kStatusUsingDefaultWarning);
    EXPECT_EQ(services.listings(), 2);
}

std::vector<std::string> listed(const char* keyword)
{
    std::vector<std::string> names;
    AvailableLocaleEnumerator enumerator(keyword);
    LocaleStatus status = kStatusNoError;
    while (enumerator.next(status))
        names.emplace_back(enumerator.current(status)->name());
    // Running past the last locale is how a walk ends, so this error status is the normal finish.
    EXPECT_EQ(status, kStatusIndexOutOfBoundsError);
    return names;
}

TEST(AvailableLocalesTest, ListingsLeaveOutLocalesThatResolveElsewhere)
{
    FixedLocaleServices services({"en", "en_US", "fr", "fr_FR", "fr_CA", "de_DE"}, "en_US");
    // A bare en loses to en-US, a bare fr to fr-FR which comes later.
    EXPECT_EQ(listed(kNumberFormatKeyword), (std::vector<std::string>{"en-US", "fr-FR", "fr-CA", "de-DE"}));
    EXPECT_EQ(services.listings(), 1);
    AvailableLocaleEnumerator enumerator(kCalendarKeyword);
    LocaleStatus status = kStatusNoError;
    // A new enumerator stands before the first locale; until next has succeeded there is no
    // current one.
    EXPECT_EQ(enumerator.current(status), nullptr);
    EXPECT_EQ(status, kStatusIllegalArgumentError);
}

TEST(AvailableLocalesTest, FirstUseFromTwoThreadsFillsTheListOnce)
{
    std::vector<std::string> many;
    // A long list makes the filling take longer, which gives the two threads more chance to
    // overlap.
    for (int i = 0; i < 400; ++i)
        many.push_back("en_US@collation=c" + std::to_string(i));
    FixedLocaleServices services(many, "en_US");
    // Each thread writes its own element and both are joined before the reads, so no lock is
    // needed.
    size_t seen[2] = {};
    std::thread first([&] { seen[0] = AvailableLocales::entries().size(); });
    std::thread second([&] { seen[1] = AvailableLocales::entries().size(); });
    first.join();
    second.join();
    // A thread let in during the filling could see fewer than 400 entries, and a second filling
    // would bring the listings to 2.
    EXPECT_EQ(seen[0], 400u);
    EXPECT_EQ(seen[1], 400u);
    EXPECT_EQ(services.listings(), 1);
}

} // namespace

} // namespace coreplayer::globalization
