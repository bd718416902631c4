/*
 * Walks the text from front to back and turns it into a list of tokens that own their text. The
 * tokenize() loop skips blanks and comments, looks at the next characters and hands over to the
 * reader for that kind of token, which moves the shared position past what it read. Newlines are
 * counted as they are passed, so tokens and errors carry their line. The first error throws, so no
 * partial list is returned.
 */
#include "tools/abc/DeclLexer.h"

#include <cctype>

#include "tools/abc/DeclError.h"

namespace abcasm {

namespace {

bool isIdentifierStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

bool isIdentifierPart(char c)
{
    return isIdentifierStart(c) || std::isdigit(static_cast<unsigned char>(c));
}

bool isDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c));
}

// Picks the length from the size of the code point: 0xE9 becomes the two bytes C3 A9. A surrogate
// must not get here; escape() rejects those before calling.
void appendUtf8(std::string& out, uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

}

std::vector<DeclToken> DeclLexer::tokenize()
{
    std::vector<DeclToken> tokens;
    while (skipSpaceAndComments()) {
        const char c = peek();
        if (isIdentifierStart(c)) {
            tokens.push_back(identifier());
        } else if (isDigit(c) || (c == '.' && isDigit(peek(1)))) {
            // '.5' is a number, but a dot with no digit after it goes on to the punctuation cases.
            tokens.push_back(number());
        } else if (c == '"' || c == '\'') {
            tokens.push_back(stringLiteral());
        } else if (m_text.substr(m_pos, 3) == "...") {
            // Matched before the single-character set below, which contains '.' and would split
            // the three dots into separate tokens.
            tokens.push_back({DeclToken::Kind::Punct, "...", m_line});
            m_pos += 3;
        } else if (std::string_view("{}()[];,:=.<>*-").find(c) != std::string_view::npos) {
            // '>>' comes out as two tokens, which lets the parser close nested type arguments one
            // at a time.
            tokens.push_back({DeclToken::Kind::Punct, std::string(1, c), m_line});
            ++m_pos;
        } else {
            fail("unexpected character '" + std::string(1, c) + "'");
        }
    }
    // The parser uses this token as its stop mark, and it keeps the list from being empty even for
    // empty input.
    tokens.push_back({DeclToken::Kind::End, "end of file", m_line});
    return tokens;
}

char DeclLexer::peek(size_t ahead) const
{
    // Past the end this answers a null character, so the loops in identifier() and number() stop
    // without a length check.
    return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : '\0';
}

// Answers whether a token follows.
bool DeclLexer::skipSpaceAndComments()
{
    while (m_pos < m_text.size()) {
        const char c = peek();
        if (c == '\n') {
            ++m_line;
            ++m_pos;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++m_pos;
        } else if (c == '/' && peek(1) == '/') {
            while (m_pos < m_text.size() && peek() != '\n')
                ++m_pos;
        } else if (c == '/' && peek(1) == '*') {
            const int startLine = m_line;
            m_pos += 2;
            while (!(peek() == '*' && peek(1) == '/')) {
                // At the end peek() answers null characters, so the closing pair is not found and
                // this test ends the loop.
                if (m_pos >= m_text.size())
                    throw DeclError(m_file, startLine, "unterminated comment");
                if (peek() == '\n')
                    ++m_line;
                ++m_pos;
            }
            m_pos += 2;
        } else {
            return true;
        }
    }
    return false;
}

DeclToken DeclLexer::identifier()
{
    const size_t start = m_pos;
    while (isIdentifierPart(peek()))
        ++m_pos;
    return {DeclToken::Kind::Identifier, std::string(m_text.substr(start, m_pos - start)), m_line};
}

DeclToken DeclLexer::number()
{
    const size_t start = m_pos;
    if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
        m_pos += 2;
        while (std::isxdigit(static_cast<unsigned char>(peek())))
            ++m_pos;
    } else {
        while (isDigit(peek()))
            ++m_pos;
        // A dot followed by another dot is left alone, so '1...' gives '1' and then '...'.
        if (peek() == '.' && peek(1) != '.') {
            ++m_pos;
            while (isDigit(peek()))
                ++m_pos;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++m_pos;
            if (peek() == '+' || peek() == '-')
                ++m_pos;
            if (!isDigit(peek()))
                fail("malformed number");
            while (isDigit(peek()))
                ++m_pos;
        }
    }
    // Refuses a number that runs straight into letters, such as '12px', instead of splitting it.
    if (isIdentifierPart(peek()))
        fail("malformed number");
    return {DeclToken::Kind::Number, std::string(m_text.substr(start, m_pos - start)), m_line};
}

DeclToken DeclLexer::stringLiteral()
{
    const char quote = peek();
    const int line = m_line;
    ++m_pos;
    std::string value;
    while (peek() != quote) {
        if (m_pos >= m_text.size() || peek() == '\n')
            throw DeclError(m_file, line, "unterminated string");
        if (peek() == '\\') {
            ++m_pos;
            escape(value);
        } else {
            value += peek();
            ++m_pos;
        }
    }
    ++m_pos;
    return {DeclToken::Kind::String, std::move(value), line};
}

void DeclLexer::escape(std::string& out)
{
    const char c = peek();
    ++m_pos;
    switch (c) {
    case 'n': out += '\n'; return;
    case 'r': out += '\r'; return;
    case 't': out += '\t'; return;
    case 'b': out += '\b'; return;
    case 'f': out += '\f'; return;
    case 'v': out += '\v'; return;
    case '0': out += '\0'; return;
    // The two digits name a code point, not a raw byte: '\xE9' adds C3 A9.
    case 'x': appendUtf8(out, hexDigits(2)); return;
    case 'u': {
        uint32_t unit = hexDigits(4);
        if (unit >= 0xD800 && unit < 0xDC00 && peek() == '\\' && peek(1) == 'u') {
            m_pos += 2;
            const uint32_t low = hexDigits(4);
            if (low < 0xDC00 || low >= 0xE000)
                fail("unpaired surrogate in string");
            // D83D and DE00 give 10000 + F400 + 200 = 1F600 in hexadecimal, stored as F0 9F 98 80.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        } else if (unit >= 0xD800 && unit < 0xE000) {
            fail("unpaired surrogate in string");
        }
        appendUtf8(out, unit);
        return;
    }
    case '\\':
    case '\'':
    case '"':
        out += c;
        return;
    default:
        fail("unknown escape '\\" + std::string(1, c) + "'");
    }
}

uint32_t DeclLexer::hexDigits(size_t count)
{
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = peek();
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            fail("expected a hexadecimal digit in escape");
        value = value * 16 + static_cast<uint32_t>(isDigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
        ++m_pos;
    }
    return value;
}

void DeclLexer::fail(std::string_view message) const
{
    throw DeclError(m_file, m_line, message);
}

}
