#include "host/locale/PlatformCollation.h"

#include <memory>
#include <unicode/ucol.h>
#include <unicode/unorm2.h>
#include <vector>

#include "host/locale/LocaleServices.h"

namespace host {

namespace {

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

UColAttributeValue strengthOf(uint64_t flags)
{
    const bool ignoreCase = flags & PlatformCollation::kCaseInsensitive;
    const bool ignoreDiacritics = flags & PlatformCollation::kDiacriticInsensitive;
    if (ignoreDiacritics)
        return UCOL_PRIMARY;
    return ignoreCase ? UCOL_SECONDARY : UCOL_TERTIARY;
}

// The compatibility form of a text, which folds full-width and half-width forms.
bool foldWidth(const char16_t* text, size_t length, std::vector<UChar>& folded)
{
    UErrorCode error = U_ZERO_ERROR;
    const UNormalizer2* nfkc = unorm2_getNFKCInstance(&error);
    if (U_FAILURE(error))
        return false;
    const int32_t needed = unorm2_normalize(nfkc, text, int32_t(length), nullptr, 0, &error);
    if (error != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(error))
        return false;
    folded.resize(size_t(needed) + 1);
    error = U_ZERO_ERROR;
    const int32_t written = unorm2_normalize(nfkc, text, int32_t(length), folded.data(), needed + 1, &error);
    if (U_FAILURE(error))
        return false;
    folded.resize(size_t(written));
    return true;
}

} // namespace

std::unique_ptr<PlatformCollation> PlatformCollation::open(uint64_t flags, const PlatformLocale* locale)
{
    UErrorCode error = U_ZERO_ERROR;
    std::unique_ptr<UCollator, CollatorCloser> collator(
        ucol_open(locale && (flags & kLocalized) ? locale->identifier().c_str() : "", &error));
    if (U_FAILURE(error))
        return nullptr;
    ucol_setStrength(collator.get(), strengthOf(flags));
    // Ignoring diacritics but not case keeps case as a level of its own.
    if ((flags & kDiacriticInsensitive) && !(flags & kCaseInsensitive))
        ucol_setAttribute(collator.get(), UCOL_CASE_LEVEL, UCOL_ON, &error);
    ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, (flags & kNumerically) ? UCOL_ON : UCOL_OFF, &error);
    if (U_FAILURE(error))
        return nullptr;
    return std::unique_ptr<PlatformCollation>(new PlatformCollation(collator.release(), flags));
}

PlatformCollation::~PlatformCollation() { ucol_close(static_cast<UCollator*>(m_collator)); }

PlatformCollation::Result PlatformCollation::compare(const char16_t* a, size_t lengthA, const char16_t* b,
                                                     size_t lengthB) const
{
    std::vector<UChar> foldedA;
    std::vector<UChar> foldedB;
    if (m_flags & kWidthInsensitive) {
        if (!foldWidth(a, lengthA, foldedA) || !foldWidth(b, lengthB, foldedB))
            return kFailed;
        a = foldedA.data();
        lengthA = foldedA.size();
        b = foldedB.data();
        lengthB = foldedB.size();
    }
    switch (ucol_strcoll(static_cast<const UCollator*>(m_collator), a, int32_t(lengthA), b, int32_t(lengthB))) {
    case UCOL_LESS: return kLessThan;
    case UCOL_GREATER: return kGreaterThan;
    default: return kEqualTo;
    }
}

} // namespace host
