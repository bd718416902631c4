/*
 * Builds the language text in two stages per entry, ICU first and LocaleTag second, so the tag is
 * read from the canonical spelling where there is one. The list for the process is a
 * function-local static: the first call fixes it, and later changes to the defaults do not show in
 * it.
 */
#include "platform/ios/system/SystemLanguages.h"

#include <unicode/uloc.h>

#include "host/defaults/UserDefaults.h"
#include "platform/ios/system/LocaleTag.h"

namespace vyr {

namespace {

// A text ICU cannot make canonical is read as it is.
std::string canonicalLocale(const std::string& text)
{
    char canonical[ULOC_FULLNAME_CAPACITY];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_canonicalize(text.c_str(), canonical, sizeof canonical, &status);
    // A result that exactly fills the buffer comes without a terminator and counts as failed too.
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || length <= 0)
        return text;
    return std::string(canonical, size_t(length));
}

} // namespace

const std::string& SystemLanguages::systemLanguageList()
{
    static const std::string list = languageListOf(host::UserDefaults::current());
    return list;
}

std::string SystemLanguages::languageListOf(const host::UserDefaults& defaults)
{
    std::string list;
    for (const std::string& entry : defaults.stringArray("AppleLanguages")) {
        const LocaleTag tag(canonicalLocale(entry).c_str());
        if (tag.language().empty())
            continue;
        if (!list.empty())
            list += ';';
        list += tag.toText("-");
    }
    return list.empty() ? "en" : list;
}

} // namespace vyr
