/*
 * Wraps one ICU number formatter per object, opened by create() and closed by the destructor.
 * Properties are named by this class's own enums, which attributeOf and placeOf translate into
 * ICU's before each read or write. Setters change the formatter in place, so they affect the
 * format() calls that come after them. Text and formatted numbers are read through readIcuText.
 */
#include "host/locale/PlatformNumberFormatter.h"

#include <unicode/unum.h>

#include "host/locale/IcuText.h"
#include "host/locale/LocaleServices.h"

namespace host {

namespace {

UNumberFormat* handle(void* format) { return static_cast<UNumberFormat*>(format); }

using Integer = PlatformNumberFormatter::Integer;
using Text = PlatformNumberFormatter::Text;

UNumberFormatAttribute attributeOf(Integer property)
{
    switch (property) {
    case Integer::kMaxFractionDigits: return UNUM_MAX_FRACTION_DIGITS;
    case Integer::kMinFractionDigits: return UNUM_MIN_FRACTION_DIGITS;
    case Integer::kMinIntegerDigits: return UNUM_MIN_INTEGER_DIGITS;
    case Integer::kUseGroupingSeparator: return UNUM_GROUPING_USED;
    case Integer::kGroupingSize: return UNUM_GROUPING_SIZE;
    // The size of the groups beyond the first: with grouping size 3 and secondary size 2, 1234567
    // is written 12,34,567.
    case Integer::kSecondaryGroupingSize: return UNUM_SECONDARY_GROUPING_SIZE;
    }
    // Reached just for a value outside the enum, since the switch covers all its names.
    return UNUM_GROUPING_SIZE;
}

// Where ICU keeps a text property: among the symbols or among the text attributes. The two enums
// overlap in number (the decimal separator symbol and the positive prefix are both 0), so the flag
// must travel with the value to pick the right call.
struct TextPlace {
    bool symbol;
    int32_t which;
};

TextPlace placeOf(Text property)
{
    switch (property) {
    case Text::kDecimalSeparator: return {true, UNUM_DECIMAL_SEPARATOR_SYMBOL};
    case Text::kGroupingSeparator: return {true, UNUM_GROUPING_SEPARATOR_SYMBOL};
    case Text::kMinusSign: return {true, UNUM_MINUS_SIGN_SYMBOL};
    case Text::kCurrencySymbol: return {true, UNUM_CURRENCY_SYMBOL};
    // Unlike the currency symbol, the code is a text attribute in ICU.
    case Text::kCurrencyCode: return {false, UNUM_CURRENCY_CODE};
    // Currency formats have separators of their own, so changing the plain decimal separator does
    // not change theirs.
    case Text::kCurrencyDecimalSeparator: return {true, UNUM_MONETARY_SEPARATOR_SYMBOL};
    case Text::kCurrencyGroupingSeparator: return {true, UNUM_MONETARY_GROUPING_SEPARATOR_SYMBOL};
    case Text::kZeroSymbol: return {true, UNUM_ZERO_DIGIT_SYMBOL};
    case Text::kPositivePrefix: return {false, UNUM_POSITIVE_PREFIX};
    case Text::kPositiveSuffix: return {false, UNUM_POSITIVE_SUFFIX};
    case Text::kNegativePrefix: return {false, UNUM_NEGATIVE_PREFIX};
    case Text::kNegativeSuffix: return {false, UNUM_NEGATIVE_SUFFIX};
    }
    return {true, UNUM_ZERO_DIGIT_SYMBOL};
}

} // namespace

std::unique_ptr<PlatformNumberFormatter> PlatformNumberFormatter::create(const PlatformLocale* locale, Style style)
{
    UErrorCode error = U_ZERO_ERROR;
    // Styles other than kCurrency open a decimal formatter. A null identifier selects ICU's
    // default locale. Even if identifier() returns a temporary, it lives until the end of this
    // full expression, so the pointer holds during the call.
    UNumberFormat* format = unum_open(style == kCurrency ? UNUM_CURRENCY : UNUM_DECIMAL, nullptr, 0,
                                      locale ? locale->identifier().c_str() : nullptr, nullptr, &error);
    if (U_FAILURE(error)) {
        if (format)
            unum_close(format);
        return nullptr;
    }
    return std::unique_ptr<PlatformNumberFormatter>(new PlatformNumberFormatter(format));
}

PlatformNumberFormatter::~PlatformNumberFormatter() { unum_close(handle(m_format)); }

// The number is passed on as ICU gives it; the grouping switch reads as 0 or 1.
int32_t PlatformNumberFormatter::integer(Integer property) const
{
    return unum_getAttribute(handle(m_format), attributeOf(property));
}

void PlatformNumberFormatter::setInteger(Integer property, int32_t value)
{
    unum_setAttribute(handle(m_format), attributeOf(property), value);
}

std::optional<std::u16string> PlatformNumberFormatter::text(Text property) const
{
    const TextPlace place = placeOf(property);
    std::optional<std::u16string> text = readIcuText([&](UChar* buffer, int32_t capacity, UErrorCode* error) {
        return place.symbol
                   ? unum_getSymbol(handle(m_format), UNumberFormatSymbol(place.which), buffer, capacity, error)
                   : unum_getTextAttribute(handle(m_format), UNumberFormatTextAttribute(place.which), buffer, capacity, error);
    });
    // A formatter without a currency gives an empty code, which is reported as no value. Other
    // properties may well be empty, as a positive prefix often is, so their empty text is returned
    // as it is.
    if (property == Text::kCurrencyCode && text && text->empty())
        return std::nullopt;
    return text;
}

// The length is passed explicitly, so the value may be empty or contain null characters. False
// means that ICU refused it.
bool PlatformNumberFormatter::setText(Text property, const std::u16string& value)
{
    const TextPlace place = placeOf(property);
    UErrorCode error = U_ZERO_ERROR;
    if (place.symbol)
        unum_setSymbol(handle(m_format), UNumberFormatSymbol(place.which), value.data(), int32_t(value.size()), &error);
    else
        unum_setTextAttribute(handle(m_format), UNumberFormatTextAttribute(place.which), value.data(), int32_t(value.size()),
                              &error);
    return U_SUCCESS(error);
}

// Results are rounded to a multiple of the increment: with 0.05 and two fraction digits, 1.23 is
// written 1.25. Zero turns this rounding off.
void PlatformNumberFormatter::setRoundingIncrement(double increment)
{
    unum_setDoubleAttribute(handle(m_format), UNUM_ROUNDING_INCREMENT, increment);
}

std::optional<std::u16string> PlatformNumberFormatter::format(double value) const
{
    return readIcuText([&](UChar* buffer, int32_t capacity, UErrorCode* error) {
        return unum_formatDouble(handle(m_format), value, buffer, capacity, nullptr, error);
    });
}

// Kept apart from the double overload because a double holds integers exactly only up to 2^53:
// 9007199254740993 would be written as 9007199254740992.
std::optional<std::u16string> PlatformNumberFormatter::format(int64_t value) const
{
    return readIcuText([&](UChar* buffer, int32_t capacity, UErrorCode* error) {
        return unum_formatInt64(handle(m_format), value, buffer, capacity, nullptr, error);
    });
}

} // namespace host
