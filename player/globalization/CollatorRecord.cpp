/*
 * Holds the script's comparison options and turns them into a platform collator that is made late
 * and kept. Option changes go through deriveFlags(), which drops the collator when the platform
 * flags come out different; compare() makes a new one when it finds none. The locales are opened
 * once, in open(), and supply the platform locale that the collator is built with.
 */
#include "player/globalization/CollatorRecord.h"

#include <new>

#include "host/locale/PlatformCollation.h"

namespace coreplayer::globalization {

namespace {

using host::PlatformCollation;

constexpr uint32_t kAllOptions = CollatorRecord::kIgnoreCase | CollatorRecord::kIgnoreSymbols |
                                 CollatorRecord::kIgnoreKanaType | CollatorRecord::kIgnoreDiacritics |
                                 CollatorRecord::kIgnoreCharacterWidth | CollatorRecord::kNumericComparison;
constexpr uint32_t kMatchingOptions = kAllOptions & ~CollatorRecord::kNumericComparison;

// True for exactly one known bit. Clearing the lowest set bit must leave nothing: 8 & 7 is 0, so 8
// passes, while 3 & 2 is 2, so 3 fails. 64 is a single bit but lies outside the options, which add
// up to 63.
bool isOption(uint32_t bit)
{
    return bit != 0 && (bit & (bit - 1)) == 0 && (bit & kAllOptions) == bit;
}

// The text's length up to its first NUL character, without reading past its end.
size_t lengthToNul(const char16_t* text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == 0)
            return i;
    }
    return length;
}

} // namespace

std::unique_ptr<CollatorRecord> CollatorRecord::open(const LocaleRecord* requested, LocaleStatus& status)
{
    status = kStatusNoError;
    std::unique_ptr<CollatorRecord> record(new (std::nothrow) CollatorRecord);
    if (!record) {
        status = kStatusMemoryAllocationError;
        return nullptr;
    }
    // Even a record with no options carries the localized flag, and the member starts at 0 without
    // it.
    record->deriveFlags();
    if (!record->m_locales.open(requested, kCollationKeyword, status))
        return nullptr;
    return record;
}

void CollatorRecord::changeOption(uint32_t bit, bool on)
{
    m_options = on ? m_options | bit : m_options & ~bit;
    deriveFlags();
}

void CollatorRecord::setOption(uint32_t bit, bool on, LocaleStatus& status)
{
    status = kStatusNoError;
    if (!isOption(bit)) {
        status = kStatusIllegalArgumentError;
        return;
    }
    // The status does not stop the change: the bit is stored all the same, but deriveFlags() has
    // no flag for it, so comparisons stay as they were.
    if (bit == kIgnoreSymbols || bit == kIgnoreKanaType)
        status = kStatusUnsupportedError;
    changeOption(bit, on);
}

bool CollatorRecord::option(uint32_t bit, LocaleStatus& status) const
{
    status = kStatusNoError;
    if (!isOption(bit)) {
        status = kStatusIllegalArgumentError;
        return false;
    }
    return m_options & bit;
}

void CollatorRecord::setMode(int32_t mode, LocaleStatus& status)
{
    status = kStatusNoError;
    if (mode != kSorting && mode != kMatching) {
        status = kStatusIllegalArgumentError;
        return;
    }
    // The whole set is replaced, so options set one by one before this call are lost, numeric
    // comparison included.
    m_options = mode == kMatching ? kMatchingOptions : 0;
    deriveFlags();
}

void CollatorRecord::deriveFlags()
{
    uint64_t flags = PlatformCollation::kLocalized;
    if (m_options & kIgnoreCase)
        flags |= PlatformCollation::kCaseInsensitive;
    if (m_options & kNumericComparison)
        flags |= PlatformCollation::kNumerically;
    if (m_options & kIgnoreDiacritics)
        flags |= PlatformCollation::kDiacriticInsensitive;
    if (m_options & kIgnoreCharacterWidth)
        flags |= PlatformCollation::kWidthInsensitive;
    if (flags != m_compareFlags)
        m_collation.reset();
    m_compareFlags = flags;
}

int32_t CollatorRecord::compare(const char16_t* a, size_t lengthA, const char16_t* b, size_t lengthB,
                                LocaleStatus& status) const
{
    status = kStatusNoError;
    if (!a || !b) {
        status = kStatusIllegalArgumentError;
        return 0;
    }
    lengthA = lengthToNul(a, lengthA);
    lengthB = lengthToNul(b, lengthB);
    // Empty text is settled without a platform collator: it sorts before any other, so lengths 0
    // and 3 give -1, and two empty texts are equal.
    if (lengthA == 0 || lengthB == 0)
        return lengthA == lengthB ? 0 : lengthA < lengthB ? -1 : 1;
    if (!m_collation)
        m_collation = PlatformCollation::open(m_compareFlags, m_locales.platformLocale());
    if (!m_collation) {
        status = kStatusPlatformApiFailed;
        return 0;
    }
    // A result outside the three known ones also returns 0, so callers must read the status before
    // they take 0 as equal.
    switch (m_collation->compare(a, lengthA, b, lengthB)) {
    case PlatformCollation::kLessThan: return -1;
    case PlatformCollation::kGreaterThan: return 1;
    case PlatformCollation::kEqualTo: return 0;
    default: status = kStatusPlatformApiFailed; return 0;
    }
}

} // namespace coreplayer::globalization
