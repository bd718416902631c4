// A field's text written out: the HTML subset paragraph by paragraph with
// its FONT stack, links, images and styles, the plain text of a range, its
// UTF-16 copy and its format runs. libxml2 reads what is written.

#include <gtest/gtest.h>

#include <libxml/parser.h>

#include "FieldTestSupport.h"
#include "player/text/field/HtmlTextWriter.h"

namespace coreplayer::test {
namespace {

// A piece of text in the formats the field holds when it is put in.
struct Piece {
    std::u16string text;
    // Null keeps the field's defaults. A plain function pointer takes only lambdas without
    // captures, so a change depends on nothing but the field it is given.
    void (*format)(RichEditField&) = nullptr;
};

class HtmlExportTest : public FieldFixture {
protected:
    RichEditField& htmlField(int32_t version, const std::string& options = "html multiline")
    {
        return placedField("edit_text 2 bounds 0 4000 0 4000 " + options, version);
    }

    // The pieces in order, each in the formats its function leaves, from
    // the field's defaults; laid out once at the end.
    static void putPieces(RichEditField& field, const std::vector<Piece>& pieces)
    {
        // Copies, since the pieces' functions change the field's formats in place: unless these
        // are put back before each piece, the bold of one would run on into the next.
        const ECharFormat base = field.charFormat;
        const EParaFormat baseParagraph = field.paraFormat;
        int32_t offset = 0;
        for (const Piece& piece : pieces) {
            field.charFormat = base;
            field.paraFormat = baseParagraph;
            if (piece.format)
                piece.format(field);
            putText(field, piece.text, 0, offset);
            // The offset counts UTF-16 units, as the field's cells do, so a surrogate pair moves
            // it by 2.
            offset += int32_t(piece.text.size());
        }
        field.reflow(0, 0);
    }

    static bool libxml2Reads(const std::string& html)
    {
        // An export may hold several P elements side by side, while an XML document has exactly
        // one root element, hence the wrapper.
        const std::string document = "<root>" + html + "</root>";
        // Without a recovery option libxml2 gives null for text that is not well formed, so an
        // unclosed or crossed tag shows here. Its own messages are silenced because the caller
        // prints the HTML.
        xmlDocPtr doc = xmlReadMemory(document.data(), int(document.size()), "export.xml", "UTF-8",
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (doc)
            xmlFreeDoc(doc);
        return doc != nullptr;
    }
};

TEST_F(HtmlExportTest, DefaultFormatWritesOneParagraphWithEveryFontAttribute)
{
    RichEditField& field = htmlField(8);
    putPieces(field, {{u"Hi"}});
    EXPECT_EQ(field.exportHtmlText(0, field.textLength()),
              "<P ALIGN=\"LEFT\"><FONT FACE=\"Times New Roman\" SIZE=\"12\" COLOR=\"#000000\" LETTERSPACING=\"0\" "
              "KERNING=\"0\">Hi</FONT></P>");
}

TEST_F(HtmlExportTest, RunsParagraphsAndCharactersByCase)
{
    struct Case {
        const char* name;
        int32_t version;
        std::vector<Piece> pieces;
        std::string html;
    };
    // The comparison is by whole string, so the order of these attributes and the spacing between
    // them are part of what is checked.
    const std::string font = "<FONT FACE=\"Times New Roman\" SIZE=\"12\" COLOR=\"#000000\" LETTERSPACING=\"0\" KERNING=\"0\">";
    // Lengths are kept in twips and written in points: size -280 gives 14, letter spacing 30 gives
    // 1.5, left margin 200 gives 10, and leading -45 gives -2 because its fraction is cut off
    // towards zero. Tab stops are written as they are kept, 10 and 20. A text that ends in a
    // changed format closes both FONTs, while a return to the first format closes just the inner
    // one.
    const Case cases[] = {
        {"an empty paragraph still writes its tags", 8, {{u"\n"}}, "<P ALIGN=\"LEFT\">" + font + "</FONT></P>"},
        {"a bold-only change closes B inside one FONT", 8,
         {{u"a"}, {u"b", [](RichEditField& f) { f.charFormat.styleFlags |= ECharFormat::kBold; }}, {u"c"}},
         "<P ALIGN=\"LEFT\">" + font + "a<B>b</B>c</FONT></P>"},
        {"a return to an earlier format closes the inner FONT", 8,
         {{u"a"}, {u"b", [](RichEditField& f) { f.charFormat.size = -280; }}, {u"c"}},
         "<P ALIGN=\"LEFT\">" + font + "a<FONT SIZE=\"14\">b</FONT>c</FONT></P>"},
        {"only the differing attributes of a new format", 8,
         {{u"a"}, {u"b", [](RichEditField& f) { f.charFormat.color = 0xff12ab00; f.charFormat.styleFlags |= ECharFormat::kKerning; }}},
         "<P ALIGN=\"LEFT\">" + font + "a<FONT COLOR=\"#12AB00\" KERNING=\"1\">b</FONT></FONT></P>"},
        {"letter spacing in the number form", 8,
         {{u"a", [](RichEditField& f) { f.charFormat.letterSpacing = 30; }}},
         "<P ALIGN=\"LEFT\"><FONT FACE=\"Times New Roman\" SIZE=\"12\" COLOR=\"#000000\" LETTERSPACING=\"1.5\" KERNING=\"0\">a</FONT></P>"},
        {"a soft-break CR ends a P", 8, {{u"a\rb"}},
         "<P ALIGN=\"LEFT\">" + font + "a</FONT></P><P ALIGN=\"LEFT\">" + font + "b</FONT></P>"},
        {"markup characters as entities, no-break space as itself", 8, {{u"<&>\"'\u00a0"}},
         "<P ALIGN=\"LEFT\">" + font + "&lt;&amp;&gt;&quot;&apos;\xc2\xa0</FONT></P>"},
        {"a surrogate pair as one sequence", 8, {{u"\U0001F600"}}, "<P ALIGN=\"LEFT\">" + font + "\xf0\x9f\x98\x80</FONT></P>"},
        {"margins give a TEXTFORMAT per paragraph", 8,
         {{u"a\n", [](RichEditField& f) { f.paraFormat.leftMargin = 200; f.paraFormat.leading = -45; }},
          {u"b", [](RichEditField& f) { f.paraFormat.indent = 40; f.paraFormat.setTabStops(std::vector<int32_t>{10, 20}.data(), 2); }}},
         "<TEXTFORMAT LEFTMARGIN=\"10\" LEADING=\"-2\"><P ALIGN=\"LEFT\">" + font
             + "a</FONT></P></TEXTFORMAT><TEXTFORMAT INDENT=\"2\" TABSTOPS=\"10,20\"><P ALIGN=\"LEFT\">" + font
             + "b</FONT></P></TEXTFORMAT>"},
        {"a bullet alone writes LI", 8, {{u"a", [](RichEditField& f) { f.paraFormat.bullet = true; }}},
         "<LI>" + font + "a</FONT></LI>"},
        {"alignment names", 8, {{u"a", [](RichEditField& f) { f.paraFormat.align = EParaFormat::kJustify; }}},
         "<P ALIGN=\"JUSTIFY\">" + font + "a</FONT></P>"},
        {"link, then image from 8, then styles", 8,
         {{u"a", [](RichEditField& f) {
               f.charFormat.setUrl("http://x/?a=1&b=2", true);
               f.charFormat.setTarget("_blank");
               f.charFormat.imageHtml = "<IMG SRC=\"i.png\">";
               f.charFormat.styleFlags |= ECharFormat::kItalic | ECharFormat::kUnderline;
           }}},
         "<P ALIGN=\"LEFT\">" + font + "<A HREF=\"http://x/?a=1&amp;b=2\" TARGET=\"_blank\"><IMG SRC=\"i.png\"><I><U>a</U></I></A></FONT></P>"},
        {"image before the link before 8", 7,
         {{u"a", [](RichEditField& f) {
               // No target is set here, yet the link is still written with an empty TARGET.
               f.charFormat.setUrl("u", true);
               f.charFormat.imageHtml = "<IMG SRC=\"i.png\">";
           }}},
         "<P ALIGN=\"LEFT\">" + font + "<IMG SRC=\"i.png\"><A HREF=\"u\" TARGET=\"\">a</A></FONT></P>"},
        {"bytes, no LI and no TEXTFORMAT before 6", 5,
         {{u"\u00e9\u0141", [](RichEditField& f) { f.paraFormat.bullet = true; f.paraFormat.leftMargin = 100; }}},
         "<P ALIGN=\"LEFT\">" + font + "\xe9\x01\x41</FONT></P>"},
    };
    for (const Case& c : cases) {
        // The version is given when the field is placed, so each case places a field of its own.
        RichEditField& field = htmlField(c.version);
        putPieces(field, c.pieces);
        // Version 5 writes bytes instead of UTF-8: U+00E9 is the one byte E9, and U+0141 is its
        // high byte 01 followed by 41. Such output is no UTF-8 document, which is why the libxml2
        // check below starts at version 6.
        const std::string html = field.exportHtmlText(0, field.textLength());
        EXPECT_EQ(html, c.html) << c.name;
        // IMG is no XML element: it is never closed.
        if (c.version >= 6 && html.find("<IMG") == std::string::npos)
            EXPECT_TRUE(libxml2Reads(html)) << c.name << ": " << html;
    }
}

TEST_F(HtmlExportTest, FontStackHoldsAtMost256Entries)
{
    RichEditField& field = htmlField(10);
    std::vector<Piece> pieces;
    std::u16string letters;
    for (int32_t i = 0; i < 300; ++i) {
        // Gives 300 different sizes, so that no run returns to a format already on the stack and
        // closes FONTs early. The first 127 are 20 to 2540 twips in whole points, the next 127 are
        // one twip larger (21, 41 and so on), and the last 46 two twips larger.
        field.charFormat.size = -(20 + 20 * (i % 127)) - (i >= 127 ? 1 : 0) - (i >= 254 ? 1 : 0);
        putText(field, u"x", 0, i);
    }
    field.reflow(0, 0);
    const std::string html = field.exportHtmlText(0, field.textLength());
    size_t opened = 0, closed = 0;
    // The slash keeps this search from matching closing tags, so the two counts are independent.
    for (size_t at = html.find("<FONT"); at != std::string::npos; at = html.find("<FONT", at + 1))
        ++opened;
    for (size_t at = html.find("</FONT>"); at != std::string::npos; at = html.find("</FONT>", at + 1))
        ++closed;
    EXPECT_EQ(opened, 300u);
    // Every run still opens its FONT, but only those held on the stack are closed: with 256
    // entries, 44 of the 300 stay open at the end.
    EXPECT_EQ(closed, HtmlTextWriter::kFontStackLimit);
}

TEST_F(HtmlExportTest, RangesOfPlainTextCopiesAndRuns)
{
    RichEditField& field = htmlField(10);
    // The cells are a 0, b 1, CR 2, c 3, the surrogate pair 4 and 5, LF 6 and d 7. The plain text
    // below drops the soft-break CR and writes the LF as CR or as the given separator.
    putPieces(field, {{u"ab\r"}, {u"c\U0001F600", [](RichEditField& f) { f.charFormat.styleFlags |= ECharFormat::kBold; }}, {u"\nd"}});
    EXPECT_EQ(field.getTextRange(0, field.textLength(), nullptr), "abc\xf0\x9f\x98\x80\rd");
    EXPECT_EQ(field.getTextRange(0, field.textLength(), "--"), "abc\xf0\x9f\x98\x80--d");
    // Cell 4 is the high surrogate alone, which has no UTF-8 form, so U+FFFD stands in for it.
    EXPECT_EQ(field.getTextRange(4, 5, nullptr), "\xef\xbf\xbd") << "half a pair inside the range";
    EXPECT_EQ(field.getTextRange(99, 100, nullptr), "");
    EXPECT_EQ(field.copyText(0, field.textLength(), std::nullopt), u"abc\U0001F600\nd");
    EXPECT_EQ(field.copyText(0, field.textLength(), u' '), u"abc\U0001F600 d");
    // The first run is cut to the start asked for: b and the CR are 1 to 3, the bold c with its
    // pair 3 to 6, the LF and d 6 to 8. Ends are exclusive.
    const auto runs = field.getFormatRuns(1, field.textLength());
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].start, 1);
    EXPECT_EQ(runs[0].end, 3);
    EXPECT_EQ(runs[1].start, 3);
    EXPECT_EQ(runs[1].end, 6);
    EXPECT_EQ(runs[2].end, field.textLength());
    EXPECT_TRUE(field.getFormatRuns(3, 3).empty());
}

TEST_F(HtmlExportTest, PlainFieldsGiveTheirTextWithCr)
{
    RichEditField& field = htmlField(10, "multiline");
    putPieces(field, {{u"a\nb"}});
    EXPECT_EQ(field.getHtmlOrPlainText(), "a\rb");
    RichEditField& html = htmlField(10);
    putPieces(html, {{u"a"}});
    // The text is one cell long, so the range 0 to 1 is the whole of it.
    EXPECT_EQ(html.getHtmlOrPlainText(), html.exportHtmlText(0, 1));
}

} // namespace
} // namespace coreplayer::test
