#pragma once

// Splits a declaration file into tokens: identifiers (keywords included),
// string literals (escapes decoded to UTF-8), number literals (as written) and
// punctuation. Comments are the two usual forms.

#include <string>
#include <string_view>
#include <vector>

namespace abcasm {

struct DeclToken {
    enum class Kind { Identifier, String, Number, Punct, End };
    Kind kind = Kind::End;
    std::string text;
    int line = 0;

    bool is(Kind k, std::string_view t) const { return kind == k && text == t; }
    bool isPunct(std::string_view t) const { return is(Kind::Punct, t); }
    bool isWord(std::string_view t) const { return is(Kind::Identifier, t); }
};

class DeclLexer {
public:
    DeclLexer(std::string_view file, std::string_view text) : m_file(file), m_text(text) {}

    // Throws DeclError on a character or literal it cannot read. The last
    // token is an End token.
    std::vector<DeclToken> tokenize();

private:
    char peek(size_t ahead = 0) const;
    bool skipSpaceAndComments();
    DeclToken identifier();
    DeclToken number();
    DeclToken stringLiteral();
    void escape(std::string& out);
    uint32_t hexDigits(size_t count);
    [[noreturn]] void fail(std::string_view message) const;

    std::string_view m_file;
    std::string_view m_text;
    size_t m_pos = 0;
    int m_line = 1;
};

}
