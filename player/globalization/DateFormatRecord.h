#pragma once

// A date formatter of the locale layer: the date and time styles or the
// custom pattern the script chose, and the service's locales. Each request
// builds a fresh platform formatter from them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/locale/PlatformDateFormatter.h"
#include "player/globalization/LocaleMatch.h"

namespace coreplayer::globalization {

class DateFormatRecord {
public:
    enum Style : uint32_t { kCustom = 0, kLong = 1, kShort = 2, kNone = 3, kMedium = 4 };
    enum NameKind : int32_t {
        kMonthNames = 1,
        kStandaloneMonthNames = 2,
        kShortMonthNames = 3,
        kWeekdayNames = 4,
        kShortWeekdayNames = 5,
        kVeryShortStandaloneWeekdayNames = 6,
    };
    // The longest pattern accepted, in UTF-16 units.
    static constexpr size_t kPatternLimit = 255;

    // Both styles 1 to 4 (custom is refused: status 6).
    static std::unique_ptr<DateFormatRecord> open(uint32_t dateStyle, uint32_t timeStyle,
                                                  const LocaleRecord* requested, LocaleStatus& status);

    void setStyles(uint32_t dateStyle, uint32_t timeStyle, LocaleStatus& status);
    uint32_t dateStyle() const { return m_dateStyle; }
    uint32_t timeStyle() const { return m_timeStyle; }
    // Letters outside quotes must be pattern letters (else status 3); runs
    // too long for their letter are cut, and an open quote is closed, each
    // with status -127. Both styles then read custom.
    void setPattern(std::u16string_view pattern, LocaleStatus& status);
    std::u16string pattern(LocaleStatus& status) const;

    // Year, month 1 to 12, day, hours, minutes, seconds.
    using Fields = host::PlatformDateFormatter::Fields;
    // Empty with status 6 for a year outside 1601 to 30827.
    std::u16string format(const Fields& fields, bool utc, LocaleStatus& status) const;
    std::vector<std::u16string> names(int32_t kind, LocaleStatus& status) const;
    // 0 for Sunday, 1 for Monday, ...; -1 with status 11 when the platform does not say.
    int32_t firstWeekday(LocaleStatus& status) const;

    const ServiceLocales& locales() const { return m_locales; }

private:
    DateFormatRecord() = default;
    std::unique_ptr<host::PlatformDateFormatter> platformFormatter(LocaleStatus& status) const;

    ServiceLocales m_locales;
    uint32_t m_dateStyle = kLong;
    uint32_t m_timeStyle = kLong;
    std::u16string m_pattern;
};

} // namespace coreplayer::globalization
