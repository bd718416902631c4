#pragma once

// The player's tokenizer of 8-bit XML text (UTF-8, or code-page bytes for
// movies before version 6), used by text fields' HTML, policy files, the
// debugger's player commands and the older engine's loading natives: a
// forgiving reader that hands out text runs, elements with their
// attributes, XML declarations, DOCTYPEs and CDATA sections, one at a
// time, skips comments, and decodes entities in the bytes of the content's
// version. It checks no nesting and builds no tree.

#include <cstdint>
#include <span>
#include <string>

#include "player/core/util/XmlToken.h"

namespace coreplayer {

// One entry of a caller's entity table: the name, matched without regard
// to case, and the byte it stands for.
struct XmlEntity {
    const char* name;
    uint8_t byte;
};

// amp, quot, apos, lt, gt and nbsp, in this order.
std::span<const XmlEntity> playerEntityTable();

// Runs of TAB, LF, CR and space become one space.
void condenseWhitespace(std::string& text);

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
        // Kept for the callers' tables: an allocation that fails ends the
        // process, as everywhere in the player, before a token could say so.
        kNoMemory = -7,
        kBrokenAttributeValue = -8,
    };

    // Takes a copy of the text (none for a null one). Numeric references
    // become bytes before version 6, UTF-8 from 6 or, with the code-page
    // setting, the system code page's reading of their bytes. With
    // skipWhitespace, whitespace before markup or the end is no text.
    void start(const char* text, int32_t swfVersion, bool useCodePage, bool skipWhitespace);
    // Runs of whitespace in text tokens become one space, before entities
    // are decoded.
    void setCondenseWhitespace(bool on) { m_condense = on; }
    // On a failure the token keeps what was read before it.
    Result nextToken(XmlToken& token, std::span<const XmlEntity> entities);

    // Replaces the table's entities and the numeric character references;
    // anything else, an unknown name or a reference without its ';',
    // stays as written.
    void decodeEntities(std::string& text, std::span<const XmlEntity> entities) const;

private:
    class TokenBuilder;

    void appendCode(uint32_t code, std::string& out) const;

    std::string m_text;
    bool m_hasText = false;
    const char* m_cur = nullptr;
    int32_t m_swfVersion = 0;
    bool m_useCodePage = false;
    bool m_skipWhitespace = false;
    bool m_condense = false;
};

} // namespace coreplayer
