/*
 * Drives XmlTextParser directly, below the tree builder, and checks its tokens, result codes and
 * reference decoding. tokens() pulls one token after another until the text ends or a code reports
 * a failure, and flattens each into a short string that tests compare as a list. decoded() skips
 * tokenizing and decodes a whole string as one range. The last test works with the parser itself,
 * because it needs a string with a NUL inside.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "vm/builtins/e4x/XmlTextParser.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmCoreFixture.h"

namespace razuvez {
namespace {

class XmlTextParserTest : public VmCoreFixture {
protected:
    String* str(std::string_view s) { return core->newStringFromUtf8(s.data(), int32_t(s.size())); }
    // A null string gets a visible form, so it cannot be mistaken for an empty one in an expected
    // list.
    static std::string text(String* s) { return s ? StringUtf8View(s).c_str() : "(null)"; }

    // Every token as "kind:text", with "/" after self-closing tags and
    // " name=value" per attribute; a failure as its code.
    std::vector<std::string> tokens(std::string_view xml, bool ignoreWhitespace = false, bool trimming = false)
    {
        XmlTextParser parser(core, str(xml), false);
        parser.setOptions(ignoreWhitespace);
        parser.setTrimming(trimming);
        // One token object is refilled by each call, so its entry must be built before the next
        // parseXmlText.
        XmlTextParser::Token token(gc);
        std::vector<std::string> out;
        for (;;) {
            const int32_t result = parser.parseXmlText(token);
            if (result == XmlTextParser::kEndOfText)
                return out;
            // A failure ends the list with the bare number. Entries read before it are kept, so a
            // failure in the first construct gives a list of exactly one entry.
            if (result != XmlTextParser::kTokenRead) {
                out.push_back(std::to_string(result));
                return out;
            }
            std::string entry = std::to_string(token.kind) + ":" + text(token.text);
            if (token.selfClosing)
                entry += "/";
            // nextAttribute advances this cursor through the token's attributes, so it has to
            // start from 0 for each token.
            uint32_t cursor = 0;
            String* name = nullptr;
            String* value = nullptr;
            while (XmlTextParser::nextAttribute(token, cursor, name, value))
                entry += " " + text(name) + "=" + text(value);
            out.push_back(entry);
        }
    }

    std::string decoded(std::string_view source)
    {
        String* s = str(source);
        XmlTextParser parser(core, s, true);
        return text(parser.decodeRange(0, s->length(), false));
    }
};

TEST_F(XmlTextParserTest, ReferencesAreReplacedOnlyWhenWellFormed)
{
    struct Case {
        const char* source;
        const char* decoded;
    };
    // What cannot be decoded comes back unchanged, including its ampersand. &#65536; is one past
    // 65535, the largest 16-bit value; &#X41; fails on the capital X, &#6a; on a non-decimal digit
    // and &amp on the missing semicolon.
    const Case cases[] = {
        {"&#65;", "A"},           {"&#x41;", "A"},           {"&#X41;", "&#X41;"},   {"&#x;", "&#x;"},
        {"&#65536;", "&#65536;"}, {"&foo;", "&foo;"},        {"&amp", "&amp"},       {"a&lt;b", "a<b"},
        {"&nbsp;", "\u00A0"},     {"&quot;&apos;", "\"'"},   {"&gt;&amp;", ">&"},    {"&a;", "&a;"},
        {"&amp x;", "&amp x;"},   {"&#6a;", "&#6a;"},        {"plain", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decoded(c.source), c.decoded) << c.source;
}

TEST_F(XmlTextParserTest, TokensOfEveryKind)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(tokens("<a/>"), V({"1:a/"}));
    // The slash has two positions: "1:a/" is a self-closing tag, while "1:/a" is an end tag, which
    // has the same kind and carries the slash in its text. Attribute values arrive decoded, so
    // &lt;2 is listed as <2.
    EXPECT_EQ(tokens("<a x=\"1\" y='&lt;2'>t &amp; u</a>"), V({"1:a x=1 y=<2", "3:t & u", "1:/a"}));
    // The > that ends the inner ELEMENT declaration does not end the doctype; the token runs on to
    // the one after the closing bracket.
    EXPECT_EQ(tokens("<!DOCTYPE x [<!ELEMENT x ANY>]><x/>"), V({"10:<!DOCTYPE x [<!ELEMENT x ANY>]>", "1:x/"}));
    // Only <?xml followed by more content counts as a declaration, kind 13. A bare <?xml?> is an
    // ordinary processing instruction, kind 7.
    EXPECT_EQ(tokens("<?xml version='1.0'?><?xml?><?t d?>"), V({"13:xml version='1.0'", "7:xml", "7:t d"}));
    EXPECT_EQ(tokens("<!--c--><![CDATA[<&>]]>"), V({"8:c", "4:<&>"}));
}

TEST_F(XmlTextParserTest, WhitespaceIsSkippedAndTextTrimmedOnRequest)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(tokens("  <a/>", true, true), V({"1:a/"}));
    EXPECT_EQ(tokens("<a> x </a>", true, true), V({"1:a", "3:x", "1:/a"}));
    // Skipping whitespace removes only what precedes the text; the space after x stays unless
    // trimming is on too.
    EXPECT_EQ(tokens("<a> x </a>", true, false), V({"1:a", "3:x ", "1:/a"}));
    // With both options off, the blanks before the tag form a text token of their own.
    EXPECT_EQ(tokens("  <a/>"), V({"3:  ", "1:a/"}));
}

TEST_F(XmlTextParserTest, MalformedConstructsGiveTheirCodes)
{
    struct Case {
        const char* source;
        int32_t code;
    };
    // A < inside a quoted value is reported like a missing closing quote. An unfinished <?xml has
    // a code different from that of other unfinished instructions.
    const Case cases[] = {
        {"<a x=\"<\"/>", XmlTextParser::kUnterminatedAttribute},
        {"<a x=\"1/>", XmlTextParser::kUnterminatedAttribute},
        {"<a x/>", XmlTextParser::kMalformedElement},
        {"<a x=1/>", XmlTextParser::kMalformedElement},
        {"<>", XmlTextParser::kMalformedElement},
        {"<a", XmlTextParser::kMalformedElement},
        {"<![CDATA[x", XmlTextParser::kUnterminatedCData},
        {"<?xml version", XmlTextParser::kUnterminatedXmlDeclaration},
        {"<!DOCTYPE x [<!ELEMENT x>]", XmlTextParser::kUnterminatedDoctype},
        {"<!-- c", XmlTextParser::kUnterminatedComment},
        {"<?t", XmlTextParser::kUnterminatedProcessingInstruction},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tokens(c.source), std::vector<std::string>({std::to_string(c.code)})) << c.source;
}

TEST_F(XmlTextParserTest, TextEndsAtItsFirstNulUnlessKept)
{
    // The length is passed explicitly because the literal contains a NUL: 4 units for <a/>, 1 for
    // the NUL and 4 for <b/> make 9.
    String* withNul = core->newStringFromUtf16(u"<a/>\0<b/>", 9);
    XmlTextParser::Token token(gc);
    XmlTextParser cut(core, withNul, false);
    EXPECT_EQ(cut.parseXmlText(token), XmlTextParser::kTokenRead);
    EXPECT_EQ(cut.parseXmlText(token), XmlTextParser::kEndOfText);

    XmlTextParser kept(core, withNul, true);
    EXPECT_EQ(kept.parseXmlText(token), XmlTextParser::kTokenRead);
    // The second token is the text between the two tags, which is the NUL alone, hence a length of
    // 1. The cut parser above has already reported the end at this point.
    EXPECT_EQ(kept.parseXmlText(token), XmlTextParser::kTokenRead);
    EXPECT_EQ(token.kind, XmlTextParser::kText);
    EXPECT_EQ(token.text->length(), 1);
}

} // namespace
} // namespace razuvez
