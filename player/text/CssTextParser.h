#pragma once

// The CSS that style sheets read: rules of selector groups and their
// declarations, colours written "#" and hexadecimal digits, and font family
// lists. Text is bytes (UTF-8); a text that breaks the grammar is refused
// whole, so that nothing of it reaches a sheet.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace coreplayer {

class CssTextParser {
public:
    // A group of at most this many selectors shares one block.
    static constexpr size_t kMaxSelectors = 16;

    struct Rule {
        // Letters lowered; a pseudo-class stays part of its selector's name.
        std::vector<std::string> selectors;
        // Property names camel-cased, values as written, in text order.
        std::vector<std::pair<std::string, std::string>> declarations;
    };

    // The rules in text order; none when the text breaks the grammar. A
    // text that ends after a "," or a "{" keeps what was read.
    static std::optional<std::vector<Rule>> parse(std::string_view text);
    // "#" and one to six hexadecimal digits, blanks after them; 0 otherwise.
    static uint32_t parseColor(std::string_view text);
    // The names joined by "," without blanks, the generic ones as the
    // player names them; none when no name was found.
    static std::optional<std::string> parseFontFamily(std::string_view text);
    // "font-size" becomes "fontSize"; a final "-" stays.
    static std::string camelCase(std::string_view name);

    // "sans-serif", "serif" and "mono" (any case) as the player names
    // them; other names as they are.
    static std::string_view genericFamily(std::string_view name);
    // The value of a hexadecimal digit of either case; -1 for another byte.
    static int32_t hexDigit(char c);

    static bool isBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
    // The first position from position on past blanks and comments ("/*"
    // to the next "*/", or to the end of an unterminated one). A comment
    // right after another, with no blank between them, is not skipped.
    // Both engines' style sheets read their CSS with it.
    static size_t skipSpace(std::string_view text, size_t position);
};

} // namespace coreplayer
