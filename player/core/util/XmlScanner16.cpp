/*
 * Each nextToken call clears the caller's token, wraps it in a TokenBuilder and lets the shared
 * scanning steps run on from m_cur. The steps report what they find to the builder, which turns
 * pointers into offsets from m_begin, so init must come before the first token. Attribute names
 * and values are decoded on the way in; a text run is only flagged, and its reader passes a copy
 * to decodeEntities.
 */
#include "player/core/util/XmlScanner16.h"

#include <array>
#include <string_view>

#include "host/codepage/CodePage.h"
#include "player/core/util/XmlScanSteps.h"

namespace coreplayer {

namespace {

struct FixedEntity {
    std::u16string_view name;
    char16_t unit;
};

// Names are compared exactly, so "&amp;" is replaced while "&AMP;" stays as written.
constexpr std::array<FixedEntity, 6> kFixedEntities = {{
    {u"amp", u'&'},
    {u"apos", u'\''},
    {u"gt", u'>'},
    {u"lt", u'<'},
    {u"quot", u'"'},
    {u"nbsp", char16_t(160)},
}};

bool holdsAmpersand(const char16_t* from, size_t length)
{
    return std::u16string_view(from, length).find(u'&') != std::u16string_view::npos;
}

} // namespace

// Reports texts by position; copies and decodes attributes.
class XmlScanner16::TokenBuilder {
public:
    TokenBuilder(const XmlScanner16& scanner, XmlToken16& token) : m_scanner(scanner), m_token(token) {}

    Result text(const char16_t* from, size_t length)
    {
        place(XmlToken::kText, from, length);
        // Only a hint that decoding may be needed: a bare '&' sets it too.
        m_token.hasEntities = holdsAmpersand(from, length);
        return XmlScanner::kToken;
    }

    Result markup(XmlToken::Kind kind, const char16_t* from, size_t length)
    {
        place(kind, from, length);
        return XmlScanner::kToken;
    }

    Result elementName(const char16_t* from, size_t length)
    {
        place(XmlToken::kElement, from, length);
        // The slash stays in the reported name, so "</b>" has the name "/b" and a length of 2.
        m_token.isEndTag = from[0] == u'/';
        return XmlScanner::kToken;
    }

    Result attribute(const char16_t* name, size_t nameLength, const char16_t* value, size_t valueLength)
    {
        m_token.addAttribute(decoded(name, nameLength), decoded(value, valueLength));
        return XmlScanner::kToken;
    }

    void selfClosing() { m_token.selfClosing = true; }

private:
    void place(XmlToken::Kind kind, const char16_t* from, size_t length)
    {
        m_token.kind = kind;
        // Counted in char16_t units from the start of the text, not from m_cur, so it stays valid
        // as scanning goes on.
        m_token.offset = uint32_t(from - m_scanner.m_begin);
        m_token.length = uint32_t(length);
    }

    // Works on a copy, so the scanned text is never changed; without an '&' the decoder is not run
    // at all.
    std::u16string decoded(const char16_t* from, size_t length) const
    {
        std::u16string text(from, length);
        if (holdsAmpersand(from, length))
            m_scanner.decodeEntities(text);
        return text;
    }

    const XmlScanner16& m_scanner;
    XmlToken16& m_token;
};

void XmlScanner16::init(const char16_t* text, int32_t swfVersion, bool useCodePage, bool skipWhitespace)
{
    m_begin = text;
    m_cur = text;
    m_swfVersion = swfVersion;
    // Before version 6 the setting has no effect, and appendCode then writes the number itself as
    // one unit.
    m_useCodePage = swfVersion >= 6 && useCodePage;
    m_skipWhitespace = skipWhitespace;
}

XmlScanner16::Result XmlScanner16::nextToken(XmlToken16& token)
{
    token.reset();
    TokenBuilder builder(*this, token);
    const xmlscan::Rules rules{m_swfVersion, m_skipWhitespace};
    return xmlscan::Steps<char16_t, TokenBuilder>(m_cur, rules, builder).next();
}

void XmlScanner16::decodeEntities(std::u16string& text) const
{
    // The callback gets what stands between '&' and ';'. True means it has written the replacement
    // to out; false leaves the reference as it was.
    xmlscan::decodeReferences(text, [&](std::u16string_view body, std::u16string& out) {
        uint32_t code = 0;
        // Numeric forms are tried before names: "#65" yields code 65 and appends 'A'.
        if (xmlscan::characterReference(body.data(), body.size(), code)) {
            appendCode(code, out);
            return true;
        }
        for (const FixedEntity& entity : kFixedEntities) {
            if (entity.name == body) {
                out += entity.unit;
                return true;
            }
        }
        return false;
    });
}

void XmlScanner16::appendCode(uint32_t code, std::u16string& out) const
{
    // Zero is written directly even with the code-page setting on; other codes then go through
    // their bytes and the system code page, and may come out as a different unit than their
    // number.
    if (!m_useCodePage || code == 0) {
        out += char16_t(code);
        return;
    }
    const std::string bytes = xmlscan::referenceBytes(code);
    out += host::windowsCodePageToUtf16(0, bytes.data(), bytes.size());
}

} // namespace coreplayer
