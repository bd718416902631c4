#pragma once

// The steps both XML scanners take, over 8-bit or UTF-16 text ending in a
// zero: where each token starts and ends, which construct is unterminated
// or malformed, and the character references both widths decode alike.
// What a token keeps of its text (a decoded copy, or offsets into the
// caller's text) is the builder's business:
//
//   Result text(const Char* from, size_t length);
//   Result markup(XmlToken::Kind kind, const Char* from, size_t length);
//   Result elementName(const Char* from, size_t length);
//   Result attribute(const Char* name, size_t nameLength, const Char* value, size_t valueLength);
//   void selfClosing();

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "player/core/util/XmlScanner.h"
#include "player/core/util/XmlToken.h"

namespace coreplayer::xmlscan {

template <typename Char> bool isSpace(Char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

template <typename Char> bool startsWithNoCase(const Char* at, const char* prefix)
{
    for (; *prefix; ++at, ++prefix) {
        Char c = *at;
        if (c >= 'A' && c <= 'Z')
            c = Char(c + ('a' - 'A'));
        char p = *prefix;
        if (p >= 'A' && p <= 'Z')
            p = char(p + ('a' - 'A'));
        if (c != Char(p))
            return false;
    }
    return true;
}

template <typename Char> bool startsWithExactly(const Char* at, const char* prefix)
{
    for (; *prefix; ++at, ++prefix) {
        if (*at != Char(*prefix))
            return false;
    }
    return true;
}

template <typename Char> const Char* find(const Char* at, const char* terminator)
{
    for (; *at; ++at) {
        if (startsWithExactly(at, terminator))
            return at;
    }
    return nullptr;
}

// A numeric reference's body, past the '&' and up to the ';': '#' and
// decimal digits, or '#', a lower-case 'x' and hexadecimal digits, at least
// one either way. The code is kept to 16 bits.
template <typename Char> bool characterReference(const Char* body, size_t length, uint32_t& code)
{
    if (length < 2 || body[0] != '#')
        return false;
    const bool hex = body[1] == 'x';
    const uint32_t radix = hex ? 16 : 10;
    size_t at = hex ? 2 : 1;
    if (at == length)
        return false;
    uint32_t value = 0;
    for (; at < length; ++at) {
        const Char c = body[at];
        uint32_t digit = 99;
        if (c >= '0' && c <= '9')
            digit = uint32_t(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = uint32_t(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = uint32_t(c - 'A' + 10);
        if (digit >= radix)
            return false;
        value = (value * radix + digit) & 0xffffu;
    }
    code = value;
    return true;
}

// A reference's code as code-page bytes: one, or for a code of 256 and
// above two, high then low.
inline std::string referenceBytes(uint32_t code)
{
    std::string bytes;
    if (code >= 256)
        bytes += char(code >> 8);
    bytes += char(code & 0xff);
    return bytes;
}

// Left to right, each '&' with a ';' after it offers the text between them
// to replace (body, out), which appends its replacement and answers true, or
// answers false to keep the '&' as written and go on after it.
template <typename String, typename Replace> void decodeReferences(String& text, Replace replace)
{
    using Char = typename String::value_type;
    if (text.find(Char('&')) == String::npos)
        return;
    String out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t semicolon = text[i] == Char('&') ? text.find(Char(';'), i + 1) : String::npos;
        if (semicolon != String::npos && replace(std::basic_string_view<Char>(text).substr(i + 1, semicolon - i - 1), out))
            i = semicolon;
        else
            out += text[i];
    }
    text = std::move(out);
}

struct Rules {
    int32_t swfVersion = 0;
    bool skipWhitespace = false;
};

template <typename Char, typename Builder> class Steps {
public:
    using Result = XmlScanner::Result;

    Steps(const Char*& cur, const Rules& rules, Builder& builder) : m_cur(cur), m_rules(rules), m_builder(builder) {}

    Result next()
    {
        for (;;) {
            if (!m_cur || *m_cur == 0)
                return XmlScanner::kEnd;
            if (m_rules.skipWhitespace) {
                skipWhitespaceBeforeMarkup();
                if (m_rules.swfVersion >= 6 && *m_cur == 0)
                    return XmlScanner::kEnd;
            }
            if (*m_cur != '<')
                return text();
            if (startsWithNoCase(m_cur, "<?xml"))
                return declaration();
            if (startsWithNoCase(m_cur, "<!DOCTYPE"))
                return doctype();
            if (startsWithNoCase(m_cur, "<![CDATA["))
                return cdata();
            if (!startsWithNoCase(m_cur, "<!--"))
                return element();
            const Char* end = find(m_cur + 4, "-->");
            if (!end)
                return XmlScanner::kUnterminatedComment;
            m_cur = end + 3;
        }
    }

private:
    // Whitespace before markup or the end is no text; before other text it
    // is part of it.
    void skipWhitespaceBeforeMarkup()
    {
        const Char* at = m_cur;
        while (isSpace(*at))
            ++at;
        if (*at == '<' || *at == 0)
            m_cur = at;
    }

    Result text()
    {
        const Char* from = m_cur;
        while (*m_cur && *m_cur != '<')
            ++m_cur;
        return m_builder.text(from, size_t(m_cur - from));
    }

    // An encoding name is passed over whole, so that nothing in it is taken
    // for the end of the declaration.
    Result declaration()
    {
        const Char* from = m_cur;
        const Char* at = m_cur + 5;
        while (*at && !startsWithExactly(at, "?>")) {
            if (m_rules.swfVersion >= 6 && startsWithExactly(at, "encoding=")) {
                at += 9;
                if (*at)
                    ++at;
                if (startsWithExactly(at, "ISO-8859-1"))
                    at += 10;
                else if (startsWithExactly(at, "Shift-JIS"))
                    at += 9;
                continue;
            }
            ++at;
        }
        if (!*at)
            return XmlScanner::kUnterminatedDeclaration;
        m_cur = at + 2;
        return m_builder.markup(XmlToken::kDeclaration, from, size_t(m_cur - from));
    }

    // Every '<' inside, such as an internal subset's declarations, opens one
    // more level that a '>' closes.
    Result doctype()
    {
        const Char* from = m_cur;
        int32_t level = 1;
        for (const Char* at = m_cur + 9; *at; ++at) {
            if (*at == '<')
                ++level;
            else if (*at == '>' && --level == 0) {
                m_cur = at + 1;
                return m_builder.markup(XmlToken::kDoctype, from, size_t(m_cur - from));
            }
        }
        return XmlScanner::kUnterminatedDoctype;
    }

    Result cdata()
    {
        const Char* from = m_cur + 9;
        const Char* end = find(from, "]]>");
        if (!end)
            return XmlScanner::kUnterminatedCdata;
        m_cur = end + 3;
        return m_builder.markup(XmlToken::kCdata, from, size_t(end - from));
    }

    // The name ends at whitespace, '>' or "/>"; any other '/' is part of it,
    // so an end tag's name starts with '/'.
    Result element()
    {
        const Char* from = m_cur + 1;
        const Char* at = from;
        while (*at && !isSpace(*at) && *at != '>' && !(at[0] == '/' && at[1] == '>'))
            ++at;
        m_cur = at;
        if (*at == 0 || at == from)
            return XmlScanner::kElementSyntax;
        const Result named = m_builder.elementName(from, size_t(at - from));
        return named == XmlScanner::kToken ? attributes() : named;
    }

    void skipSpaces()
    {
        while (isSpace(*m_cur))
            ++m_cur;
    }

    Result attributes()
    {
        for (;;) {
            skipSpaces();
            if (*m_cur == 0)
                return XmlScanner::kElementSyntax;
            if (m_cur[0] == '/' && m_cur[1] == '>') {
                m_cur += 2;
                m_builder.selfClosing();
                return XmlScanner::kToken;
            }
            if (*m_cur == '>') {
                ++m_cur;
                return XmlScanner::kToken;
            }
            const Result added = attribute();
            if (added != XmlScanner::kToken)
                return added;
        }
    }

    Result attribute()
    {
        const Char* name = m_cur;
        while (*m_cur && !isSpace(*m_cur) && *m_cur != '=' && *m_cur != '>')
            ++m_cur;
        if (*m_cur == 0 || m_cur == name)
            return XmlScanner::kElementSyntax;
        const size_t nameLength = size_t(m_cur - name);
        skipSpaces();
        if (*m_cur != '=')
            return XmlScanner::kElementSyntax;
        ++m_cur;
        skipSpaces();
        if (*m_cur != '"' && *m_cur != '\'')
            return XmlScanner::kElementSyntax;
        const Char quote = *m_cur++;
        const Char* value = m_cur;
        for (; *m_cur != quote; ++m_cur) {
            const Char c = *m_cur;
            if (c == 0 || c == '<' || (m_rules.swfVersion < 7 && (c == '\n' || c == '\r')))
                return XmlScanner::kBrokenAttributeValue;
        }
        const size_t valueLength = size_t(m_cur - value);
        ++m_cur;
        return m_builder.attribute(name, nameLength, value, valueLength);
    }

    const Char*& m_cur;
    const Rules& m_rules;
    Builder& m_builder;
};

} // namespace coreplayer::xmlscan
