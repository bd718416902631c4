/*
 * Reads a style sheet in one pass, with a cursor that parse hands in turn to readSelectors and
 * readBlock until the text ends. Each helper leaves the cursor where the other expects it, and a
 * refusal by either discards the rules already gathered. Font family lists and colours have entry
 * points of their own and share just the character tests and name mapping of CssTextParser.
 */
#include "player/text/LegacyCssParser.h"

#include "player/text/CssTextParser.h"

namespace coreplayer {

namespace {

constexpr int32_t kFirstVersionSkippingCommentsInBlocks = 8;

size_t skipBlanks(std::string_view text, size_t position)
{
    while (position < text.size() && CssTextParser::isBlank(text[position]))
        ++position;
    return position;
}

// Up to the first blank or one of the stop bytes, or the end.
size_t runToBlankOr(std::string_view text, size_t position, std::string_view stops)
{
    while (position < text.size() && !CssTextParser::isBlank(text[position]) &&
           stops.find(text[position]) == std::string_view::npos)
        ++position;
    return position;
}

// A missing stop gives text.size() instead of npos, so callers can cut with the result directly
// and compare it with the end.
size_t runTo(std::string_view text, size_t position, std::string_view stops)
{
    const size_t found = text.find_first_of(stops, position);
    return found == std::string_view::npos ? text.size() : found;
}

// kTextEnded means that no selector had begun when the text ran out, so the earlier rules stand;
// kRefused drops them.
enum class Step { kBlock, kTextEnded, kRefused };

// The rule's selectors up to and past its '{'.
Step readSelectors(std::string_view text, size_t& pos, LegacyCssParser::Rule& rule)
{
    for (;;) {
        pos = CssTextParser::skipSpace(text, pos);
        if (pos == text.size())
            return rule.selectors.empty() ? Step::kTextEnded : Step::kRefused;
        const size_t start = pos;
        pos = runToBlankOr(text, pos, ",{");
        if (pos == text.size() || rule.selectors.size() == LegacyCssParser::kMaxSelectors)
            return Step::kRefused;
        // An empty name counts as a selector: "a,{" gives "a" and "".
        rule.selectors.emplace_back(text.substr(start, pos - start));
        pos = CssTextParser::skipSpace(text, pos);
        if (pos == text.size())
            return Step::kRefused;
        const char next = text[pos++];
        if (next == '{')
            return Step::kBlock;
        // A blank ends a selector, so "p a {" is refused at the "a"; there are no descendant
        // selectors.
        if (next != ',')
            return Step::kRefused;
    }
}

// The declarations of a block, the cursor just past its '{'; it ends on
// the block's '}', or at the end of a text whose last declaration was
// whole.
bool readBlock(std::string_view text, size_t& pos, LegacyCssParser::Rule& rule, int32_t swfVersion)
{
    const bool skipsComments = swfVersion >= kFirstVersionSkippingCommentsInBlocks;
    while (pos < text.size() && text[pos] != '}') {
        pos = skipsComments ? CssTextParser::skipSpace(text, pos) : skipBlanks(text, pos);
        if (pos == text.size())
            return false;
        // Reached when blanks, or from version 8 comments, stood before the '}'. "a{ }" is thus
        // refused in version 7 and accepted in 8, while "a{}" does not enter the loop and passes
        // in both.
        if (text[pos] == '}')
            return skipsComments;
        const size_t nameStart = pos;
        pos = CssTextParser::skipSpace(text, runToBlankOr(text, pos, ":"));
        if (pos == text.size() || text[pos] != ':')
            return false;
        // White space and comments before the ':' stay part of the name.
        const std::string_view name = text.substr(nameStart, pos - nameStart);
        pos = CssTextParser::skipSpace(text, pos + 1);
        if (pos == text.size())
            return false;
        const size_t valueStart = pos;
        // A line break ends a value as ';' does. In "b:1\n2;}" the value is "1" and "2;}" is then
        // read as a name without ':', which refuses the text.
        pos = runTo(text, pos, ";\n\r}");
        if (pos == text.size())
            return false;
        rule.declarations.emplace_back(CssTextParser::camelCase(name), std::string(text.substr(valueStart, pos - valueStart)));
        // A '}' is left in place for the loop's test and for parse to step over. "a{b:c;" passes
        // because the text ends after a whole declaration; "a{b:c" was refused above.
        if (text[pos] == ';')
            ++pos;
        pos = CssTextParser::skipSpace(text, pos);
    }
    return true;
}

} // namespace

std::optional<std::vector<LegacyCssParser::Rule>> LegacyCssParser::parse(std::string_view text, int32_t swfVersion)
{
    std::vector<Rule> rules;
    size_t pos = 0;
    while (pos < text.size()) {
        Rule rule;
        const Step step = readSelectors(text, pos, rule);
        if (step == Step::kRefused)
            return std::nullopt;
        if (step == Step::kTextEnded)
            break;
        // A text ending right after '{' keeps the rule's selectors.
        if (pos < text.size() && !readBlock(text, pos, rule, swfVersion))
            return std::nullopt;
        if (pos < text.size() && text[pos] == '}')
            ++pos;
        rules.push_back(std::move(rule));
    }
    return rules;
}

std::string LegacyCssParser::mapFontFamilies(std::string_view text)
{
    std::string joined;
    // Dropping empty names here keeps doubled, leading or trailing commas out of the result:
    // "a,,b" becomes "a,b".
    auto add = [&](std::string_view name) {
        if (name.empty())
            return;
        if (!joined.empty())
            joined += ',';
        joined += CssTextParser::genericFamily(name);
    };
    size_t i = 0;
    for (;;) {
        i = skipBlanks(text, i);
        if (i == text.size())
            break;
        if (text[i] == '"') {
            // Commas inside the quotes belong to the name, and a missing closing quote gives it
            // the rest of the text.
            const size_t close = runTo(text, i + 1, "\"");
            add(text.substr(i + 1, close - i - 1));
            i = skipBlanks(text, close == text.size() ? close : close + 1);
            if (i == text.size() || text[i] != ',')
                break;
            ++i;
            continue;
        }
        const size_t comma = runTo(text, i, ",");
        // Blanks before the comma stay in an unquoted name: "Arial , b" becomes "Arial ,b".
        add(text.substr(i, comma - i));
        if (comma == text.size())
            break;
        i = comma + 1;
    }
    return joined;
}

std::optional<uint32_t> LegacyCssParser::parseColor(std::string_view text)
{
    constexpr size_t kDigits = 6;
    if (text.size() != kDigits + 1 || text[0] != '#')
        return std::nullopt;
    uint32_t value = 0;
    for (size_t i = 1; i <= kDigits; ++i) {
        const int32_t digit = CssTextParser::hexDigit(text[i]);
        if (digit < 0)
            return std::nullopt;
        // Six digits of four bits fill 24 bits, so nothing is shifted out: "#FF8000" gives
        // 0xFF8000.
        value = value << 4 | uint32_t(digit);
    }
    return value;
}

} // namespace coreplayer
