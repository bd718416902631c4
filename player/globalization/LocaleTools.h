#pragma once

// What LocaleID and StringTools ask of the layer: case conversion by a
// locale's rules, the writing direction of a locale's script, and the order
// in which available locales serve a list of wanted ones.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "player/globalization/LocaleMatch.h"

namespace coreplayer::globalization {

// The locales of one StringTools, opened with the collation keyword.
class CaseConverter {
public:
    static std::unique_ptr<CaseConverter> open(const LocaleRecord* requested, LocaleStatus& status);

    // The text up to its first NUL, converted; an empty text is answered without the platform.
    std::u16string convert(std::u16string_view text, bool toLowerCase, LocaleStatus& status) const;
    const ServiceLocales& locales() const { return m_locales; }

private:
    CaseConverter() = default;

    ServiceLocales m_locales;
};

enum ScriptDirection : int32_t { kLeftToRight = 1, kRightToLeft = 2, kTopToBottom = 4 };

// The direction of the record's script (written or likely); the status ends as 0.
int32_t scriptDirection(const LocaleRecord* record, LocaleStatus& status);

// The have names that serve the want names, best first; names that serve
// none are left out.
std::vector<std::string> determinePreferredLocales(const std::vector<std::string>& want,
                                                   const std::vector<std::string>& have, const char* keyword);

} // namespace coreplayer::globalization
