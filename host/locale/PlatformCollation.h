#pragma once

// The platform's locale-aware string comparison, over ICU's collators: the
// comparison flags choose the strength (case and diacritics), numeric order
// of digit runs, and width folding, which compares both texts in their
// compatibility forms (full-width letters as ASCII, half-width kana as kana).

#include <cstddef>
#include <cstdint>

namespace host {

class PlatformLocale;

class PlatformCollation {
public:
    enum Flags : uint64_t {
        kCaseInsensitive = 1,
        kLocalized = 32,
        kNumerically = 64,
        kDiacriticInsensitive = 128,
        kWidthInsensitive = 256,
    };
    enum Result : int32_t { kLessThan = -1, kEqualTo = 0, kGreaterThan = 1, kFailed = 2 };

    // The order of the two texts; a null locale compares by the root rules.
    static Result compare(const char16_t* a, size_t lengthA, const char16_t* b, size_t lengthB, uint64_t flags,
                          const PlatformLocale* locale);
};

} // namespace host
