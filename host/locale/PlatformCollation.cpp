/*
 * Turns comparison flags into an ICU collator once, in open, and then uses it for each compare.
 * Strength, case level and numeric order live in the collator, while width folding is done on the
 * texts themselves, so the flags are kept for compare. The object owns the collator and closes it
 * when destroyed.
 */
#include "host/locale/PlatformCollation.h"

#include <memory>
#include <optional>
#include <string>
#include <unicode/ucol.h>
#include <unicode/unorm2.h>

#include "host/locale/IcuText.h"
#include "host/locale/LocaleServices.h"

namespace host {

namespace {

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

UColAttributeValue strengthOf(uint64_t flags)
{
    // Primary strength ignores case as well as accents, secondary ignores case, tertiary counts
    // both: flags 128 and 129 give primary, 1 gives secondary and 0 tertiary.
    const bool ignoreCase = flags & PlatformCollation::kCaseInsensitive;
    const bool ignoreDiacritics = flags & PlatformCollation::kDiacriticInsensitive;
    if (ignoreDiacritics)
        return UCOL_PRIMARY;
    return ignoreCase ? UCOL_SECONDARY : UCOL_TERTIARY;
}

// The compatibility form of a text, which folds full-width and half-width forms.
std::optional<std::u16string> foldWidth(const char16_t* text, size_t length)
{
    UErrorCode error = U_ZERO_ERROR;
    const UNormalizer2* nfkc = unorm2_getNFKCInstance(&error);
    if (U_FAILURE(error))
        return std::nullopt;
    return readIcuText([&](UChar* buffer, int32_t capacity, UErrorCode* status) {
        return unorm2_normalize(nfkc, text, int32_t(length), buffer, capacity, status);
    });
}

} // namespace

std::unique_ptr<PlatformCollation> PlatformCollation::open(uint64_t flags, const PlatformLocale* locale)
{
    UErrorCode error = U_ZERO_ERROR;
    // Without kLocalized a given locale is not used, and the root rules apply.
    std::unique_ptr<UCollator, CollatorCloser> collator(
        ucol_open(locale && (flags & kLocalized) ? locale->identifier().c_str() : "", &error));
    if (U_FAILURE(error))
        return nullptr;
    ucol_setStrength(collator.get(), strengthOf(flags));
    // Ignoring diacritics but not case keeps case as a level of its own.
    if ((flags & kDiacriticInsensitive) && !(flags & kCaseInsensitive))
        ucol_setAttribute(collator.get(), UCOL_CASE_LEVEL, UCOL_ON, &error);
    // With numeric order "2" sorts before "10". ICU calls do nothing once the error is set, so the
    // test below covers both attributes.
    ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, (flags & kNumerically) ? UCOL_ON : UCOL_OFF, &error);
    if (U_FAILURE(error))
        return nullptr;
    return std::unique_ptr<PlatformCollation>(new PlatformCollation(collator.release(), flags));
}

PlatformCollation::~PlatformCollation() { ucol_close(static_cast<UCollator*>(m_collator)); }

PlatformCollation::Result PlatformCollation::compare(const char16_t* a, size_t lengthA, const char16_t* b,
                                                     size_t lengthB) const
{
    std::optional<std::u16string> foldedA;
    std::optional<std::u16string> foldedB;
    if (m_flags & kWidthInsensitive) {
        foldedA = foldWidth(a, lengthA);
        // A failed first fold skips the second and leaves foldedB empty, so one test covers both.
        // The folded strings are declared outside this block because a and b point into them until
        // the comparison is done.
        foldedB = foldedA ? foldWidth(b, lengthB) : std::nullopt;
        if (!foldedB)
            return kFailed;
        a = foldedA->data();
        lengthA = foldedA->size();
        b = foldedB->data();
        lengthB = foldedB->size();
    }
    switch (ucol_strcoll(static_cast<const UCollator*>(m_collator), a, int32_t(lengthA), b, int32_t(lengthB))) {
    case UCOL_LESS: return kLessThan;
    case UCOL_GREATER: return kGreaterThan;
    default: return kEqualTo;
    }
}

} // namespace host
