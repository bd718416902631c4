/*
 * Merges status codes and gives them their names. The merging rests on the numeric order of the
 * codes, errors above zero and warnings below it.
 */
#include "player/globalization/LocaleStatus.h"

namespace coreplayer::globalization {

void raiseStatus(LocaleStatus& status, LocaleStatus code)
{
    if (code == kStatusNoError)
        return;
    // The non-zero test is needed because 0 is greater than the warnings: without it -127 could
    // not replace 0. A run of 0, -127, -126 ends at -126, and 13 stays when -127 follows.
    if (status != kStatusNoError && status >= code)
        return;
    status = code;
}

const char* statusName(LocaleStatus status)
{
    switch (status) {
    case kStatusNoError: return "noError";
    case kStatusUsingFallbackWarning: return "usingFallbackWarning";
    case kStatusUsingDefaultWarning: return "usingDefaultWarning";
    case kStatusUnexpectedToken: return "unexpectedToken";
    case kStatusPatternSyntaxError: return "patternSyntaxError";
    case kStatusParseError: return "parseError";
    case kStatusInvalidAttrValue: return "invalidAttrValue";
    case kStatusIllegalArgumentError: return "illegalArgumentError";
    case kStatusNumberOverflowError: return "numberOverflowError";
    case kStatusInvalidCharFound: return "invalidCharFound";
    case kStatusTruncatedCharFound: return "truncatedCharFound";
    case kStatusIndexOutOfBoundsError: return "indexOutOfBoundsError";
    case kStatusPlatformApiFailed: return "platformAPIFailed";
    case kStatusUnsupportedError: return "unsupportedError";
    case kStatusBufferOverflowError: return "bufferOverflowError";
    case kStatusMemoryAllocationError: return "memoryAllocationError";
    // LocaleStatus is a plain integer, so values outside the enum can arrive here.
    default: return "errorCodeUnknown";
    }
}

} // namespace coreplayer::globalization
