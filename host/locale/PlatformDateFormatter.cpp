/*
 * Wraps one ICU date formatter per object: create() opens it from a pattern or a pair of styles,
 * and the destructor closes it. format() turns Gregorian fields into a moment through a temporary
 * calendar, then writes that moment with a clone, so the shared formatter is not altered by a
 * const call. Text is fetched from ICU through readIcuText, and a failure comes back as an empty
 * optional or false. The locale identifier is kept beside the formatter because format() needs it
 * again to open its calendar.
 */
#include "host/locale/PlatformDateFormatter.h"

#include <unicode/ucal.h>
#include <unicode/udat.h>

#include "host/locale/IcuText.h"
#include "host/locale/LocaleServices.h"

namespace host {

namespace {

UDateFormat* handle(void* format) { return static_cast<UDateFormat*>(format); }

UDateFormatStyle icuStyle(PlatformDateFormatter::Style style)
{
    switch (style) {
    case PlatformDateFormatter::kShortStyle: return UDAT_SHORT;
    case PlatformDateFormatter::kMediumStyle: return UDAT_MEDIUM;
    case PlatformDateFormatter::kLongStyle: return UDAT_LONG;
    // kNoStyle lands here; with one style absent ICU writes just the other half, the date or the
    // time.
    default: return UDAT_NONE;
    }
}

// Lets unique_ptr close the calendar on each early return; a null pointer never reaches the
// deleter.
struct CalendarCloser {
    void operator()(UCalendar* calendar) const { ucal_close(calendar); }
};
using Calendar = std::unique_ptr<UCalendar, CalendarCloser>;

const UChar kUtc[] = u"UTC";

// A Gregorian calendar in the zone: UTC, or the default zone.
Calendar gregorianIn(bool utc, const char* locale)
{
    UErrorCode error = U_ZERO_ERROR;
    // A null zone of length 0 makes ICU take the default zone; 3 is the length of "UTC" in UTF-16
    // units.
    Calendar calendar(ucal_open(utc ? kUtc : nullptr, utc ? 3 : 0, locale, UCAL_GREGORIAN, &error));
    return U_SUCCESS(error) ? std::move(calendar) : nullptr;
}

UDateFormatSymbolType symbolType(PlatformDateFormatter::Names kind)
{
    switch (kind) {
    case PlatformDateFormatter::kMonthNames: return UDAT_MONTHS;
    case PlatformDateFormatter::kStandaloneMonthNames: return UDAT_STANDALONE_MONTHS;
    case PlatformDateFormatter::kShortMonthNames: return UDAT_SHORT_MONTHS;
    case PlatformDateFormatter::kWeekdayNames: return UDAT_WEEKDAYS;
    case PlatformDateFormatter::kShortWeekdayNames: return UDAT_SHORT_WEEKDAYS;
    default: return UDAT_STANDALONE_NARROW_WEEKDAYS;
    }
}

// Must agree with symbolType: a weekday kind left out here would put ICU's empty first entry into
// its list.
bool isWeekdayList(PlatformDateFormatter::Names kind)
{
    return kind == PlatformDateFormatter::kWeekdayNames || kind == PlatformDateFormatter::kShortWeekdayNames ||
           kind == PlatformDateFormatter::kVeryShortStandaloneWeekdayNames;
}

} // namespace

std::unique_ptr<PlatformDateFormatter> PlatformDateFormatter::create(const PlatformLocale* locale, Style dateStyle,
                                                                     Style timeStyle, const std::u16string* pattern)
{
    const std::string localeId = locale ? locale->identifier() : std::string(uloc_getDefault());
    // With neither style the platform's formatter writes nothing: an empty pattern.
    const std::u16string empty;
    // The pattern may now point at the local above, which therefore has to live until udat_open
    // has returned.
    if (!pattern && dateStyle == kNoStyle && timeStyle == kNoStyle)
        pattern = &empty;
    UErrorCode error = U_ZERO_ERROR;
    // ICU takes the time style before the date style, the reverse of this method's parameters. A
    // pattern needs UDAT_PATTERN in both places.
    UDateFormat* format =
        pattern ? udat_open(UDAT_PATTERN, UDAT_PATTERN, localeId.c_str(), nullptr, 0, pattern->data(),
                            int32_t(pattern->size()), &error)
                : udat_open(icuStyle(timeStyle), icuStyle(dateStyle), localeId.c_str(), nullptr, 0, nullptr, 0, &error);
    // ICU's warnings, such as falling back to another locale's data, do not count as failures, so
    // a formatter is still made for them.
    if (U_FAILURE(error)) {
        if (format)
            udat_close(format);
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<PlatformDateFormatter>(new PlatformDateFormatter(format, localeId));
}

PlatformDateFormatter::~PlatformDateFormatter() { udat_close(handle(m_format)); }

std::optional<std::u16string> PlatformDateFormatter::pattern() const
{
    return readIcuText([&](UChar* buffer, int32_t capacity, UErrorCode* error) {
        // False asks for the pattern in the standard letters, not in the locale's own.
        return udat_toPattern(handle(m_format), false, buffer, capacity, error);
    });
}

std::optional<std::u16string> PlatformDateFormatter::format(const Fields& fields, bool utc) const
{
    const Calendar calendar = gregorianIn(utc, m_locale.c_str());
    if (!calendar)
        return std::nullopt;
    UErrorCode error = U_ZERO_ERROR;
    // A new calendar holds the current time, and setting the fields below leaves milliseconds
    // alone; without clearing, a stray fraction of a second would stay in the moment.
    ucal_clear(calendar.get());
    // ICU counts months from 0, so April, 4, is passed as 3. The calendar is lenient by default:
    // 31 April becomes 1 May instead of failing.
    ucal_setDateTime(calendar.get(), fields.year, fields.month - 1, fields.day, fields.hours, fields.minutes,
                     fields.seconds, &error);
    const UDate moment = ucal_getMillis(calendar.get(), &error);
    if (U_FAILURE(error))
        return std::nullopt;
    // The formatter reads the moment in the same zone.
    UDateFormat* format = udat_clone(handle(m_format), &error);
    if (U_FAILURE(error))
        return std::nullopt;
    if (utc) {
        // Copying the formatter's own calendar keeps the locale's calendar system, which need not
        // be Gregorian, while the zone is changed. The calendar from udat_getCalendar belongs to
        // the formatter, hence the clone.
        const Calendar copy(ucal_clone(udat_getCalendar(format), &error));
        if (!copy || U_FAILURE(error)) {
            udat_close(format);
            return std::nullopt;
        }
        ucal_setTimeZone(copy.get(), kUtc, 3, &error);
        // ICU takes its own copy of the calendar, so ours may be closed at the end of this block.
        udat_setCalendar(format, copy.get());
    }
    std::optional<std::u16string> text = readIcuText([&](UChar* buffer, int32_t capacity, UErrorCode* status) {
        return udat_format(format, moment, buffer, capacity, nullptr, status);
    });
    udat_close(format);
    // The callback reports through its own status; this error still tells whether the zone change
    // failed, in which case the text would be in the wrong zone and is dropped.
    return U_SUCCESS(error) ? text : std::nullopt;
}

bool PlatformDateFormatter::names(Names kind, std::vector<std::u16string>& names) const
{
    const UDateFormatSymbolType type = symbolType(kind);
    // For weekdays the count includes the empty entry: 8 symbols, of which 1 to 7 are read, Sunday
    // first.
    const int32_t count = udat_countSymbols(handle(m_format), type);
    names.clear();
    // Weekday lists start with an empty entry before Sunday.
    for (int32_t i = isWeekdayList(kind) ? 1 : 0; i < count; ++i) {
        std::optional<std::u16string> name = readIcuText([&](UChar* buffer, int32_t capacity, UErrorCode* error) {
            return udat_getSymbols(handle(m_format), type, i, buffer, capacity, error);
        });
        if (!name)
            return false;
        names.push_back(std::move(*name));
    }
    return true;
}

std::optional<int32_t> PlatformDateFormatter::firstWeekday() const
{
    // The calendar is borrowed from the formatter and must not be closed here.
    const UCalendar* calendar = udat_getCalendar(handle(m_format));
    if (!calendar)
        return std::nullopt;
    return ucal_getAttribute(calendar, UCAL_FIRST_DAY_OF_WEEK);
}

} // namespace host
