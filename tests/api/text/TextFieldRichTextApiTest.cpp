// The rich text a TextField writes and reads: one textformat element per
// run, its text in parentheses, read back by libxml2; insertXMLText's
// refusals, pasteRichText's false for any failure, and maxChars cutting what
// a paste inserts.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>
#include <vector>

#include "tests/api/MessageTexts.h"
#include "tests/api/text/TextFieldScriptFixture.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// What libxml2 reads of rich text: the root's name and version, then each
// child element as name, text and the bold attribute.
std::vector<std::string> libxml2Reading(const std::string& xml)
{
    std::vector<std::string> seen;
    // Network access is off and parser messages are silenced, so unparsable text shows only as a
    // null document, reported as "unreadable".
    xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), "rich.xml", "UTF-8",
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return {"unreadable"};
    // Copies the string before freeing it, as libxml2 leaves that to the caller. A missing
    // attribute becomes "-", which keeps it apart from an empty one.
    auto text = [](xmlChar* value) {
        std::string copy = value ? reinterpret_cast<const char*>(value) : "-";
        xmlFree(value);
        return copy;
    };
    xmlNodePtr root = xmlDocGetRootElement(doc);
    seen.push_back(std::string(reinterpret_cast<const char*>(root->name)) + " " +
                   text(xmlGetNoNsProp(root, BAD_CAST "version")));
    for (xmlNodePtr child = root->children; child; child = child->next) {
        // Blank text between elements is kept by this parse and appears as nodes of its own, which
        // are skipped here.
        if (child->type != XML_ELEMENT_NODE)
            continue;
        seen.push_back(std::string(reinterpret_cast<const char*>(child->name)) + " " + text(xmlNodeGetContent(child)) +
                       " bold=" + text(xmlGetNoNsProp(child, BAD_CAST "bold")));
    }
    xmlFreeDoc(doc);
    return seen;
}

// The attribute names of the first element under the root, in order.
std::string attributeNames(const std::string& xml)
{
    xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), "rich.xml", "UTF-8",
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOBLANKS);
    if (!doc)
        return "unreadable";
    std::string names;
    xmlNodePtr first = xmlFirstElementChild(xmlDocGetRootElement(doc));
    // The attributes form a linked list in document order, so the result also checks the order in
    // which they were written. Without a child element the names stay empty.
    for (xmlAttrPtr attribute = first ? first->properties : nullptr; attribute; attribute = attribute->next)
        names += std::string(names.empty() ? "" : " ") + reinterpret_cast<const char*>(attribute->name);
    xmlFreeDoc(doc);
    return names;
}

class TextFieldRichTextApiTest : public TextFieldScriptFixture {
protected:
    // The end index is exclusive: 0 to 3 makes the characters 0, 1 and 2 bold.
    void embolden(Atom field, int32_t begin, int32_t end)
    {
        const Atom format = newObject(classes::zephyl_text_TextFormat);
        set(format, "bold", razuvez::trueAtom);
        invoke(field, "setTextFormat", {format, i(begin), i(end)});
    }
    std::string boldAt(Atom field, int32_t index)
    {
        // Asks for a range of one character, so the answer cannot mix the formats of two runs.
        return asMovie([&] { return get(call(field, "getTextFormat", {i(index), i(index + 1)}), "bold"); });
    }
    static std::string rich(const std::string& elements)
    {
        return "<zephylrichtext version=\"1\">" + elements + "</zephylrichtext>";
    }
};

TEST_F(TextFieldRichTextApiTest, OneRunIsOneElementWhoseTextInsertsWithoutItsParentheses)
{
    const Atom field = newField("ab");
    const std::string xml = invoke(field, "getXMLText", {});
    EXPECT_EQ(libxml2Reading(xml), (std::vector<std::string>{"zephylrichtext 1", "textformat (ab) bold=false"})) << xml;
    EXPECT_EQ(attributeNames(xml), "font size color bold italic underline url target align leftMargin rightMargin "
                                   "indent leading blockIndent kerning letterSpacing display")
        << "every property a new field sets, in the order of richTextFields";
    // Inserting into an empty field shows that the parentheses around the run's text are dropped
    // on the way in.
    const Atom empty = newField();
    EXPECT_EQ(invoke(empty, "insertXMLText", {i(0), i(0), str(xml.c_str())}), "undefined");
    EXPECT_EQ(read(empty, "text"), "ab");
}

TEST_F(TextFieldRichTextApiTest, RunsWithMarkupAndBlanksReadBackAsTheyWere)
{
    const Atom field = newField(" a<&\"b> ");
    // The first three characters are the blank, a and <, so the run ends between two characters
    // that both need escaping in XML.
    embolden(field, 0, 3);
    const std::string xml = invoke(field, "getXMLText", {});
    EXPECT_EQ(libxml2Reading(xml), (std::vector<std::string>{"zephylrichtext 1", "textformat ( a<) bold=true",
                                                             "textformat (&\"b> ) bold=false"}))
        << xml;
    // The range 2 to 4 takes one character from either side of the format boundary, so it gives
    // two elements, each cut down to its part of the range.
    EXPECT_EQ(libxml2Reading(invoke(field, "getXMLText", {i(2), i(4)})),
              (std::vector<std::string>{"zephylrichtext 1", "textformat (<) bold=true", "textformat (&) bold=false"}));
    const Atom copy = newField();
    invoke(copy, "insertXMLText", {i(0), i(0), str(xml.c_str())});
    EXPECT_EQ(read(copy, "text"), " a<&\"b> ");
    // Indexes 2 and 3 lie on either side of the boundary, and 0 and 7 are the blanks at both ends
    // of the eight characters.
    for (int32_t index : {0, 2, 3, 7})
        EXPECT_EQ(boldAt(copy, index), boldAt(field, index)) << index;
    // The selection has to be saved explicitly, since the field never has the focus and
    // copyRichText works from the remembered range. From 1 to 3 that is "a<", all of it bold.
    engine(field).setSelection(1, 3, true);
    engine(field).saveSelection();
    EXPECT_EQ(libxml2Reading(invoke(field, "copyRichText", {})),
              (std::vector<std::string>{"zephylrichtext 1", "textformat (a<) bold=true"}))
        << "the remembered selection of an unfocused field";
}

TEST_F(TextFieldRichTextApiTest, InsertXmlTextRefusesOtherVersionsAndUnknownFormatNames)
{
    struct Case {
        const char* name;
        int32_t begin;
        int32_t end;
        std::string xml;
        const char* outcome;
        const char* text;
    };
    // With begin 3 and end 1 the range is still 1 to 3: "bc" goes and "xy" takes its place, giving
    // "axydef". In the last case the insertion is not undone: the first element's x stays in the
    // text although the second element raises an error.
    const Case cases[] = {
        {"version 2", 0, 0, "<zephylrichtext version=\"2\"><textformat>(x)</textformat></zephylrichtext>",
         "Error: Error #2138: Rich text XML could not be parsed.", "abcdef"},
        {"no version", 0, 0, "<zephylrichtext><textformat>(x)</textformat></zephylrichtext>",
         "Error: Error #2138: Rich text XML could not be parsed.", "abcdef"},
        {"no elements delete the range", 1, 3, rich(""), "undefined", "adef"},
        {"indexes in either order", 3, 1, rich("<textformat>(xy)</textformat>"), "undefined", "axydef"},
        {"each element after the one before", 6, 6,
         rich("<textformat size='20'>(x)</textformat><textformat bold='true'>(y)</textformat>"), "undefined",
         "abcdefxy"},
        {"a second element naming no format property", 0, 0,
         rich("<textformat>(x)</textformat><textformat nonsense='1'>(y)</textformat>"),
         "ReferenceError: Error #1056: Cannot create property nonsense on zephyl.text.TextFormat.", "xabcdef"},
    };
    // Lives through the whole loop, because the expected outcomes include the full wording of the
    // error messages.
    const MessageTexts messages(core);
    for (const Case& c : cases) {
        const Atom field = newField("abcdef");
        EXPECT_EQ(invoke(field, "insertXMLText", {i(c.begin), i(c.end), str(c.xml.c_str())}), c.outcome) << c.name;
        EXPECT_EQ(read(field, "text"), c.text) << c.name;
    }
}

TEST_F(TextFieldRichTextApiTest, PasteAnswersFalseForAnyFailureAndMaxCharsCutsWhatItInserts)
{
    struct Case {
        const char* name;
        const char* text;
        int32_t maxChars;
        bool null;
        std::string richText;
        const char* answer;
        const char* after;
        const char* caret;
    };
    // With maxChars 5 and four characters present there is room for one, so "xyz" is cut to "x". A
    // full field takes nothing and the answer is still true. A maxChars of 0 sets no limit. The
    // bad second element answers false, yet leaves the first one's x in the text and the caret
    // behind it.
    const Case cases[] = {
        {"null", "abcd", 0, true, "", "false", "abcd", "4"},
        {"not XML", "abcd", 0, false, "<zephylrichtext", "false", "abcd", "4"},
        {"a bad second element", "abcd", 0, false,
         rich("<textformat>(x)</textformat><textformat nonsense='1'>(y)</textformat>"), "false", "abcdx", "5"},
        {"unlimited", "abcd", 0, false, rich("<textformat>(xyz)</textformat>"), "true", "abcdxyz", "7"},
        {"one of three fits", "abcd", 5, false, rich("<textformat>(xyz)</textformat>"), "true", "abcdx", "5"},
        {"none fits", "abcde", 5, false, rich("<textformat>(xyz)</textformat>"), "true", "abcde", "5"},
    };
    for (const Case& c : cases) {
        const Atom field = newField(c.text);
        // The byte count serves as the character index because the texts are plain ASCII.
        const int32_t end = int32_t(std::string(c.text).size());
        set(field, "maxChars", i(c.maxChars));
        // An empty selection at the end means the paste replaces nothing and adds after the
        // existing text.
        invoke(field, "setSelection", {i(end), i(end)});
        // Null is passed as a null atom, which is a different input from the empty string.
        const Atom richText = c.null ? razuvez::nullObjectAtom : str(c.richText.c_str());
        EXPECT_EQ(invoke(field, "pasteRichText", {richText}), c.answer) << c.name;
        EXPECT_EQ(read(field, "text"), c.after) << c.name;
        EXPECT_EQ(read(field, "caretIndex"), c.caret) << c.name;
    }
}

} // namespace
} // namespace coreplayer::api
