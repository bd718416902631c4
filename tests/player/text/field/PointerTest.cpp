// Pointer input through a window with the phone's answers (selection left
// to the field, releases accepted) or one that owns selection: clicks,
// double and triple clicks, drags across surrogate pairs, scrolling by
// dragging and by holding the pointer outside, and links.

#include <gtest/gtest.h>

#include "FieldEditDoubles.h"
#include "FieldTestSupport.h"
#include "host/mach/MachClock.h"
#include "player/core/net/URLRequest.h"

namespace coreplayer::test {
namespace {

// Sends presses, drags and releases to a RichEditField at computed points and checks the
// selection, the scroll position or what a link did. monoText builds the field and attaches the
// fixture's TestWindow, whose owns flag decides whether the caret moves at the press or waits for
// the release. LinkTest reuses that set-up with a link as the field's text and a recorder for the
// events it dispatches. Presses carry the click count, while drags and releases pass 0.
constexpr int32_t kPress = FieldPointerEvent::kPress;
constexpr int32_t kDrag = FieldPointerEvent::kDrag;
constexpr int32_t kRelease = FieldPointerEvent::kRelease;

// The x of a point inside cell i of the monospaced font, left of its middle.
int32_t cellX(int32_t i) { return 120 * i + 10; }
constexpr int32_t kLine0Y = 100;

class ManualClock : public host::MachClock {
public:
    // Counts nanoseconds under the 1/1 timebase, so a millisecond is 1000000 units and time stands
    // still until a test moves nowMs.
    uint64_t absoluteTime() const override { return nowMs * 1000000; }
    host::MachTimebase timebase() const override { return {1, 1}; }
    uint64_t nowMs = 1000000;
};

class PointerTest : public FieldFixture {
protected:
    // Sizes are in twips, so the default width holds 33 cells of 120. The caret goes back to 0
    // after the insertion, which lets a test tell a placed caret from the starting one.
    RichEditField& monoText(const std::u16string& text, const std::string& options = "multiline", int32_t width = 4000,
                            int32_t height = 2000)
    {
        RichEditField& field = placedField(monoFont() + "edit_text 2 bounds 0 " + std::to_string(width) + " 0 "
                                           + std::to_string(height) + " font 1 height 240 outlines " + options);
        field.insertText(text, false);
        field.setSelection(0, 0);
        field.setInputHost(&window);
        return field;
    }

    static void click(RichEditField& field, int32_t x, int32_t y, int32_t count = 1)
    {
        field.onMouse(x, y, kPress, count);
        field.onMouse(x, y, kRelease, 0);
    }

    TestWindow window;
};

TEST_F(PointerTest, ASinglePressPlacesTheCaretAtRelease)
{
    RichEditField& field = monoText(u"abcdef");
    field.onMouse(cellX(2), kLine0Y, kPress, 1);
    EXPECT_EQ(field.selEnd(), 0) << "nothing moves before the release";
    field.onMouse(cellX(2), kLine0Y, kRelease, 0);
    EXPECT_EQ(field.selStart(), 2);
    EXPECT_EQ(field.selEnd(), 2);
}

TEST_F(PointerTest, AWindowThatOwnsSelectionPlacesTheCaretAtThePress)
{
    window.owns = true;
    RichEditField& field = monoText(u"abcdef");
    field.onMouse(cellX(4), kLine0Y, kPress, 1);
    EXPECT_EQ(field.selEnd(), 4);
}

TEST_F(PointerTest, APressInsideASelectionCollapsesItAtRelease)
{
    RichEditField& field = monoText(u"abcdef");
    field.setSelection(1, 5);
    field.onMouse(cellX(3), kLine0Y, kPress, 1);
    EXPECT_EQ(field.selStart(), 1) << "the release decides";
    field.onMouse(cellX(3), kLine0Y, kRelease, 0);
    EXPECT_EQ(field.selStart(), 3);
    EXPECT_EQ(field.selEnd(), 3);
}

TEST_F(PointerTest, DoubleAndTripleClicksSelectWordAndParagraph)
{
    struct Case {
        int32_t clicks;
        int64_t start, end;
    };
    // A word's end steps past a line break, as past any break but a space
    // or hyphen.
    for (const Case& c : {Case{2, 6, 12}, Case{3, 0, 11}}) {
        // Cell 8 is the 'r' of "world", whose letters are 6 to 10 with the break at 11. Two clicks
        // end at 12 and take the break in; three clicks end at 11, just before it.
        RichEditField& field = monoText(u"hello world\rnext");
        click(field, cellX(8), kLine0Y, c.clicks);
        EXPECT_EQ(field.selStart(), c.start) << c.clicks;
        EXPECT_EQ(field.selEnd(), c.end) << c.clicks;
    }
}

TEST_F(PointerTest, APasswordFieldSelectsAllOnADoubleClick)
{
    RichEditField& field = monoText(u"ab cd", "password");
    click(field, cellX(0), kLine0Y, 2);
    EXPECT_EQ(field.selStart(), 0);
    EXPECT_EQ(field.selEnd(), 5);
}

TEST_F(PointerTest, DragsEndOnTheFarSideOfASurrogatePair)
{
    // 'a' 240 twips, each half of the pair 60: the pair's halves meet at
    // 540, and 545 falls between them.
    const std::string font = "font 1 version 3 name \"P\" language 0 wide_codes layout ascent 16384 descent 4096\n"
                             "  glyph 97 advance 20480\n  glyph 55357 advance 5120\n  glyph 56832 advance 5120\nend\n";
    struct Case {
        int32_t pressX;
        int64_t start, end;
    };
    // The pair is units 2 and 3, and the drag to 545 points at index 3, between them. Pressed at
    // 50 the drag starts from 0 and ends after the pair, at 4; pressed at 1070 it starts from 6
    // and ends before it, at 2. The backward drag is why the checks take min and max.
    for (const Case& c : {Case{50, 0, 4}, Case{1070, 2, 6}}) {
        window.owns = true;
        RichEditField& field = placedField(font + "edit_text 2 bounds 0 4000 0 2000 font 1 height 240 outlines multiline");
        field.insertText(u"aa\U0001F600aa", false);
        field.setInputHost(&window);
        field.onMouse(c.pressX, kLine0Y, kPress, 1);
        field.onMouse(545, kLine0Y, kDrag, 0);
        EXPECT_EQ(std::min(field.selStart(), field.selEnd()), c.start) << c.pressX;
        EXPECT_EQ(std::max(field.selStart(), field.selEnd()), c.end) << c.pressX;
    }
}

TEST_F(PointerTest, DraggingScrollsALineAndSixteenUnitsSideways)
{
    std::u16string text;
    for (int i = 0; i < 10; ++i)
        text += std::u16string(40, u'a') + u'\r';
    RichEditField& field = monoText(text, "multiline", 1240, 800);
    field.setScrollV(3);
    ASSERT_EQ(field.scrollV(), 3);
    field.setSelection(3 * 41 + 2, 3 * 41 + 2);
    field.onMouse(200, 300, kPress, 1);
    field.onMouse(200, 300 + 241, kDrag, 0);
    EXPECT_EQ(field.scrollV(), 2) << "a pointer a line lower shows the line above";
    EXPECT_EQ(field.selEnd(), 2 * 41 + 2) << "the caret follows by a line";
    // Sideways steps are measured from the x of the last step, not from the press. Moving from 200
    // to 194 is 6 units and scrolls; 190 is only 4 from 194 and does not; 220 is 26 the other way
    // and scrolls back.
    field.onMouse(200 - 6, 300 + 241, kDrag, 0);
    EXPECT_EQ(field.scrollH(), 16);
    field.onMouse(200 - 10, 300 + 241, kDrag, 0);
    EXPECT_EQ(field.scrollH(), 16) << "within 5 units of the last step";
    field.onMouse(200 + 20, 300 + 241, kDrag, 0);
    EXPECT_EQ(field.scrollH(), 0);
}

TEST_F(PointerTest, AutoScrollStepsAtMostEvery100Milliseconds)
{
    ManualClock clock;
    host::MachClock::install(&clock);
    window.owns = true;
    std::u16string text;
    for (int i = 0; i < 10; ++i)
        text += u"ab\r";
    RichEditField& field = monoText(text, "multiline", 4000, 600);
    field.onMouse(cellX(0), kLine0Y, kPress, 1);
    field.onMouse(cellX(1), 900, kDrag, 0);
    // Read after the drag to 900, below the field's 600, so that any scrolling by the drag itself
    // is not counted as a tick's.
    const int32_t scrolled = field.scrollV();
    field.autoScrollTick();
    EXPECT_EQ(field.scrollV(), scrolled + 1);
    clock.nowMs += 99;
    field.autoScrollTick();
    EXPECT_EQ(field.scrollV(), scrolled + 1);
    clock.nowMs += 1;
    field.autoScrollTick();
    EXPECT_EQ(field.scrollV(), scrolled + 2);
    field.onMouse(cellX(1), kLine0Y, kDrag, 0);
    clock.nowMs += 500;
    field.autoScrollTick();
    EXPECT_EQ(field.scrollV(), scrolled + 2) << "nothing while the pointer is inside";
    // The installed clock is a local of this test, so it must be uninstalled before it goes out of
    // scope. An ASSERT added above would return early on failure and skip this.
    host::MachClock::install(nullptr);
}

class LinkTest : public PointerTest {
protected:
    RichEditField& linked(const std::string& url, const std::string& target = "")
    {
        RichEditField& field = monoText(u"");
        field.setFlags(field.flags() | RichEditField::kHtml);
        // The link belongs to the character format, so it has to be set before the insertion for
        // the new text to carry it.
        field.charFormat.setUrl(url, true);
        field.charFormat.setTarget(target);
        field.insertText(u"link", false);
        field.setSelection(0, 0);
        field.setScriptEvents(&script);
        return field;
    }

    RecordingScriptEvents script;
};

TEST_F(LinkTest, AnEventLinkDispatchesItsTextAndQueuesNothing)
{
    RichEditField& field = linked(" EVENT:hello");
    click(field, cellX(1), kLine0Y);
    ASSERT_EQ(script.heard.size(), 1u);
    EXPECT_EQ(script.heard[0].type, "link");
    EXPECT_EQ(script.heard[0].text, u"hello");
    EXPECT_EQ(player->urlRequests().head(), nullptr);
}

TEST_F(LinkTest, ALinkIsFollowedOnlyWhenTheReleaseIsNearThePress)
{
    struct Case {
        int32_t dx, dy;
        bool followed;
    };
    // A distance of 4 on both axes still counts as near, while 5 on either one alone does not.
    for (const Case& c : {Case{4, -4, true}, Case{5, 0, false}, Case{0, 5, false}}) {
        RichEditField& field = linked("event:x");
        field.onMouse(cellX(1), kLine0Y, kPress, 1);
        field.onMouse(cellX(1) + c.dx, kLine0Y + c.dy, kRelease, 0);
        EXPECT_EQ(script.heard.size(), c.followed ? 1u : 0u) << c.dx << "," << c.dy;
        // The cases share one recorder, so the event of the followed case would otherwise be
        // counted in the next, which expects none.
        script.heard.clear();
    }
}

TEST_F(LinkTest, OtherLinksQueueANavigation)
{
    struct Case {
        const char* target;
        const char* queued;
    };
    for (const Case& c : {Case{"", "_self"}, Case{"_blank", "_blank"}}) {
        RichEditField& field = linked("http://example.org/a", c.target);
        click(field, cellX(0), kLine0Y);
        const URLRequest* request = player->urlRequests().head();
        ASSERT_NE(request, nullptr) << c.target;
        EXPECT_EQ(request->url, "http://example.org/a");
        EXPECT_EQ(request->target, c.queued);
        // The next case reads the head of the same queue, so this request must be gone by then.
        player->doUrlRequests(true);
    }
}

TEST_F(LinkTest, APlainFieldHasNoLinks)
{
    RichEditField& field = linked("event:x");
    field.setFlags(field.flags() & ~uint32_t(RichEditField::kHtml));
    click(field, cellX(1), kLine0Y);
    EXPECT_TRUE(script.heard.empty());
}

} // namespace
} // namespace coreplayer::test
