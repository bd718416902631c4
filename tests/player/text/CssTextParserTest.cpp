// The CSS that style sheets read, the colours and the font family lists:
// what a text gives, and the texts refused whole.

#include "player/text/CssTextParser.h"

#include <gtest/gtest.h>

#include <string>

namespace coreplayer {
namespace css_text_parser_test {

// "sel,sel{name=value;...}" per rule; "refused" for none.
std::string described(std::string_view text)
{
    const auto rules = CssTextParser::parse(text);
    if (!rules)
        return "refused";
    std::string out;
    for (const CssTextParser::Rule& rule : *rules) {
        for (size_t i = 0; i < rule.selectors.size(); ++i)
            out += (i ? "," : "") + rule.selectors[i];
        out += "{";
        for (const auto& [name, value] : rule.declarations)
            out += name + "=" + value + ";";
        out += "}";
    }
    return out;
}

std::string selectorGroup(int32_t count)
{
    std::string text;
    for (int32_t i = 0; i < count; ++i)
        text += (i ? ", s" : "s") + std::to_string(i);
    return text + " { color: #000000 }";
}

TEST(CssTextParserTest, RulesAreReadOrRefusedWhole)
{
    struct Case {
        std::string text;
        std::string rules;
    };
    const Case cases[] = {
        {"", ""},
        {" \t\r\n/* only a comment */ ", ""},
        // The value keeps its blank before the "}".
        {"P { color: #FF0000 }", "p{color=#FF0000 ;}"},
        {"a:hover{text-decoration:underline}", "a:hover{textDecoration=underline;}"},
        {"h1, .Note ,EM{font-size:12px;margin-left: 3}", "h1,.note,em{fontSize=12px;marginLeft=3;}"},
        // A line break ends a value; a ";" is taken.
        {"p{color:#111\nfont-weight:bold;}", "p{color=#111;fontWeight=bold;}"},
        // Blanks and a comment before the colon stay in the name.
        {"p{font-size : 12px}", "p{fontSize =12px;}"},
        {"p{font-size/*x*/:12px}", "p{fontSize/*x*/=12px;}"},
        // Comments between rules and around selectors; after one comment
        // another is a comment only behind a blank.
        {"/*a*/ p /*b*/ {a:1} /*c*/ /*d*/ q{b:2}", "p{a=1;}q{b=2;}"},
        {"/*a*//*b*/{a:1}", "/*b*/{a=1;}"},
        {"/* unterminated", ""},
        // The value is kept as written, a comment in it included.
        {"p{a: 1 /* c */ ;}", "p{a=1 /* c */ ;}"},
        {"p{a:;b:2}", "p{a=;b=2;}"},
        // Dashes: each goes, the letter after it is raised; a last stays.
        {"p{-webkit-x:1;a--b:2;c-:3;d-9:4}", "p{WebkitX=1;aB=2;c-=3;d9=4;}"},
        // The text may end right after "{" or ",", or after a declaration.
        {"p{", "p{}"},
        {"p,", "p{}"},
        {"p, q,", "p,q{}"},
        {"p{a:1;", "p{a=1;}"},
        {"p{a:1\n", "p{a=1;}"},
        // An empty selector is a style of the empty name.
        {"{a:1}", "{a=1;}"},
        {"p,,q{a:1}", "p,,q{a=1;}"},
        // A descendant selector, a declaration without colon, a value cut
        // off by the end, blanks after a "{" at the end, a selector cut off.
        {"h1 em{a:1}", "refused"},
        {"p{color}", "refused"},
        {"p{color #fff}", "refused"},
        {"p{a:1", "refused"},
        {"p{a:", "refused"},
        {"p{a: ", "refused"},
        {"p{ ", "refused"},
        {"p", "refused"},
        {"p,q", "refused"},
        {"p{a:1} q", "refused"},
        {"p{a:1}}", "refused"},
        {selectorGroup(16), "s0,s1,s2,s3,s4,s5,s6,s7,s8,s9,s10,s11,s12,s13,s14,s15{color=#000000 ;}"},
        {selectorGroup(17), "refused"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(described(c.text), c.rules) << c.text;
}

TEST(CssTextParserTest, ColoursAreAHashAndUpToSixDigits)
{
    struct Case {
        std::string text;
        uint32_t colour;
    };
    const Case cases[] = {
        {"#FF0000", 0xFF0000}, {"#ff8000", 0xFF8000}, {"#F80", 0xF80},  {"#00ff00 \t\r\n", 0x00FF00}, {"#", 0},
        {"# FF0000", 0},       {"red", 0},            {"16711680", 0}, {"#FF00001", 0},              {"#12x", 0},
        {"", 0},               {"#FFFFFF", 0xFFFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CssTextParser::parseColor(c.text), c.colour) << c.text;
}

TEST(CssTextParserTest, FontFamiliesAreJoinedAndTheGenericOnesRenamed)
{
    struct Case {
        std::string text;
        const char* names; // null: none found
    };
    const Case cases[] = {
        {"Arial, \"Times New Roman\", sans-serif", "Arial,Times New Roman,_sans"},
        {"Arial , mono", "Arial ,_typewriter"},
        {"SERIF,Sans-Serif,MONO", "_serif,_sans,_typewriter"},
        {"\"Times\" Roman", nullptr},
        {"Arial, \"Times\" Roman, Courier", "Arial"},
        {"\"\", Arial", "Arial"},
        {"\"Open", "Open"},
        {"a,,b,", "a,b"},
        {" \t", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const auto names = CssTextParser::parseFontFamily(c.text);
        EXPECT_EQ(names.has_value(), c.names != nullptr) << c.text;
        if (names && c.names)
            EXPECT_EQ(*names, c.names) << c.text;
    }
}

} // namespace css_text_parser_test
} // namespace coreplayer
