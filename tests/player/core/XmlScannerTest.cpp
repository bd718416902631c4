// The player's XML scanners over 8-bit and UTF-16 text: their tokens, entity
// decoding by content version, whitespace handling and result codes as one
// table over both widths, and, judged by libxml2 and by libexpat's SAX
// events, the names, attribute values, text runs and CDATA sections of
// generated well-formed text.

#include <gtest/gtest.h>

#include <expat.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/codepage/CodePage.h"
#include "player/core/util/XmlScanner.h"
#include "player/core/util/XmlScanner16.h"

namespace coreplayer {
namespace {

struct Options {
    int32_t version = 10;
    bool skipWhitespace = false;
    bool condense = false;
    bool useCodePage = false;
};

// How tokens are written down: as the scanner lists them, or as a judge
// reports a document (attributes in document order, an empty element as a
// start and an end, no declarations).
enum class Listing { kAsScanned, kAsJudged };

std::string utf8Of(const std::u16string& units)
{
    std::string out;
    icu::UnicodeString(false, units.data(), int32_t(units.size())).toUTF8String(out);
    return out;
}

std::u16string utf16Of(const std::string& text)
{
    const icu::UnicodeString units = icu::UnicodeString::fromUTF8(text);
    return std::u16string(units.getBuffer(), size_t(units.length()));
}

void listElement(const std::string& name, std::vector<std::pair<std::string, std::string>> attributes,
                 bool selfClosing, Listing listing, std::vector<std::string>& out)
{
    if (name[0] == '/') {
        out.push_back("<" + name + ">");
        return;
    }
    if (listing == Listing::kAsJudged)
        std::reverse(attributes.begin(), attributes.end());
    std::string element = "<" + name;
    for (const auto& [attributeName, value] : attributes)
        element += " " + attributeName + "=" + value;
    if (listing == Listing::kAsJudged) {
        out.push_back(element + ">");
        if (selfClosing)
            out.push_back("</" + name + ">");
        return;
    }
    out.push_back(element + (selfClosing ? "/>" : ">"));
}

void listMarkup(XmlToken::Kind kind, const std::string& text, Listing listing, std::vector<std::string>& out)
{
    switch (kind) {
    case XmlToken::kText: out.push_back("T:" + text); break;
    case XmlToken::kCdata: out.push_back("C:" + text); break;
    case XmlToken::kDeclaration:
        if (listing == Listing::kAsScanned)
            out.push_back("D:" + text);
        break;
    case XmlToken::kDoctype:
        if (listing == Listing::kAsScanned)
            out.push_back("X:" + text);
        break;
    default: out.push_back("kind " + std::to_string(kind)); break;
    }
}

// Each token as "<name a=v>", "<name/>", "</name>", "T:text", "C:cdata", "D:decl" or
// "X:doctype"; the scanner's last result ends the list when it is an error.
std::vector<std::string> scan(const std::string& text, const Options& options = {},
                              Listing listing = Listing::kAsScanned)
{
    XmlScanner scanner;
    scanner.start(text.c_str(), options.version, options.useCodePage, options.skipWhitespace);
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
        if (token.kind != XmlToken::kElement) {
            listMarkup(token.kind, token.text, listing, out);
            continue;
        }
        std::vector<std::pair<std::string, std::string>> attributes;
        for (const XmlAttribute& attribute : token.attributes)
            attributes.emplace_back(attribute.name, attribute.value);
        listElement(token.text, attributes, token.selfClosing, listing, out);
    }
}

// The same listing from the UTF-16 scanner, its texts read at their offsets
// in the scanned units and text tokens decoded as its callers do.
std::vector<std::string> scan16(const std::string& text, const Options& options = {},
                                Listing listing = Listing::kAsScanned)
{
    const std::u16string units = utf16Of(text);
    XmlScanner16 scanner;
    scanner.init(units.c_str(), options.version, options.useCodePage, options.skipWhitespace);
    std::vector<std::string> out;
    XmlToken16 token;
    for (;;) {
        const XmlScanner::Result result = scanner.nextToken(token);
        if (result == XmlScanner::kEnd)
            return out;
        if (result != XmlScanner::kToken) {
            out.push_back("error " + std::to_string(result));
            return out;
        }
        std::u16string piece = units.substr(token.offset, token.length);
        if (token.kind == XmlToken::kText) {
            if (token.hasEntities != (piece.find(u'&') != std::u16string::npos))
                out.push_back("wrong entity flag");
            if (token.hasEntities)
                scanner.decodeEntities(piece);
        }
        if (token.kind != XmlToken::kElement) {
            listMarkup(token.kind, utf8Of(piece), listing, out);
            continue;
        }
        if (token.isEndTag != (piece[0] == u'/'))
            out.push_back("wrong end-tag flag");
        std::vector<std::pair<std::string, std::string>> attributes;
        for (const XmlAttribute16& attribute : token.attributes)
            attributes.emplace_back(utf8Of(attribute.name), utf8Of(attribute.value));
        listElement(utf8Of(piece), attributes, token.selfClosing, listing, out);
    }
}

std::string joined(const std::vector<std::string>& tokens)
{
    std::string out;
    for (const std::string& token : tokens)
        out += (out.empty() ? "" : "|") + token;
    return out;
}

// A row's 16-bit listing: the same as the 8-bit one unless given; "-" where
// the row holds a setting only the 8-bit scanner has.
constexpr const char* kSame = nullptr;
constexpr const char* kEightBitOnly = "-";

TEST(XmlScannerTest, TokensOfTextOnBothWidths)
{
    struct Case {
        const char* name;
        std::string text;
        Options options;
        std::string tokens;
        const char* tokens16;
    };
    const Case cases[] = {
        // Token kinds.
        {"text, empty element, text", "a<b/>c", {}, "T:a|<b/>|T:c", kSame},
        {"elements, both quotes", "<p align='left' class=\"x\">a</p>", {}, "<p class=x align=left>|T:a|</p>", kSame},
        {"attributes listed newest first", "<e x='1' y='2' z='3'>", {}, "<e z=3 y=2 x=1>", kSame},
        {"space before the slash of an empty element", "<br />", {}, "<br/>", kSame},
        {"a slash inside a name", "<a/b>", {}, "<a/b>", kSame},
        {"an end tag's name", "</a>", {}, "</a>", kSame},
        {"comment skipped", "a<!-- c -->b", {}, "T:a|T:b", kSame},
        {"comment before an element", "<!-- <x> --><b>", {}, "<b>", kSame},
        {"cdata undecoded", "<![CDATA[<b>&amp;</b>]]>", {}, "C:<b>&amp;</b>", kSame},
        {"declaration whole, prefix in any case", "<?XML version=\"1.0\"?><a>", {},
         "D:<?XML version=\"1.0\"?>|<a>", kSame},
        {"an encoding name is passed over from 6", "<?xml encoding=?>?>", {6}, "D:<?xml encoding=?>?>", kSame},
        {"before 6 the first end closes", "<?xml encoding=?>?>", {5}, "D:<?xml encoding=?>|T:?>", kSame},
        {"a processing instruction is no declaration", "<?pi?>", {}, "<?pi?>", kSame},
        {"doctype with a subset", "<!doctype x [<!ENTITY y \"z\">]><a>", {},
         "X:<!doctype x [<!ENTITY y \"z\">]>|<a>", kSame},
        // Whitespace.
        {"whitespace before an element skipped", "  <b>", {6, true}, "<b>", kSame},
        {"whitespace before text kept", "  x<b>", {6, true}, "T:  x|<b>", kSame},
        {"whitespace-only text skipped", "<p> \n </p> x ", {6, true}, "<p>|</p>|T: x ", kSame},
        {"trailing whitespace ends the text from 6", "<p> ", {6, true}, "<p>", kSame},
        {"before 6 it leaves an empty text", "<p> ", {5, true}, "<p>|T:", kSame},
        {"whitespace-only text kept without the flag", "<p> </p>", {}, "<p>|T: |</p>", kSame},
        {"condensed before decoding", "  a \t\r\n b&#32;&#32;c", {10, false, true}, "T: a b  c", kEightBitOnly},
        // Entities.
        {"known entity", "a&amp;b", {}, "T:a&b", kSame},
        {"entity names by case", "&LT;&Quot;&lt;", {}, "T:<\"<", "T:&LT;&Quot;<"},
        {"nbsp", "&nbsp;", {}, "T:\xa0", "T:\xc2\xa0"},
        {"unknown entity stays", "a&foo;b", {}, "T:a&foo;b", kSame},
        {"lone ampersand stays", "a & b;", {}, "T:a & b;", kSame},
        {"ampersand with no later semicolon", "a&amp", {}, "T:a&amp", kSame},
        {"decimal and hexadecimal references", "&#65;&#x41;&#x263a;", {}, "T:AA\xe2\x98\xba", kSame},
        {"an upper-case X is no reference", "&#X41;", {}, "T:&#X41;", kSame},
        {"a reference without digits stays", "&#;&#x;", {}, "T:&#;&#x;", kSame},
        {"a reference is taken modulo 65536", "&#65601;", {}, "T:A", kSame},
        {"references before 6", "&#65;&#x263a;", {5}, "T:A\x26\x3a", "T:A\xe2\x98\xba"},
        {"malformed reference stays", "&#12x;", {}, "T:&#12x;", kSame},
        {"entities in names and values", "<f&amp;g a&lt;='1&gt;2'>", {}, "<f&g a<=1>2>", "<f&amp;g a<=1>2>"},
        // Attribute values by version.
        {"LF in a value before 7", "<a href='x\ny'>", {6}, "error -8", kSame},
        {"CR in a value before 7", "<a href='x\ry'>", {6}, "error -8", kSame},
        {"LF in a value from 7", "<a href='x\ny'>", {7}, "<a href=x\ny>", kSame},
        // Result codes.
        {"no text at all", "", {}, "", kSame},
        {"unterminated CDATA", "<![CDATA[x", {}, "error -2", kSame},
        {"unterminated declaration", "<?xml x", {}, "error -3", kSame},
        {"unterminated DOCTYPE", "<!DOCTYPE x [<!ENTITY y \"z\">]", {}, "error -4", kSame},
        {"unterminated comment", "<!-- x", {}, "error -5", kSame},
        {"'<' then '>'", "<>", {}, "error -6", kSame},
        {"empty name", "< a>", {}, "error -6", kSame},
        {"empty end-tag name", "</>", {}, "error -6", kSame},
        {"element runs to the end", "<a", {}, "error -6", kSame},
        {"text ends between attributes", "<a b='1'", {}, "error -6", kSame},
        {"attribute without value", "<a href>", {}, "error -6", kSame},
        {"unquoted value", "a<font size=3>", {}, "T:a|error -6", kSame},
        {"empty attribute name", "<a ='1'>", {}, "error -6", kSame},
        {"'<' in a value", "<a href='x<y'>", {}, "error -8", kSame},
        {"value runs to the end", "<a href='xy", {}, "error -8", kSame},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(joined(scan(c.text, c.options)), c.tokens) << c.name;
        if (c.tokens16 != kEightBitOnly)
            EXPECT_EQ(joined(scan16(c.text, c.options)), c.tokens16 ? c.tokens16 : c.tokens) << c.name << " (16-bit)";
    }
}

// The system code page for one scope, through glibc's iconv.
class SystemCodePageScope {
public:
    explicit SystemCodePageScope(const char* name) { host::setSystemCodePageName(name); }
    ~SystemCodePageScope() { host::setSystemCodePageName(nullptr); }
};

TEST(XmlScannerTest, TheCodePageSettingReadsReferencesInTheSystemCodePage)
{
    const struct {
        const char* codePage;
        std::string text;
        int32_t version;
        std::string tokens;
        std::string tokens16;
    } cases[] = {
        {"SHIFT_JIS", "&#x82a0;", 6, "T:\xe3\x81\x82", "T:\xe3\x81\x82"},
        {"CP1252", "&#128;&#233;", 6, "T:\xe2\x82\xac\xc3\xa9", "T:\xe2\x82\xac\xc3\xa9"},
        {"CP1252", "<a v='&#x4142;'>", 6, "<a v=AB>", "<a v=AB>"},
        // Before 6 the setting is not taken: bytes, or the code itself.
        {"SHIFT_JIS", "&#x82a0;", 5, "T:\x82\xa0", "T:\xe8\x8a\xa0"},
    };
    for (const auto& c : cases) {
        const SystemCodePageScope scope(c.codePage);
        const Options withCodePage{c.version, false, false, true};
        EXPECT_EQ(joined(scan(c.text, withCodePage)), c.tokens) << c.codePage << " " << c.text;
        EXPECT_EQ(joined(scan16(c.text, withCodePage)), c.tokens16) << c.codePage << " " << c.text << " (16-bit)";
    }
}

TEST(XmlScannerTest, AStartedScannerWithoutTextGivesNoToken)
{
    XmlScanner scanner;
    scanner.start(nullptr, 10, false, false);
    XmlToken token;
    EXPECT_EQ(scanner.nextToken(token, playerEntityTable()), XmlScanner::kEnd);
    XmlScanner16 scanner16;
    scanner16.init(nullptr, 10, false, false);
    XmlToken16 token16;
    EXPECT_EQ(scanner16.nextToken(token16), XmlScanner::kEnd);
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
        token.addAttribute("SIZE", c.value);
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
        EXPECT_EQ(joined(scan(text, {}, Listing::kAsJudged)), joined(judged)) << text;
    }
}


// libexpat's SAX events of a document in the same listing.
class ExpatEvents {
public:
    std::vector<std::string> read(const std::string& text)
    {
        XML_Parser parser = XML_ParserCreate("UTF-8");
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &ExpatEvents::started, &ExpatEvents::ended);
        XML_SetCharacterDataHandler(parser, &ExpatEvents::characters);
        XML_SetCdataSectionHandler(parser, &ExpatEvents::cdataStarted, &ExpatEvents::cdataEnded);
        XML_SetCommentHandler(parser, &ExpatEvents::comment);
        const XML_Status status = XML_Parse(parser, text.data(), int(text.size()), 1);
        XML_ParserFree(parser);
        if (status != XML_STATUS_OK)
            m_events.push_back("not well-formed");
        return m_events;
    }

private:
    static ExpatEvents& of(void* data) { return *static_cast<ExpatEvents*>(data); }

    void flushText()
    {
        if (!m_text.empty())
            m_events.push_back("T:" + m_text);
        m_text.clear();
    }

    static void started(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        ExpatEvents& self = of(data);
        self.flushText();
        std::string element = "<" + std::string(name);
        for (; *attributes; attributes += 2)
            element += " " + std::string(attributes[0]) + "=" + attributes[1];
        self.m_events.push_back(element + ">");
    }

    static void ended(void* data, const XML_Char* name)
    {
        of(data).flushText();
        of(data).m_events.push_back("</" + std::string(name) + ">");
    }

    static void characters(void* data, const XML_Char* text, int length)
    {
        ExpatEvents& self = of(data);
        (self.m_inCdata ? self.m_cdata : self.m_text).append(text, size_t(length));
    }

    static void cdataStarted(void* data)
    {
        of(data).flushText();
        of(data).m_inCdata = true;
    }

    static void cdataEnded(void* data)
    {
        ExpatEvents& self = of(data);
        self.m_events.push_back("C:" + self.m_cdata);
        self.m_cdata.clear();
        self.m_inCdata = false;
    }

    static void comment(void* data, const XML_Char*) { of(data).flushText(); }

    std::vector<std::string> m_events;
    std::string m_text;
    std::string m_cdata;
    bool m_inCdata = false;
};

// The generated documents and a few written ones with what the generator
// leaves out: a declaration, a DOCTYPE, empty elements, whitespace runs.
std::vector<std::string> wellFormedCorpus()
{
    std::vector<std::string> corpus = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a='1'><e/><e x=\"2\" /> \n\t<f>  </f></r>",
        "<!DOCTYPE r [<!ENTITY e \"v\">]><r>x<!-- c -->y<![CDATA[]]>z</r>",
        "<r><a:b xmlns:a='urn:a' a:c='d'>\xe6\x97\xa5\xe6\x9c\xac</a:b></r>",
    };
    for (uint32_t seed = 1; seed <= 300; ++seed)
        corpus.push_back(WellFormedText(seed).document());
    return corpus;
}

TEST(XmlScannerTest, BothWidthsAgreeWithLibexpatOnWellFormedText)
{
    for (const std::string& text : wellFormedCorpus()) {
        const std::string judged = joined(ExpatEvents().read(text));
        EXPECT_EQ(joined(scan(text, {}, Listing::kAsJudged)), judged) << text;
        EXPECT_EQ(joined(scan16(text, {}, Listing::kAsJudged)), judged) << text << " (16-bit)";
    }
}

} // namespace
} // namespace coreplayer
