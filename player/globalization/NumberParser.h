#pragma once

// Numbers and currency amounts read back from text written in a locale's
// style, with a formatter's separators, minus sign, negative form and digit
// set. The look-alike characters users type (full-width forms, national
// digits, other spaces and minus signs) read as theirs.

#include <cstdint>
#include <string>
#include <string_view>

#include "player/globalization/NumberFormatRecord.h"

namespace coreplayer::globalization {

enum class ParseMode : int32_t {
    // The whole text must be the number, white space around it allowed.
    kStrict = 0,
    // The first number found anywhere in the text.
    kSearch = 1,
    // The number of a currency amount: no sign is read, the shape decides it.
    kCurrency = 2,
};

struct ParsedNumber {
    // 0 when nothing was read; the status tells.
    double value = 0;
    // Where the number starts and where reading stopped, in UTF-16 units.
    int32_t startIndex = 0;
    int32_t endIndex = 0;
};

ParsedNumber parseNumberText(const NumberFormatRecord& record, std::u16string_view text, ParseMode mode,
                             LocaleStatus& status);

struct ParsedCurrency {
    double value = 0;
    // The text that stood for the currency, before the number or else after it.
    std::u16string currency;
};

// Refused (status 4) unless the text's shape around the number fits the
// formatter's configured negative or positive currency form.
ParsedCurrency parseCurrencyText(const NumberFormatRecord& record, std::u16string_view text, LocaleStatus& status);

} // namespace coreplayer::globalization
