// The older style sheets' CSS: the rule grammar with its version rule for
// blank blocks, the selector limit, names kept as written, the shared
// skipper's comment rule, font family lists and '#RRGGBB' colours.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "player/text/CssTextParser.h"
#include "player/text/LegacyCssParser.h"

namespace coreplayer {
namespace {

// Rules as "a,b{name=value;...}" joined by blanks; "null" when refused.
std::string shown(const std::optional<std::vector<LegacyCssParser::Rule>>& rules)
{
    if (!rules)
        return "null";
    std::string out;
    for (const LegacyCssParser::Rule& rule : *rules) {
        if (!out.empty())
            out += ' ';
        for (size_t i = 0; i < rule.selectors.size(); ++i)
            out += (i ? "," : "") + rule.selectors[i];
        out += '{';
        for (const auto& [name, value] : rule.declarations)
            out += "[" + name + "]=[" + value + "];";
        out += '}';
    }
    return out;
}

std::string selectors(int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += (i ? ",s" : "s") + std::to_string(i);
    return out + "{a:b}";
}

TEST(LegacyCssParserTest, RulesDeclarationsAndRefusals)
{
    const struct Case {
        const char* css;
        int version;
        std::string rules;
    } cases[] = {
        {"", 8, ""},
        {"   ", 8, ""},
        {"p{color:#ff0000}", 8, "p{[color]=[#ff0000];}"},
        {"H1, .Note { font-size: 12px; }", 8, "H1,.Note{[fontSize]=[12px];}"},
        // White space before the ':' stays in the name; after the value it
        // stays in the value up to the ';'.
        {"a{font-size :12px ;}", 8, "a{[fontSize ]=[12px ];}"},
        {"a{text--x:1;b-:2}", 8, "a{[textX]=[1];[b-]=[2];}"},
        {"a{b:1\nc:2}", 8, "a{[b]=[1];[c]=[2];}"},
        {"a{ }", 8, "a{}"},
        {"a{ }", 7, "null"},
        {"a{}", 7, "a{}"},
        // Blanks after a declaration are passed with it.
        {"a{b:1; }", 7, "a{[b]=[1];}"},
        {"a{b:1;}", 7, "a{[b]=[1];}"},
        // A text ending right after '{' keeps the rule without properties.
        {"a,b{", 8, "a,b{}"},
        {"a{b:1}c{", 8, "a{[b]=[1];} c{}"},
        // Refused: no ':', a text ending in a name or value or before '{',
        // a character other than ',' or '{' after a selector.
        {"a{b}", 8, "null"},
        {"a{b:1", 8, "null"},
        {"a{b:", 8, "null"},
        {"a{ ", 8, "null"},
        {"a", 8, "null"},
        {"a ", 8, "null"},
        {"a,", 8, "null"},
        {"a b{c:d}", 8, "null"},
        {"a{b:1}}", 8, "null"},
        // Comments: skipped between tokens, and inside a block from
        // version 8 only; two back to back leave the second in the name.
        {"/* x */ a /* y */ { /* z */ b:1 }", 8, "a{[b]=[1 ];}"},
        {"a{/* z */b:1}", 7, "null"},
        {"/* x *//* y */a{b:1}", 8, "null"},
        {"/* x */ /* y */a{b:1}", 8, "a{[b]=[1];}"},
        {"/* x *//* y */{b:1}", 8, "null"},
        {"/* unterminated", 8, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(LegacyCssParser::parse(c.css, c.version)), c.rules) << c.css << " in SWF " << c.version;
    EXPECT_EQ(shown(LegacyCssParser::parse(selectors(16), 8)).substr(0, 6), "s0,s1,");
    EXPECT_EQ(shown(LegacyCssParser::parse(selectors(17), 8)), "null");
}

TEST(LegacyCssParserTest, FontFamilyListsAndColours)
{
    const struct {
        const char* list;
        const char* mapped;
    } lists[] = {
        {"Arial, sans-serif", "Arial,_sans"},
        {"SERIF,Mono", "_serif,_typewriter"},
        {"\"Times New\" , serif", "Times New,_serif"},
        // Anything but blanks or ',' after a quoted name ends the list
        // after that name.
        {"\"Times\"x, serif", "Times"},
        {"Arial , serif", "Arial ,_serif"},
        {",,", ""},
        {"", ""},
        {"\"open", "open"},
    };
    for (const auto& c : lists)
        EXPECT_EQ(LegacyCssParser::mapFontFamilies(c.list), c.mapped) << c.list;

    EXPECT_EQ(LegacyCssParser::parseColor("#00ff00"), 65280u);
    EXPECT_EQ(LegacyCssParser::parseColor("#ABCdef"), 0xABCDEFu);
    for (const char* refused : {"#00ff0", "00ff00", "#00ff00 ", "#00ff000", "#00gf00", ""})
        EXPECT_EQ(LegacyCssParser::parseColor(refused), std::nullopt) << refused;
}

TEST(LegacyCssParserTest, TheSharedSkipperStopsAtASecondCommentWithoutABlankBefore)
{
    EXPECT_EQ(CssTextParser::skipSpace(" /*a*/ /*b*/ x", 0), 13u);
    EXPECT_EQ(CssTextParser::skipSpace("/*a*//*b*/x", 0), 5u);
    EXPECT_EQ(CssTextParser::skipSpace("\t\r\n x", 0), 4u);
    EXPECT_EQ(CssTextParser::skipSpace("/*a", 0), 3u);
    EXPECT_EQ(CssTextParser::skipSpace("x", 1), 1u);
}

} // namespace
} // namespace coreplayer
