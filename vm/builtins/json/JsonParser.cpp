/*
 * Turns JSON text into script values by recursive descent with one token of lookahead. parseText
 * loads the first token; parseValue, parseArray and parseObject expect the first token of their
 * value in m_token and leave the token after it there. nextToken picks a scanner by the first
 * byte, and the scanners move m_position on and leave the text of a string or number in m_value,
 * where the next such token overwrites it. Text that fits no rule ends in fail, which does not
 * return.
 */
#include "vm/builtins/json/JsonParser.h"

#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/gc/GC.h"

namespace razuvez {

namespace {

constexpr int32_t kErrInvalidJson = 1132;

bool isDigit(uint8_t byte) { return byte >= '0' && byte <= '9'; }

// Returns -1 for a byte that is no hexadecimal digit.
int hexValue(uint8_t byte)
{
    if (isDigit(byte))
        return byte - '0';
    if (byte >= 'a' && byte <= 'f')
        return byte - 'a' + 10;
    if (byte >= 'A' && byte <= 'F')
        return byte - 'A' + 10;
    return -1;
}

// Zero means that the byte names no one-letter escape. It is also the answer for u, so scanString
// looks for u before it treats zero as an error.
char16_t escapedUnit(uint8_t byte)
{
    switch (byte) {
    case '"':
    case '/':
    case '\\':
        return byte;
    case 'b':
        return u'\b';
    case 'f':
        return u'\f';
    case 'n':
        return u'\n';
    case 'r':
        return u'\r';
    case 't':
        return u'\t';
    default:
        return 0;
    }
}

} // namespace

JsonParser::JsonParser(Toplevel* toplevel, String* text)
    : m_toplevel(toplevel), m_core(toplevel->core()), m_source(text)
{
    // Collector memory: a refusal leaves by long jump, past any destructor.
    StringUtf8View utf8(text);
    auto* copy = static_cast<uint8_t*>(m_core->gc()->allocate(size_t(utf8.length()) + 1, 0));
    for (int32_t i = 0; i < utf8.length(); ++i)
        copy[i] = uint8_t(utf8.c_str()[i]);
    m_bytes = copy;
    m_length = uint32_t(utf8.length());
}

void JsonParser::fail() const
{
    m_core->throwErrorWithClass(m_toplevel->builtinClasses()->getOrCreateClass(builtin::classes::SyntaxError),
                                kErrInvalidJson);
}

Atom JsonParser::parseText()
{
    nextToken();
    const Atom value = parseValue();
    // The text must be used up: for "1 2" the value 1 is read, and the token of the 2 is then
    // found here and refused.
    if (m_token != 0)
        fail();
    return value;
}

void JsonParser::nextToken()
{
    // Stays 0 when nothing but blanks is left. parseValue refuses that, so an empty text fails,
    // while parseText requires it at the end.
    m_token = 0;
    while (m_position < m_length) {
        const uint8_t byte = m_bytes[m_position];
        switch (byte) {
        case '\t':
        case '\n':
        case '\r':
        case ' ':
            ++m_position;
            continue;
        case ',':
        case ':':
        case '[':
        case ']':
        case '{':
        case '}':
            ++m_position;
            m_token = char(byte);
            return;
        case '"':
            ++m_position;
            return scanString();
        case 'n':
            return scanLiteral("null", 'n');
        case 't':
            return scanLiteral("true", 't');
        case 'f':
            return scanLiteral("false", 'f');
        default:
            // A leading point is passed on but still fails, since scanNumber wants a digit before
            // it.
            if (byte == '-' || byte == '.' || isDigit(byte))
                return scanNumber();
            fail();
        }
    }
}

// What follows the word is not looked at: nullx gives the null token, and the x is refused when
// the next token is read.
void JsonParser::scanLiteral(const char* word, char token)
{
    for (uint32_t i = 0; word[i]; ++i) {
        if (m_position + i >= m_length || m_bytes[m_position + i] != uint8_t(word[i]))
            fail();
    }
    m_position += uint32_t(__builtin_strlen(word));
    m_token = token;
}

// Both ways take byte offsets. The substring is right only while bytes and characters are in step,
// which ends at the first byte of 128 or more.
String* JsonParser::decoded(uint32_t start, uint32_t end) const
{
    if (m_asciiOnly)
        return m_source->substring(int32_t(start), int32_t(end));
    return m_core->newStringFromUtf8(reinterpret_cast<const char*>(m_bytes + start), int32_t(end - start));
}

String* JsonParser::append(String* text, String* piece) const
{
    return text->isEmpty() ? piece : m_core->concatStrings(text, piece);
}

// Entered just past the opening quote. Plain bytes are gathered as a run, which is copied out at
// an escape or at the closing quote: a\nb becomes the run a, a line feed and the run b.
void JsonParser::scanString()
{
    String* text = m_core->emptyString();
    uint32_t run = m_position;
    while (true) {
        if (m_position >= m_length)
            fail();
        const uint8_t byte = m_bytes[m_position];
        if (byte == '"') {
            m_value = append(text, decoded(run, m_position));
            ++m_position;
            m_token = '"';
            return;
        }
        if (byte <= 31)
            fail();
        // Cleared before the run is decoded and not set again, as later offsets no longer match
        // the source. Comparing single bytes with the quote and the backslash stays right, because
        // the bytes of a longer UTF-8 sequence are all 128 or more.
        if (byte >= 128)
            m_asciiOnly = false;
        if (byte != '\\') {
            ++m_position;
            continue;
        }
        text = append(text, decoded(run, m_position));
        if (++m_position >= m_length)
            fail();
        const uint8_t escape = m_bytes[m_position++];
        char16_t unit = escapedUnit(escape);
        if (escape == 'u') {
            // Four digits and one more byte at least: the closing quote.
            if (m_position + 4 >= m_length)
                fail();
            unit = 0;
            for (int i = 0; i < 4; ++i) {
                const int digit = hexValue(m_bytes[m_position++]);
                if (digit < 0)
                    fail();
                // Each digit moves the earlier ones up by four bits: 0041 goes 0, 0, 4, 65, the
                // letter A.
                unit = char16_t(unit << 4 | digit);
            }
        } else if (!unit) {
            fail();
        }
        // Works on single UTF-16 units, so a character written as a surrogate pair arrives as two
        // escapes whose units are joined in order.
        text = append(text, m_core->newStringFromUtf16(&unit, 1));
        run = m_position;
    }
}

void JsonParser::scanDigits()
{
    const uint32_t start = m_position;
    while (m_position < m_length && isDigit(m_bytes[m_position]))
        ++m_position;
    if (m_position == start)
        fail();
}

// Checks the shape and keeps the text; parseValue converts it. -1.5e+3 passes as sign, digits,
// fraction and exponent, while "1." and "1e" fail in scanDigits.
void JsonParser::scanNumber()
{
    const uint32_t start = m_position;
    if (m_bytes[m_position] == '-')
        ++m_position;
    scanDigits();
    if (m_position < m_length && m_bytes[m_position] == '.') {
        ++m_position;
        scanDigits();
    }
    if (m_position < m_length && (m_bytes[m_position] == 'e' || m_bytes[m_position] == 'E')) {
        ++m_position;
        if (m_position < m_length && (m_bytes[m_position] == '+' || m_bytes[m_position] == '-'))
            ++m_position;
        scanDigits();
    }
    m_value = decoded(start, m_position);
    m_token = '0';
}

Atom JsonParser::parseValue()
{
    // Nested arrays and objects come back through here, so this one check covers the recursion of
    // both.
    m_core->checkStack(m_toplevel);
    Atom value;
    switch (m_token) {
    case '"':
        value = m_value->toAtom();
        break;
    case '0':
        value = m_core->atomFromDouble(m_value->toNumber());
        break;
    case 'n':
        value = nullObjectAtom;
        break;
    case 't':
        value = trueAtom;
        break;
    case 'f':
        value = falseAtom;
        break;
    case '[':
        return parseArray();
    case '{':
        return parseObject();
    default:
        fail();
    }
    // Steps past a scalar, whose text has been taken from m_value already. Arrays and objects
    // returned above, having stepped past their closing bracket themselves.
    nextToken();
    return value;
}

Atom JsonParser::parseArray()
{
    ArrayObject* array = ArrayClass::of(m_toplevel)->newArray(0);
    nextToken();
    if (m_token != ']') {
        while (true) {
            // A comma must be followed by a value, so [1,] fails in this call on the closing
            // bracket.
            const Atom element = parseValue();
            array->push(&element, 1);
            if (m_token != ',')
                break;
            nextToken();
        }
        if (m_token != ']')
            fail();
    }
    nextToken();
    return array->toAtom();
}

Atom JsonParser::parseObject()
{
    VmObject* object = ClassClosure::builtinClass(m_toplevel, Toplevel::kObjectClassId)->constructObject();
    nextToken();
    if (m_token != '}') {
        while (true) {
            // Also reached after a comma, so a comma right before the closing brace is refused.
            if (m_token != '"')
                fail();
            // Taken out of m_value now, because a string or number as the member's value
            // overwrites it.
            String* key = m_core->internStringObject(m_value);
            nextToken();
            if (m_token != ':')
                fail();
            nextToken();
            object->setByAtom(key->toAtom(), parseValue());
            if (m_token != ',')
                break;
            nextToken();
        }
        if (m_token != '}')
            fail();
    }
    nextToken();
    return object->toAtom();
}

} // namespace razuvez
