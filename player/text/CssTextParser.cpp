/*
 * Parses style sheet text into rules of lowercased selectors and camel-cased declarations, and
 * converts single colour and font family values. parse() moves one cursor through the text,
 * alternating between selectors and blocks, and the outcome of each step decides whether to go on,
 * to stop with the rules read so far or to reject the whole text. The value converters work on
 * their own and don't use the cursor.
 */
#include "player/text/CssTextParser.h"

namespace coreplayer {

namespace {

// Changes A to Z only; bytes outside ASCII pass through, and the locale plays no part.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    }
    return true;
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = lowerAscii(c);
    return out;
}

} // namespace

int32_t CssTextParser::hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The result is a view of a literal or of the argument itself, so the argument's text must outlive
// it.
std::string_view CssTextParser::genericFamily(std::string_view name)
{
    if (equalsIgnoringAsciiCase(name, "sans-serif"))
        return "_sans";
    if (equalsIgnoringAsciiCase(name, "serif"))
        return "_serif";
    if (equalsIgnoringAsciiCase(name, "mono"))
        return "_typewriter";
    return name;
}

namespace {

// A position in text it does not own; the text must outlive the cursor and the views from since().
// peek() has no bounds check, so atEnd() has to be ruled out first.
class CssCursor {
public:
    explicit CssCursor(std::string_view text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek() const { return m_text[m_pos]; }
    void advance() { ++m_pos; }
    size_t position() const { return m_pos; }
    std::string_view since(size_t start) const { return m_text.substr(start, m_pos - start); }

    size_t skipBlanks()
    {
        const size_t start = m_pos;
        while (!atEnd() && CssTextParser::isBlank(peek()))
            ++m_pos;
        return m_pos - start;
    }

    void skip() { m_pos = CssTextParser::skipSpace(m_text, m_pos); }

    // Up to the first of the stop bytes, or the end.
    void runUntil(std::string_view stops, bool stopAtBlank)
    {
        while (!atEnd() && stops.find(peek()) == std::string_view::npos && !(stopAtBlank && CssTextParser::isBlank(peek())))
            ++m_pos;
    }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

// kTextEnded is an end the parser accepts, keeping the rule read so far; kRefused discards
// everything.
enum class Outcome { kRead, kTextEnded, kRefused };

// The selectors up to the "{". The text may end after a complete selector.
Outcome readSelectors(CssCursor& cursor, CssTextParser::Rule& rule)
{
    for (;;) {
        cursor.skip();
        const size_t start = cursor.position();
        cursor.runUntil(",{", true);
        const std::string_view selector = cursor.since(start);
        if (cursor.atEnd() && selector.empty())
            return Outcome::kTextEnded;
        // A selector that touches the end of the text is refused, while one followed by a blank
        // has been stored by the time the end is seen: "a" fails, "a " gives a rule without
        // declarations.
        if (cursor.atEnd())
            return Outcome::kRefused;
        // Tested before the push, so exactly kMaxSelectors fit and one more refuses the text.
        if (rule.selectors.size() == CssTextParser::kMaxSelectors)
            return Outcome::kRefused;
        rule.selectors.push_back(lowered(selector));
        cursor.skip();
        if (cursor.atEnd())
            return Outcome::kTextEnded;
        // Any other byte ends the list, not just a brace; parse() checks for the "{", so "a b {"
        // is refused there.
        if (cursor.peek() != ',')
            return Outcome::kRead;
        cursor.advance();
    }
}

// One "name: value" after its leading blanks; the cursor is on its name.
Outcome readDeclaration(CssCursor& cursor, CssTextParser::Rule& rule)
{
    const size_t nameStart = cursor.position();
    cursor.runUntil(":", true);
    cursor.skip();
    if (cursor.atEnd() || cursor.peek() != ':')
        return Outcome::kRefused;
    // Blanks and comments before the colon stay part of the name.
    const std::string_view name = cursor.since(nameStart);
    cursor.advance();
    cursor.skip();
    if (cursor.atEnd())
        return Outcome::kRefused;
    const size_t valueStart = cursor.position();
    cursor.runUntil(";\n\r}", false);
    // A value needs a terminator: "a{b:c" is refused, whereas "a{b:c;" is accepted with its one
    // declaration.
    if (cursor.atEnd())
        return Outcome::kRefused;
    rule.declarations.emplace_back(CssTextParser::camelCase(name), std::string(cursor.since(valueStart)));
    if (cursor.peek() == ';')
        cursor.advance();
    cursor.skip();
    return Outcome::kRead;
}

// The declarations after the "{" up to and with the "}".
Outcome readBlock(CssCursor& cursor, CssTextParser::Rule& rule)
{
    if (cursor.atEnd())
        return Outcome::kTextEnded;
    for (;;) {
        const size_t blanks = cursor.skipBlanks();
        // Blanks after a declaration were already skipped by readDeclaration(), so blanks counted
        // here follow the opening brace directly: "a{ " is refused, "a{" accepted.
        if (cursor.atEnd())
            return blanks > 0 ? Outcome::kRefused : Outcome::kTextEnded;
        if (cursor.peek() == '}') {
            cursor.advance();
            return Outcome::kRead;
        }
        if (readDeclaration(cursor, rule) == Outcome::kRefused)
            return Outcome::kRefused;
    }
}

bool atComment(std::string_view text, size_t position)
{
    return position + 1 < text.size() && text[position] == '/' && text[position + 1] == '*';
}

size_t skipBlanksFrom(std::string_view text, size_t position)
{
    while (position < text.size() && CssTextParser::isBlank(text[position]))
        ++position;
    return position;
}

} // namespace

size_t CssTextParser::skipSpace(std::string_view text, size_t position)
{
    position = skipBlanksFrom(text, position);
    while (atComment(text, position)) {
        const size_t close = text.find("*/", position + 2);
        // An unclosed comment swallows the rest of the text.
        if (close == std::string_view::npos)
            return text.size();
        const size_t after = close + 2;
        position = skipBlanksFrom(text, after);
        if (position == after)
            break;
    }
    return position;
}

// Returns nullopt if any part is refused, even after complete rules. Text holding nothing but
// blanks and comments separated by blanks gives an empty list, which is not a failure.
std::optional<std::vector<CssTextParser::Rule>> CssTextParser::parse(std::string_view text)
{
    CssCursor cursor(text);
    std::vector<Rule> rules;
    while (!cursor.atEnd()) {
        Rule rule;
        Outcome outcome = readSelectors(cursor, rule);
        if (outcome == Outcome::kRead) {
            if (cursor.peek() != '{')
                return std::nullopt;
            cursor.advance();
            outcome = readBlock(cursor, rule);
        }
        if (outcome == Outcome::kRefused)
            return std::nullopt;
        // Selectors are missing when the text ended before the first one, as with blanks after the
        // last block.
        if (!rule.selectors.empty())
            rules.push_back(std::move(rule));
        if (outcome == Outcome::kTextEnded)
            break;
    }
    return rules;
}

// Works in place: the write index never passes the read index. "font-size" becomes "fontSize"; a
// dash before anything but a lowercase letter is just dropped, and a dash at the very end is kept.
std::string CssTextParser::camelCase(std::string_view name)
{
    std::string out(name);
    size_t written = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '-' && i + 1 < out.size()) {
            if (out[i + 1] >= 'a' && out[i + 1] <= 'z')
                out[i + 1] = char(out[i + 1] - 'a' + 'A');
            continue;
        }
        out[written++] = out[i];
    }
    out.resize(written);
    return out;
}

// Takes up to six digits without padding shorter ones, so "#12" gives 0x12. After the digits only
// blanks may follow: "#1234567" gives 0 because of its seventh digit. Since 0 also stands for
// black, callers can't tell a failure from "#000000".
uint32_t CssTextParser::parseColor(std::string_view text)
{
    if (text.empty() || text[0] != '#')
        return 0;
    uint32_t value = 0;
    size_t i = 1;
    for (; i < text.size() && i <= 6; ++i) {
        const int32_t digit = hexDigit(text[i]);
        if (digit < 0)
            break;
        value = value << 4 | uint32_t(digit);
    }
    for (; i < text.size(); ++i) {
        if (!isBlank(text[i]))
            return 0;
    }
    return value;
}

// Joins the names with commas and no blanks, mapping generic ones: "\"My Font\", mono" gives "My
// Font,_typewriter". Empty names are left out, so "a,,b" gives "a,b", and nullopt means that no
// name was found.
std::optional<std::string> CssTextParser::parseFontFamily(std::string_view text)
{
    std::string joined;
    bool found = false;
    auto add = [&](std::string_view name) {
        if (name.empty())
            return;
        if (found)
            joined += ',';
        joined += CssTextParser::genericFamily(name);
        found = true;
    };
    size_t i = 0;
    for (;;) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        if (i >= text.size())
            break;
        if (text[i] == '"') {
            const size_t close = text.find('"', i + 1);
            // Without a closing quote the rest of the text is the name. Commas inside the quotes
            // belong to it.
            const std::string_view name = text.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1);
            i = close == std::string_view::npos ? text.size() : close + 1;
            while (i < text.size() && isBlank(text[i]))
                ++i;
            // Anything but a comma after a quoted name ends the list there.
            if (i < text.size() && text[i] != ',')
                break;
            add(name);
            if (i >= text.size())
                break;
            ++i;
            continue;
        }
        const size_t comma = text.find(',', i);
        add(text.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i));
        if (comma == std::string_view::npos)
            break;
        i = comma + 1;
    }
    if (!found)
        return std::nullopt;
    return joined;
}

} // namespace coreplayer
