// Collators: the options each mode sets, the options the platform cannot
// honour, the comparisons the layer answers itself, and sorts that ICU's
// own collator judges.

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unicode/ucol.h>
#include <unicode/unorm2.h>
#include <vector>

#include "player/globalization/AvailableLocales.h"
#include "player/globalization/CollatorRecord.h"

namespace coreplayer::globalization {

namespace {

using Text = std::u16string;

// Opens a collator for the named locale. The status stays in here, so a warning raised on the way
// fails no test. A function that returns a value can't use ASSERT_NE, so a null collator is
// recorded as a failure and still returned.
std::unique_ptr<CollatorRecord> openCollator(const char* name)
{
    LocaleStatus status = kStatusNoError;
    const LocaleRecordPtr requested = LocaleRecord::create(name, status);
    std::unique_ptr<CollatorRecord> collator = CollatorRecord::open(requested.get(), status);
    EXPECT_NE(collator, nullptr);
    return collator;
}

// Passes each text's full length, so an embedded NUL reaches the layer instead of cutting the text
// short here. The status is left for the caller to check.
int32_t compare(const CollatorRecord& collator, const Text& a, const Text& b, LocaleStatus& status)
{
    return collator.compare(a.data(), a.size(), b.data(), b.size(), status);
}

// The tests walk this table to set, clear and read back options. An option left out of it would go
// untested, and the sort test would not clear it between settings.
constexpr uint32_t kOptions[] = {
    CollatorRecord::kIgnoreCase,       CollatorRecord::kIgnoreSymbols,         CollatorRecord::kIgnoreKanaType,
    CollatorRecord::kIgnoreDiacritics, CollatorRecord::kIgnoreCharacterWidth, CollatorRecord::kNumericComparison,
};

TEST(CollatorRecordTest, ModesSetTheFiveIgnoreOptionsOrNone)
{
    const std::unique_ptr<CollatorRecord> collator = openCollator("en-US");
    LocaleStatus status = kStatusNoError;
    // Switched on first so that the matching mode has something to clear: a setMode that merely
    // added its bits would leave numeric comparison on and fail the loop below.
    collator->setOption(CollatorRecord::kNumericComparison, true, status);
    collator->setMode(CollatorRecord::kMatching, status);
    EXPECT_EQ(status, kStatusNoError);
    for (uint32_t bit : kOptions)
        EXPECT_EQ(collator->option(bit, status), bit != CollatorRecord::kNumericComparison) << bit;
    collator->setMode(CollatorRecord::kSorting, status);
    EXPECT_EQ(status, kStatusNoError);
    for (uint32_t bit : kOptions)
        EXPECT_FALSE(collator->option(bit, status)) << bit;
    // The status was still clean before this call, so the error comes from the refused mode.
    collator->setMode(2, status);
    EXPECT_EQ(status, kStatusIllegalArgumentError);
}

TEST(CollatorRecordTest, OptionsWithoutAPlatformFlagAreKeptAndReportedUnsupported)
{
    const std::unique_ptr<CollatorRecord> collator = openCollator("en-US");
    for (uint32_t bit : kOptions) {
        for (bool on : {true, false}) {
            // A fresh status for each call keeps one option's report apart from the next one's.
            LocaleStatus status = kStatusNoError;
            collator->setOption(bit, on, status);
            const bool unsupported = bit == CollatorRecord::kIgnoreSymbols || bit == CollatorRecord::kIgnoreKanaType;
            EXPECT_EQ(status, unsupported ? kStatusUnsupportedError : kStatusNoError) << bit;
            // For symbols and kana type the status already holds the unsupported error here, and
            // option() must still give back the value just set.
            EXPECT_EQ(collator->option(bit, status), on);
        }
    }
    // Taken after the loop has left each option off. The refused calls below must not change it.
    const uint64_t flags = collator->compareFlags();
    LocaleStatus status = kStatusNoError;
    // 3 has two bits set, so it names no single option. 64 is one bit, but not one of the options.
    collator->setOption(3, true, status);
    EXPECT_EQ(status, kStatusIllegalArgumentError);
    collator->setOption(64, true, status);
    EXPECT_EQ(status, kStatusIllegalArgumentError);
    EXPECT_EQ(collator->compareFlags(), flags);
    collator->option(64, status);
    EXPECT_EQ(status, kStatusIllegalArgumentError);
}

TEST(CollatorRecordTest, EmptyTextsAndNulsAreAnsweredByTheLayer)
{
    const std::unique_ptr<CollatorRecord> collator = openCollator("en-US");
    LocaleStatus status = kStatusNoError;
    EXPECT_EQ(compare(*collator, u"", u"a", status), -1);
    EXPECT_EQ(compare(*collator, u"a", u"", status), 1);
    EXPECT_EQ(compare(*collator, u"", u"", status), 0);
    // A NUL ends the text: what follows it is never compared.
    const Text withNul(u"ab\0zz", 5);
    // The length 5 given to the constructor keeps the NUL and the two letters after it. Built from
    // the literal alone, the string would end at "ab" and this would prove nothing.
    EXPECT_EQ(compare(*collator, withNul, u"ab", status), 0);
    EXPECT_EQ(compare(*collator, withNul, u"ac", status), -1);
    // A NUL in first place leaves an empty text, so the b after it doesn't count and the two are
    // equal.
    EXPECT_EQ(compare(*collator, Text(u"\0b", 2), u"", status), 0);
    EXPECT_EQ(status, kStatusNoError);
    // Only the given length is read, though no NUL ends it.
    const char16_t unterminated[] = {u'b', u'a'};
    // Reading past the given length would compare "ba" with "b" and answer 1.
    EXPECT_EQ(collator->compare(unterminated, 1, u"b", 1, status), 0);
    // A null pointer is refused even with length 0, while an empty text would sort before "b" and
    // give -1. A result of 0 therefore means equal only when the status is good.
    EXPECT_EQ(collator->compare(nullptr, 0, u"b", 1, status), 0);
    EXPECT_EQ(status, kStatusIllegalArgumentError);
}

// Two hundred texts that differ by accents, case, kana type, width and digits.
std::vector<Text> mixedTexts()
{
    const Text stems[] = {u"apfel", u"Äpfel", u"äpfel", u"Zebra", u"zèbre", u"été", u"ete", u"Ete", u"ångström",
                          u"angstrom", u"øre", u"ore", u"straße", u"strasse", u"かな", u"カナ", u"ｶﾅ", u"ａｂｃ",
                          u"abc", u"ABC", u"côte", u"coté", u"cote", u"côté", u"item", u"Item"};
    // "2" and "10" change places under numeric comparison: item10 sorts before item2 as text,
    // after it as a number. The full-width 1 gives width folding a digit to work on.
    const Text digits[] = {u"", u"2", u"10", u"１", u"9"};
    std::vector<Text> texts;
    // The stems turn fastest: i = 27 takes stem 1 and digit 1, "Äpfel2". The 26 stems and 5
    // endings give 130 different texts, so from i = 130 the first 70 come again and the sorts also
    // meet exact duplicates.
    for (size_t i = 0; texts.size() < 200; ++i)
        texts.push_back(stems[i % std::size(stems)] + digits[(i / std::size(stems)) % std::size(digits)]);
    return texts;
}

// Lets a unique_ptr own ICU's collator, so that it is closed even when a failed ASSERT leaves the
// test early.
struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

// Gives ICU's side the same view as a collator that ignores width: full-width ａ becomes a, and
// half-width ｶﾅ becomes カナ. The normalizer is ICU's shared instance and must not be closed. 256
// units are ample for the short texts sorted here; a longer result would fail the expectation.
std::u16string nfkc(const std::u16string& text)
{
    UErrorCode error = U_ZERO_ERROR;
    const UNormalizer2* normalizer = unorm2_getNFKCInstance(&error);
    UChar folded[256];
    const int32_t length = unorm2_normalize(normalizer, text.data(), int32_t(text.size()), folded, 256, &error);
    EXPECT_TRUE(U_SUCCESS(error));
    return Text(folded, size_t(length));
}

TEST(CollatorRecordTest, SortsEqualTheOrderOfIcusCollatorWithTheSameAttributes)
{
    // Pairs a set of our options with the ICU attributes that should give the same order. Tertiary
    // strength sees accents and case, secondary drops case, primary drops both.
    struct Setting {
        uint32_t options;
        UColAttributeValue strength;
        // Needed when accents are ignored but case is not: primary strength loses both, and the
        // case level brings case back by itself.
        UColAttributeValue caseLevel;
        bool foldWidth;
    } settings[] = {
        {0, UCOL_TERTIARY, UCOL_OFF, false},
        {CollatorRecord::kIgnoreCase, UCOL_SECONDARY, UCOL_OFF, false},
        {CollatorRecord::kIgnoreDiacritics, UCOL_PRIMARY, UCOL_ON, false},
        {CollatorRecord::kNumericComparison, UCOL_TERTIARY, UCOL_OFF, false},
        {CollatorRecord::kIgnoreCharacterWidth | CollatorRecord::kIgnoreCase, UCOL_SECONDARY, UCOL_OFF, true},
        {CollatorRecord::kIgnoreCase | CollatorRecord::kIgnoreDiacritics | CollatorRecord::kIgnoreCharacterWidth,
         UCOL_PRIMARY, UCOL_OFF, true},
    };
    const std::vector<Text> texts = mixedTexts();
    for (const char* locale : {"de-DE", "fr-FR", "ja-JP", "sv-SE"}) {
        const std::unique_ptr<CollatorRecord> collator = openCollator(locale);
        // Were the record to fall back to another locale, the two sides could be sorting by
        // different rules.
        ASSERT_EQ(collator->locales().actual()->name(), locale);
        UErrorCode error = U_ZERO_ERROR;
        const std::unique_ptr<UCollator, CollatorCloser> judge(ucol_open(locale, &error));
        ASSERT_TRUE(U_SUCCESS(error));
        for (const Setting& setting : settings) {
            SCOPED_TRACE(std::string(locale) + " options " + std::to_string(setting.options));
            for (uint32_t bit : kOptions) {
                LocaleStatus status = kStatusNoError;
                // Each bit is written, so options of the previous setting are switched off. The
                // status is dropped on purpose: symbols and kana type report unsupported even when
                // turned off.
                collator->setOption(bit, setting.options & bit, status);
            }
            // One judge serves all settings and keeps its attributes, so the three are set anew
            // each round. Otherwise the case level turned on by the third setting would still be
            // on in the fourth.
            ucol_setStrength(judge.get(), setting.strength);
            ucol_setAttribute(judge.get(), UCOL_CASE_LEVEL, setting.caseLevel, &error);
            ucol_setAttribute(judge.get(), UCOL_NUMERIC_COLLATION,
                              setting.options & CollatorRecord::kNumericComparison ? UCOL_ON : UCOL_OFF, &error);
            ASSERT_TRUE(U_SUCCESS(error));

            std::vector<Text> ours = texts;
            // The sort must be stable on both sides. Texts that compare equal, such as "ete" and
            // "Ete" with case ignored, then keep their input order, and the two lists differ only
            // if the comparisons do.
            std::stable_sort(ours.begin(), ours.end(), [&](const Text& a, const Text& b) {
                LocaleStatus status = kStatusNoError;
                return compare(*collator, a, b, status) < 0;
            });
            std::vector<Text> icus = texts;
            std::stable_sort(icus.begin(), icus.end(), [&](const Text& a, const Text& b) {
                const Text x = setting.foldWidth ? nfkc(a) : a;
                const Text y = setting.foldWidth ? nfkc(b) : b;
                return ucol_strcoll(judge.get(), x.data(), int32_t(x.size()), y.data(), int32_t(y.size())) ==
                       UCOL_LESS;
            });
            EXPECT_EQ(ours, icus);
        }
    }
}

TEST(CollatorRecordTest, WidthFoldingComparesTextsOfAnyLength)
{
    const std::unique_ptr<CollatorRecord> collator = openCollator("ja-JP");
    LocaleStatus status = kStatusNoError;
    collator->setOption(CollatorRecord::kIgnoreCharacterWidth, true, status);
    // 255, 256 and 257 lie on both sides of a 256-unit boundary, and 600 lies well beyond it.
    for (size_t length : {1u, 255u, 256u, 257u, 600u}) {
        SCOPED_TRACE(length);
        const Text fullWidth(length, u'\uFF41');
        const Text ascii(length, u'a');
        EXPECT_EQ(compare(*collator, fullWidth, ascii, status), 0);
        // The extra letter stands at the very end, so a comparison that lost the tail of a long
        // text would answer 0 here.
        EXPECT_EQ(compare(*collator, fullWidth, ascii + u"b", status), -1);
        EXPECT_EQ(status, kStatusNoError);
    }
}

TEST(CollatorRecordTest, LocalesDecideTheOrder)
{
    // Swedish sorts å after z; German with the letters' base.
    LocaleStatus status = kStatusNoError;
    EXPECT_EQ(compare(*openCollator("sv-SE"), u"å", u"z", status), 1);
    EXPECT_EQ(compare(*openCollator("de-DE"), u"å", u"z", status), -1);
}

} // namespace

} // namespace coreplayer::globalization
