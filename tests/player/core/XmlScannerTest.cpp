// The player's XML scanner: its tokens, entity decoding by content
// version, whitespace handling and error codes, and, judged by libxml2,
// the names, attribute values and text runs of generated well-formed text.

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdint>
#include <string>
#include <vector>

#include "player/core/util/XmlScanner.h"

namespace coreplayer {
namespace {

struct Options {
    int32_t version = 10;
    bool skipWhitespaceOnly = false;
    bool condense = false;
};

// Each token as "<name a=v>", "<name/>", "</name>", "T:text", "C:cdata", "D:decl" or
// "X:doctype"; the scanner's last result ends the list when it is an error.
std::vector<std::string> scan(const std::string& text, const Options& options = {})
{
    XmlScanner scanner;
    scanner.start(text.c_str(), options.version, false, options.skipWhitespaceOnly);
    scanner.setCondenseWhitespace(options.condense);
    std::vector<std::string> out;
    XmlToken token;
    for (;;) {
        const XmlScanner::Result result = scanner.nextToken(token, playerEntityTable());
        if (result == XmlScanner::kEnd)
            return out;
        if (result != XmlScanner::kToken) {
            out.push_back("error " + std::to_string(result));
            return out;
        }
        switch (token.kind) {
        case XmlToken::kElement: {
            if (token.text[0] == '/') {
                out.push_back("<" + token.text + ">");
                break;
            }
            std::string element = "<" + token.text;
            for (const XmlAttribute& attribute : token.attributes)
                element += " " + attribute.name + "=" + attribute.value;
            out.push_back(element + (token.selfClosing ? "/>" : ">"));
            break;
        }
        case XmlToken::kText: out.push_back("T:" + token.text); break;
        case XmlToken::kCdata: out.push_back("C:" + token.text); break;
        case XmlToken::kDeclaration: out.push_back("D:" + token.text); break;
        case XmlToken::kDoctype: out.push_back("X:" + token.text); break;
        case XmlToken::kNone: out.push_back("none"); break;
        }
    }
}

std::string joined(const std::vector<std::string>& tokens)
{
    std::string out;
    for (const std::string& token : tokens)
        out += (out.empty() ? "" : "|") + token;
    return out;
}

TEST(XmlScannerTest, TokensOfText)
{
    struct Case {
        const char* name;
        std::string text;
        Options options;
        std::string tokens;
    };
    const Case cases[] = {
        {"elements, both quotes", "<p align='left' class=\"x\">a</p>", {}, "<p align=left class=x>|T:a|</p>"},
        {"empty element marked self-closing", "<br/>x", {}, "<br/>|T:x"},
        {"comment skipped", "a<!-- c -->b", {}, "T:a|T:b"},
        {"cdata, declaration, doctype", "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY y \"z\">]><![CDATA[<b>]]>", {},
         "D:?xml version=\"1.0\"?|X:!DOCTYPE x [<!ENTITY y \"z\">]|C:<b>"},
        {"known entity", "a&amp;b", {}, "T:a&b"},
        {"entity name in any case", "&LT;&Quot;", {}, "T:<\""},
        {"unknown entity stays", "a&foo;b", {}, "T:a&foo;b"},
        {"lone ampersand stays", "a & b", {}, "T:a & b"},
        {"ampersand with no later semicolon", "a&amp", {}, "T:a&amp"},
        {"decimal and hexadecimal references, UTF-8", "&#65;&#x263a;", {}, "T:A\xe2\x98\xba"},
        {"a reference is taken modulo 65536", "&#65601;", {}, "T:A"},
        {"references as bytes before 6", "&#65;&#x263a;", {5}, "T:A\x26\x3a"},
        {"malformed reference stays", "&#12x;", {}, "T:&#12x;"},
        {"entities in names and values", "<f&amp;g a&lt;='1&gt;2'>", {}, "<f&g a<=1>2>"},
        {"condensed before decoding", "  a \t\r\n b&#32;&#32;c", {10, false, true}, "T: a b  c"},
        {"whitespace-only text skipped", "<p> \n </p> x ", {6, true}, "<p>|</p>|T: x "},
        {"whitespace-only text kept", "<p> </p>", {}, "<p>|T: |</p>"},
        {"LF in a value before 7", "<a href='x\ny'>", {6}, "error -8"},
        {"LF in a value from 7", "<a href='x\ny'>", {7}, "<a href=x\ny>"},
        {"unquoted value", "a<font size=3>", {}, "T:a|error -8"},
        {"'<' in a value", "<a href='x<y'>", {}, "error -8"},
        {"value runs to the end", "<a href='xy", {}, "error -8"},
        {"attribute without value", "<a href>", {}, "error -6"},
        {"element runs to the end", "<a", {}, "error -6"},
        {"empty name", "< a>", {}, "error -6"},
        {"unterminated comment", "<!-- x", {}, "error -5"},
        {"unterminated CDATA", "<![CDATA[x", {}, "error -2"},
        {"unterminated declaration", "<?xml", {}, "error -3"},
        {"unterminated DOCTYPE", "<!DOCTYPE x [ >", {}, "error -4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(joined(scan(c.text, c.options)), c.tokens) << c.name;
}

TEST(XmlScannerTest, AttributesReadAsNumbers)
{
    struct Case {
        const char* value;
        bool isInt;
        int32_t intValue;
        bool isNumber;
        double number;
    };
    const Case cases[] = {
        {"12", true, 12, true, 12},
        {"12px", true, 12, true, 12},
        {" \t+3", true, 3, true, 3},
        {"-7", true, -7, true, -7},
        {"1.5", true, 1, true, 1.5},
        {"px", false, 0, false, 0},
        {"+", false, 0, false, 0},
        {"", false, 0, false, 0},
    };
    for (const Case& c : cases) {
        XmlToken token;
        token.attributes.push_back({"SIZE", c.value});
        int32_t intValue = -99;
        double number = -99;
        EXPECT_EQ(token.getIntAttribute("size", intValue), c.isInt) << c.value;
        EXPECT_EQ(token.getNumberAttribute("Size", number), c.isNumber) << c.value;
        if (c.isInt)
            EXPECT_EQ(intValue, c.intValue) << c.value;
        if (c.isNumber)
            EXPECT_DOUBLE_EQ(number, c.number) << c.value;
    }
    XmlToken token;
    int32_t untouched = 5;
    EXPECT_FALSE(token.getIntAttribute("size", untouched));
    EXPECT_EQ(untouched, 5);
    EXPECT_EQ(token.findAttribute("size"), nullptr);
}

// Well-formed text from a fixed seed: nested elements whose attributes use
// both quote styles, the five XML entities and numeric references in text
// and values, comments and CDATA sections.
class WellFormedText {
public:
    explicit WellFormedText(uint32_t seed) : m_state(seed) {}

    std::string document()
    {
        std::string out = "<root>";
        element(out, 0);
        return out + "</root>";
    }

private:
    uint32_t next(uint32_t n)
    {
        m_state = m_state * 1664525u + 1013904223u;
        return (m_state >> 8) % n;
    }

    std::string characters(bool inValue)
    {
        static const char* const pieces[] = {"a", "Zy", "1 2", "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#65;",
                                             "&#x263A;", "&#233;", "\xc3\xa9", "-", ".", "x_y"};
        std::string out;
        const uint32_t count = 1 + next(4);
        for (uint32_t i = 0; i < count; ++i)
            out += pieces[next(inValue ? 11 : 15)];
        return out;
    }

    void element(std::string& out, int32_t depth)
    {
        const uint32_t children = 1 + next(4);
        for (uint32_t i = 0; i < children; ++i) {
            switch (next(depth < 3 ? 5 : 3)) {
            case 0: out += characters(false); break;
            case 1: out += "<!-- note -->"; break;
            // libxml2 joins neighbouring CDATA sections: a dot keeps them apart.
            case 2: out += "<![CDATA[<i>&amp;" + characters(false) + "]]>."; break;
            default: {
                const std::string name = std::string(1, char('a' + next(5))) + "n" + std::to_string(depth);
                out += "<" + name;
                const uint32_t attributes = next(3);
                for (uint32_t j = 0; j < attributes; ++j) {
                    const char quote = next(2) ? '"' : '\'';
                    const char other = quote == '"' ? '\'' : '"';
                    out += " at" + std::to_string(j) + "=" + quote + characters(true) + other + quote;
                }
                out += ">";
                element(out, depth + 1);
                out += "</" + name + ">";
            }
            }
        }
    }

    uint32_t m_state;
};

void judgedEvents(xmlNodePtr node, std::vector<std::string>& out)
{
    for (; node; node = node->next) {
        if (node->type == XML_TEXT_NODE) {
            out.push_back("T:" + std::string(reinterpret_cast<const char*>(node->content)));
        } else if (node->type == XML_CDATA_SECTION_NODE) {
            out.push_back("C:" + std::string(reinterpret_cast<const char*>(node->content)));
        } else if (node->type == XML_ELEMENT_NODE) {
            const std::string name(reinterpret_cast<const char*>(node->name));
            std::string element = "<" + name;
            for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
                xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);
                element += " " + std::string(reinterpret_cast<const char*>(attribute->name)) + "="
                    + std::string(value ? reinterpret_cast<const char*>(value) : "");
                xmlFree(value);
            }
            out.push_back(element + ">");
            judgedEvents(node->children, out);
            out.push_back("</" + name + ">");
        }
    }
}

TEST(XmlScannerTest, AgreesWithLibxml2OnWellFormedText)
{
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        const std::string text = WellFormedText(seed).document();
        xmlDocPtr doc = xmlReadMemory(text.data(), int(text.size()), "judged.xml", "UTF-8",
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        ASSERT_NE(doc, nullptr) << text;
        std::vector<std::string> judged;
        judgedEvents(xmlDocGetRootElement(doc), judged);
        xmlFreeDoc(doc);
        EXPECT_EQ(joined(scan(text)), joined(judged)) << text;
    }
}

} // namespace
} // namespace coreplayer
