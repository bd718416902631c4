#pragma once

// The CSS of the older engine's style sheets, which differs from the newer
// reader (CssTextParser) in what it keeps and refuses: selector names stay
// as written, a 17th selector of one rule refuses the text, white space
// before a property's ':' stays part of its name, and a declaration
// position that holds only blanks before '}' is refused below SWF 8. Font
// family lists and '#RRGGBB' colours are read by its rules too. Text is
// bytes (UTF-8).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace coreplayer {

class LegacyCssParser {
public:
    static constexpr size_t kMaxSelectors = 16;

    struct Rule {
        // As written, case kept.
        std::vector<std::string> selectors;
        // Camel-cased names and their values, trailing blanks kept.
        std::vector<std::pair<std::string, std::string>> declarations;
    };

    // The rules in text order; none when the text is refused. Below SWF 8
    // a declaration position skips blanks only, from 8 comments too.
    static std::optional<std::vector<Rule>> parse(std::string_view text, int32_t swfVersion);
    // The names joined by ',' (possibly none), the generic families as the
    // player names them; a quoted name followed by anything but blanks or
    // ',' ends the list after itself.
    static std::string mapFontFamilies(std::string_view text);
    // Exactly '#' and six hexadecimal digits; none otherwise.
    static std::optional<uint32_t> parseColor(std::string_view text);
};

} // namespace coreplayer
