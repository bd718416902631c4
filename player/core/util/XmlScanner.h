#pragma once

// The player's tokenizer of XML text, used by text fields' HTML and the
// older engine's XML: a forgiving reader that hands out text runs,
// elements, XML declarations, DOCTYPEs and CDATA sections, skips comments,
// and decodes entities in the bytes of the content's version.

#include <cstdint>
#include <span>
#include <string>

#include "player/core/util/XmlToken.h"

namespace coreplayer {

struct XmlEntity {
    const char* name;
    uint8_t byte;
};

// amp, quot, apos, lt, gt and nbsp, in this order.
std::span<const XmlEntity> playerEntityTable();

class XmlScanner {
public:
    enum Result : int32_t {
        kToken = 0,
        kEnd = -1,
        kUnterminatedCdata = -2,
        kUnterminatedDeclaration = -3,
        kUnterminatedDoctype = -4,
        kUnterminatedComment = -5,
        kElementSyntax = -6,
        kNoMemory = -7,
        kBrokenAttributeValue = -8,
    };

    // Takes a copy of the text. Numeric references become bytes before
    // version 6, UTF-8 from 6 or, with the code-page setting, the system
    // code page's reading of their bytes.
    void start(const char* text, int32_t swfVersion, bool useCodePage, bool skipWhitespaceOnly);
    // Runs of TAB, LF, CR and space in text become one space, before
    // entities are decoded.
    void setCondenseWhitespace(bool on) { m_condense = on; }
    Result nextToken(XmlToken& token, std::span<const XmlEntity> entities);

private:
    Result scanMarkup(XmlToken& token, std::span<const XmlEntity> entities);
    Result scanElement(XmlToken& token, std::span<const XmlEntity> entities);
    Result scanAttributes(XmlToken& token, std::span<const XmlEntity> entities);
    Result scanUntil(const char* terminator, XmlToken::Kind kind, size_t skip, Result failure, XmlToken& token);
    bool textIsWhitespaceOnly(size_t end) const;
    std::string decode(const std::string& raw, std::span<const XmlEntity> entities) const;
    bool decodeReference(const std::string& name, std::span<const XmlEntity> entities, std::string& out) const;
    void appendCode(uint32_t code, std::string& out) const;

    std::string m_text;
    size_t m_at = 0;
    int32_t m_swfVersion = 0;
    bool m_useCodePage = false;
    bool m_skipWhitespaceOnly = false;
    bool m_condense = false;
};

} // namespace coreplayer
