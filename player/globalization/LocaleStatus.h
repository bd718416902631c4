#pragma once

// The outcome of every locale operation: zero for success, negative for a
// warning, positive for an error. Operations never throw; each reports
// through a status that the script classes keep for lastOperationStatus.

#include <cstdint>

namespace coreplayer::globalization {

using LocaleStatus = int32_t;

enum : LocaleStatus {
    kStatusNoError = 0,
    kStatusUsingFallbackWarning = -127,
    kStatusUsingDefaultWarning = -126,
    kStatusUnexpectedToken = 2,
    kStatusPatternSyntaxError = 3,
    kStatusParseError = 4,
    kStatusInvalidAttrValue = 5,
    kStatusIllegalArgumentError = 6,
    kStatusNumberOverflowError = 7,
    kStatusInvalidCharFound = 8,
    kStatusTruncatedCharFound = 9,
    kStatusIndexOutOfBoundsError = 10,
    kStatusPlatformApiFailed = 11,
    kStatusUnsupportedError = 12,
    kStatusBufferOverflowError = 13,
    kStatusMemoryAllocationError = 14,
};

// A new code replaces the current one unless the current one is non-zero
// and not lower: an error is never replaced by a warning, and of two
// warnings the higher stays. Zero changes nothing.
void raiseStatus(LocaleStatus& status, LocaleStatus code);

inline bool isStatusError(LocaleStatus status) { return status > 0; }

// The name scripts see for a code ("noError", "usingFallbackWarning", ...;
// "errorCodeUnknown" for a code with no name).
const char* statusName(LocaleStatus status);

} // namespace coreplayer::globalization
