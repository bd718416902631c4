/*
 * Cuts a string into tokens with one position that, on success, ends just past the construct read.
 * parseXmlText empties the caller's token, looks at the characters at the position and picks one
 * reader; for a tag, readTag calls readAttribute until the tag closes. Text, tag names and
 * attributes pass through decodeRange, while the contents of the other constructs are copied as
 * they stand. A failure can leave the position inside a broken tag, and setOptions alone moves it
 * back to the start.
 */
#include "vm/builtins/e4x/XmlTextParser.h"

#include <cstring>
#include <string>

#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace razuvez {

namespace {

// A numeric reference yields a single UTF-16 unit, so its value has to stay below this.
constexpr uint32_t kCharacterLimit = 0x10000;
constexpr int32_t kLongestEntityName = 4;

bool isXmlSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

struct Entity {
    const char* name;
    char16_t character;
};

constexpr Entity kEntities[] = {
    {"amp", u'&'}, {"quot", u'"'}, {"apos", u'\''}, {"lt", u'<'}, {"gt", u'>'}, {"nbsp", u'\u00A0'},
};

int32_t digitValue(char16_t c, uint32_t base)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

XmlTextParser::XmlTextParser(VmCore* core, String* text, bool keepNul)
    : m_core(core), m_text(text), m_length(text->length())
{
    // The string is cut together with the length, so m_length stays the length of m_text. A NUL at
    // index 0 leaves an empty text.
    const int32_t nul = keepNul ? -1 : text->indexOfCharCode(0, 0, m_length);
    if (nul >= 0) {
        m_text = text->substring(0, nul);
        m_length = nul;
    }
}

void XmlTextParser::setOptions(bool ignoreWhitespace)
{
    m_position = 0;
    m_ignoreWhitespace = ignoreWhitespace;
}

char16_t XmlTextParser::at(int32_t i) const { return m_text->charCodeAtIndex(i); }

bool XmlTextParser::startsWith(const char* text, int32_t count) const
{
    return m_text->matchesLatin1At(text, count, m_position);
}

bool XmlTextParser::startsWithIgnoringCase(const char* text, int32_t count) const
{
    return m_text->matchesLatin1IgnoreCaseAt(text, count, m_position);
}

int32_t XmlTextParser::find(const char* text, int32_t count, int32_t from) const
{
    return from > m_length ? -1 : m_text->indexOfLatin1(text, count, from, m_length);
}

bool XmlTextParser::skipWhitespace()
{
    while (m_position < m_length && isXmlSpace(at(m_position)))
        ++m_position;
    return m_position < m_length;
}

bool XmlTextParser::nextAttribute(const Token& token, uint32_t& cursor, String*& name, String*& value)
{
    if (cursor + 1 >= token.attributes.length())
        return false;
    name = token.attributes.get(cursor);
    value = token.attributes.get(cursor + 1);
    cursor += 2;
    return true;
}

int32_t XmlTextParser::parseXmlText(Token& token)
{
    // The token is reused from call to call; without this the attributes of one tag would turn up
    // again in the next.
    token.text = nullptr;
    token.kind = 0;
    token.selfClosing = false;
    token.attributes.clear();
    if (m_position >= m_length)
        return kEndOfText;
    // Whitespace between two tags is passed over here and gives no token; when it is kept, it
    // becomes a text token.
    if (m_ignoreWhitespace && !skipWhitespace())
        return kEndOfText;
    if (at(m_position) != '<')
        return readText(token);
    // Longer openers are tested first, or <?xml would be read as a processing instruction. The
    // space after xml is part of the match, which leaves <?xml-stylesheet to the processing
    // instructions.
    if (startsWithIgnoringCase("<?xml ", 6))
        return readXmlDeclaration(token);
    if (startsWithIgnoringCase("<!DOCTYPE", 9))
        return readDoctype(token);
    if (startsWithIgnoringCase("<![CDATA[", 9))
        return readDelimited(token, kCData, 9, "]]>", 3, kUnterminatedCData);
    if (startsWith("<?", 2))
        return readDelimited(token, kProcessingInstruction, 2, "?>", 2, kUnterminatedProcessingInstruction);
    if (startsWith("<!--", 4))
        return readDelimited(token, kComment, 4, "-->", 3, kUnterminatedComment);
    return readTag(token);
}

int32_t XmlTextParser::readText(Token& token)
{
    int32_t end = m_text->indexOfCharCode('<', m_position, m_length);
    if (end < 0)
        end = m_length;
    // References are replaced before trimming, so a &#32; at either end is trimmed too, and a text
    // of nothing else comes out empty.
    String* text = decodeRange(m_position, end, false);
    token.text = m_ignoreWhitespace && m_trimming ? trimmed(text) : text;
    token.kind = kText;
    m_position = end;
    return kTokenRead;
}

// The search starts behind the opener, so the dashes of <!--> cannot serve as the closer too. On
// failure the position stays where it was.
int32_t XmlTextParser::readDelimited(Token& token, int32_t kind, int32_t openLength, const char* close,
                                     int32_t closeLength, int32_t failure)
{
    const int32_t start = m_position + openLength;
    const int32_t end = find(close, closeLength, start);
    if (end < 0)
        return failure;
    token.text = m_text->substring(start, end);
    token.kind = kind;
    m_position = end + closeLength;
    return kTokenRead;
}

int32_t XmlTextParser::readXmlDeclaration(Token& token)
{
    const int32_t end = find("?>", 2, m_position + 6);
    if (end < 0)
        return kUnterminatedXmlDeclaration;
    token.text = m_text->substring(m_position + 2, end);
    token.kind = kXmlDeclaration;
    m_position = end + 2;
    return kTokenRead;
}

// Counts inner angle brackets, so in <!DOCTYPE a [<!ENTITY b "c">]> the depth goes 0, 1, 0 and
// only the last > ends the token. The text keeps both outer brackets.
int32_t XmlTextParser::readDoctype(Token& token)
{
    int32_t depth = 0;
    for (int32_t i = m_position + 1; i < m_length; ++i) {
        const char16_t c = at(i);
        if (c == '<') {
            ++depth;
        } else if (c == '>') {
            if (depth == 0) {
                token.text = m_text->substring(m_position, i + 1);
                token.kind = kDoctype;
                m_position = i + 1;
                return kTokenRead;
            }
            --depth;
        }
    }
    return kUnterminatedDoctype;
}

int32_t XmlTextParser::readTag(Token& token)
{
    const int32_t start = m_position + 1;
    int32_t end = start;
    while (end < m_length) {
        const char16_t c = at(end);
        // A slash ends the name only right before >: <a/> is named a, while </a> gives /a, slash
        // included. In </> the name ends at once, which makes the tag malformed.
        if (c == '>' || isXmlSpace(c) || (c == '/' && end + 1 < m_length && at(end + 1) == '>'))
            break;
        ++end;
    }
    if (end == start || end >= m_length)
        return kMalformedElement;
    token.text = decodeRange(start, end, true);
    token.kind = kElementTag;
    m_position = end;
    if (!skipWhitespace())
        return kMalformedElement;
    // On each turn the position is inside the text and not on whitespace, because skipWhitespace
    // has just returned true, here or in readAttribute. So at(m_position) needs no range check.
    for (;;) {
        if (startsWith("/>", 2)) {
            token.selfClosing = true;
            m_position += 2;
            return kTokenRead;
        }
        if (at(m_position) == '>') {
            ++m_position;
            return kTokenRead;
        }
        const int32_t result = readAttribute(token);
        if (result != kTokenRead)
            return result;
    }
}

int32_t XmlTextParser::readAttribute(Token& token)
{
    const int32_t nameStart = m_position;
    while (m_position < m_length) {
        const char16_t c = at(m_position);
        if (c == '=' || c == '>' || isXmlSpace(c))
            break;
        ++m_position;
    }
    if (m_position == nameStart || m_position >= m_length)
        return kMalformedElement;
    String* name = decodeRange(nameStart, m_position, true);
    if (!skipWhitespace() || at(m_position) != '=')
        return kMalformedElement;
    ++m_position;
    if (!skipWhitespace())
        return kMalformedElement;
    const char16_t quote = at(m_position);
    if (quote != '"' && quote != '\'')
        return kMalformedElement;
    const int32_t valueStart = m_position + 1;
    int32_t valueEnd = valueStart;
    for (; valueEnd < m_length && at(valueEnd) != quote; ++valueEnd) {
        // A raw < is refused, so in <a b="1><c d="2"> the missing quote is noticed at <c and not
        // after d=.
        if (at(valueEnd) == '<')
            return kUnterminatedAttribute;
    }
    if (valueEnd >= m_length)
        return kUnterminatedAttribute;
    // Nothing is added until the value is complete, which keeps the list in pairs for
    // nextAttribute.
    token.attributes.add(name);
    token.attributes.add(decodeRange(valueStart, valueEnd, false));
    m_position = valueEnd + 1;
    return skipWhitespace() ? kTokenRead : kMalformedElement;
}

String* XmlTextParser::trimmed(String* s)
{
    int32_t start = 0;
    int32_t end = s->length();
    while (start < end && isXmlSpace(s->charCodeAtIndex(start)))
        ++start;
    while (end > start && isXmlSpace(s->charCodeAtIndex(end - 1)))
        --end;
    return start == 0 && end == s->length() ? s : s->substring(start, end);
}

// Unknown references are copied unchanged. Replaced text is not read again: &amp;lt; becomes &lt;
// and stays so.
String* XmlTextParser::decodeRange(int32_t start, int32_t end, bool intern)
{
    if (start >= end)
        return m_core->emptyString();
    if (m_text->indexOfCharCode('&', start, end) < 0) {
        String* s = m_text->substring(start, end);
        return intern ? m_core->internStringObject(s) : s;
    }
    std::u16string decoded;
    int32_t i = start;
    while (i < end) {
        const int32_t semicolon = at(i) == '&' ? m_text->indexOfCharCode(';', i + 1, end) : -1;
        if (semicolon < 0) {
            decoded.push_back(at(i++));
            continue;
        }
        const int32_t bodyStart = i + 1;
        const int32_t bodyLength = semicolon - bodyStart;
        int32_t character = -1;
        if (bodyLength >= 2 && at(bodyStart) == '#') {
            // Only a lower-case x followed by something selects hexadecimal; &#x; is tried as
            // decimal, fails at the x and is kept.
            const bool hex = bodyLength >= 3 && at(bodyStart + 1) == 'x';
            const uint32_t base = hex ? 16 : 10;
            uint32_t value = 0;
            int32_t k = bodyStart + (hex ? 2 : 1);
            for (; k < semicolon; ++k) {
                const int32_t digit = digitValue(at(k), base);
                if (digit < 0)
                    break;
                value = value * base + uint32_t(digit);
                // Stopping here keeps the next multiplication within 32 bits. As k then falls
                // short of the semicolon, the reference is kept as text: &#65535; is replaced,
                // &#65536; is not.
                if (value >= kCharacterLimit)
                    break;
            }
            if (k == semicolon)
                character = int32_t(value);
        } else if (bodyLength >= 2 && bodyLength <= kLongestEntityName) {
            for (const Entity& entity : kEntities) {
                // Just bodyLength characters are compared, so without the length test am would
                // pass for amp.
                if (int32_t(std::strlen(entity.name)) == bodyLength
                    && m_text->matchesLatin1At(entity.name, bodyLength, bodyStart))
                    character = entity.character;
            }
        }
        // Zero is a valid result: &#0; gives a NUL character.
        if (character >= 0) {
            decoded.push_back(char16_t(character));
        } else {
            for (int32_t k = i; k <= semicolon; ++k)
                decoded.push_back(at(k));
        }
        i = semicolon + 1;
    }
    String* s = m_core->newStringFromUtf16(decoded.data(), int32_t(decoded.size()));
    return intern ? m_core->internStringObject(s) : s;
}

} // namespace razuvez
