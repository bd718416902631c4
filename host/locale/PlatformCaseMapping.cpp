/*
 * Hands ICU's case mapping to readIcuText, which may call the lambda twice, the second time with a
 * buffer of the length ICU reported; so "ß", whose upper case "SS" is longer than itself, needs no
 * room planned in advance.
 */
#include "host/locale/PlatformCaseMapping.h"

#include <unicode/ustring.h>

#include "host/locale/IcuText.h"
#include "host/locale/LocaleServices.h"

namespace host {

namespace {

// The root locale's rules: no language's own mappings.
constexpr const char* kNoLocaleRules = "";

const char* localeId(const PlatformLocale* locale) { return locale ? locale->identifier().c_str() : kNoLocaleRules; }

} // namespace

std::optional<std::u16string> PlatformCaseMapping::toUpper(std::u16string_view text, const PlatformLocale* locale)
{
    return readIcuText([&](UChar* buffer, int32_t capacity, UErrorCode* error) {
        // The text need not end in a zero, since its length is passed.
        return u_strToUpper(buffer, capacity, text.data(), int32_t(text.size()), localeId(locale), error);
    });
}

std::optional<std::u16string> PlatformCaseMapping::toLower(std::u16string_view text, const PlatformLocale* locale)
{
    return readIcuText([&](UChar* buffer, int32_t capacity, UErrorCode* error) {
        return u_strToLower(buffer, capacity, text.data(), int32_t(text.size()), localeId(locale), error);
    });
}

} // namespace host
