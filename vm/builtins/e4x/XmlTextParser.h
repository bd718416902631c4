#pragma once

// A forgiving single-pass tokenizer of XML text: tags with their attributes,
// text, CDATA sections, comments, processing instructions, the XML
// declaration and DOCTYPE declarations. It replaces character and entity
// references and reports unterminated or malformed constructs by negative
// codes; it checks neither names nor nesting, which are its callers' work.

#include <cstdint>

#include "vm/gc/RCList.h"

namespace razuvez {

class String;
class VmCore;

class XmlTextParser {
public:
    // Token kinds.
    static constexpr int32_t kElementTag = 1;
    static constexpr int32_t kText = 3;
    static constexpr int32_t kCData = 4;
    static constexpr int32_t kProcessingInstruction = 7;
    static constexpr int32_t kComment = 8;
    static constexpr int32_t kDoctype = 10;
    static constexpr int32_t kXmlDeclaration = 13;

    // Results of parseXmlText.
    static constexpr int32_t kTokenRead = 0;
    static constexpr int32_t kEndOfText = -1;
    static constexpr int32_t kUnterminatedCData = -2;
    static constexpr int32_t kUnterminatedXmlDeclaration = -3;
    static constexpr int32_t kUnterminatedDoctype = -4;
    static constexpr int32_t kUnterminatedComment = -5;
    static constexpr int32_t kMalformedElement = -6;
    static constexpr int32_t kUnterminatedAttribute = -8;
    static constexpr int32_t kUnterminatedProcessingInstruction = -11;

    struct Token {
        explicit Token(TVgc::GC* gc) : attributes(gc, 0) {}

        String* text = nullptr;
        int32_t kind = 0;
        bool selfClosing = false;
        // Name and value alternately, in document order.
        TVgc::RCList<String> attributes;
    };

    // Unless NUL characters are kept, the text ends at its first one.
    XmlTextParser(VmCore* core, String* text, bool keepNul);

    // Back to the start; trimming is left as it is.
    void setOptions(bool ignoreWhitespace);
    // Text tokens lose their surrounding whitespace while whitespace is ignored.
    void setTrimming(bool trimming) { m_trimming = trimming; }

    int32_t parseXmlText(Token& token);
    // [start, end) with references replaced.
    String* decodeRange(int32_t start, int32_t end, bool intern);
    // False at the end of the text.
    bool skipWhitespace();
    // False once the list is exhausted; else the pair at the cursor, which
    // moves on by two.
    static bool nextAttribute(const Token& token, uint32_t& cursor, String*& name, String*& value);

private:
    char16_t at(int32_t i) const;
    bool startsWith(const char* text, int32_t count) const;
    bool startsWithIgnoringCase(const char* text, int32_t count) const;
    int32_t find(const char* text, int32_t count, int32_t from) const;
    int32_t readText(Token& token);
    int32_t readDelimited(Token& token, int32_t kind, int32_t openLength, const char* close, int32_t closeLength,
                          int32_t failure);
    int32_t readXmlDeclaration(Token& token);
    int32_t readDoctype(Token& token);
    int32_t readTag(Token& token);
    int32_t readAttribute(Token& token);
    String* trimmed(String* s);

    VmCore* const m_core;
    String* m_text;
    int32_t m_length;
    int32_t m_position = 0;
    bool m_ignoreWhitespace = false;
    bool m_trimming = false;
};

} // namespace razuvez
