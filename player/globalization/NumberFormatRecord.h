#pragma once

// A number or currency formatter of the locale layer: the script's
// overrides of the locale's choices (fraction digits, grouping, separators,
// signs, the negative and positive forms, the digit set), kept in step with
// a platform formatter that does the formatting. An attribute the script
// never set follows the locale: it is read from a fresh platform formatter.

#include <cstdint>
#include <memory>
#include <string>

#include "host/locale/PlatformNumberFormatter.h"
#include "player/globalization/LocaleMatch.h"

namespace coreplayer::globalization {

class NumberFormatRecord {
public:
    enum Kind : uint32_t { kNumber = 1, kCurrency = 2 };
    enum Attribute : int32_t {
        kFractionalDigits = 0,
        kUseGrouping = 1,
        kDigitsType = 2,
        kLeadingZero = 3,
        kTrailingZeros = 4,
        kNegativeNumberFormat = 5,
        kNegativeCurrencyFormat = 6,
        kPositiveCurrencyFormat = 7,
    };
    enum TextAttribute : int32_t {
        kDecimalSeparator = 0,
        kGroupingSeparator = 1,
        kNegativeSymbol = 2,
        kCurrencySymbol = 7,
        kCurrencyDecimalSeparator = 11,
        kCurrencyGroupingSeparator = 12,
        kGroupingPattern = 17,
        kCurrencyIsoCode = 20,
    };

    // Null with the status set for a kind that is neither, locales that
    // cannot be opened, or a platform that makes no formatter (status 11).
    static std::unique_ptr<NumberFormatRecord> open(uint32_t kind, const LocaleRecord* requested,
                                                    LocaleStatus& status);

    int32_t attribute(int32_t number, LocaleStatus& status) const;
    void setAttribute(int32_t number, int32_t value, LocaleStatus& status);
    std::u16string text(int32_t number, LocaleStatus& status) const;
    void setText(int32_t number, std::u16string_view value, LocaleStatus& status);

    // The value formatted, with the currency symbol or the ISO code on a currency formatter.
    std::u16string format(double value, bool useCurrencySymbol, LocaleStatus& status);
    std::u16string format(int64_t value, bool useCurrencySymbol, LocaleStatus& status);

    uint32_t kind() const { return m_kind; }
    const ServiceLocales& locales() const { return m_locales; }
    // The separators the record's kind uses.
    int32_t decimalSeparatorText() const { return m_kind == kCurrency ? kCurrencyDecimalSeparator : kDecimalSeparator; }
    int32_t groupingSeparatorText() const
    {
        return m_kind == kCurrency ? kCurrencyGroupingSeparator : kGroupingSeparator;
    }

private:
    struct TextSlot {
        int32_t number;
        uint32_t setBit;
        size_t longest;
        bool emptyAllowed;
        host::PlatformNumberFormatter::Text property;
    };
    static const TextSlot* slotOf(int32_t number);

    NumberFormatRecord() = default;
    std::unique_ptr<host::PlatformNumberFormatter> freshPlatformFormatter() const;
    int32_t platformDefault(int32_t number, LocaleStatus& status) const;
    int32_t defaultShape(int32_t number, LocaleStatus& status) const;
    void apply(LocaleStatus& status);
    void installCurrencyText(bool isoCode, LocaleStatus& status);
    void applyCommon(LocaleStatus& status);
    void applyShape(int32_t kind, int32_t index, bool isoCode, LocaleStatus& status);
    bool readAttribute(int32_t number, int32_t& value, LocaleStatus& status) const;
    bool readText(int32_t number, std::u16string& value, LocaleStatus& status) const;
    bool writeText(host::PlatformNumberFormatter::Text property, const std::u16string& value, LocaleStatus& status);
    void writeInteger(host::PlatformNumberFormatter::Integer property, int32_t value);
    std::u16string substituteDigits(std::u16string text, LocaleStatus& status) const;
    template <typename Value>
    std::u16string formatValue(Value value, bool useCurrencySymbol, LocaleStatus& status);

    uint32_t m_flags = 0;
    uint32_t m_setMask = 0;
    int16_t m_fractionalDigits = -1;
    uint32_t m_digitsType = 0;
    int32_t m_negativeNumberFormat = -1;
    int32_t m_negativeCurrencyFormat = -1;
    int32_t m_positiveCurrencyFormat = -1;
    uint32_t m_kind = kNumber;
    ServiceLocales m_locales;
    std::unique_ptr<host::PlatformNumberFormatter> m_platform;
    bool m_installedIsoCode = false;
    std::u16string m_texts[21];
};

} // namespace coreplayer::globalization
