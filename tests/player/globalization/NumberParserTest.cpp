// Numbers and currency amounts read back: signs by the negative form, the
// search and strict modes, look-alike digits and separators, the currency
// shapes a formatter accepts, and correctly rounded values.

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "player/globalization/NumberParser.h"

namespace coreplayer::globalization {

namespace {

using Record = NumberFormatRecord;

// Checks that parseNumberText and parseCurrencyText read texts back into values under the settings
// of a formatter. The parser takes its rules from a record, so formatter opens one for en-US, sets
// the negative form unless it is given -1, and fixes the minus sign to a plain hyphen. Number
// cases get a new record each, while the currency cases share one whose two forms are set
// beforehand. After a failed parse the tests look at the status alone.
std::unique_ptr<Record> formatter(uint32_t kind, int32_t negativeFormat)
{
    LocaleStatus status = kStatusNoError;
    const LocaleRecordPtr requested = LocaleRecord::create("en-US", status);
    std::unique_ptr<Record> record = Record::open(kind, requested.get(), status);
    EXPECT_NE(record, nullptr);
    if (negativeFormat >= 0)
        record->setAttribute(Record::kNegativeNumberFormat, negativeFormat, status);
    record->setText(Record::kNegativeSymbol, u"-", status);
    return record;
}

TEST(NumberParserTest, SignsFollowTheNegativeFormAndModes)
{
    // Start and end bound the part that was used, end excluded: abc-12.5xyz gives 3 to 8, and
    // accepted outer spaces count, so " 1,234.5 " gives 0 to 9. A sign that does not fit the
    // negative form is left out without an error: under form 0, -12 reads as 12 from index 1. A
    // trailing comma is left outside the range, but a trailing point is taken in. Digits of other
    // scripts, the fullwidth stop and the minus U+2212 are understood, while U+066C ends the
    // number.
    struct Case {
        int32_t negativeFormat;
        ParseMode mode;
        const char16_t* text;
        double value;
        int32_t start;
        int32_t end;
        LocaleStatus status;
    } cases[] = {
        {1, ParseMode::kSearch, u"abc-12.5xyz", -12.5, 3, 8, kStatusNoError},
        {1, ParseMode::kSearch, u"- 7", -7, 0, 3, kStatusNoError},
        {1, ParseMode::kSearch, u"7-", 7, 0, 1, kStatusNoError},
        {3, ParseMode::kSearch, u"7 -", -7, 0, 3, kStatusNoError},
        {3, ParseMode::kSearch, u"-7", 7, 1, 2, kStatusNoError},
        {0, ParseMode::kSearch, u"(12)", -12, 0, 4, kStatusNoError},
        {0, ParseMode::kSearch, u"(12", 12, 1, 3, kStatusNoError},
        {0, ParseMode::kStrict, u"(12", 12, 1, 3, kStatusNoError},
        {0, ParseMode::kSearch, u"-12", 12, 1, 3, kStatusNoError},
        {0, ParseMode::kSearch, u"12)", 12, 0, 2, kStatusNoError},
        {1, ParseMode::kStrict, u" 1,234.5 ", 1234.5, 0, 9, kStatusNoError},
        {1, ParseMode::kStrict, u"12abc", 12, 0, 2, kStatusNoError},
        {1, ParseMode::kSearch, u"1,234,", 1234, 0, 5, kStatusNoError},
        {1, ParseMode::kSearch, u"1,,2", 1, 0, 1, kStatusNoError},
        {1, ParseMode::kSearch, u"12.", 12, 0, 3, kStatusNoError},
        {1, ParseMode::kStrict, u"\uFF11\uFF12\uFF0E\uFF15", 12.5, 0, 4, kStatusNoError},
        {1, ParseMode::kStrict, u"\u0661\u066C\u0662", 1, 0, 1, kStatusNoError},
        {1, ParseMode::kStrict, u"\u0661\u0662\u0663", 123, 0, 3, kStatusNoError},
        {1, ParseMode::kStrict, u"\u2212\u0967\u0968", -12, 0, 3, kStatusNoError},
        {1, ParseMode::kSearch, u"abc", 0, 0, 0, kStatusParseError},
        {1, ParseMode::kSearch, u"", 0, 0, 0, kStatusIllegalArgumentError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        const std::unique_ptr<Record> record = formatter(Record::kNumber, c.negativeFormat);
        LocaleStatus status = kStatusNoError;
        const ParsedNumber parsed = parseNumberText(*record, c.text, c.mode, status);
        EXPECT_EQ(status, c.status);
        if (status != kStatusNoError)
            continue;
        // Values such as -12.5 and 1234.5 are exact in binary, so plain equality can be used.
        EXPECT_EQ(parsed.value, c.value);
        EXPECT_EQ(parsed.startIndex, c.start);
        EXPECT_EQ(parsed.endIndex, c.end);
    }
}

TEST(NumberParserTest, ValuesAreCorrectlyRounded)
{
    const std::unique_ptr<Record> record = formatter(Record::kNumber, 1);
    // These texts hold more digits than a double can keep, or powers of ten it cannot hold
    // exactly. 9007199254740993 is 2 to the 53rd plus 1, halfway between two doubles, and goes to
    // the even one, 9007199254740992. Summing digit by digit in a double could pile up rounding
    // errors.
    for (const char* text : {"0.1000000000000000055511151231257827", "0.12345678901234567890123", "9007199254740993",
                             "123456789012345678901234567890.5", "0.000000000000000000000000000001",
                             "3.14159265358979323846264338327950288"}) {
        // The texts are plain ASCII, so widening each char yields the same character.
        const std::u16string wide(text, text + std::char_traits<char>::length(text));
        LocaleStatus status = kStatusNoError;
        const ParsedNumber parsed = parseNumberText(*record, wide, ParseMode::kStrict, status);
        EXPECT_EQ(status, kStatusNoError) << text;
        // Compared without tolerance: a correctly rounded result is a single value, and being off
        // in the last bit must fail.
        EXPECT_EQ(parsed.value, std::strtod(text, nullptr)) << text;
    }
}

TEST(NumberParserTest, CurrencyShapesMustFitTheConfiguredForms)
{
    const std::unique_ptr<Record> record = formatter(Record::kCurrency, -1);
    LocaleStatus status = kStatusNoError;
    record->setAttribute(Record::kPositiveCurrencyFormat, 0, status);
    record->setAttribute(Record::kNegativeCurrencyFormat, 1, status);
    // The table below holds for these two forms only, so the test stops if either was refused.
    ASSERT_EQ(status, kStatusNoError);
    // Positive form 0 puts the currency directly before the number, and negative form 1 puts the
    // minus before the currency. So 12$ and ($3) fail, though other forms would write them that
    // way. The currency may be missing, as in 12 and -3, but the digits may not. The currency
    // comes back as it stood in the text, US$ included, without the outer spaces.
    struct Case {
        const char16_t* text;
        double value;
        const char16_t* currency;
        LocaleStatus status;
    } cases[] = {
        {u"$12", 12, u"$", kStatusNoError},
        {u"  US$12.5 ", 12.5, u"US$", kStatusNoError},
        {u"12$", 0, u"", kStatusParseError},
        {u"12", 12, u"", kStatusNoError},
        {u"-$3", -3, u"$", kStatusNoError},
        {u"-3", -3, u"", kStatusNoError},
        {u"($3)", 0, u"", kStatusParseError},
        {u"$", 0, u"", kStatusParseError},
        {u"", 0, u"", kStatusIllegalArgumentError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        // The status is not cleared between cases, so the call must replace an old error itself:
        // 12 follows the failed 12$ and has to report success.
        const ParsedCurrency parsed = parseCurrencyText(*record, c.text, status);
        EXPECT_EQ(status, c.status);
        if (status != kStatusNoError)
            continue;
        EXPECT_EQ(parsed.value, c.value);
        EXPECT_EQ(parsed.currency, c.currency);
    }
}

} // namespace

} // namespace coreplayer::globalization
