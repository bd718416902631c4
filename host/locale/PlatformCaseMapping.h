#pragma once

// The platform's case mapping by a locale's rules, over ICU's full case
// mapping (one character may become several); a null locale maps without
// locale rules.

#include <optional>
#include <string>
#include <string_view>

namespace host {

class PlatformLocale;

class PlatformCaseMapping {
public:
    static std::optional<std::u16string> toUpper(std::u16string_view text, const PlatformLocale* locale);
    static std::optional<std::u16string> toLower(std::u16string_view text, const PlatformLocale* locale);
};

} // namespace host
