#pragma once

#include <string>

namespace host {
class UserDefaults;
}

namespace vyr {

// The user's preferred languages as one text of tags separated by ";"
// ("en-US;fr-FR"): the defaults' "AppleLanguages", each entry made
// canonical by ICU and read as a LocaleTag, entries that do not read left
// out; "en" when none is left.
class SystemLanguages {
public:
    // Computed from the installed defaults on the first call, then kept.
    static const std::string& systemLanguageList();
    static std::string languageListOf(const host::UserDefaults& defaults);
};

} // namespace vyr
