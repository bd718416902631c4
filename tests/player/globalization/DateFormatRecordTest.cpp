// Date formatters: the styles they take, the patterns they repair or
// refuse, the years they format, the calendar's names and first weekday,
// and formatting that ICU's own date formatter judges.

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unicode/ucal.h>
#include <unicode/udat.h>

#include "player/globalization/DateFormatRecord.h"

namespace coreplayer::globalization {

namespace {

using DateRecord = DateFormatRecord;

std::unique_ptr<DateRecord> openDateFormatter(const char* name, uint32_t dateStyle = DateRecord::kLong,
                                      uint32_t timeStyle = DateRecord::kLong)
{
    LocaleStatus status = kStatusNoError;
    const LocaleRecordPtr requested = LocaleRecord::create(name, status);
    std::unique_ptr<DateRecord> record = DateRecord::open(dateStyle, timeStyle, requested.get(), status);
    EXPECT_NE(record, nullptr) << name;
    return record;
}

// The default zone fixed for the test, and put back after it.
class FixedZone {
public:
    // ICU's default zone belongs to the whole process, so the old one is saved before the new one
    // is set.
    explicit FixedZone(const char16_t* zone)
    {
        UErrorCode error = U_ZERO_ERROR;
        m_saved.resize(64);
        // The first resize gives ICU 64 units to write into. This one cuts the string to the
        // length ICU returns, leaving just the zone's name for the destructor.
        m_saved.resize(size_t(ucal_getDefaultTimeZone(m_saved.data(), 64, &error)));
        ucal_setDefaultTimeZone(zone, &error);
    }
    // Runs on each way out of the scope, so a test that stops early doesn't leave its zone to the
    // tests after it.
    ~FixedZone()
    {
        UErrorCode error = U_ZERO_ERROR;
        ucal_setDefaultTimeZone(m_saved.c_str(), &error);
    }

private:
    std::u16string m_saved;
};

TEST(DateFormatRecordTest, CustomIsNoStyleOfItsOwn)
{
    LocaleStatus status = kStatusNoError;
    EXPECT_EQ(DateRecord::open(DateRecord::kCustom, DateRecord::kLong, nullptr, status), nullptr);
    EXPECT_EQ(status, kStatusIllegalArgumentError);
    const std::unique_ptr<DateRecord> record = openDateFormatter("en-US", DateRecord::kShort, DateRecord::kMedium);
    record->setStyles(DateRecord::kCustom, DateRecord::kLong, status);
    EXPECT_EQ(status, kStatusIllegalArgumentError);
    // The refused call named other styles, so finding the short and medium ones from opening shows
    // that neither half was changed.
    EXPECT_EQ(record->dateStyle(), DateRecord::kShort);
    EXPECT_EQ(record->timeStyle(), DateRecord::kMedium);
}

TEST(DateFormatRecordTest, PatternsAreRepairedOrRefused)
{
    // The pattern to set, the status it must give, and the pattern the record must hold
    // afterwards. Overlong runs are cut: six E to four, six y to five, four d to two. Quoted
    // letters are left alone, and an open quote is closed. A letter that is refused leaves the
    // former pattern in place.
    struct Case {
        const char16_t* pattern;
        LocaleStatus status;
        const char16_t* stored;
    } cases[] = {
        {u"EEEEEE", kStatusUsingFallbackWarning, u"EEEE"},
        {u"yyyyyy", kStatusUsingFallbackWarning, u"yyyyy"},
        {u"dddd MMMMMM", kStatusUsingFallbackWarning, u"dd MMMM"},
        {u"yyyy-MM-dd", kStatusNoError, u"yyyy-MM-dd"},
        {u"'LLL xx' d", kStatusNoError, u"'LLL xx' d"},
        {u"d 'de", kStatusUsingFallbackWarning, u"d 'de'"},
        {u"'EEEEEE'", kStatusNoError, u"'EEEEEE'"},
        {u"L", kStatusPatternSyntaxError, u"HH:mm"},
        {u"d x", kStatusPatternSyntaxError, u"HH:mm"},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<DateRecord> record = openDateFormatter("en-US");
        LocaleStatus status = kStatusNoError;
        // Gives the record a known pattern for a refused one to fall back on. It also makes both
        // styles custom, which is why the style checks below hold for refused patterns too.
        record->setPattern(u"HH:mm", status);
        record->setPattern(c.pattern, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(record->pattern(status), c.stored);
        EXPECT_EQ(record->dateStyle(), DateRecord::kCustom);
        EXPECT_EQ(record->timeStyle(), DateRecord::kCustom);
    }
    const std::unique_ptr<DateRecord> record = openDateFormatter("en-US");
    LocaleStatus status = kStatusNoError;
    // At 256 units the pattern is refused outright, not cut to "dd" as "dddd" was above, and the
    // styles stay as opened.
    record->setPattern(std::u16string(256, u'd'), status);
    EXPECT_EQ(status, kStatusPatternSyntaxError);
    EXPECT_EQ(record->dateStyle(), DateRecord::kLong);
    // The quote and 254 letters make 255 units, one less than the length refused above. Closing
    // the open quote would bring it to 256, so the repair itself has no room and the error is a
    // different one.
    record->setPattern(u"'" + std::u16string(254, u'd'), status);
    EXPECT_EQ(status, kStatusBufferOverflowError);
    EXPECT_EQ(record->dateStyle(), DateRecord::kLong);
}

TEST(DateFormatRecordTest, YearsOutsideTheCalendarsRangeFormatAsNothing)
{
    const std::unique_ptr<DateRecord> record = openDateFormatter("en-US");
    // The years next to each end of the range, and a negative one. The empty result comes with an
    // error, so it can't pass for a formatted date.
    for (int32_t year : {1600, 30828, -5}) {
        LocaleStatus status = kStatusNoError;
        EXPECT_EQ(record->format({year, 1, 1, 0, 0, 0}, true, status), u"");
        EXPECT_EQ(status, kStatusIllegalArgumentError);
    }
    // The first and the last year accepted: both ends belong to the range.
    for (int32_t year : {1601, 30827}) {
        LocaleStatus status = kStatusNoError;
        EXPECT_NE(record->format({year, 1, 1, 0, 0, 0}, true, status), u"");
        EXPECT_EQ(status, kStatusNoError);
    }
}

// Reads the names from ICU's own formatter for the locale, beginning at the given index. ICU
// numbers weekdays from Sunday as 1 and leaves entry 0 empty, so weekdays start at 1 and months at
// 0.
std::vector<std::u16string> icuNames(const char* locale, UDateFormatSymbolType type, int32_t first)
{
    UErrorCode error = U_ZERO_ERROR;
    UDateFormat* format = udat_open(UDAT_LONG, UDAT_LONG, locale, nullptr, 0, nullptr, 0, &error);
    std::vector<std::u16string> names;
    for (int32_t i = first; i < udat_countSymbols(format, type); ++i) {
        UChar buffer[64];
        const int32_t length = udat_getSymbols(format, type, i, buffer, 64, &error);
        names.emplace_back(buffer, size_t(length));
    }
    udat_close(format);
    return names;
}

TEST(DateFormatRecordTest, NamesAndFirstWeekdayComeFromTheLocalesCalendar)
{
    for (const char* locale : {"ru-RU", "fr-FR", "en-US"}) {
        SCOPED_TRACE(locale);
        const std::unique_ptr<DateRecord> record = openDateFormatter(locale);
        LocaleStatus status = kStatusNoError;
        EXPECT_EQ(record->names(DateRecord::kMonthNames, status), icuNames(locale, UDAT_MONTHS, 0));
        EXPECT_EQ(record->names(DateRecord::kStandaloneMonthNames, status), icuNames(locale, UDAT_STANDALONE_MONTHS, 0));
        EXPECT_EQ(record->names(DateRecord::kShortMonthNames, status), icuNames(locale, UDAT_SHORT_MONTHS, 0));
        // The order is compared along with the names, so the record's weekday list must begin with
        // Sunday as ICU's does.
        EXPECT_EQ(record->names(DateRecord::kWeekdayNames, status), icuNames(locale, UDAT_WEEKDAYS, 1));
        EXPECT_EQ(record->names(DateRecord::kVeryShortStandaloneWeekdayNames, status).size(), 7u);
        EXPECT_EQ(status, kStatusNoError);
    }
    // Russian months differ between a date and standing alone.
    LocaleStatus status = kStatusNoError;
    const std::unique_ptr<DateRecord> russian = openDateFormatter("ru-RU");
    EXPECT_NE(russian->names(DateRecord::kMonthNames, status), russian->names(DateRecord::kStandaloneMonthNames, status));
    // Weekdays count from Sunday as 0 here, one less than in ICU: 0 is Sunday for the United
    // States, 1 is Monday for France.
    EXPECT_EQ(openDateFormatter("en-US")->firstWeekday(status), 0);
    EXPECT_EQ(openDateFormatter("fr-FR")->firstWeekday(status), 1);
    EXPECT_EQ(status, kStatusNoError);
}

// Formats with ICU alone. Passing UDAT_PATTERN for the styles makes udat_open use the given
// pattern, and the -1 tells it that the zone's name ends at its NUL.
std::u16string icuFormat(const char* locale, const std::u16string& pattern, UDate moment, const char16_t* zone)
{
    UErrorCode error = U_ZERO_ERROR;
    UDateFormat* format = udat_open(UDAT_PATTERN, UDAT_PATTERN, locale, zone, -1, pattern.data(),
                                    int32_t(pattern.size()), &error);
    UChar buffer[256];
    const int32_t length = udat_format(format, moment, buffer, 256, nullptr, &error);
    udat_close(format);
    EXPECT_TRUE(U_SUCCESS(error));
    return std::u16string(buffer, size_t(length));
}

TEST(DateFormatRecordTest, StylesFormatAsIcuDoesInFiveLocales)
{
    // The local half of the test needs a zone with a known offset, whatever the machine is set to.
    // The object must live until the end of the test, since its destructor puts the old zone back.
    const FixedZone zone(u"Asia/Tokyo");
    // The same moment written twice: as calendar fields, and as the milliseconds from the start of
    // 1970 when those fields are read as UTC. The 1969 moment lies before that start and is
    // therefore negative.
    struct Moment {
        DateRecord::Fields fields;
        UDate utc;
    } moments[] = {
        {{2024, 2, 29, 23, 59, 58}, 1709251198000.0},
        {{1969, 7, 20, 20, 17, 40}, -14182940000.0},
        {{2001, 1, 1, 0, 0, 0}, 978307200000.0},
    };
    // kNone in one half asks for the time or the date alone.
    const uint32_t stylePairs[][2] = {
        {DateRecord::kLong, DateRecord::kLong},
        {DateRecord::kShort, DateRecord::kNone},
        {DateRecord::kNone, DateRecord::kMedium},
        {DateRecord::kMedium, DateRecord::kShort},
    };
    for (const char* locale : {"en-US", "fr-FR", "de-DE", "ja-JP", "ar-EG"}) {
        for (const auto& styles : stylePairs) {
            const std::unique_ptr<DateRecord> record = openDateFormatter(locale, styles[0], styles[1]);
            LocaleStatus status = kStatusNoError;
            // The pattern comes from the record itself. ICU therefore judges how it is filled in,
            // with the locale's names and digits, and not which pattern the styles choose.
            const std::u16string pattern = record->pattern(status);
            for (const Moment& moment : moments) {
                SCOPED_TRACE(std::string(locale) + " " + std::to_string(styles[0]) + "/" + std::to_string(styles[1]));
                EXPECT_EQ(record->format(moment.fields, true, status), icuFormat(locale, pattern, moment.utc, u"UTC"));
                // The same fields read in the default zone, nine hours ahead.
                EXPECT_EQ(record->format(moment.fields, false, status),
                          icuFormat(locale, pattern, moment.utc - 9 * 3600000.0, u"Asia/Tokyo"));
                EXPECT_EQ(status, kStatusNoError);
            }
        }
    }
}

} // namespace

} // namespace coreplayer::globalization
