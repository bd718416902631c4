#pragma once

// The platform's number formatter, over ICU's: a decimal or currency
// formatter for a locale whose properties (digit counts, grouping, symbols,
// the affixes of positive and negative numbers) are read and written by
// name, and which formats doubles and 64-bit integers.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace host {

class PlatformLocale;

class PlatformNumberFormatter {
public:
    enum Style { kDecimal, kCurrency };
    enum class Integer {
        kMaxFractionDigits,
        kMinFractionDigits,
        kMinIntegerDigits,
        kUseGroupingSeparator,
        kGroupingSize,
        kSecondaryGroupingSize,
    };
    enum class Text {
        kDecimalSeparator,
        kGroupingSeparator,
        kMinusSign,
        kCurrencySymbol,
        kCurrencyCode,
        kCurrencyDecimalSeparator,
        kCurrencyGroupingSeparator,
        kZeroSymbol,
        kPositivePrefix,
        kPositiveSuffix,
        kNegativePrefix,
        kNegativeSuffix,
    };

    // Null when the platform makes no formatter for the locale; a null locale is the user's current one.
    static std::unique_ptr<PlatformNumberFormatter> create(const PlatformLocale* locale, Style style);
    ~PlatformNumberFormatter();

    int32_t integer(Integer property) const;
    void setInteger(Integer property, int32_t value);
    // Empty when the platform has no value for the property.
    std::optional<std::u16string> text(Text property) const;
    bool setText(Text property, const std::u16string& value);
    void setRoundingIncrement(double increment);

    std::optional<std::u16string> format(double value) const;
    std::optional<std::u16string> format(int64_t value) const;

private:
    // ICU's formatter, kept opaque here.
    explicit PlatformNumberFormatter(void* format) : m_format(format) {}

    void* m_format;
};

} // namespace host
