#pragma once

// A text that ICU writes into a caller's buffer: first into a fixed buffer,
// and only when it does not fit a second time into one of the size ICU gave.

#include <optional>
#include <string>
#include <unicode/utypes.h>

namespace host {

template <typename Read>
std::optional<std::u16string> readIcuText(Read read)
{
    constexpr int32_t kFixedUnits = 256;
    UChar fixed[kFixedUnits];
    UErrorCode error = U_ZERO_ERROR;
    const int32_t length = read(fixed, kFixedUnits, &error);
    if (U_SUCCESS(error) && length < kFixedUnits)
        return std::u16string(fixed, size_t(length));
    if (error != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(error))
        return std::nullopt;
    std::u16string text(size_t(length), u'\0');
    error = U_ZERO_ERROR;
    read(text.data(), length + 1, &error);
    if (U_FAILURE(error) && error != U_STRING_NOT_TERMINATED_WARNING)
        return std::nullopt;
    return text;
}

} // namespace host
