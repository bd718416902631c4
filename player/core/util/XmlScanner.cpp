#include "player/core/util/XmlScanner.h"

#include <array>

#include "host/codepage/CodePage.h"
#include "player/core/util/CStrings.h"
#include "player/core/util/TextEncodings.h"

namespace coreplayer {

namespace {

constexpr std::array<XmlEntity, 6> kEntities = {{
    {"amp", 0x26},
    {"quot", 0x22},
    {"apos", 0x27},
    {"lt", 0x3c},
    {"gt", 0x3e},
    {"nbsp", 0xa0},
}};

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool endsName(char c) { return isXmlSpace(c) || c == '>' || c == '/' || c == '=' || c == '\0'; }

std::string condensed(const std::string& raw)
{
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (!isXmlSpace(raw[i])) {
            out += raw[i];
            continue;
        }
        out += ' ';
        while (i + 1 < raw.size() && isXmlSpace(raw[i + 1]))
            ++i;
    }
    return out;
}

// Digits of the radix only, at least one; false otherwise.
bool parseReferenceNumber(const std::string& digits, uint32_t radix, uint32_t& out)
{
    if (digits.empty())
        return false;
    uint32_t value = 0;
    for (const char c : digits) {
        const int32_t digit = hexDigitValue(c);
        if (digit < 0 || uint32_t(digit) >= radix)
            return false;
        value = (value * radix + uint32_t(digit)) & 0xffffu;
    }
    out = value;
    return true;
}

} // namespace

std::span<const XmlEntity> playerEntityTable() { return kEntities; }

void XmlScanner::start(const char* text, int32_t swfVersion, bool useCodePage, bool skipWhitespaceOnly)
{
    m_text = text ? text : "";
    m_at = 0;
    m_swfVersion = swfVersion;
    m_useCodePage = useCodePage;
    m_skipWhitespaceOnly = skipWhitespaceOnly;
    m_condense = false;
}

XmlScanner::Result XmlScanner::nextToken(XmlToken& token, std::span<const XmlEntity> entities)
{
    token.reset();
    for (;;) {
        if (m_at >= m_text.size())
            return kEnd;
        if (m_text[m_at] == '<') {
            const size_t before = m_at;
            const Result result = scanMarkup(token, entities);
            // A comment gives no token: read on.
            if (result == kToken && token.kind == XmlToken::kNone && m_at > before)
                continue;
            return result;
        }
        size_t end = m_text.find('<', m_at);
        if (end == std::string::npos)
            end = m_text.size();
        if (m_skipWhitespaceOnly && textIsWhitespaceOnly(end)) {
            m_at = end;
            continue;
        }
        std::string raw = m_text.substr(m_at, end - m_at);
        m_at = end;
        token.kind = XmlToken::kText;
        token.text = decode(m_condense ? condensed(raw) : raw, entities);
        return kToken;
    }
}

bool XmlScanner::textIsWhitespaceOnly(size_t end) const
{
    for (size_t i = m_at; i < end; ++i) {
        if (!isXmlSpace(m_text[i]))
            return false;
    }
    return true;
}

XmlScanner::Result XmlScanner::scanMarkup(XmlToken& token, std::span<const XmlEntity> entities)
{
    const char* at = m_text.c_str() + m_at;
    if (startsWith(at, "<!--")) {
        const size_t end = m_text.find("-->", m_at + 4);
        if (end == std::string::npos)
            return kUnterminatedComment;
        m_at = end + 3;
        return kToken;
    }
    if (startsWith(at, "<![CDATA["))
        return scanUntil("]]>", XmlToken::kCdata, 9, kUnterminatedCdata, token);
    if (startsWith(at, "<?"))
        return scanUntil("?>", XmlToken::kDeclaration, 1, kUnterminatedDeclaration, token);
    if (startsWith(at, "<!")) {
        // Brackets of an internal subset may hold ">".
        int32_t depth = 0;
        for (size_t i = m_at + 2; i < m_text.size(); ++i) {
            const char c = m_text[i];
            depth += c == '[' ? 1 : c == ']' ? -1 : 0;
            if (c == '>' && depth <= 0) {
                token.kind = XmlToken::kDoctype;
                token.text = m_text.substr(m_at + 1, i - m_at - 1);
                m_at = i + 1;
                return kToken;
            }
        }
        return kUnterminatedDoctype;
    }
    return scanElement(token, entities);
}

// The token's text runs from `skip` bytes past the "<" to the terminator;
// a declaration keeps its closing "?".
XmlScanner::Result XmlScanner::scanUntil(const char* terminator, XmlToken::Kind kind, size_t skip, Result failure,
                                         XmlToken& token)
{
    const size_t from = m_at + skip;
    const size_t end = m_text.find(terminator, from + (kind == XmlToken::kDeclaration ? 1 : 0));
    if (end == std::string::npos)
        return failure;
    const size_t keep = kind == XmlToken::kDeclaration ? 1 : 0;
    token.kind = kind;
    token.text = m_text.substr(from, end + keep - from);
    m_at = end + std::char_traits<char>::length(terminator);
    return kToken;
}

XmlScanner::Result XmlScanner::scanElement(XmlToken& token, std::span<const XmlEntity> entities)
{
    size_t at = m_at + 1;
    const size_t nameStart = at;
    if (at < m_text.size() && m_text[at] == '/')
        ++at;
    while (at < m_text.size() && !endsName(m_text[at]))
        ++at;
    if (at == nameStart || (at == nameStart + 1 && m_text[nameStart] == '/'))
        return kElementSyntax;
    token.kind = XmlToken::kElement;
    token.text = decode(m_text.substr(nameStart, at - nameStart), entities);
    m_at = at;
    return scanAttributes(token, entities);
}

XmlScanner::Result XmlScanner::scanAttributes(XmlToken& token, std::span<const XmlEntity> entities)
{
    const size_t size = m_text.size();
    for (;;) {
        while (m_at < size && isXmlSpace(m_text[m_at]))
            ++m_at;
        if (m_at >= size)
            return kElementSyntax;
        if (m_text[m_at] == '>') {
            ++m_at;
            return kToken;
        }
        if (m_text[m_at] == '/') {
            if (m_at + 1 < size && m_text[m_at + 1] == '>') {
                m_at += 2;
                token.selfClosing = true;
                return kToken;
            }
            return kElementSyntax;
        }
        const size_t nameStart = m_at;
        while (m_at < size && !endsName(m_text[m_at]))
            ++m_at;
        if (m_at == nameStart)
            return kElementSyntax;
        XmlAttribute attribute;
        attribute.name = decode(m_text.substr(nameStart, m_at - nameStart), entities);
        while (m_at < size && isXmlSpace(m_text[m_at]))
            ++m_at;
        if (m_at >= size || m_text[m_at] != '=')
            return kElementSyntax;
        ++m_at;
        while (m_at < size && isXmlSpace(m_text[m_at]))
            ++m_at;
        if (m_at >= size || (m_text[m_at] != '"' && m_text[m_at] != '\''))
            return kBrokenAttributeValue;
        const char quote = m_text[m_at++];
        const size_t valueStart = m_at;
        for (; m_at < size && m_text[m_at] != quote; ++m_at) {
            const char c = m_text[m_at];
            if (c == '<' || (m_swfVersion < 7 && (c == '\n' || c == '\r')))
                return kBrokenAttributeValue;
        }
        if (m_at >= size)
            return kBrokenAttributeValue;
        attribute.value = decode(m_text.substr(valueStart, m_at - valueStart), entities);
        ++m_at;
        token.attributes.push_back(std::move(attribute));
    }
}

std::string XmlScanner::decode(const std::string& raw, std::span<const XmlEntity> entities) const
{
    if (raw.find('&') == std::string::npos)
        return raw;
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            out += raw[i];
            continue;
        }
        const size_t semicolon = raw.find(';', i + 1);
        if (semicolon != std::string::npos && decodeReference(raw.substr(i + 1, semicolon - i - 1), entities, out)) {
            i = semicolon;
            continue;
        }
        out += '&';
    }
    return out;
}

bool XmlScanner::decodeReference(const std::string& name, std::span<const XmlEntity> entities, std::string& out) const
{
    if (!name.empty() && name[0] == '#') {
        const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        uint32_t code = 0;
        if (!parseReferenceNumber(name.substr(hex ? 2 : 1), hex ? 16 : 10, code))
            return false;
        appendCode(code, out);
        return true;
    }
    for (const XmlEntity& entity : entities) {
        if (equalsNoCase(name.c_str(), entity.name)) {
            out += char(entity.byte);
            return true;
        }
    }
    return false;
}

void XmlScanner::appendCode(uint32_t code, std::string& out) const
{
    std::string bytes;
    if (code >= 256)
        bytes += char(code >> 8);
    bytes += char(code & 0xff);
    if (m_swfVersion < 6) {
        out += bytes;
        return;
    }
    if (m_useCodePage && code != 0) {
        out += host::codePageToUtf8(bytes.c_str(), kEncodingSystem, false);
        return;
    }
    uint8_t encoded[4];
    const int32_t length = encodeUtf8Char(char16_t(code), 0, encoded, encoded + sizeof encoded);
    out.append(reinterpret_cast<const char*>(encoded), size_t(length));
}

} // namespace coreplayer
