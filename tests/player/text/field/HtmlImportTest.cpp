// HTML read into fields: the element table by version and field kind,
// entities and whitespace, font attributes and their bounds, the early
// exits, images, scanner errors, and export read back as the same cells
// and formats.

#include <gtest/gtest.h>

#include "FieldTestSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/text/field/ImageTag.h"
#include "player/text/field/StyleSheetImpl.h"
#include "tests/player/net/SecurityFixture.h"
#include "vm/gc/TelemetryTarget.h"

namespace coreplayer::test {
namespace {

// Every cell, CR as "\r" and LF as "\n".
std::string cellsOf(const RichEditField& field)
{
    std::string out;
    for (int32_t i = 0; i < field.lineCount(); ++i) {
        const ELine& line = field.line(i);
        for (int32_t j = 0; j < line.charCount(); ++j) {
            const uint16_t code = line.chars()[j].code;
            // Codes from 0x80 up all turn into a question mark, so equal strings prove equal
            // length and equal ASCII only. The round-trip test therefore compares the codes cell
            // by cell as well.
            out += code == 13 ? std::string("\\r") : code == 10 ? std::string("\\n") : code < 0x80 ? std::string(1, char(code)) : "?";
        }
    }
    return out;
}

// The result of charAt is dereferenced unchecked, so the index must name a cell the field has.
const EChar& cellAt(RichEditField& field, int64_t index) { return *field.charAt(index); }

class HtmlImportTest : public FieldFixture {
protected:
    RichEditField& htmlField(int32_t version, const std::string& options = "html multiline")
    {
        return placedField("edit_text 2 bounds 0 4000 0 4000 " + options, version);
    }

    const ECharFormat& formatAt(RichEditField& field, int64_t index)
    {
        // A cell holds only a key to its character format, which has meaning in the field that
        // owns the cell.
        return field.charFormatAt(cellAt(field, index).charFormat);
    }
};

TEST_F(HtmlImportTest, ElementsGiveTextByVersionAndFieldKind)
{
    struct Case {
        const char* name;
        int32_t version;
        bool multiline;
        bool condenseWhite;
        const char* html;
        const char* cells;
    };
    // In a multiline field a closing p adds an LF, so two paragraphs give two. A single-line field
    // drops it from version 7, but version 6 keeps it. A li breaks the line before it if text
    // precedes, so x and two items make three lines. Condensing drops the leading blanks, makes
    // one of the three between a and b, and leaves one before the LF. The unquoted attribute value
    // in the last case is the scanner error: the c after it is lost, the paragraph before it
    // stays.
    const Case cases[] = {
        {"two p, single line", 7, false, false, "<p>a</p><p>b</p>", "ab"},
        {"two p, multiline", 7, true, false, "<p>a</p><p>b</p>", "a\\nb\\n"},
        {"p always breaks in 6", 6, false, false, "<p>a</p>", "a\\n"},
        {"br, single line", 8, false, false, "a<br>b", "ab"},
        {"br, multiline", 8, true, false, "a<br/>b", "a\\nb"},
        {"sbr in a single line", 8, false, false, "a<sbr>b", "a\\rb"},
        {"sbr in a multiline field", 8, true, false, "a<SBR>b", "a\\rb"},
        {"tab", 8, true, false, "a<tab>b", "a\tb"},
        {"list items", 8, true, false, "x<li>a</li><li>b</li>", "x\\na\\nb\\n"},
        {"known entity", 8, true, false, "a&amp;b", "a&b"},
        {"unknown entity stays", 8, true, false, "a&bogus;b", "a&bogus;b"},
        {"lone ampersand stays", 8, true, false, "a & b", "a & b"},
        {"condensed white space", 8, true, true, "<p>  a   b </p>", "a b \\n"},
        {"white space kept without condensing", 8, true, false, "<p> a</p>", " a\\n"},
        {"whitespace-only text skipped in 7", 7, true, false, "<p>a</p>\n<p>b</p>", "a\\nb\\n"},
        {"whitespace-only text kept in 8", 8, true, false, "<p>a</p>\n<p>b</p>", "a\\n\\nb\\n"},
        {"unknown elements leave no trace", 8, true, false, "<?xml version='1.0'?><x>a</x><![CDATA[q]]>", "a"},
        {"img before 7 is dropped", 6, true, false, "a<img src='p.png'>b", "ab"},
        {"a scanner error keeps what was built", 8, true, false, "<p>ab</p><font size=3>c", "ab\\n"},
    };
    for (const Case& c : cases) {
        // Leaving out the multiline option is what makes the field a single-line one.
        RichEditField& field = htmlField(c.version, c.multiline ? "html multiline" : "html");
        // Must be set before the import, which condenses while it reads.
        field.condenseWhite = c.condenseWhite;
        // True means that the text was taken, not that the HTML was well formed: the scanner error
        // case returns true too.
        EXPECT_TRUE(field.importHtmlText(c.html, true)) << c.name;
        EXPECT_EQ(cellsOf(field), c.cells) << c.name;
    }
}

TEST_F(HtmlImportTest, FontAttributesChangeTheFormat)
{
    struct Case {
        const char* name;
        int32_t version;
        const char* html;
        int32_t size;
        uint32_t color;
        int32_t letterSpacing;
        uint32_t styleFlags;
    };
    // Sizes are kept as negative twips. On the default 12 points, +2 gives 14 and so -280, while
    // -20 would give -8 points and stops at one point, -20. Up to version 11 a size of 200 stops
    // at 127 points, -2540; version 12 keeps all 200, -4000. The colour #F00 is read as the plain
    // number F00, hence 000f00 under an opaque alpha. In the last case the closing b meets an open
    // i, so both styles stay on.
    const Case cases[] = {
        {"relative size on 12 points", 10, "<font size='+2'>x</font>", -280, 0xff000000, 0, 0},
        {"relative size down", 10, "<font size='-20'>x</font>", -20, 0xff000000, 0, 0},
        {"size above the limit before 12", 11, "<font size='200'>x</font>", -2540, 0xff000000, 0, 0},
        {"no limit from 12 without a script core", 12, "<font size='200'>x</font>", -4000, 0xff000000, 0, 0},
        {"size 0 is one point", 10, "<font size='0'>x</font>", -20, 0xff000000, 0, 0},
        {"unparseable size changes nothing", 10, "<font size='big'>x</font>", -240, 0xff000000, 0, 0},
        {"three digits are no short form", 10, "<font color='#F00'>x</font>", -240, 0xff000f00, 0, 0},
        {"colour without # changes nothing", 10, "<font color='FF0000'>x</font>", -240, 0xff000000, 0, 0},
        {"letter spacing from 8", 8, "<font letterSpacing='1.5'>x</font>", -240, 0xff000000, 30, 0},
        {"no letter spacing before 8", 7, "<font letterspacing='1.5'>x</font>", -240, 0xff000000, 0, 0},
        {"kerning true", 8, "<font kerning='TRUE'>x</font>", -240, 0xff000000, 0, ECharFormat::kKerning},
        {"kerning 0 clears", 8, "<font kerning='1'><font kerning='0'>x</font></font>", -240, 0xff000000, 0, 0},
        {"kerning unparseable keeps", 8, "<font kerning='1'><font kerning='no'>x</font></font>", -240, 0xff000000, 0, ECharFormat::kKerning},
        {"styles", 8, "<b><i><u>x</u></i></b>", -240, 0xff000000, 0, ECharFormat::kBold | ECharFormat::kItalic | ECharFormat::kUnderline},
        {"closing a style that is not innermost is ignored", 8, "<b><i></b>x", -240, 0xff000000, 0, ECharFormat::kBold | ECharFormat::kItalic},
    };
    for (const Case& c : cases) {
        RichEditField& field = htmlField(c.version);
        field.importHtmlText(c.html, true);
        // Each case has a single character x, so cell 0 carries the format that all the tags
        // before it have built up.
        const ECharFormat& format = formatAt(field, 0);
        EXPECT_EQ(format.size, c.size) << c.name;
        EXPECT_EQ(format.color, c.color) << c.name;
        EXPECT_EQ(format.letterSpacing, c.letterSpacing) << c.name;
        // The kMetricsValid bit is masked out because no tag sets it, and the cases list only the
        // style bits that come from the HTML.
        EXPECT_EQ(format.styleFlags & ~uint32_t(ECharFormat::kMetricsValid), c.styleFlags) << c.name;
    }
}

TEST_F(HtmlImportTest, ParagraphLinkAndTextFormatAttributes)
{
    // Points become twips on the way in: 5 gives 100, 2 gives 40, -1 gives -20 and a block indent
    // of 3 gives 60. Tab stops are not scaled and stay 10 and 20.
    RichEditField& field = htmlField(10);
    field.importHtmlText("<textformat leftmargin='5' indent='2' leading='-1' blockindent='3' tabstops='10,20'>"
                         "<p align='CENTER'><a href='http://x/' target='_blank'><font face='Sans'>a</font></a></p></textformat>",
                         true);
    const ECharFormat& format = formatAt(field, 0);
    EXPECT_EQ(format.url(), "http://x/");
    EXPECT_EQ(format.target(), "_blank");
    EXPECT_EQ(format.font().nameForVersion(10), "Sans");
    // Paragraph formats are reached through a cell just as character formats are. The attributes
    // of the textformat and the alignment of the p inside it end up in one record.
    const EParaFormat& para = field.paraFormatAt(cellAt(field, 0).paraFormat);
    EXPECT_EQ(para.align, EParaFormat::kCenter);
    EXPECT_EQ(para.leftMargin, 100);
    EXPECT_EQ(para.indent, 40);
    EXPECT_EQ(para.leading, -20);
    EXPECT_EQ(para.blockIndent, 60);
    EXPECT_EQ(para.tabStops, (std::vector<int32_t>{10, 20}));
    EXPECT_EQ(formatAt(field, 1).url(), "http://x/") << "the FONT closing inside the link gives the paragraph's LF its format";
}

// Sizes in points beyond what twips can carry stop at the field's bounds
// rather than wrapping round to the other sign.
TEST_F(HtmlImportTest, SizesBeyondTheTwipRangeStopAtItsBounds)
{
    // In twips, 200000000 points would be 4000000000, far outside 32 bits. 107374183 points are
    // 2147483660 twips, the smallest whole number of points above INT32_MAX, 2147483647, so this
    // value tests the edge of the bound. The letter spacing shows that the same bound holds for a
    // floating-point number.
    RichEditField& field = htmlField(10);
    field.importHtmlText("<textformat leftmargin='200000000' indent='-200000000' leading='107374183'>"
                         "<font letterSpacing='1e300'>a</font></textformat>",
                         true);
    const EParaFormat& para = field.paraFormatAt(cellAt(field, 0).paraFormat);
    EXPECT_EQ(para.leftMargin, INT32_MAX);
    EXPECT_EQ(para.indent, INT32_MIN);
    EXPECT_EQ(para.leading, INT32_MAX) << "107374183 points are one twip past the top";
    EXPECT_EQ(formatAt(field, 0).letterSpacing, INT32_MAX);
}

TEST_F(HtmlImportTest, AClosingFontWithoutAFontStillSetsTheParagraphEndFormat)
{
    RichEditField& field = htmlField(10);
    // Cell 0 is the a and cell 1 the LF that the closing p adds. The stray closing font comes
    // while b is open, so the bold format is the one the LF receives.
    field.importHtmlText("<p><b>a</font></b></p>", true);
    EXPECT_TRUE(formatAt(field, 1).styleFlags & ECharFormat::kBold);
    // The counterpart without the stray tag: the LF stays plain, which shows that the bold above
    // came from the closing font and not from the b.
    RichEditField& plain = htmlField(10);
    plain.importHtmlText("<p><b>a</b></p>", true);
    EXPECT_FALSE(formatAt(plain, 1).styleFlags & ECharFormat::kBold);
}

TEST_F(HtmlImportTest, SameTextTwiceAndNestedImportsDoNothing)
{
    RichEditField& field = htmlField(10);
    EXPECT_TRUE(field.importHtmlText("", true)) << "a field that never had text takes even the same text";
    EXPECT_FALSE(field.importHtmlText("", true));
    EXPECT_TRUE(field.importHtmlText("<p>a</p>", true));
    // The exported string carries a full FONT and so differs from the HTML read just before. It
    // still counts as the same text, because it is what the field writes now.
    const std::string exported = field.getHtmlOrPlainText();
    EXPECT_FALSE(field.importHtmlText(exported.c_str(), true));
    // The flag is set by hand to put the field in the state it has during an import. It must be
    // cleared again, as every later import would be refused while it stands.
    field.setImportingHtml(true);
    EXPECT_FALSE(field.importHtmlText("<p>b</p>", true));
    field.setImportingHtml(false);
    EXPECT_EQ(cellsOf(field), "a\\n");

    // A field without the html option. Here the text is compared as characters, and the second
    // argument does not turn markup into formats.
    RichEditField& plain = htmlField(10, "multiline");
    EXPECT_TRUE(plain.importHtmlText("a\rb", false));
    EXPECT_EQ(cellsOf(plain), "a\\nb") << "plain CR turns into LF";
    EXPECT_FALSE(plain.importHtmlText("a\rb", false));
    EXPECT_FALSE(plain.importHtmlText("a\nb", true)) << "plain text compares CR and LF as equal";
    EXPECT_TRUE(plain.importHtmlText("<b>a</b>", true));
    EXPECT_EQ(cellsOf(plain), "<b>a</b>") << "a plain field takes HTML as text";
}

TEST_F(HtmlImportTest, ImportKeepsTheSelectionWithinTheText)
{
    RichEditField& field = htmlField(10);
    field.importHtmlText("abcdef", true);
    // The new text has 3 cells, so the selection 2 to 5 keeps its start and has its end cut to 3.
    field.setSelection(2, 5);
    field.importHtmlText("abc", true);
    EXPECT_EQ(field.selStart(), 2);
    EXPECT_EQ(field.selEnd(), 3);
}

TEST_F(HtmlImportTest, AnImageBecomesASmallSpaceCarryingItsHtml)
{
    RichEditField& field = htmlField(10);
    // The attributes come in mixed case and single quotes. They are written back with upper-case
    // names and double quotes, the quote inside the source is escaped again, and True is written
    // in lower case.
    field.importHtmlText("a<img src='p&quot;.png' width='10' ID='i1' align='right' hspace='2' checkpolicyfile='True'>b", true);
    EXPECT_EQ(cellsOf(field), "a b");
    const ECharFormat& image = formatAt(field, 1);
    EXPECT_EQ(image.imageHtml, "<IMG SRC=\"p&quot;.png\" WIDTH=\"10\" ID=\"i1\" ALIGN=\"right\" HSPACE=\"2\" CHECKPOLICYFILE=\"true\">");
    // Forty twips, or 2 points, in place of the default 12: the space is only an anchor and should
    // add next to nothing to its line.
    EXPECT_EQ(image.size, -40);
    EXPECT_TRUE(formatAt(field, 2).imageHtml.empty());
    // Stops the test here if no image was made, since the next line takes the first element.
    ASSERT_EQ(field.imageTags.size(), 1u);
    const ImageTag& tag = field.imageTags[0];
    // The anchor is the index of the image's space: a is cell 0, so it is 1. The tag holds the
    // decoded source, while imageHtml keeps the escaped one. No vspace was given, and 8 is the
    // default. An align of right is kept as 1.
    EXPECT_EQ(tag.anchor, 1);
    EXPECT_EQ(tag.source, "p\".png");
    EXPECT_TRUE(tag.isFile);
    EXPECT_FALSE(tag.firstInText);
    EXPECT_EQ(tag.width, 10);
    EXPECT_EQ(tag.hspace, 2);
    EXPECT_EQ(tag.vspace, 8);
    EXPECT_EQ(tag.align, 1);
    EXPECT_TRUE(tag.checkPolicyFile);
}

TEST_F(HtmlImportTest, ImagesAreDroppedInTheApplicationSandboxOnly)
{
    struct Case {
        const char* url;
        size_t images;
    };
    const Case cases[] = {{"app:/game.swf", 0}, {"http://example.invalid/game.swf", 1}};
    for (const Case& c : cases) {
        // The host and the table live for one pass of the loop and are built anew for each
        // address, so no context carries over from the case before.
        RecordingSecurityHost host;
        SecurityContextTable table(gc, &host);
        RichEditField& field = htmlField(10);
        SecurityContext* context = table.contextForMovie(UrlResolution::fromString(c.url, nullptr), 10, true,
                                                         SecurityContextTable::kLocalWithFile, false);
        ASSERT_NE(context, nullptr);
        // The import takes its sandbox from the movie that owns the field, so the context must be
        // in place before the HTML is read.
        field.ownerMovie()->setSecurityContext(context);
        field.importHtmlText("a<img src='p.png'>b", true);
        EXPECT_EQ(field.imageTags.size(), c.images) << c.url;
        // A dropped image leaves no space behind either, so the cells are just a and b.
        EXPECT_EQ(cellsOf(field), c.images ? "a b" : "ab") << c.url;
        // The context comes from a table that goes out of scope with this pass, so the movie must
        // let go of it first.
        field.ownerMovie()->setSecurityContext(nullptr);
    }
}

// The sandbox current while a sheet's styles are looked up.
class ContextSheet final : public StyleSheetImpl {
public:
    explicit ContextSheet(CorePlayer* player) : m_player(player) {}
    // Each lookup notes the context at that moment, which is how the test sees inside the import.
    // Null means that the sheet has no such style, so the import goes on with the formats it has.
    const TextFormatRecord* lookupFormat(const char*) override
    {
        seen.push_back(m_player->security().currentContext);
        return nullptr;
    }
    const void* scriptObject() const override { return this; }

    std::vector<SecurityContext*> seen;

private:
    CorePlayer* m_player;
};

class SpanNames final : public TVgc::TelemetryTarget {
public:
    bool isActive() const override { return true; }
    // Every reading is one higher than the last, so spans have times that differ and never depend
    // on the real clock.
    uint64_t clock() override { return ++ticks; }
    // Only the names are kept, since the test checks which spans were reported and how many, not
    // how long they took.
    void reportSpan(const char* name, uint64_t, uint8_t, uint64_t) override { names.emplace_back(name); }

    uint64_t ticks = 0;
    std::vector<std::string> names;
};

// Whoever sets the text, its HTML is read as the field's movie, whose
// sandbox is current for the parse and left again after it; each setting
// of text is one timed span.
TEST_F(HtmlImportTest, TheImportRunsInTheFieldsSandboxAndIsTimed)
{
    RecordingSecurityHost host;
    SecurityContextTable table(gc, &host);
    SecurityContext* context = table.contextForMovie(UrlResolution::fromString("http://example.invalid/a.swf", nullptr),
                                                     10, true, SecurityContextTable::kLocalWithFile, false);
    ASSERT_NE(context, nullptr);
    SpanNames spans;
    // The collector outlives this test's local object, so the target is taken off again at the
    // end.
    gc->setTelemetry(&spans);
    // Only HTML given to an HTML field is parsed. In the other two cases the same markup goes in
    // as text, no sheet is asked, and still one span is reported.
    const struct {
        const char* options;
        bool asHtml;
        bool parsed;  // the sheet is asked, in the field's sandbox
    } cases[] = {{"html multiline", true, true}, {"multiline", true, false}, {"html multiline", false, false}};
    for (const auto& c : cases) {
        RichEditField& field = htmlField(10, c.options);
        field.ownerMovie()->setSecurityContext(context);
        auto sheet = std::make_unique<ContextSheet>(player);
        // The reference is taken before the pointer is moved. The sheet itself stays where it is
        // on the heap when the field takes ownership, so the reference remains good while the
        // field keeps it.
        ContextSheet& asked = *sheet;
        if (c.parsed)
            field.setStyleSheet(std::move(sheet));
        // Cleared last, so that spans reported while the field was being set up are not counted.
        spans.names.clear();
        field.importHtmlText("<p>a</p>", c.asHtml);
        EXPECT_EQ(spans.names, std::vector<std::string>{".rend.text.set"}) << c.options << " " << c.asHtml;
        if (c.parsed) {
            // Without this the loop below would pass on an empty list and prove nothing.
            ASSERT_FALSE(asked.seen.empty());
            for (SecurityContext* current : asked.seen)
                EXPECT_EQ(current, context);
        }
        EXPECT_EQ(player->security().currentContext, nullptr) << "the sandbox is left after the import";
        field.ownerMovie()->setSecurityContext(nullptr);
    }
    gc->setTelemetry(nullptr);
}

// A link address holding quotes and brackets is written escaped, so that
// reading the export again gives one link and no image.
TEST_F(HtmlImportTest, ALinkAddressWithMarkupRoundTripsAsOneLink)
{
    // The address as the field holds it, decoded. Written raw into HREF, its first quote would end
    // the attribute and the rest would be read as an image.
    const std::string url = "x\"><img src=\"a.swf\">";
    RichEditField& field = htmlField(10);
    field.importHtmlText("<a href='x&quot;&gt;&lt;img src=&quot;a.swf&quot;&gt;'>L</a>", true);
    // Shows first that the entities were decoded on import. Otherwise the round trip might succeed
    // on text that never held a quote or bracket.
    ASSERT_EQ(formatAt(field, 0).url(), url);
    const std::string exported = field.getHtmlOrPlainText();
    RichEditField& again = htmlField(10);
    again.importHtmlText(exported.c_str(), true);
    // The source had no p, but the export writes one, so the copy gains an LF after the L.
    EXPECT_EQ(cellsOf(again), "L\\n");
    EXPECT_EQ(formatAt(again, 0).url(), url);
    EXPECT_TRUE(again.imageTags.empty());
}

// Fields built from pieces in assorted formats, written out and read into
// a field of the same kind. A paragraph's LF takes the formats its first
// FONT gives, without styles or link, as the import gives every LF the
// format the outermost FONT closes with.
TEST_F(HtmlImportTest, TheExportReadsBackAsTheSameCellsAndFormats)
{
    using Format = void (*)(RichEditField&);
    struct Piece {
        std::u16string text;
        Format format;
    };
    const Format none = [](RichEditField&) {};
    const Format bold = [](RichEditField& f) { f.charFormat.styleFlags |= ECharFormat::kBold; };
    const Format big = [](RichEditField& f) { f.charFormat.size = -280; f.charFormat.color = 0xff123456; };
    const Format spaced = [](RichEditField& f) { f.charFormat.letterSpacing = 30; f.charFormat.styleFlags |= ECharFormat::kKerning; };
    const Format margin = [](RichEditField& f) { f.paraFormat.align = EParaFormat::kRight; f.paraFormat.leftMargin = 200; };
    // The address holds an ampersand and quotes, and the face below an ampersand, so both
    // attributes must be escaped and decoded to come back equal.
    const Format link = [](RichEditField& f) { f.charFormat.setUrl("http://a/?b=1&c=\"2\"", true); f.charFormat.setTarget("_self"); };
    const Format face = [](RichEditField& f) { f.charFormat.setFont("Sans & Serif", 10); };
    const Format slanted = [](RichEditField& f) { f.charFormat.styleFlags |= ECharFormat::kItalic | ECharFormat::kUnderline; };
    const Format bullet = [](RichEditField& f) { f.paraFormat.bullet = true; };
    // Each field ends in an LF because the export closes its last paragraph and the import turns
    // that into one. In the third field the LF is big like the a that opens the paragraph, not
    // spaced like the text just before it. In the fourth it has no link although the paragraph
    // starts with one.
    const std::vector<std::vector<Piece>> fields = {
        {{u"Hi\n", none}},
        {{u"a", none}, {u"b", bold}, {u"c\n", none}},
        {{u"a", big}, {u"<&>\"'", spaced}, {u"\n", big}, {u"x\n", margin}},
        {{u"link", link}, {u" after", face}, {u"\n", none}},
        {{u"\u00e9\u00a0\U0001F600", slanted}, {u"\n", none}, {u"\n", none}, {u"item\n", bullet}},
    };
    // Version 8 is the lowest that reads letter spacing, without which the spaced piece could not
    // come back.
    for (const int32_t version : {8, 10}) {
        for (size_t n = 0; n < fields.size(); ++n) {
            RichEditField& field = htmlField(version);
            const ECharFormat base = field.charFormat;
            const EParaFormat baseParagraph = field.paraFormat;
            int32_t offset = 0;
            for (const Piece& piece : fields[n]) {
                // Each piece starts from the defaults, so its function describes the whole
                // difference and nothing is left from the piece before.
                field.charFormat = base;
                field.paraFormat = baseParagraph;
                piece.format(field);
                putText(field, piece.text, 0, offset);
                offset += int32_t(piece.text.size());
            }
            field.reflow(0, 0);
            const std::string html = field.getHtmlOrPlainText();
            RichEditField& again = htmlField(version);
            again.importHtmlText(html.c_str(), true);
            // Must hold before the loop below, which uses the same index in both fields.
            ASSERT_EQ(again.textLength(), field.textLength()) << html;
            EXPECT_EQ(cellsOf(again), cellsOf(field)) << html;
            for (int64_t i = 0; i < field.textLength(); ++i) {
                const EChar& want = cellAt(field, i);
                const EChar& got = cellAt(again, i);
                EXPECT_EQ(got.code, want.code) << html << " at " << i;
                // Each field resolves its own cell's key, and the formats are compared by content:
                // keys of two fields need not agree even where the formats do.
                EXPECT_TRUE(again.charFormatAt(got.charFormat).equals(field.charFormatAt(want.charFormat))) << html << " at " << i;
                EXPECT_TRUE(again.paraFormatAt(got.paraFormat).equals(field.paraFormatAt(want.paraFormat))) << html << " at " << i;
            }
            // A second export gives the same string, so repeated writing and reading does not
            // drift.
            EXPECT_EQ(again.getHtmlOrPlainText(), html);
        }
    }
}

} // namespace
} // namespace coreplayer::test
