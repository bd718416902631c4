/*
 * Loads a table of key and value strings in three steps: the file's bytes are decoded to UTF-16
 * units, a parser walks the units once from front to back, and the entries are stored as UTF-8.
 * Any syntax error gives up the whole table, so a caller gets all the entries or none. The
 * parser's methods share one position, and each leaves it just past what it has read.
 */
#include "host/bundle/StringsTable.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace host {

namespace {

// Picks the length by the code point's size, six bits to each following byte: U+00E9 becomes C3
// A9. Surrogates must be joined or replaced before they come here.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

// Reads one table over UTF-16 units; a lone surrogate becomes U+FFFD.
class StringsParser {
public:
    // Holds a reference, so the text must outlive the parser.
    explicit StringsParser(const std::u16string& text) : m_text(text) {}

    // Reads entries of the form key = value; or key; up to the end of the text. Entries read
    // before an error stay in the map, and it is for the caller to drop them.
    bool parseInto(std::map<std::string, std::string>& entries)
    {
        for (skipSpaceAndComments(); m_at < m_text.size(); skipSpaceAndComments()) {
            std::string key;
            if (!readString(key))
                return false;
            skipSpaceAndComments();
            // An entry without "=" has its key as its value.
            std::string value = key;
            if (peek() == u'=') {
                ++m_at;
                skipSpaceAndComments();
                if (!readString(value))
                    return false;
                skipSpaceAndComments();
            }
            if (peek() != u';')
                return false;
            ++m_at;
            // A key that appears again replaces the earlier value.
            entries[key] = std::move(value);
        }
        // An unclosed comment after the last entry ends the loop like a normal end, and just this
        // flag tells the two apart.
        return !m_failed;
    }

private:
    // Gives a zero unit past the end, which matches none of the syntax characters, so callers need
    // no length check.
    char16_t peek(size_t ahead = 0) const { return m_at + ahead < m_text.size() ? m_text[m_at + ahead] : u'\0'; }

    void skipSpaceAndComments()
    {
        while (m_at < m_text.size()) {
            const char16_t c = m_text[m_at];
            // 0xFEFF is a byte order mark, skipped like a space wherever it stands between tokens.
            if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v' || c == 0xFEFF) {
                ++m_at;
            } else if (c == u'/' && peek(1) == u'/') {
                while (m_at < m_text.size() && m_text[m_at] != u'\n')
                    ++m_at;
            } else if (c == u'/' && peek(1) == u'*') {
                const size_t end = m_text.find(u"*/", m_at + 2);
                if (end == std::u16string::npos) {
                    // Moving to the end as well makes every later read find nothing, so the parse
                    // stops.
                    m_failed = true;
                    m_at = m_text.size();
                    return;
                }
                m_at = end + 2;
            } else {
                return;
            }
        }
    }

    static bool isWordCharacter(char16_t c)
    {
        // Slash and colon are included, so a bare word may hold "//"; comments are recognised
        // between tokens alone.
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
               || c == u'$' || c == u'/' || c == u':' || c == u'.' || c == u'-';
    }

    // An unquoted word needs at least one character, whereas a quoted string may be empty.
    bool readString(std::string& out)
    {
        out.clear();
        if (peek() == u'"')
            return readQuoted(out);
        const size_t start = m_at;
        while (m_at < m_text.size() && isWordCharacter(m_text[m_at]))
            appendUtf8(out, m_text[m_at++]);
        return m_at > start;
    }

    bool readQuoted(std::string& out)
    {
        ++m_at;
        while (m_at < m_text.size()) {
            const char16_t c = m_text[m_at++];
            if (c == u'"')
                return true;
            if (c == u'\\') {
                if (!readEscape(out))
                    return false;
            } else {
                appendCharacter(out, c);
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    void appendCharacter(std::string& out, char16_t unit)
    {
        // The unit itself is already consumed, so peek() sees the one after it. D83D followed by
        // DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
        if (isHighSurrogate(unit) && isLowSurrogate(peek())) {
            const char16_t low = m_text[m_at++];
            appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00));
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, unit);
        }
    }

    static int hexDigit(char16_t c)
    {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    }

    bool readEscape(std::string& out)
    {
        if (m_at >= m_text.size())
            return false;
        const char16_t c = m_text[m_at++];
        switch (c) {
        case u'n': out += '\n'; return true;
        case u't': out += '\t'; return true;
        case u'r': out += '\r'; return true;
        case u'a': out += '\a'; return true;
        case u'b': out += '\b'; return true;
        case u'f': out += '\f'; return true;
        case u'v': out += '\v'; return true;
        case u'U': return readUnicodeEscape(out);
        default: break;
        }
        if (c >= u'0' && c <= u'7') {
            char32_t value = c - u'0';
            // Up to two more octal digits: \101 is 65, the letter A. The value is at most 511 and
            // is written as a code point, not as a raw byte.
            for (int i = 0; i < 2 && peek() >= u'0' && peek() <= u'7'; ++i)
                value = value * 8 + (m_text[m_at++] - u'0');
            appendUtf8(out, value);
            return true;
        }
        // Any other character stands for itself, which covers the escaped quote and backslash.
        appendCharacter(out, c);
        return true;
    }

    // Needs exactly four hex digits after the U; fewer fail the whole parse.
    bool readUnicodeEscape(std::string& out)
    {
        char16_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigit(peek());
            if (digit < 0)
                return false;
            unit = char16_t(unit * 16 + digit);
            ++m_at;
        }
        // A high surrogate may be completed by a second escape right behind it, so \UD83D\UDE00
        // makes one character.
        if (isHighSurrogate(unit) && peek() == u'\\' && peek(1) == u'U') {
            const size_t mark = m_at;
            m_at += 2;
            char16_t next = 0;
            int i = 0;
            for (; i < 4 && hexDigit(peek()) >= 0; ++i, ++m_at)
                next = char16_t(next * 16 + hexDigit(m_text[m_at]));
            if (i == 4 && isLowSurrogate(next)) {
                appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (next - 0xDC00));
                return true;
            }
            // The second escape was no low surrogate: step back so that it is read by itself, and
            // the lone high one becomes U+FFFD below.
            m_at = mark;
        }
        appendUtf8(out, isHighSurrogate(unit) || isLowSurrogate(unit) ? 0xFFFD : unit);
        return true;
    }

    const std::u16string& m_text;
    size_t m_at = 0;
    bool m_failed = false;
};

// The first two bytes may tell the byte order and are then dropped; without them the text is taken
// as big-endian. An odd number of bytes is refused, and an empty file gives an empty text, which
// parses to an empty table.
std::optional<std::u16string> decodeUtf16(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    size_t at = 0;
    bool bigEndian = true;
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        bigEndian = false;
        at = 2;
    } else if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        at = 2;
    }
    std::u16string text;
    text.reserve((bytes.size() - at) / 2);
    for (; at < bytes.size(); at += 2) {
        const unsigned first = bigEndian ? bytes[at] : bytes[at + 1];
        const unsigned second = bigEndian ? bytes[at + 1] : bytes[at];
        text += char16_t(first << 8 | second);
    }
    return text;
}

} // namespace

std::optional<StringsTable> StringsTable::readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return std::nullopt;
    const std::optional<std::u16string> text = decodeUtf16(bytes);
    return text ? parse(*text) : std::nullopt;
}

std::optional<StringsTable> StringsTable::parse(const std::u16string& text)
{
    StringsTable table;
    StringsParser parser(text);
    // A failed parse drops the local table together with the entries it had gathered.
    if (!parser.parseInto(table.m_entries))
        return std::nullopt;
    return table;
}

const std::string* StringsTable::find(const std::string& key) const
{
    const auto found = m_entries.find(key);
    // The string belongs to the table, so the pointer must not be used after the table is gone.
    return found == m_entries.end() ? nullptr : &found->second;
}

} // namespace host
