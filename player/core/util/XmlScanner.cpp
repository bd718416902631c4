#include "player/core/util/XmlScanner.h"

#include <array>
#include <cstring>
#include <string_view>

#include "host/codepage/CodePage.h"
#include "player/core/util/CStrings.h"
#include "player/core/util/TextEncodings.h"
#include "player/core/util/XmlScanSteps.h"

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

const XmlEntity* findEntity(std::string_view name, std::span<const XmlEntity> entities)
{
    for (const XmlEntity& entity : entities) {
        if (name.size() == std::strlen(entity.name) && compareNoCaseN(name.data(), entity.name, int32_t(name.size())) == 0)
            return &entity;
    }
    return nullptr;
}

} // namespace

std::span<const XmlEntity> playerEntityTable() { return kEntities; }

void condenseWhitespace(std::string& text)
{
    size_t out = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!xmlscan::isSpace(text[i])) {
            text[out++] = text[i];
            continue;
        }
        text[out++] = ' ';
        while (i + 1 < text.size() && xmlscan::isSpace(text[i + 1]))
            ++i;
    }
    text.resize(out);
}

// Copies each token's texts into the token, decoded.
class XmlScanner::TokenBuilder {
public:
    TokenBuilder(const XmlScanner& scanner, XmlToken& token, std::span<const XmlEntity> entities)
        : m_scanner(scanner), m_token(token), m_entities(entities)
    {
    }

    Result text(const char* from, size_t length)
    {
        m_token.kind = XmlToken::kText;
        m_token.text.assign(from, length);
        if (m_scanner.m_condense)
            condenseWhitespace(m_token.text);
        m_scanner.decodeEntities(m_token.text, m_entities);
        return kToken;
    }

    Result markup(XmlToken::Kind kind, const char* from, size_t length)
    {
        m_token.kind = kind;
        m_token.text.assign(from, length);
        return kToken;
    }

    Result elementName(const char* from, size_t length)
    {
        m_token.kind = XmlToken::kElement;
        m_token.text = decoded(from, length);
        return kToken;
    }

    Result attribute(const char* name, size_t nameLength, const char* value, size_t valueLength)
    {
        m_token.addAttribute(decoded(name, nameLength), decoded(value, valueLength));
        return kToken;
    }

    void selfClosing() { m_token.selfClosing = true; }

private:
    std::string decoded(const char* from, size_t length) const
    {
        std::string text(from, length);
        m_scanner.decodeEntities(text, m_entities);
        return text;
    }

    const XmlScanner& m_scanner;
    XmlToken& m_token;
    std::span<const XmlEntity> m_entities;
};

void XmlScanner::start(const char* text, int32_t swfVersion, bool useCodePage, bool skipWhitespace)
{
    m_hasText = text != nullptr;
    m_text = text ? text : "";
    m_cur = m_hasText ? m_text.c_str() : nullptr;
    m_swfVersion = swfVersion;
    m_useCodePage = swfVersion >= 6 && useCodePage;
    m_skipWhitespace = skipWhitespace;
    m_condense = false;
}

XmlScanner::Result XmlScanner::nextToken(XmlToken& token, std::span<const XmlEntity> entities)
{
    token.freeAttributes();
    TokenBuilder builder(*this, token, entities);
    const xmlscan::Rules rules{m_swfVersion, m_skipWhitespace};
    return xmlscan::Steps<char, TokenBuilder>(m_cur, rules, builder).next();
}

void XmlScanner::decodeEntities(std::string& text, std::span<const XmlEntity> entities) const
{
    xmlscan::decodeReferences(text, [&](std::string_view body, std::string& out) {
        uint32_t code = 0;
        if (xmlscan::characterReference(body.data(), body.size(), code)) {
            appendCode(code, out);
            return true;
        }
        const XmlEntity* entity = body.starts_with('#') ? nullptr : findEntity(body, entities);
        if (entity)
            out += char(entity->byte);
        return entity != nullptr;
    });
}

void XmlScanner::appendCode(uint32_t code, std::string& out) const
{
    if (m_swfVersion < 6) {
        out += xmlscan::referenceBytes(code);
        return;
    }
    if (m_useCodePage && code != 0) {
        out += host::codePageToUtf8(xmlscan::referenceBytes(code).c_str(), kEncodingSystem, false);
        return;
    }
    uint8_t encoded[4];
    const int32_t length = encodeUtf8Char(char16_t(code), 0, encoded, encoded + sizeof encoded);
    out.append(reinterpret_cast<const char*>(encoded), size_t(length));
}

} // namespace coreplayer
