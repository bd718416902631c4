// The native editing of a stage's input field: a real field of a described
// movie, the native control the user types into, and a host that records
// what reaches the player.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ime/SoftKeyboardController.h"
#include "platform/ios/textedit/TextEditController.h"
#include "tests/player/text/field/FieldTestSupport.h"

namespace coreplayer::test {
namespace {

// Plays the player's side of the editing session. It answers the controller's questions from plain
// fields that a test sets beforehand, and keeps what the controller reports in counters and
// vectors that the test compares afterwards. The fixture builds the controller on this host and
// then hands it back through a pointer, because the Enter callback calls into the controller
// again.
class RecordingHost : public vyr::TextEditHost {
public:
    RichEditField* focusedField() override { return focused; }
    bool fullScreenWithoutInteraction() override { return fullScreenNoInteraction; }
    // Runs the work at once, before returning. With refuse set the work is dropped and the caller
    // gets false, so the field keeps its text.
    bool guarded(const std::function<void()>& work) override
    {
        if (refuse)
            return false;
        work();
        return true;
    }
    // Counts the question even when the answer is to prevent, so a test can tell a session that
    // was asked about and turned down (1) from one that never got this far (0).
    bool softKeyboardActivating() override
    {
        ++activating;
        return prevent;
    }
    void softKeyboardActivated(const SRECT& keyboard) override { activated.push_back(keyboard); }
    void softKeyboardDeactivated(int32_t trigger) override { deactivated.push_back(trigger); }
    // Stores a copy of the whole text at the time of the call, not the piece just typed: "hi"
    // followed by "!" leaves "hi" and "hi!".
    void textChanged(RichEditField& field) override { changes.push_back(field.copyText(0, field.textLength(), u'\n')); }
    void markDirty(RichEditField&) override { ++dirty; }
    void enterPressedAndFocusCleared() override
    {
        ++enters;
        // The view lets the keyboard go once the focus is gone.
        focused = nullptr;
        // Re-enters the controller from inside its own callback. The focus must already be null
        // here, so that the controller finds no focused field while it closes.
        if (controller)
            controller->showSoftKeyboard(false);
    }
    void scrollRectIntoView(const host::ViewRect& rect, const host::ViewRect& visible) override
    {
        scrolls.emplace_back(rect, visible);
    }
    bool isReorienting() override { return false; }
    vyr::EditorScreen screen() override { return {}; }

    RichEditField* focused = nullptr;
    vyr::TextEditController* controller = nullptr;
    bool fullScreenNoInteraction = false;
    bool refuse = false;
    bool prevent = false;
    int32_t activating = 0;
    std::vector<SRECT> activated;
    std::vector<int32_t> deactivated;
    std::vector<std::u16string> changes;
    int32_t dirty = 0;
    int32_t enters = 0;
    // Each pair holds the rectangle to show first, then the area left visible; the tests read the
    // second.
    std::vector<std::pair<host::ViewRect, host::ViewRect>> scrolls;
};

// The controller is built from the host, stage view, keyboard and panning flag, so it is declared
// after them and is destroyed before them.
class TextEditControllerTest : public FieldFixture {
protected:
    void SetUp() override
    {
        FieldFixture::SetUp();
        // The panning flag is read here, so a derived fixture has to change it before calling this
        // SetUp.
        controller = std::make_unique<vyr::TextEditController>(host, stageView, &keyboard, panning);
        host.controller = controller.get();
    }
    void TearDown() override
    {
        // The controller goes first, while the base fixture that the placed fields come from still
        // stands.
        controller.reset();
        FieldFixture::TearDown();
    }

    // Places a field of 4000 by 400 twips, which is 200 by 20 pixels, and gives it the focus,
    // since a session edits the focused field. The options are appended as they are, so they need
    // a leading space, as in " multiline".
    RichEditField& inputField(const std::string& options = "")
    {
        RichEditField& field = placedField(monoFont() + "edit_text 2 bounds 0 4000 0 400 font 1 height 240" + options);
        host.focused = &field;
        return field;
    }
    // Looks up the first responder afresh on each call and dereferences it unchecked, so it may be
    // used only while a session is open. Tests that look at the control after the end keep a
    // reference or ask the controller.
    host::UITextControl& editor() { return *host::UITextControl::firstResponder(); }
    static std::u16string textOf(RichEditField& field) { return field.copyText(0, field.textLength(), u'\n'); }

    RecordingHost host;
    host::UIView stageView{host::ViewRect{0, 0, 320, 480}};
    host::SoftKeyboardController keyboard{true};
    bool panning = true;
    std::unique_ptr<vyr::TextEditController> controller;
};

TEST_F(TextEditControllerTest, NoSessionInFullScreenWithoutInteractionOrWhenActivatingIsPrevented)
{
    RichEditField& field = inputField();
    host.fullScreenNoInteraction = true;
    EXPECT_FALSE(controller->showSoftKeyboard(true));
    EXPECT_EQ(host.activating, 0);
    host.fullScreenNoInteraction = false;
    host.prevent = true;
    // The result is true although no session opens, unlike the full-screen case above, so the
    // return value alone does not tell whether editing began.
    EXPECT_TRUE(controller->showSoftKeyboard(true));
    EXPECT_EQ(host.activating, 1);
    EXPECT_FALSE(keyboard.shown()) << "a prevented activating keeps the keyboard down";
    EXPECT_EQ(host::UITextControl::firstResponder(), nullptr);
    EXPECT_EQ(controller->editedField(), nullptr);
    EXPECT_FALSE(field.flags() & RichEditField::kNoRedrawOnEdit);
}

TEST_F(TextEditControllerTest, ASessionSetsAndClearsTheNativeEditingFlagAndTellsTheKeyboard)
{
    RichEditField& field = inputField();
    setText(field, u"ab");
    ASSERT_TRUE(controller->showSoftKeyboard(true));
    ASSERT_NE(host::UITextControl::firstResponder(), nullptr);
    EXPECT_EQ(editor().kind(), host::UITextControl::kField);
    EXPECT_EQ(editor().text(), u"ab") << "the editor starts with the field's text";
    EXPECT_FALSE(editor().hidden());
    EXPECT_TRUE(field.flags() & RichEditField::kNoRedrawOnEdit);
    EXPECT_TRUE(keyboard.shown());
    EXPECT_TRUE(controller->isKeyboardActive());
    ASSERT_EQ(host.activated.size(), 1u);
    EXPECT_EQ(host.activated[0].xmin, 0);
    EXPECT_EQ(host.activated[0].ymax, 480) << "the keyboard lies along the stage view's bottom";
    EXPECT_TRUE(controller->isTouchPointInsideSoftKeyboardViewArea(10, 479));
    EXPECT_FALSE(controller->isTouchPointInsideSoftKeyboardViewArea(10, 0));
    EXPECT_TRUE(controller->editTextNeedsNewGlobalBounds(&field));
    // The field moves on the stage (twips): the editor follows it.
    const host::ViewRect before = editor().frame();
    // The left edge goes from 0 to 2000 twips and the top from 0 to 1000; at 20 twips a pixel the
    // editor moves by 100 and 50 pixels.
    controller->onEditTextGlobalBoundsChanged(&field, SRECT{2000, 6000, 1000, 1400});
    EXPECT_EQ(editor().frame().x, before.x + 100);
    EXPECT_EQ(editor().frame().y, before.y + 50);

    host.focused = nullptr;
    EXPECT_TRUE(controller->showSoftKeyboard(false));
    EXPECT_FALSE(field.flags() & RichEditField::kNoRedrawOnEdit);
    EXPECT_TRUE(controller->textField()->hidden());
    EXPECT_FALSE(controller->isKeyboardActive());
    // Closing by request reports trigger 0; Return in a single-line field reports 1.
    EXPECT_EQ(host.deactivated, std::vector<int32_t>{0});
    EXPECT_FALSE(controller->isTouchPointInsideSoftKeyboardViewArea(10, 479)) << "hidden: no touch is inside";
    EXPECT_FALSE(controller->editTextNeedsNewGlobalBounds(&field));
}

TEST_F(TextEditControllerTest, EachChangePushesTheWholeTextAndChangeFiresOnlyWhenTheExportDiffers)
{
    RichEditField& field = inputField();
    ASSERT_TRUE(controller->showSoftKeyboard(true));
    editor().insertText(u"hi");
    EXPECT_EQ(textOf(field), u"hi");
    editor().insertText(u"!");
    EXPECT_EQ(textOf(field), u"hi!");
    EXPECT_EQ(host.changes, (std::vector<std::u16string>{u"hi", u"hi!"}));
    // The same text again: pushed, but the export did not change.
    editor().setSelectedRange({0, 1});
    // The range is a start and a length, so {0, 1} selects the "h" and replaces it with itself.
    editor().insertText(u"h");
    EXPECT_EQ(textOf(field), u"hi!");
    EXPECT_EQ(host.changes.size(), 2u);
    // A refused entry changes nothing.
    host.refuse = true;
    editor().insertText(u"x");
    EXPECT_EQ(textOf(field), u"hi!");
}

TEST_F(TextEditControllerTest, AFieldThatGoesMidSessionTakesNoWrites)
{
    inputField();
    ASSERT_TRUE(controller->showSoftKeyboard(true));
    // The reference is taken now because the control stops being edited below, when editor() can
    // no longer be relied on.
    host::UITextControl& single = editor();
    ASSERT_NE(lastNode, nullptr);
    // Its node leaves with the field it held; the editor is still up.
    lastNode->destroy();
    single.insertText(u"x");
    EXPECT_EQ(single.text(), u"") << "nothing may be typed for a field that is gone";
    EXPECT_TRUE(host.changes.empty());
    // Return for a field that is gone ends the session without telling the host of an Enter.
    single.pressReturn();
    EXPECT_EQ(host.enters, 0);
    EXPECT_TRUE(single.hidden());
    EXPECT_EQ(controller->editedField(), nullptr);
}

TEST_F(TextEditControllerTest, MaxCharsAndRestrictFilterWhatTheUserTypes)
{
    RichEditField& field = inputField(" multiline");
    field.setMaxChars(5);
    setText(field, u"abcde");
    ASSERT_TRUE(controller->showSoftKeyboard(true));
    ASSERT_EQ(editor().kind(), host::UITextControl::kTextView);
    editor().setSelectedRange({5, 0});
    editor().insertText(u"f");
    EXPECT_EQ(editor().text(), u"abcde") << "a full field refuses typing";
    editor().setSelectedRange({1, 1});
    // One character goes and one comes, 5 - 1 + 1 = 5, which still fits the limit; the "f" above
    // would have made 6.
    editor().insertText(u"z");
    EXPECT_EQ(editor().text(), u"azcde") << "a replacement keeps the count";
    EXPECT_EQ(textOf(field), u"azcde");

    // Zero lifts the limit: the text grows to seven characters below.
    field.setMaxChars(0);
    const std::u16string lower = u"a-z";
    field.setRestrict(&lower);
    controller->showSoftKeyboard(false);
    host.focused = &field;
    ASSERT_TRUE(controller->showSoftKeyboard(true));
    editor().setSelectedRange({5, 0});
    editor().insertText(u"A");
    editor().insertText(u"\n");
    editor().insertText(u"1");
    // An insertion is taken or refused as a whole: "b" alone would match a-z, but the "2" keeps
    // both out.
    editor().insertText(u"b2");
    EXPECT_EQ(editor().text(), u"azcdeA\n") << "its other case and line breaks pass, digits do not";
}

TEST_F(TextEditControllerTest, ReturnInASingleLineFieldPressesEnterClearsTheFocusAndEndsAsUserTriggered)
{
    RichEditField& field = inputField();
    ASSERT_TRUE(controller->showSoftKeyboard(true));
    editor().insertText(u"go");
    host::UITextControl& single = editor();
    // Return reaches the host, which clears the focus and closes the keyboard from within the
    // callback, so the session is over when this call returns.
    single.pressReturn();
    EXPECT_EQ(host.enters, 1);
    EXPECT_EQ(textOf(field), u"go");
    EXPECT_FALSE(single.isFirstResponder());
    EXPECT_TRUE(single.hidden());
    EXPECT_FALSE(field.flags() & RichEditField::kNoRedrawOnEdit);
    EXPECT_EQ(host.deactivated, std::vector<int32_t>{1});
    EXPECT_EQ(controller->editedField(), nullptr);
}

TEST_F(TextEditControllerTest, TheSelectionIsMirroredBothWaysWithoutEcho)
{
    RichEditField& field = inputField(" multiline");
    setText(field, u"hello");
    field.setSelection(1, 3);
    ASSERT_TRUE(controller->showSoftKeyboard(true));
    // The field holds start and end, the control start and length: 1 to 3 becomes {1, 2}, and {2,
    // 3} below becomes 2 to 5.
    EXPECT_EQ(editor().selectedRange(), (host::UITextControl::Range{1, 2}));
    editor().setSelectedRange({2, 3});
    EXPECT_EQ(field.selStart(), 2);
    EXPECT_EQ(field.selEnd(), 5);
    // Script moves the field's selection: the text view follows, clamped.
    field.setSelection(0, 1);
    controller->onEditTextSelectionChanged(&field, false);
    EXPECT_EQ(editor().selectedRange(), (host::UITextControl::Range{0, 1}));
    // The controller's own restoring is not echoed.
    field.setSelection(4, 4);
    // The field now stands at 4 while the editor holds {0, 1}, so an echo would show as a changed
    // range.
    controller->onEditTextSelectionChanged(&field, true);
    EXPECT_EQ(editor().selectedRange(), (host::UITextControl::Range{0, 1}));
}

TEST_F(TextEditControllerTest, TheStagePansForTheKeyboardAndBack)
{
    inputField();
    ASSERT_TRUE(controller->showSoftKeyboard(true));
    ASSERT_FALSE(host.scrolls.empty());
    const host::ViewRect visible = host.scrolls.front().second;
    // This comes down to the keyboard's top edge: one starting at y 300 would be 180 high and
    // leave 300 visible.
    EXPECT_EQ(visible.height, 480 - (480 - host.activated[0].ymin)) << "the part above the keyboard";
    host.focused = nullptr;
    controller->showSoftKeyboard(false);
    EXPECT_EQ(host.scrolls.back().second, stageView.bounds()) << "panned back";
}

class NoPanningTest : public TextEditControllerTest {
protected:
    void SetUp() override
    {
        // Must come before the base SetUp, which passes the flag to the controller.
        panning = false;
        TextEditControllerTest::SetUp();
    }
};

TEST_F(NoPanningTest, TheBehaviourNoneNeverPans)
{
    inputField();
    ASSERT_TRUE(controller->showSoftKeyboard(true));
    host.focused = nullptr;
    controller->showSoftKeyboard(false);
    // Covers both opening and closing, as neither may scroll.
    EXPECT_TRUE(host.scrolls.empty());
    EXPECT_EQ(host.activated.size(), 1u) << "the keyboard is still told";
}

} // namespace
} // namespace coreplayer::test
