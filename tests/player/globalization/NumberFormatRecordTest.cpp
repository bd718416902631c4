// Number and currency formatters: the attribute rules, the texts they take
// and refuse, the currency text chosen per call, and formatting that ICU's
// own formatter judges with the same attributes.

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unicode/unum.h>

#include "player/globalization/NumberFormatRecord.h"

namespace coreplayer::globalization {

namespace {

using Record = NumberFormatRecord;

// Checks the settings of NumberFormatRecord and the text it formats, on records opened by
// openFormatter for a locale name and a kind. Simple results are compared with literal strings;
// where they depend on locale data, an IcuFormatter with matching settings formats the same value
// and acts as judge, so those checks follow the data of the ICU in use. A status variable often
// runs through several setters, and after a refusal the tests read the setting back to see that
// the earlier value still stands.
std::unique_ptr<Record> openFormatter(const char* name, uint32_t kind)
{
    LocaleStatus status = kStatusNoError;
    const LocaleRecordPtr requested = LocaleRecord::create(name, status);
    std::unique_ptr<Record> record = Record::open(kind, requested.get(), status);
    EXPECT_NE(record, nullptr) << name;
    // Warnings pass, since the request may have been met by a fallback; tests that need the exact
    // locale check its name themselves.
    EXPECT_FALSE(isStatusError(status)) << name;
    return record;
}

// Owns one ICU formatter from construction to destruction. It is not to be copied, because each
// copy would close the same formatter.
struct IcuFormatter {
    IcuFormatter(const char* locale, UNumberFormatStyle style)
    {
        UErrorCode error = U_ZERO_ERROR;
        format = unum_open(style, nullptr, 0, locale, nullptr, &error);
        EXPECT_TRUE(U_SUCCESS(error));
    }
    ~IcuFormatter() { unum_close(format); }
    std::u16string operator()(double value) const
    {
        UChar buffer[256];
        UErrorCode error = U_ZERO_ERROR;
        // ICU's length leaves out the terminating zero, so it is the exact size of the string
        // built from it.
        const int32_t length = unum_formatDouble(format, value, buffer, 256, nullptr, &error);
        EXPECT_TRUE(U_SUCCESS(error));
        return std::u16string(buffer, size_t(length));
    }
    void symbol(UNumberFormatSymbol which, const std::u16string& text)
    {
        UErrorCode error = U_ZERO_ERROR;
        unum_setSymbol(format, which, text.data(), int32_t(text.size()), &error);
        EXPECT_TRUE(U_SUCCESS(error));
    }
    UNumberFormat* format = nullptr;
};

TEST(NumberFormatRecordTest, NaNIsFormattedWithoutTouchingTheStatus)
{
    const std::unique_ptr<Record> record = openFormatter("en-US", Record::kNumber);
    // Starts from a warning rather than no error, so that both clearing and raising the status
    // would show.
    LocaleStatus status = kStatusUsingFallbackWarning;
    EXPECT_EQ(record->format(std::nan(""), false, status), u"NaN");
    EXPECT_EQ(status, kStatusUsingFallbackWarning);
}

TEST(NumberFormatRecordTest, DigitSetsReplaceTheLocalesDigits)
{
    const std::unique_ptr<Record> record = openFormatter("en-US", Record::kNumber);
    LocaleStatus status = kStatusNoError;
    EXPECT_EQ(record->attribute(Record::kDigitsType, status), '0');
    // The attribute is the code point of the digit zero, and the other digits follow it in order:
    // 1632 is U+0660, so 120 becomes U+0661 U+0662 U+0660.
    record->setAttribute(Record::kDigitsType, 1632, status);
    EXPECT_EQ(status, kStatusNoError);
    EXPECT_EQ(record->format(int64_t(120), false, status), u"\u0661\u0662\u0660");
    // A digit set may lie beyond 16 bits; each digit then takes two units of the result.
    record->setAttribute(Record::kDigitsType, 0x104A0, status);
    EXPECT_EQ(record->format(int64_t(12), false, status), u"\U000104A1\U000104A2");
    // A surrogate and two noncharacters cannot start a digit set. From 0x10FFF7 the digit nine
    // would fall on 0x110000, one past the last code point.
    for (int32_t refused : {0xD800, 0xFFFE, 0xFFFF, 0x10FFF7}) {
        record->setAttribute(Record::kDigitsType, refused, status);
        EXPECT_EQ(status, kStatusInvalidAttrValue);
    }
    EXPECT_EQ(record->attribute(Record::kDigitsType, status), 0x104A0);
}

TEST(NumberFormatRecordTest, RefusedValuesKeepThePreviousOne)
{
    const std::unique_ptr<Record> record = openFormatter("en-US", Record::kNumber);
    LocaleStatus status = kStatusNoError;
    // These are the values that the refusals below must leave in place.
    record->setAttribute(Record::kFractionalDigits, 4, status);
    record->setAttribute(Record::kNegativeNumberFormat, 0, status);
    // The two kinds of refusal differ: a negative value is an illegal argument, while 5, too high
    // for the negative form, is an invalid value. 65538 is accepted, but being 65536 + 2 it reads
    // back as 2.
    struct Case {
        int32_t attribute;
        int32_t value;
        LocaleStatus status;
        int32_t kept;
    } cases[] = {
        {Record::kFractionalDigits, -1, kStatusIllegalArgumentError, 4},
        {Record::kNegativeNumberFormat, 5, kStatusInvalidAttrValue, 0},
        {Record::kNegativeNumberFormat, -3, kStatusIllegalArgumentError, 0},
        // The field keeps 16 bits.
        {Record::kFractionalDigits, 65538, kStatusNoError, 2},
    };
    for (const Case& c : cases) {
        record->setAttribute(c.attribute, c.value, status);
        // Checked before the attribute is read, because that read is given the same status
        // variable.
        EXPECT_EQ(status, c.status) << c.value;
        EXPECT_EQ(record->attribute(c.attribute, status), c.kept) << c.value;
    }
    // Form 0 writes a negative number in parentheses. The two fractional digits left by the last
    // case act as an upper limit, so 1.5 is not padded to 1.50.
    EXPECT_EQ(record->format(-1.5, false, status), u"(1.5)");
}

TEST(NumberFormatRecordTest, FormsOfFiveIndianLocalesCannotBeChanged)
{
    const std::unique_ptr<Record> record = openFormatter("en-IN", Record::kCurrency);
    // The refusal depends on the locale actually in use, since en-US takes new currency forms; any
    // other result here would make the rest meaningless.
    ASSERT_EQ(record->locales().actual()->name(), "en-IN");
    LocaleStatus status = kStatusNoError;
    const int32_t before = record->attribute(Record::kNegativeCurrencyFormat, status);
    record->setAttribute(Record::kNegativeCurrencyFormat, 3, status);
    EXPECT_EQ(status, kStatusUnsupportedError);
    EXPECT_EQ(record->attribute(Record::kNegativeCurrencyFormat, status), before);
    // The lock covers the form, not the digits: the same record still takes a new count of
    // fractional digits.
    record->setAttribute(Record::kFractionalDigits, 1, status);
    EXPECT_EQ(status, kStatusNoError);
}

TEST(NumberFormatRecordTest, GroupingPatternsSetBothGroupingSizes)
{
    // Sizes count from the right, and a final star repeats the last one: 3;2;* writes
    // 1,23,45,67,890. Without a star, 3 groups once, as 1234567,890; the judge imitates that with
    // a secondary size of 1024, too large for a second separator to appear. A lone star means no
    // grouping.
    struct Case {
        const char16_t* pattern;
        int32_t grouping;
        int32_t secondary;
    } cases[] = {{u"3;2;*", 3, 2}, {u"3", 3, 1024}, {u"3;*", 3, 3}, {u"*", 0, 0}, {u"4;1", 4, 1}};
    for (const Case& c : cases) {
        const std::unique_ptr<Record> record = openFormatter("en-US", Record::kNumber);
        LocaleStatus status = kStatusNoError;
        record->setText(Record::kGroupingPattern, c.pattern, status);
        ASSERT_EQ(status, kStatusNoError);
        // The pattern must come back as it was set, not rebuilt from the sizes, so a plain 3 gains
        // no star.
        EXPECT_EQ(record->text(Record::kGroupingPattern, status), c.pattern);
        IcuFormatter judge("en_US", UNUM_DECIMAL);
        unum_setAttribute(judge.format, UNUM_GROUPING_SIZE, c.grouping);
        unum_setAttribute(judge.format, UNUM_SECONDARY_GROUPING_SIZE, c.secondary);
        EXPECT_EQ(record->format(1234567890.0, false, status), judge(1234567890.0));
    }
    const std::unique_ptr<Record> record = openFormatter("en-US", Record::kNumber);
    LocaleStatus status = kStatusNoError;
    EXPECT_EQ(record->text(Record::kGroupingPattern, status), u"3;*");
    // Refused are a zero size, a semicolon with nothing after it, a star without its semicolon, an
    // empty pattern, six sizes and an empty size in the middle.
    for (const char16_t* refused : {u"0", u"3;", u"3*", u"", u"3;2;3;2;3;2", u"3;;2"}) {
        record->setText(Record::kGroupingPattern, refused, status);
        EXPECT_EQ(status, kStatusIllegalArgumentError);
    }
}

TEST(NumberFormatRecordTest, SeparatorsAndCodesFollowTheTextRules)
{
    const std::unique_ptr<Record> number = openFormatter("en-US", Record::kNumber);
    LocaleStatus status = kStatusNoError;
    // A decimal separator needs at least one character, and four are too many. A grouping
    // separator may be empty, which writes 12345 without a mark.
    number->setText(Record::kDecimalSeparator, u"", status);
    EXPECT_EQ(status, kStatusIllegalArgumentError);
    number->setText(Record::kDecimalSeparator, u"abcd", status);
    EXPECT_EQ(status, kStatusIllegalArgumentError);
    number->setText(Record::kGroupingSeparator, u"", status);
    EXPECT_EQ(status, kStatusNoError);
    // The text ends at its embedded zero, so only the bar becomes the separator and the x is
    // dropped.
    number->setText(Record::kDecimalSeparator, std::u16string(u"|\0x", 3), status);
    EXPECT_EQ(status, kStatusNoError);
    EXPECT_EQ(number->format(12345.5, false, status), u"12345|5");

    const std::unique_ptr<Record> currency = openFormatter("en-US", Record::kCurrency);
    EXPECT_EQ(currency->text(Record::kCurrencyIsoCode, status), u"USD");
    EXPECT_EQ(currency->text(Record::kCurrencySymbol, status), u"$");
    // A code is exactly three capital letters; lower case is refused, not converted.
    for (const char16_t* refused : {u"usd", u"EU", u"EURO", u"E1R"}) {
        currency->setText(Record::kCurrencyIsoCode, refused, status);
        // Three units can be read from each literal, since EU has its terminating zero as the
        // third; c_str then ends the message there.
        EXPECT_EQ(status, kStatusIllegalArgumentError) << std::string(refused, refused + 3).c_str();
    }
    EXPECT_EQ(currency->text(Record::kCurrencyIsoCode, status), u"USD");
}

TEST(NumberFormatRecordTest, EachCallShowsTheCurrencyTextItAsksFor)
{
    const std::unique_ptr<Record> record = openFormatter("en-US", Record::kCurrency);
    LocaleStatus status = kStatusNoError;
    record->setText(Record::kCurrencyIsoCode, u"EUR", status);
    record->setText(Record::kCurrencySymbol, u"\u20AC", status);
    IcuFormatter withCode("en_US", UNUM_CURRENCY);
    withCode.symbol(UNUM_CURRENCY_SYMBOL, u"EUR");
    IcuFormatter withSymbol("en_US", UNUM_CURRENCY);
    withSymbol.symbol(UNUM_CURRENCY_SYMBOL, u"\u20AC");
    // The sequence code, symbol, symbol, code makes the record change its currency text in both
    // directions, and the second round starts from what the first left behind. A text kept from
    // the previous call would fail the next comparison.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(record->format(12.5, false, status), withCode(12.5));
        EXPECT_EQ(record->format(12.5, true, status), withSymbol(12.5));
        EXPECT_EQ(record->format(-3.0, true, status), withSymbol(-3.0));
        EXPECT_EQ(record->format(-3.0, false, status), withCode(-3.0));
    }
    // Shows that the judge really prints the code; otherwise a symbol change without effect in ICU
    // could go unnoticed.
    EXPECT_NE(withCode(1.0).find(u"EUR"), std::u16string::npos);
}

TEST(NumberFormatRecordTest, DefaultsFormatAsIcuDoesInSixLocales)
{
    // Zero, a negative with grouping and a fraction, a long run of groups, and a value too small
    // for the three decimals of ICU's usual pattern.
    const double numbers[] = {0, -1234.567, 1e15, 0.000123};
    for (const char* locale : {"en-US", "fr-FR", "de-DE", "ar-SA", "hi-IN", "ja-JP"}) {
        SCOPED_TRACE(locale);
        const std::unique_ptr<Record> number = openFormatter(locale, Record::kNumber);
        const std::unique_ptr<Record> currency = openFormatter(locale, Record::kCurrency);
        // With a fallback locale the judges below would be following different data, so the test
        // stops here.
        ASSERT_EQ(number->locales().actual()->name(), locale);
        IcuFormatter decimalJudge(locale, UNUM_DECIMAL);
        IcuFormatter currencyJudge(locale, UNUM_CURRENCY);
        LocaleStatus status = kStatusNoError;
        // The judge borrows the record's own symbol, so the comparison tests digits, separators
        // and form and not the choice of symbol.
        currencyJudge.symbol(UNUM_CURRENCY_SYMBOL, currency->text(Record::kCurrencySymbol, status));
        for (double value : numbers) {
            SCOPED_TRACE(value);
            EXPECT_EQ(number->format(value, false, status), decimalJudge(value));
            EXPECT_EQ(currency->format(value, true, status), currencyJudge(value));
            EXPECT_EQ(status, kStatusNoError);
        }
    }
}

} // namespace

} // namespace coreplayer::globalization
