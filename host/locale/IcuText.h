#pragma once

// A text that ICU writes into a caller's buffer, read by a preflight call
// for its length and a second call into a buffer of that size.

#include <optional>
#include <string>
#include <unicode/utypes.h>

namespace host {

template <typename Read>
std::optional<std::u16string> readIcuText(Read read)
{
    UErrorCode error = U_ZERO_ERROR;
    const int32_t length = read(nullptr, 0, &error);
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
