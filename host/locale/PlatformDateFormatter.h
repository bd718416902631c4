#pragma once

// The platform's date formatter, over ICU's: a formatter for a locale by a
// date style and a time style, or by a pattern, with its calendar's names
// and first weekday, formatting a moment given as Gregorian fields in a
// zone.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

class PlatformLocale;

class PlatformDateFormatter {
public:
    enum Style { kNoStyle, kShortStyle, kMediumStyle, kLongStyle };
    enum Names {
        kMonthNames,
        kStandaloneMonthNames,
        kShortMonthNames,
        kWeekdayNames,
        kShortWeekdayNames,
        kVeryShortStandaloneWeekdayNames,
    };
    struct Fields {
        int32_t year;
        // 1 to 12.
        int32_t month;
        int32_t day;
        int32_t hours;
        int32_t minutes;
        int32_t seconds;
    };

    // Null when the platform makes no formatter; with a pattern the styles are not used.
    static std::unique_ptr<PlatformDateFormatter> create(const PlatformLocale* locale, Style dateStyle,
                                                         Style timeStyle, const std::u16string* pattern);
    ~PlatformDateFormatter();

    std::optional<std::u16string> pattern() const;
    // The fields read in the zone ("UTC", or empty for the default zone).
    std::optional<std::u16string> format(const Fields& fields, bool utc) const;
    // False when a name cannot be read; the list then holds the names before it.
    bool names(Names kind, std::vector<std::u16string>& names) const;
    // 1 for Sunday, 2 for Monday, ...
    std::optional<int32_t> firstWeekday() const;

private:
    PlatformDateFormatter(void* format, std::string locale) : m_format(format), m_locale(std::move(locale)) {}

    // ICU's formatter, kept opaque here.
    void* m_format;
    std::string m_locale;
};

} // namespace host
