// Style sheets in fields: the styles the HTML import asks for and puts into
// the formats, a sheet's field refusing edits until it is detached, the HTML
// kept as set and formatted again by changed styles, and the hover and
// active styles of the link under the mouse.

#include <gtest/gtest.h>

#include <map>

#include "FieldEditDoubles.h"
#include "FieldTestSupport.h"
#include "host/clipboard/Clipboard.h"
#include "player/text/TextFormatRecord.h"
#include "player/text/field/StyleSheetImpl.h"

namespace coreplayer::test {
namespace {

constexpr uint32_t kBlack = 0xff000000;
constexpr uint32_t kRed = 0xffff0000;
constexpr uint32_t kBlue = 0xff0000ff;
// A point inside cell i of the monospaced font, on line 0.
int32_t linkCellX(int32_t i) { return 120 * i + 10; }
constexpr int32_t kLinkLineY = 100;

class TestSheet final : public StyleSheetImpl {
public:
    explicit TestSheet(CorePlayer* player) : m_player(player) {}

    TextFormatRecord& style(const std::string& name)
    {
        auto& slot = m_styles[name];
        if (!slot)
            slot = std::make_unique<TextFormatRecord>(m_player);
        return *slot;
    }
    TextFormatRecord& colored(const std::string& name, uint32_t color)
    {
        TextFormatRecord& record = style(name);
        record.color = color;
        record.setMask |= TextFormatRecord::kColor;
        return record;
    }

    const TextFormatRecord* lookupFormat(const char* name) override
    {
        asked.emplace_back(name);
        const auto found = m_styles.find(name);
        return found == m_styles.end() ? nullptr : found->second.get();
    }
    const void* scriptObject() const override { return this; }

    std::vector<std::string> asked;

private:
    CorePlayer* m_player;
    std::map<std::string, std::unique_ptr<TextFormatRecord>> m_styles;
};

class FieldStyleSheetTest : public FieldFixture {
protected:
    RichEditField& monoField(const std::string& options = "html multiline")
    {
        return placedField(monoFont() + "edit_text 2 bounds 0 4000 0 2000 font 1 height 240 outlines " + options);
    }

    TestSheet& attach(RichEditField& field)
    {
        auto sheet = std::make_unique<TestSheet>(player);
        TestSheet& kept = *sheet;
        field.setStyleSheet(std::move(sheet));
        return kept;
    }

    static const ECharFormat& formatAt(RichEditField& field, int64_t index)
    {
        return field.charFormatAt(field.charAt(index)->charFormat);
    }

    // Each cell's colour: 'r' red, 'b' blue, 'k' black, '?' another.
    static std::string colours(RichEditField& field)
    {
        std::string out;
        for (int64_t i = 0; i < field.textLength(); ++i) {
            const uint32_t color = formatAt(field, i).color;
            out += color == kRed ? 'r' : color == kBlue ? 'b' : color == kBlack ? 'k' : '?';
        }
        return out;
    }
};

TEST_F(FieldStyleSheetTest, TheImportAppliesTheStylesOfElementsClassesAndLinks)
{
    struct Case {
        const char* name;
        const char* style;
        const char* html;
        // The colour of each cell, as colours() writes them.
        const char* colours;
    };
    const Case cases[] = {
        {"an element's style", "p", "<p>ab</p>x", "rrrk"},
        {"body when no p style", "body", "<p>ab</p>", "rrr"},
        {"a class, letters lowered", ".note", "<span class='Note'>ab</span>x", "rrk"},
        {"a link without class", "a:link", "<a href='u'>ab</a>x", "rrk"},
        {"a link of a class is not a:link", "a:link", "<a href='u' class='c'>ab</a>", "kk"},
        {"an unknown element with a style", "title", "<title>ab</title>x", "rr?k"},
        {"an unknown element without one", "other", "<title>ab</title>x", "kkk"},
        {"list items", "li", "<li>ab</li>", "rrr"},
    };
    for (const Case& c : cases) {
        RichEditField& field = monoField();
        attach(field).colored(c.style, kRed);
        ASSERT_TRUE(field.importHtmlText(c.html, true)) << c.name;
        std::string expected = c.colours;
        // A block's closing LF takes the paragraph-end format, whatever it is.
        const std::string got = colours(field);
        for (size_t i = 0; i < expected.size() && i < got.size(); ++i) {
            if (expected[i] == '?')
                expected[i] = got[i];
        }
        EXPECT_EQ(got, expected) << c.name;
    }
}

TEST_F(FieldStyleSheetTest, AStyleDisplayedNoneHidesItsTextAndPlainTextIsReadAsHtml)
{
    RichEditField& field = monoField();
    TestSheet& sheet = attach(field);
    sheet.style("secret").display = TextFormatRecord::kDisplayNone;
    ASSERT_TRUE(field.importHtmlText("a<secret>hidden</secret>b", false));
    EXPECT_EQ(linesOf(field), "a\\n|b") << "the hidden block still ends its paragraph";
    EXPECT_EQ(field.getHtmlOrPlainText(), "a<secret>hidden</secret>b") << "the HTML as set";
}

TEST_F(FieldStyleSheetTest, ASheetMakesAnInputFieldRefuseEditsUntilItIsDetached)
{
    host::InProcessClipboard clipboard;
    host::Clipboard::install(&clipboard);
    clipboard.setPlainText("q", 10);
    RichEditField& field = monoField("multiline");
    field.insertText(u"ab", false);
    field.setSelection(2, 2);
    ASSERT_TRUE(field.isEditable());

    // The field's text, read again as the HTML it exports, is one paragraph.
    attach(field);
    EXPECT_FALSE(field.isEditable());
    const std::string attached = linesOf(field);
    EXPECT_EQ(attached, "ab\\n|");
    field.setSelection(2, 2);
    field.typeChar('x');
    EXPECT_FALSE(field.canPaste());
    EXPECT_FALSE(field.performEditCommand("Paste"));
    field.setSelection(0, 2);
    EXPECT_FALSE(field.canCut());
    EXPECT_TRUE(field.canCopy()) << "selecting and copying stay allowed";
    EXPECT_EQ(linesOf(field), attached);

    field.setStyleSheet(nullptr);
    EXPECT_TRUE(field.isEditable());
    EXPECT_EQ(linesOf(field), attached) << "detaching leaves the text";
    field.setSelection(2, 2);
    field.typeChar('x');
    EXPECT_TRUE(field.performEditCommand("Paste"));
    EXPECT_EQ(linesOf(field), "abxq\\n|");
    host::Clipboard::install(nullptr);
}

TEST_F(FieldStyleSheetTest, ARefreshFormatsTheKeptHtmlByTheCurrentStyles)
{
    RichEditField& field = monoField();
    TestSheet& sheet = attach(field);
    ASSERT_TRUE(field.importHtmlText("<span class='c'>ab</span>", true));
    EXPECT_EQ(colours(field), "kk");
    sheet.colored(".c", kBlue);
    field.refreshStyleSheet();
    EXPECT_EQ(colours(field), "bb");
    EXPECT_EQ(field.getHtmlOrPlainText(), "<span class='c'>ab</span>");
    // The same through the display side's view of the field.
    sheet.colored(".c", kRed);
    static_cast<RichEdit&>(field).reapplyStyleSheet();
    EXPECT_EQ(colours(field), "rr");
    EXPECT_EQ(field.styleSheetObject(), &sheet);
}

TEST_F(FieldStyleSheetTest, AttachingFormatsTheFieldsOwnHtml)
{
    RichEditField& field = monoField();
    // Its export keeps the paragraph, not the span's class; the font's
    // colour written there wins over a style's, its indent does not.
    ASSERT_TRUE(field.importHtmlText("<p><span class='c'>ab</span></p>", true));
    auto sheet = std::make_unique<TestSheet>(player);
    TextFormatRecord& indented = sheet->colored("p", kRed);
    indented.indent = 10;
    indented.setMask |= TextFormatRecord::kIndent;
    field.setStyleSheet(std::move(sheet));
    EXPECT_EQ(field.paraFormatAt(field.charAt(0)->paraFormat).indent, 200);
    EXPECT_EQ(colours(field).substr(0, 2), "kk");
}

class LinkHoverTest : public FieldStyleSheetTest {
protected:
    // Two adjacent links "ab" and "cd", then "e".
    RichEditField& linkedField()
    {
        RichEditField& field = monoField();
        sheet = &attach(field);
        EXPECT_TRUE(field.importHtmlText("<a href='one'>ab</a><a href='two'>cd</a>e", true));
        return field;
    }

    void hover(RichEditField& field, int32_t cell, bool down = false)
    {
        field.updateLinkHover(cell < 0 ? -100000 : linkCellX(cell), kLinkLineY, down);
    }

    TestSheet* sheet = nullptr;
};

TEST_F(LinkHoverTest, TheLinkUnderTheMouseTakesTheHoverOrActiveStyleAndGivesItBack)
{
    RichEditField& field = linkedField();
    sheet->colored("a:hover", kRed);
    sheet->colored("a:active", kBlue);
    struct Step {
        int32_t cell; // -1: outside the field
        bool down;
        const char* colours;
        int32_t state;
        int64_t start, end;
    };
    const Step steps[] = {
        {1, false, "rrkkk", 1, 0, 2},  {0, false, "rrkkk", 1, 0, 2}, {2, false, "kkrrk", 1, 2, 4},
        {3, true, "kkbbk", 2, 2, 4},   {4, false, "kkkkk", 0, -1, -1}, {0, true, "bbkkk", 2, 0, 2},
        {-1, false, "kkkkk", 0, -1, -1},
    };
    for (const Step& s : steps) {
        hover(field, s.cell, s.down);
        EXPECT_EQ(colours(field), s.colours) << s.cell;
        EXPECT_EQ(field.anchorStyle().state, s.state) << s.cell;
        EXPECT_EQ(field.anchorStyle().start, s.start) << s.cell;
        EXPECT_EQ(field.anchorStyle().end, s.end) << s.cell;
    }
}

TEST_F(LinkHoverTest, SettingHtmlDuringAHoverDropsTheStateWithoutWritingStaleCells)
{
    RichEditField& field = linkedField();
    sheet->colored("a:hover", kRed);
    hover(field, 0);
    ASSERT_EQ(colours(field), "rrkkk");
    ASSERT_TRUE(field.importHtmlText("xyz", true));
    EXPECT_EQ(field.anchorStyle().state, 0);
    hover(field, -1);
    EXPECT_EQ(linesOf(field), "xyz");
    EXPECT_EQ(colours(field), "kkk");
}

TEST_F(LinkHoverTest, WithoutAHoverStyleOrASheetTheLinkStaysAsItIs)
{
    RichEditField& field = linkedField();
    hover(field, 0);
    EXPECT_EQ(field.anchorStyle().state, 1) << "the state follows the mouse";
    EXPECT_EQ(colours(field), "kkkkk");

    RichEditField& bare = monoField();
    ASSERT_TRUE(bare.importHtmlText("<a href='one'>ab</a>", true));
    bare.updateLinkHover(linkCellX(0), kLinkLineY, false);
    EXPECT_EQ(colours(bare), "kk");
}

TEST_F(LinkHoverTest, AHoverStyleThatChangesTheSizeIsLaidOutAndTakenBack)
{
    RichEditField& field = linkedField();
    TextFormatRecord& big = sheet->style("a:hover");
    big.size = 24;
    big.setMask |= TextFormatRecord::kSize;
    const int32_t width = field.textWidth();
    hover(field, 0);
    EXPECT_EQ(formatAt(field, 0).size, -480);
    EXPECT_GT(field.textWidth(), width);
    hover(field, -1);
    EXPECT_EQ(formatAt(field, 0).size, -240);
    EXPECT_EQ(field.textWidth(), width);
}

} // namespace
} // namespace coreplayer::test
