#pragma once

// The platform's locale-aware string comparison, over ICU's collators: the
// comparison flags choose the strength (case and diacritics), numeric order
// of digit runs, and width folding, which compares both texts in their
// compatibility forms (full-width letters as ASCII, half-width kana as kana).

#include <cstddef>
#include <cstdint>
#include <memory>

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

    // A collator of the flags' rules for the locale; a null locale compares
    // by the root rules. Null when the platform makes no collator.
    static std::unique_ptr<PlatformCollation> open(uint64_t flags, const PlatformLocale* locale);
    ~PlatformCollation();

    // The order of the two texts.
    Result compare(const char16_t* a, size_t lengthA, const char16_t* b, size_t lengthB) const;

private:
    PlatformCollation(void* collator, uint64_t flags) : m_collator(collator), m_flags(flags) {}

    // ICU's collator, kept opaque here.
    void* m_collator;
    uint64_t m_flags;
};

} // namespace host
