// The seven text forms of a date and the parser of date text.

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <optional>

#include "vm/builtins/date/DateMath.h"
#include "vm/core/MathUtils.h"

namespace razuvez {

namespace {

// Names are packed three letters apiece with no separators, so entry i starts at offset 3 * i:
// month 3 starts at 9, "Apr". They must always be copied with a count of three, since no
// terminator follows each one.
constexpr char kDayNames[] = "SunMonTueWedThuFriSat";
constexpr char kMonthNames[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
constexpr char kInvalidDate[] = "Invalid Date";

// Indexed by TextKind, so the order must match the enum. Each conversion takes the next argument
// in turn, so a change here needs the same change in the argument lists of formatValid.
constexpr const char* kTemplates[] = {
    "%3 %3 %d %2:%2:%2 GMT%c%2%2 %d",
    "%3 %3 %d %d",
    "%2:%2:%2 GMT%c%2%2",
    "%3 %3 %d %d %2:%2:%2 %cM",
    "%3 %3 %d %d",
    "%2:%2:%2 %cM",
    "%3 %3 %d %2:%2:%2 %d UTC",
};

// One argument of a template: a number (%2, %d), a three-letter name (%3) or
// a character (%c).
struct TemplateArgument {
    int32_t number = 0;
    const char* name = nullptr;
    char character = 0;

    // The constructors are implicit so that a braced list can mix the types. The argument's type
    // picks the member that is set, and the conversion in the template must read that same member.
    TemplateArgument(int32_t value) : number(value) {}
    TemplateArgument(const char* value) : name(value) {}
    TemplateArgument(char value) : character(value) {}
};

class TextBuffer {
public:
    TextBuffer(char16_t* units) : m_units(units) {}

    void put(char16_t unit)
    {
        // Units beyond the capacity are dropped, so the caller's buffer must hold kTextCapacity
        // units and the length never exceeds that.
        if (m_length < DateMath::kTextCapacity)
            m_units[m_length++] = unit;
    }
    void putAscii(const char* text, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            put(char16_t(text[i]));
    }
    void putDecimal(int32_t value)
    {
        // Widened before the sign is removed, because the magnitude of the smallest int32_t does
        // not fit in 32 bits.
        int64_t magnitude = value;
        if (magnitude < 0) {
            put(u'-');
            magnitude = -magnitude;
        }
        char digits[12];
        int32_t count = 0;
        do {
            // Digits come out lowest first and are then written from the end: 2021 is stored as 1,
            // 2, 0, 2.
            digits[count++] = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        while (count > 0)
            put(char16_t(digits[--count]));
    }
    void putTwoDigits(int32_t value)
    {
        const int32_t magnitude = std::abs(value % 100);
        put(char16_t(u'0' + magnitude / 10));
        put(char16_t(u'0' + magnitude % 10));
    }
    int32_t length() const { return m_length; }

private:
    char16_t* m_units;
    int32_t m_length = 0;
};

// A small printf of its own: the day of month and the year are never padded,
// times and offsets always have two digits.
int32_t expand(const char* format, std::initializer_list<TemplateArgument> arguments, char16_t* units)
{
    TextBuffer out(units);
    const TemplateArgument* next = arguments.begin();
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out.put(char16_t(*p));
            continue;
        }
        const char conversion = *++p;
        if (!conversion)
            break;
        // A conversion left without an argument writes nothing, and the rest of the template is
        // still copied.
        if (next == arguments.end())
            continue;
        const TemplateArgument& argument = *next++;
        switch (conversion) {
        case '2': out.putTwoDigits(argument.number); break;
        case '3': out.putAscii(argument.name, 3); break;
        case 'd': out.putDecimal(argument.number); break;
        case 'c': out.put(char16_t(argument.character)); break;
        default: break;
        }
    }
    return out.length();
}

int32_t writeInvalidDate(char16_t* units)
{
    TextBuffer out(units);
    out.putAscii(kInvalidDate, int32_t(sizeof kInvalidDate - 1));
    return out.length();
}

// Whole minutes, cut toward zero. The bound keeps the cast within int32_t; a larger difference or
// NaN gives 0.
int32_t truncatedMinutes(double difference)
{
    const double minutes = std::trunc(difference / DateMath::kMsPerMinute);
    return std::fabs(minutes) < 1e9 ? int32_t(minutes) : 0;
}

// u is the time the fields are read from: t itself for the UTC text, else
// its local time.
int32_t formatValid(double t, double u, int32_t kind, char16_t* units)
{
    // formatDateTimeAt checks only t, so a local time that is NaN or infinite is caught here,
    // before the field functions, which do not take NaN.
    if (!std::isfinite(u))
        return writeInvalidDate(units);
    const int32_t year = DateMath::yearFromTime(u);
    const char* monthName = kMonthNames + 3 * DateMath::monthFromTime(u);
    const char* dayName = kDayNames + 3 * DateMath::weekDay(u);
    const int32_t date = DateMath::dateFromTime(u);
    const int32_t hours = DateMath::hourFromTime(u);
    const int32_t minutes = DateMath::minFromTime(u);
    const int32_t seconds = DateMath::secFromTime(u);
    // The offset is local minus UTC, the opposite sign to what the parser stores. For -210 minutes
    // the sign is '-', the hours 3 and the minutes 30, written "GMT-0330".
    const int32_t offset = truncatedMinutes(u - t);
    const char sign = offset < 0 ? '-' : '+';
    const int32_t offsetHours = std::abs(offset) / 60;
    const int32_t offsetMinutes = std::abs(offset) % 60;
    // Twelve-hour clock: 0 and 12 both show as 12, and 13 shows as 1.
    const int32_t hour12 = hours % 12 == 0 ? 12 : hours % 12;
    const char meridiem = hours <= 11 ? 'A' : 'P';
    const char* format = kTemplates[kind];
    switch (kind) {
    case DateMath::kDateTimeText:
        return expand(format, {dayName, monthName, date, hours, minutes, seconds, sign, offsetHours, offsetMinutes, year},
                      units);
    case DateMath::kDateText:
    case DateMath::kLocaleDateText: return expand(format, {dayName, monthName, date, year}, units);
    case DateMath::kTimeText:
        return expand(format, {hours, minutes, seconds, sign, offsetHours, offsetMinutes}, units);
    case DateMath::kLocaleDateTimeText:
        return expand(format, {dayName, monthName, date, year, hour12, minutes, seconds, meridiem}, units);
    case DateMath::kLocaleTimeText: return expand(format, {hour12, minutes, seconds, meridiem}, units);
    default: return expand(format, {dayName, monthName, date, hours, minutes, seconds, year}, units);
    }
}

} // namespace

bool DateMath::formatDate(double t, int32_t kind, char16_t* buffer, int32_t& length)
{
    // This check also guards the index into kTemplates. On false, neither the buffer nor length is
    // touched.
    if (kind < kDateTimeText || kind > kUtcText)
        return false;
    if (!std::isfinite(t)) {
        length = writeInvalidDate(buffer);
        return true;
    }
    // The UTC text reads its fields from t itself; the other kinds read them from the local time.
    length = formatValid(t, kind == kUtcText ? t : localTime(t), kind, buffer);
    return true;
}

void DateMath::formatDateTimeAt(double t, double local, char16_t* buffer, int32_t& length)
{
    length = std::isfinite(t) ? formatValid(t, local, kDateTimeText, buffer) : writeInvalidDate(buffer);
}

namespace {

// The index carries the meaning: 0 to 11 are the months by their zero-based number, 12 to 18 the
// days, 19 is GMT and 20 UTC. Reordering the words breaks nameWord.
constexpr char kParserWords[] = "JanFebMarAprMayJunJulAugSepOctNovDecSunMonTueWedThuFriSatGMTUTC";
constexpr int32_t kParserWordCount = 21;
constexpr int32_t kFirstDayWord = 12;
constexpr int32_t kUtcWord = 20;
// No accepted date needs more digits, and more could not be told apart
// from a wrapped smaller number.
constexpr int32_t kMaxDigits = 10;

bool isDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }
bool isLetter(char16_t unit) { return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z'); }
// Control characters and the comma count as blanks too.
bool isBlank(char16_t unit) { return unit <= 0x20 || unit == u','; }

// The state of one left-to-right reading of date text.
class DateTextParser {
public:
    explicit DateTextParser(std::u16string_view text) : m_text(text) {}

    // Reads the text piece by piece, each piece filling a field, and composes the time at the end.
    // Each successful step moves m_pos forward, so the loop ends. One piece that fits nowhere
    // makes the whole text NaN.
    double parse()
    {
        while (m_pos < m_text.size()) {
            if (!step())
                return MathUtils::kNaN;
        }
        return result();
    }

private:
    bool step()
    {
        const char16_t unit = m_text[m_pos];
        if (isBlank(unit)) {
            ++m_pos;
            return true;
        }
        if (unit == u':' || unit == u'/' || unit == u'+') {
            m_prev = unit;
            ++m_pos;
            return true;
        }
        if (unit == u'-') {
            // A dash counts as an offset sign only when a digit follows directly; any other dash
            // is skipped and leaves m_prev as it was.
            if (m_pos + 1 < m_text.size() && isDigit(m_text[m_pos + 1]))
                m_prev = unit;
            ++m_pos;
            return true;
        }
        // Whatever is neither separator nor digit goes to word, which refuses punctuation such as
        // a parenthesis.
        return isDigit(unit) ? number() : word();
    }

    // An empty answer means the end of the text, which stays distinct from every real unit, a zero
    // one included.
    std::optional<char16_t> unitAt(size_t pos) const
    {
        if (pos < m_text.size())
            return m_text[pos];
        return std::nullopt;
    }

    bool number()
    {
        int64_t n = 0;
        int32_t digits = 0;
        while (m_pos < m_text.size() && isDigit(m_text[m_pos])) {
            n = n * 10 + (m_text[m_pos++] - u'0');
            // Stopping at the eleventh digit keeps n far within 64 bits, so the range check below
            // sees the true value.
            if (++digits > kMaxDigits)
                return false;
        }
        if (n > std::numeric_limits<int32_t>::max())
            return false;
        const bool read = placeNumber(int32_t(n), unitAt(m_pos));
        // A separator acts on one number only; left in place, it would also affect the next one.
        m_prev = 0;
        return read;
    }

    bool placeNumber(int32_t n, std::optional<char16_t> next)
    {
        // Tested first, so that a number after a sign is an offset even when it is large enough to
        // pass for a year.
        if (m_prev == u'+' || m_prev == u'-')
            return placeOffset(n);
        // A number from 70 up is a year wherever it stands. A smaller one is a year only as the
        // last part of a slashed date: "7/4/21" gives month 6, day 4 and year 1921.
        if (n >= 70 || (!m_year && m_month && m_day && m_prev == u'/')) {
            if (m_year || (next && !isBlank(*next) && *next != u'/'))
                return false;
            m_year = n < 100 ? n + 1900 : n;
            return true;
        }
        if (next == u':')
            return fillFirstUnset({&m_hour, &m_minute}, n);
        // In slashed dates the month comes first and is stored zero-based; the next number
        // followed by a slash is the day.
        if (next == u'/') {
            if (!m_month) {
                m_month = n - 1;
                return true;
            }
            return fillFirstUnset({&m_day}, n);
        }
        if (next && !isBlank(*next) && *next != u'-')
            return false;
        // The number that ends a time has no colon after it, so open time fields are filled before
        // the day. In "10:05:30" the colons place 10 and 05, and 30 lands here as the seconds.
        if (m_hour && !m_minute)
            m_minute = n;
        else if (m_minute && !m_second)
            m_second = n;
        else if (!m_day)
            m_day = n;
        else
            return false;
        return true;
    }

    // Fills the first field that has no value yet, in list order. False when all are taken, as
    // with a third number followed by a colon.
    static bool fillFirstUnset(std::initializer_list<std::optional<int32_t>*> fields, int32_t n)
    {
        for (std::optional<int32_t>* field : fields) {
            if (!*field) {
                *field = n;
                return true;
            }
        }
        return false;
    }

    // "+5" and "+0500" both mean five hours; the offset is what to add to
    // the UTC reading.
    bool placeOffset(int32_t n)
    {
        const int32_t size = n <= 23 ? n * 60 : (n / 100) * 60 + n % 100;
        // An offset of zero, such as the one UTC sets, may still be replaced; a second offset
        // after a nonzero one fails the parse.
        if (m_offset && *m_offset != 0)
            return false;
        // A zone ahead of UTC is subtracted: "+0530" reads as 530, becomes 330 minutes and is
        // stored as -330, so 10:00 turns into 04:30 UTC.
        m_offset = m_prev == u'+' ? -size : size;
        return true;
    }

    bool word()
    {
        const size_t start = m_pos;
        // A word needs at least two letters, so a single letter fails the parse.
        if (start + 1 >= m_text.size() || !isLetter(m_text[start]) || !isLetter(m_text[start + 1]))
            return false;
        size_t end = start + 2;
        while (end < m_text.size() && isLetter(m_text[end]))
            ++end;
        m_pos = end;
        m_prev = 0;
        const std::u16string_view text = m_text.substr(start, end - start);
        // Only two-letter and three-letter words are known; a full month name such as "July" is
        // refused.
        if (text.size() == 2)
            return meridiem(text);
        return text.size() == 3 && nameWord(text);
    }

    bool meridiem(std::u16string_view text)
    {
        // The hour must already have been read, so the mark has to follow the time. 12 AM becomes
        // 0, 12 PM stays 12 and 3 PM becomes 15.
        const bool am = text == u"AM";
        if ((!am && text != u"PM") || !m_hour || *m_hour > 12)
            return false;
        if (am)
            m_hour = *m_hour == 12 ? 0 : *m_hour;
        else
            m_hour = *m_hour == 12 ? 12 : *m_hour + 12;
        return true;
    }

    bool nameWord(std::u16string_view text)
    {
        for (int32_t i = 0; i < kParserWordCount; ++i) {
            const char* entry = kParserWords + 3 * i;
            // The comparison is case-sensitive: "Jul" matches, "JUL" does not.
            if (text[0] != char16_t(entry[0]) || text[1] != char16_t(entry[1]) || text[2] != char16_t(entry[2]))
                continue;
            // Day names and GMT are accepted without storing anything; the weekday is not checked
            // against the date.
            if (i < kFirstDayWord)
                m_month = i;
            else if (i == kUtcWord)
                m_offset = 0;
            return true;
        }
        return false;
    }

    double result() const
    {
        // Year, month and day are required, while missing time fields count as zero. Ranges are
        // not checked, so "Feb 30 2021" carries over to 2 March.
        if (!m_year || !m_month || !m_day)
            return MathUtils::kNaN;
        const double hour = m_hour.value_or(0);
        const double minute = m_minute.value_or(0);
        const double second = m_second.value_or(0);
        // Without an offset the fields are a local clock reading. With one they are composed as
        // UTC and then shifted by the offset.
        if (!m_offset)
            return DateMath::composeTime(false, *m_year, *m_month, *m_day, hour, minute, second, 0);
        return DateMath::composeTime(true, *m_year, *m_month, *m_day, hour, minute, second, 0) +
               *m_offset * DateMath::kMsPerMinute;
    }

    std::u16string_view m_text;
    size_t m_pos = 0;
    // The separator waiting for the next number, or 0 when there is none; blanks do not clear it.
    char16_t m_prev = 0;
    // Optional, because zero is a real value for the month, the hour and other fields and must not
    // look unset.
    std::optional<int32_t> m_year;
    std::optional<int32_t> m_month;
    std::optional<int32_t> m_day;
    std::optional<int32_t> m_hour;
    std::optional<int32_t> m_minute;
    std::optional<int32_t> m_second;
    // Minutes to add to the reading to get UTC; unset means local time.
    std::optional<int32_t> m_offset;
};

} // namespace

double DateMath::parseDate(std::u16string_view text) { return DateTextParser(text).parse(); }

} // namespace razuvez
