// The links of a placed field with a style sheet take the sheet's hover
// style while the view's pointer is over them and its active style while
// the button is held there, from the view's own pointer events.

#include <optional>
#include <string>

#include "api/ApiIndices.h"
#include "api/text/TextFieldObject.h"
#include "player/display/DisplayList.h"
#include "player/display/PlatformView.h"
#include "player/display/RichEdit.h"
#include "player/display/SObject.h"
#include "player/text/field/RichEditField.h"
#include "player/view/View.h"
#include "tests/api/EventTestSupport.h"
#include "tests/player/display/NodeLookup.h"
#include "vm/gc/AllocationRefusal.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// A font of one advance, half its height, for every letter.
std::string halfWidthFont()
{
    std::string font = "font 1 version 3 name \"M\" layout ascent 16384 descent 4096\n";
    for (int code = 'a'; code <= 'z'; ++code)
        font += "  glyph " + std::to_string(code) + " advance 10240\n";
    return font + "end\n";
}

// The stage's window, as large as the movie's stage.
class StageWindow final : public PlatformView {
public:
    PlatformBitmap* platformBitmap() override { return nullptr; }
    SRECT contentRect() const override { return SRECT{0, 550, 0, 400}; }
};

class LinkHoverApiTest : public EventApiFixture {
protected:
    // The shell installs the field engine for edit texts; the tests do as it does.
    void SetUp() override
    {
        RichEdit::installFactory(RichEditField::createFor);
        EventApiFixture::SetUp();
        // Two adjacent links "ab" and "cd", then "e", 12 pixels high.
        loadMovie(halfWidthFont()
                  + "edit_text 2 bounds 0 4000 0 2000 font 1 height 240 outlines html multiline "
                    "text \"<a href='one'>ab</a><a href='two'>cd</a>e\"\nabc data "
                  + hexOperand(block.stub()) + "\nframe\nplace 2 depth 1 name \"links\"\nframe\n");
        ASSERT_NO_FATAL_FAILURE(showSecondFrame());
        SObject* node = childNamed(root, "links");
        ASSERT_NE(node, nullptr);
        field = static_cast<razuvez::VmObject*>(node->getScriptObject())->toAtom();
        // Pixels of the view map to the field's twips through the stage.
        movie->displayList()->setRootMovie(movie);
        movie->displayList()->attachView(&window);
        movie->displayList()->applyViewResize(DisplayList::kResizeOnly);
        player->frameTimer().movieRunning = true;
        view.emplace(player, movie->displayList());
    }
    void TearDown() override
    {
        view.reset();
        movie->displayList()->attachView(nullptr);
        EventApiFixture::TearDown();
        RichEdit::installFactory(nullptr);
    }

    void attachSheet(const char* css)
    {
        const RaisedError error = raised([&] {
            razuvez::VmObject* sheetClass = toplevel->apiClass(classes::zephyl_text_StyleSheet);
            Atom argv[1] = {sheetClass->toAtom()};
            const Atom sheet = sheetClass->construct(0, argv);
            call(sheet, "parseCSS", {core->internCString(css)->toAtom()});
            toplevel->setPublicProperty(field, core->internCString("styleSheet"), sheet);
        });
        ASSERT_FALSE(error.raised) << error.text;
    }

    // Each character's colour, line breaks left out: 'r' red, 'b' blue,
    // 'k' black, '?' another.
    std::string colours()
    {
        RichEditField& shown = *static_cast<TextFieldObject*>(razuvez::atomObject(field))->field();
        std::string out;
        for (int64_t i = 0; i < shown.textLength(); ++i) {
            const EChar& cell = *shown.charAt(i);
            if (cell.code == '\r' || cell.code == '\n')
                continue;
            const uint32_t color = shown.charFormatAt(cell.charFormat).color & 0xffffff;
            out += color == 0xff0000 ? 'r' : color == 0x0000ff ? 'b' : color == 0 ? 'k' : '?';
        }
        return out;
    }

    // The middle of character i, in the view's pixels: the text starts
    // after the field's 2-pixel gutter, each character 6 pixels wide.
    static int32_t charX(int32_t i) { return 2 + 6 * i + 3; }
    static constexpr int32_t kLineY = 8;

    Atom field = razuvez::undefinedAtom;
    StageWindow window;
    std::optional<View> view;
};

TEST_F(LinkHoverApiTest, TheLinkUnderThePointerIsStyledWhileItIsThere)
{
    attachSheet("a:hover { color: #FF0000 } a:active { color: #0000FF }");
    ASSERT_EQ(colours(), "kkkkk");
    enum Act { kMove, kPress, kRelease };
    struct Step {
        Act act;
        int32_t cell; // -1: beside the field
        const char* colours;
    };
    const Step steps[] = {
        {kMove, 1, "rrkkk"},  {kMove, 2, "kkrrk"},    {kPress, 3, "kkbbk"}, {kRelease, 3, "kkrrk"},
        {kMove, 4, "kkkkk"},  {kPress, 0, "bbkkk"},   {kRelease, 0, "rrkkk"}, {kMove, -1, "kkkkk"},
    };
    for (const Step& s : steps) {
        const int32_t x = s.cell < 0 ? 300 : charX(s.cell);
        const RaisedError error = raised([&] {
            if (s.act == kMove)
                view->handleMouseMove(x, kLineY, false, false);
            else if (s.act == kPress)
                view->handleMouseDown(x, kLineY, 1);
            else
                view->handleMouseUp(x, kLineY, 1);
        });
        ASSERT_FALSE(error.raised) << error.text;
        EXPECT_EQ(colours(), s.colours) << s.act << " at " << s.cell;
    }
}

// A link whose cells cannot be kept for giving back is left as it is
// rather than styled for good; once memory is there again it is styled
// while the pointer is on it.
bool refuseTwoCells(size_t size) { return size == 2 * sizeof(EChar); }

TEST_F(LinkHoverApiTest, ALinkWhoseCellsCannotBeKeptStaysUnstyled)
{
    attachSheet("a:hover { color: #FF0000 }");
    struct Refusal {
        Refusal() { TVgc::setAllocationRefusal(refuseTwoCells); }
        ~Refusal() { TVgc::setAllocationRefusal(nullptr); }
    };
    const struct {
        bool refused;
        int32_t cell; // -1: beside the field
        const char* colours;
    } steps[] = {
        {true, 1, "kkkkk"},
        {true, -1, "kkkkk"},
        {false, 1, "rrkkk"},
        {false, -1, "kkkkk"},
    };
    for (const auto& s : steps) {
        std::optional<Refusal> refusal;
        if (s.refused)
            refusal.emplace();
        const RaisedError error = raised([&] { view->handleMouseMove(s.cell < 0 ? 300 : charX(s.cell), kLineY, false, false); });
        ASSERT_FALSE(error.raised) << error.text;
        EXPECT_EQ(colours(), s.colours) << (s.refused ? "refused " : "") << s.cell;
    }
}

TEST_F(LinkHoverApiTest, NewHtmlDuringAHoverDropsItAndAFieldWithoutASheetIsNeverStyled)
{
    view->handleMouseMove(charX(0), kLineY, false, false);
    EXPECT_EQ(colours(), "kkkkk") << "no sheet, no hover";

    attachSheet("a:hover { color: #FF0000 }");
    view->handleMouseMove(charX(1), kLineY, false, false);
    ASSERT_EQ(colours(), "rrkkk");
    const RaisedError error = raised([&] {
        toplevel->setPublicProperty(field, core->internCString("htmlText"),
                                    core->internCString("<a href='x'>xyz</a>")->toAtom());
    });
    ASSERT_FALSE(error.raised) << error.text;
    EXPECT_EQ(colours(), "kkk");
    view->handleMouseMove(300, kLineY, false, false);
    EXPECT_EQ(colours(), "kkk") << "nothing stale is written back";
}

} // namespace
} // namespace coreplayer::api
