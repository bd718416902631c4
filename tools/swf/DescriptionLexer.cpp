/*
 * Cuts a description into lines and each line into typed tokens. The splitter gives every line to
 * a fresh lexer, which skips blanks, picks a token reader by the first character and leaves its
 * position just past the token. Tokens copy their text, so the statements can outlive the input.
 * The first malformed token throws with its file and line, and no statements are returned.
 */
#include "tools/swf/DescriptionLexer.h"

#include <cctype>
#include <cstdlib>

#include "tools/swf/DescriptionError.h"

namespace swfbuild {

namespace {

bool isWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

class LineLexer {
public:
    LineLexer(std::string_view file, int line, std::string_view text) : m_file(file), m_line(line), m_text(text) {}

    std::vector<DescriptionToken> tokens()
    {
        std::vector<DescriptionToken> out;
        while (skipSpace())
            out.push_back(token());
        return out;
    }

private:
    // Returns false at the end of the line. A comment is recognised only between tokens, so "//"
    // inside a string is kept as text.
    bool skipSpace()
    {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at])))
            ++m_at;
        if (m_text.substr(m_at).starts_with("//"))
            m_at = m_text.size();
        return m_at < m_text.size();
    }

    DescriptionToken token()
    {
        const char c = m_text[m_at];
        if (c == '"')
            return string();
        if (c == '#')
            return digits(DescriptionToken::Kind::Color, 1);
        // Tested before words, because "hex" would otherwise be read as a word and the colon
        // rejected.
        if (m_text.substr(m_at).starts_with("hex:"))
            return digits(DescriptionToken::Kind::Hex, 4);
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.')
            return number();
        if (isWordChar(c)) {
            const size_t start = m_at;
            while (m_at < m_text.size() && isWordChar(m_text[m_at]))
                ++m_at;
            return DescriptionToken{DescriptionToken::Kind::Word, std::string(m_text.substr(start, m_at - start))};
        }
        throw DescriptionError(m_file, m_line, std::string("unexpected character '") + c + "'");
    }

    // A backslash takes the next character literally, except that n becomes a newline. The text
    // ends with the line, so a string cannot span lines.
    DescriptionToken string()
    {
        DescriptionToken token{DescriptionToken::Kind::String, {}};
        for (++m_at; m_at < m_text.size(); ++m_at) {
            char c = m_text[m_at];
            if (c == '"') {
                ++m_at;
                return token;
            }
            if (c == '\\' && m_at + 1 < m_text.size()) {
                c = m_text[++m_at];
                c = c == 'n' ? '\n' : c;
            }
            token.text += c;
        }
        throw DescriptionError(m_file, m_line, "a string without its closing quote");
    }

    // prefix is the length of the marker, 1 for "#" and 4 for "hex:", and is left out of the
    // token's text. The digits must be followed by a space or the line's end. "hex:" alone gives
    // an empty byte string.
    DescriptionToken digits(DescriptionToken::Kind kind, size_t prefix)
    {
        m_at += prefix;
        const size_t start = m_at;
        while (m_at < m_text.size() && std::isxdigit(static_cast<unsigned char>(m_text[m_at])))
            ++m_at;
        std::string text(m_text.substr(start, m_at - start));
        if (m_at < m_text.size() && !std::isspace(static_cast<unsigned char>(m_text[m_at])))
            throw DescriptionError(m_file, m_line, "a hexadecimal digit expected in " + std::string(m_text.substr(start - prefix)));
        if (text.size() % 2 != 0 || (kind == DescriptionToken::Kind::Color && text.size() != 6 && text.size() != 8))
            throw DescriptionError(m_file, m_line, "an odd number of hexadecimal digits in " + text);
        return DescriptionToken{kind, text};
    }

    DescriptionToken number()
    {
        const size_t start = m_at;
        // Takes the whole run first, so that "12abc" or "1-2" fails as one bad number instead of
        // splitting into two tokens.
        while (m_at < m_text.size() && (isWordChar(m_text[m_at]) || m_text[m_at] == '.' || m_text[m_at] == '-' || m_text[m_at] == '+'))
            ++m_at;
        std::string text(m_text.substr(start, m_at - start));
        DescriptionToken token{DescriptionToken::Kind::Number, text};
        // "12px" yields the number 12 with pixels set, while the token's text keeps the suffix.
        if (text.ends_with("px")) {
            token.pixels = true;
            text.resize(text.size() - 2);
        }
        // Hex is checked first because e is also a hex digit: 0x1e is the integer 30, whereas 1e2
        // is read as a fraction-capable 100.
        const bool hex = text.starts_with("0x") || text.starts_with("-0x");
        token.integral = hex || text.find_first_of(".eE") == std::string::npos;
        char* end = nullptr;
        token.number = token.integral ? static_cast<double>(std::strtoll(text.c_str(), &end, 0)) : std::strtod(text.c_str(), &end);
        // The conversion has to consume every character; a lone "-" or "1.2.3" stops early and is
        // refused.
        if (text.empty() || end != text.c_str() + text.size())
            throw DescriptionError(m_file, m_line, "not a number: " + token.text);
        return token;
    }

    // Views into the caller's buffers, which must stay alive while the line is being read.
    std::string_view m_file;
    int m_line;
    std::string_view m_text;
    size_t m_at = 0;
};

}

std::vector<DescriptionStatement> DescriptionLexer::split(std::string_view file, std::string_view text)
{
    std::vector<DescriptionStatement> statements;
    int line = 0;
    size_t start = 0;
    // With <=, an empty last line is visited too; start then becomes size + 1 and ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        ++line;
        std::vector<DescriptionToken> tokens = LineLexer(file, line, text.substr(start, end - start)).tokens();
        // Blank and comment lines add no statement but are still counted, so line numbers match
        // the file, starting at 1.
        if (!tokens.empty())
            statements.push_back(DescriptionStatement{line, std::move(tokens)});
        start = end + 1;
    }
    return statements;
}

}
