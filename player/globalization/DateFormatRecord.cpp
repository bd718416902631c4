/*
 * Turns a pair of styles or a custom pattern into formatted dates, names and the first weekday.
 * The setters check their input and store it; nothing of the platform's is kept, because each
 * reader asks platformFormatter() for a new formatter built from the stored state. The two styles
 * are custom together or not at all: setPattern() sets both, while open() and setStyles() refuse
 * custom. Readers clear the status first, since platformFormatter() writes it only on failure.
 */
#include "player/globalization/DateFormatRecord.h"

#include <new>

namespace coreplayer::globalization {

namespace {

using host::PlatformDateFormatter;

constexpr int32_t kFirstYear = 1601;
constexpr int32_t kLastYear = 30827;

// A run of the letter up to longest is kept as written; a longer one is reduced to cut, which may
// be smaller than longest. Five E stay five, but six become four.
struct PatternLetter {
    char16_t letter;
    size_t longest;
    size_t cut;
};

constexpr PatternLetter kPatternLetters[] = {
    {u'E', 5, 4}, {u'y', 5, 5}, {u'M', 5, 4}, {u'd', 2, 2}, {u'G', 1, 1}, {u'H', 2, 2}, {u'h', 2, 2},
    {u'K', 2, 2}, {u'k', 2, 2}, {u'm', 2, 2}, {u's', 2, 2}, {u'a', 1, 1}, {u'z', 4, 4}, {u'Z', 4, 4},
    {u'v', 4, 4}, {u'Q', 4, 4}, {u'D', 3, 3}, {u'F', 1, 1}, {u'w', 2, 2}, {u'W', 1, 1}, {u'S', 5, 5},
};

const PatternLetter* patternLetter(char16_t c)
{
    for (const PatternLetter& letter : kPatternLetters) {
        if (letter.letter == c)
            return &letter;
    }
    return nullptr;
}

bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Leans on the enum's order: the accepted styles run without a gap from kLong (1) to kMedium (4),
// and kCustom (0) falls below them.
bool isStyle(uint32_t style) { return style >= DateFormatRecord::kLong && style <= DateFormatRecord::kMedium; }

PlatformDateFormatter::Style platformStyle(uint32_t style)
{
    switch (style) {
    case DateFormatRecord::kLong: return PlatformDateFormatter::kLongStyle;
    case DateFormatRecord::kShort: return PlatformDateFormatter::kShortStyle;
    case DateFormatRecord::kMedium: return PlatformDateFormatter::kMediumStyle;
    default: return PlatformDateFormatter::kNoStyle;
    }
}

} // namespace

std::unique_ptr<DateFormatRecord> DateFormatRecord::open(uint32_t dateStyle, uint32_t timeStyle,
                                                         const LocaleRecord* requested, LocaleStatus& status)
{
    status = kStatusNoError;
    if (!isStyle(dateStyle) || !isStyle(timeStyle)) {
        status = kStatusIllegalArgumentError;
        return nullptr;
    }
    std::unique_ptr<DateFormatRecord> record(new (std::nothrow) DateFormatRecord);
    if (!record) {
        status = kStatusMemoryAllocationError;
        return nullptr;
    }
    record->m_dateStyle = dateStyle;
    record->m_timeStyle = timeStyle;
    if (!record->m_locales.open(requested, kCalendarKeyword, status))
        return nullptr;
    return record;
}

void DateFormatRecord::setStyles(uint32_t dateStyle, uint32_t timeStyle, LocaleStatus& status)
{
    status = kStatusNoError;
    if (!isStyle(dateStyle) || !isStyle(timeStyle)) {
        status = kStatusIllegalArgumentError;
        return;
    }
    m_dateStyle = dateStyle;
    m_timeStyle = timeStyle;
    // Neither style is custom any more, so the old pattern has no reader left.
    m_pattern.clear();
}

void DateFormatRecord::setPattern(std::u16string_view pattern, LocaleStatus& status)
{
    status = kStatusNoError;
    if (pattern.size() > kPatternLimit) {
        status = kStatusPatternSyntaxError;
        return;
    }
    // The first pass only checks, so a pattern with an unknown letter is refused before the stored
    // pattern or the styles change. A doubled quote flips the state twice and so leaves it as it
    // was.
    bool quoted = false;
    for (char16_t c : pattern) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && isAsciiLetter(c) && !patternLetter(c)) {
            status = kStatusPatternSyntaxError;
            return;
        }
    }
    std::u16string normalised(pattern);
    quoted = false;
    for (size_t i = 0; i < normalised.size();) {
        const char16_t c = normalised[i];
        if (c == u'\'') {
            quoted = !quoted;
            ++i;
            continue;
        }
        // Inside quotes letters are literal text, so their runs are not measured or cut.
        const PatternLetter* letter = quoted ? nullptr : patternLetter(c);
        if (!letter) {
            ++i;
            continue;
        }
        size_t run = 1;
        while (i + run < normalised.size() && normalised[i + run] == c)
            ++run;
        if (run > letter->longest) {
            // Erases the tail of the run and shortens run to match, so that the index lands just
            // behind what is left. For ddd at index 0, one unit is erased at 2, run becomes 2 and
            // the scan goes on at 2.
            normalised.erase(i + letter->cut, run - letter->cut);
            status = kStatusUsingFallbackWarning;
            run = letter->cut;
        }
        i += run;
    }
    if (quoted) {
        // Tested after the cuts, so a 255-unit pattern that lost a letter still has room for the
        // closing quote. At a full 255 the quote would make 256, past the limit.
        if (normalised.size() >= kPatternLimit) {
            m_pattern.clear();
            status = kStatusBufferOverflowError;
            return;
        }
        normalised += u'\'';
        status = kStatusUsingFallbackWarning;
    }
    m_pattern = normalised;
    m_dateStyle = kCustom;
    m_timeStyle = kCustom;
}

std::unique_ptr<PlatformDateFormatter> DateFormatRecord::platformFormatter(LocaleStatus& status) const
{
    // kMedium is the highest style, so this catches values that have no platform style.
    if (m_dateStyle > kMedium || m_timeStyle > kMedium) {
        status = kStatusIllegalArgumentError;
        return nullptr;
    }
    // A custom style maps to the platform's no-style value, and the pattern is passed along to
    // take its place. Testing the date style alone is enough, as both are custom at once.
    std::unique_ptr<PlatformDateFormatter> formatter =
        PlatformDateFormatter::create(m_locales.platformLocale(), platformStyle(m_dateStyle),
                                      platformStyle(m_timeStyle), m_dateStyle == kCustom ? &m_pattern : nullptr);
    if (!formatter)
        status = kStatusPlatformApiFailed;
    return formatter;
}

std::u16string DateFormatRecord::pattern(LocaleStatus& status) const
{
    status = kStatusNoError;
    // A custom pattern comes back as setPattern() stored it, with its cuts and closing quote, and
    // needs no formatter.
    if (m_dateStyle == kCustom)
        return m_pattern;
    const std::unique_ptr<PlatformDateFormatter> formatter = platformFormatter(status);
    if (!formatter)
        return {};
    std::optional<std::u16string> pattern = formatter->pattern();
    if (!pattern) {
        status = kStatusPlatformApiFailed;
        return {};
    }
    return *pattern;
}

std::u16string DateFormatRecord::format(const Fields& fields, bool utc, LocaleStatus& status) const
{
    status = kStatusNoError;
    if (fields.year < kFirstYear || fields.year > kLastYear) {
        status = kStatusIllegalArgumentError;
        return {};
    }
    const std::unique_ptr<PlatformDateFormatter> formatter = platformFormatter(status);
    if (!formatter)
        return {};
    const std::optional<std::u16string> text = formatter->format(fields, utc);
    if (!text) {
        status = kStatusPlatformApiFailed;
        return {};
    }
    return *text;
}

std::vector<std::u16string> DateFormatRecord::names(int32_t kind, LocaleStatus& status) const
{
    status = kStatusNoError;
    if (kind < kMonthNames || kind > kVeryShortStandaloneWeekdayNames) {
        status = kStatusIllegalArgumentError;
        return {};
    }
    const std::unique_ptr<PlatformDateFormatter> formatter = platformFormatter(status);
    if (!formatter)
        return {};
    // A name that cannot be read ends the list; the names before it are kept.
    std::vector<std::u16string> names;
    // Kinds count from 1 and the platform's enumeration from 0, so kMonthNames (1) becomes 0 and
    // the last kind (6) becomes 5. The two enumerations must keep the same order.
    if (!formatter->names(PlatformDateFormatter::Names(kind - kMonthNames), names))
        status = kStatusPlatformApiFailed;
    return names;
}

int32_t DateFormatRecord::firstWeekday(LocaleStatus& status) const
{
    status = kStatusNoError;
    const std::unique_ptr<PlatformDateFormatter> formatter = platformFormatter(status);
    // A missing formatter and a missing answer both end up as an empty value, so either one gives
    // the same status and -1.
    const std::optional<int32_t> first = formatter ? formatter->firstWeekday() : std::nullopt;
    if (!first) {
        status = kStatusPlatformApiFailed;
        return -1;
    }
    // The platform counts from 1 for Sunday: its 2, Monday, becomes 1 here.
    return *first - 1;
}

} // namespace coreplayer::globalization
