#pragma once

// Splits a movie description into statements, one per line, of tokens:
// words (a-z, digits, _), numbers (decimal, 0x hex, with a fraction, with a
// "px" suffix for pixels), "strings" with \" \\ \n escapes, #RRGGBB[AA]
// colours and hex:0011.. byte strings. "//" starts a comment.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace swfbuild {

struct DescriptionToken {
    enum class Kind { Word, Number, String, Color, Hex };
    Kind kind = Kind::Word;
    std::string text;  // the word, the string's contents, the colour or hex digits
    double number = 0;
    bool pixels = false;
    bool integral = true;
};

struct DescriptionStatement {
    int line = 0;
    std::vector<DescriptionToken> tokens;
};

class DescriptionLexer {
public:
    // Throws DescriptionError.
    static std::vector<DescriptionStatement> split(std::string_view file, std::string_view text);
};

}
