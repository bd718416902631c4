#pragma once

#include <cstdint>

namespace fontengine {

// What went wrong: the low byte of an error code.
enum class ErrorKind : int32_t {
    kAllocation = 1,
    kCapacity = 2,
    kInvalidArgument = 3,
    kUnsupportedFormat = 4,
    kMissingTable = 5,
    kDataUnavailable = 6,
    kMalformed = 7,
    kGrowFailed = 14,
    kProcessingLimit = 15,
    kPlatformCall = 16,
    kOutOfRange = 17,
};

// Which part of the library raised a code: its second byte.
enum class ErrorModule : int32_t {
    kTableReader = 2,
    kBaseline = 4,
    kCharacterMap = 5,
    kFontObject = 6,
    kMemorySource = 10,
    kGlyphLocation = 15,
    kHead = 16,
    kHhea = 17,
    kMetrics = 18,
    kKern = 19,
    kLayoutLookups = 20,
    kVorg = 26,
    kLayoutBuffer = 29,
    kTextAnalysis = 31,
    kLibraryContext = 28,
    kGrowArray = 43,
    kFallbackRegistry = 54,
    kDeviceFont = 60,
    kOutlineCollector = 46,
    kScanConverter = 47,
    kGlyphScaler = 49,
    kName = 77,
};

constexpr int32_t makeErrorCode(int32_t site, ErrorModule module, ErrorKind kind)
{
    return int32_t(uint32_t(site) << 16 | uint32_t(module) << 8 | uint32_t(kind));
}

constexpr ErrorKind errorKindOf(int32_t code) { return ErrorKind(code & 0xFF); }
constexpr ErrorModule errorModuleOf(int32_t code) { return ErrorModule((code >> 8) & 0xFF); }

// The first code stays: a caller's chain stops at the root cause.
void latchError(int32_t* error, int32_t code);

inline bool hasError(const int32_t* error) { return error && *error != 0; }

// Where a source file's raises come from. Sites are the raising line plus the
// file's base, so that files sharing a module keep their codes apart.
struct ErrorOrigin {
    ErrorModule module;
    int32_t siteBase;
};

// The default argument takes the line of the call.
inline void raiseError(int32_t* error, ErrorOrigin origin, ErrorKind kind, int32_t line = __builtin_LINE())
{
    latchError(error, makeErrorCode(origin.siteBase + line, origin.module, kind));
}

} // namespace fontengine
