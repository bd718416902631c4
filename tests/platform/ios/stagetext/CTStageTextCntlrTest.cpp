/*
 * Tests the controller of a native text control against a fake owner and host-side text views,
 * keyboard and stage view. The owner answers the controller's questions from fields the tests set
 * and logs its notifications as strings. A test sets those fields, acts on the controller, the
 * text view or the keyboard, and compares the log or the view's state. Whole sequences are
 * compared, so the order of notifications matters, and tests clear the log where earlier entries
 * would get in the way. Building another control destroys the one before, so references to it end
 * there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "host/uikit/UITextControl.h"
#include "platform/ios/stagetext/CTStageTextCntlr.h"

namespace vyr::test {
namespace {

// The plain queries leave no entry in calls, so an expected log holds just the notifications and
// the two questions whose answer can prevent something.
class RecordingOwner : public StageTextControlOwner {
public:
    int32_t getMaxChars() override { return maxChars; }
    bool compatibilitySwitch(int32_t bit) override { return switches.count(bit) > 0; }
    bool keyboardActive() override { return keyboardUp; }
    bool fullScreenWithoutInteraction() override { return fullScreenLocked; }
    bool softKeyboardActivating() override
    {
        calls.push_back("softKeyboardActivating");
        return preventActivating;
    }
    void didBeginEditing() override { calls.push_back("focusIn"); }
    void didEndEditing() override { calls.push_back("focusOut"); }
    void textDidChange() override { calls.push_back("change"); }
    bool returnKeyPressed() override
    {
        calls.push_back("return");
        return preventReturn;
    }
    void softKeyboardDidShow(const coreplayer::SRECT& k) override
    {
        // The order is xmin, xmax, ymin, ymax, so "activate 0 750 902 1334" is a rectangle from
        // (0, 902) to (750, 1334).
        calls.push_back("activate " + std::to_string(k.xmin) + " " + std::to_string(k.xmax) + " " +
                        std::to_string(k.ymin) + " " + std::to_string(k.ymax));
    }
    void softKeyboardDidHide(int32_t triggerType) override
    {
        calls.push_back("deactivate " + std::to_string(triggerType));
    }
    void scrollRectIntoView(const host::ViewRect& field, const host::ViewRect& visible) override
    {
        const auto text = [](const host::ViewRect& r) {
            return std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + "," + std::to_string(int(r.width)) +
                   "," + std::to_string(int(r.height));
        };
        calls.push_back("scroll " + text(field) + " in " + text(visible));
    }
    bool isReorienting() override { return reorienting; }
    double screenScale() override { return 2; }

    int32_t maxChars = 0;
    std::set<int32_t> switches;
    bool keyboardUp = false;
    bool fullScreenLocked = false;
    bool preventActivating = false;
    bool preventReturn = false;
    bool reorienting = false;
    std::vector<std::string> calls;
};

class CTStageTextCntlrTest : public ::testing::Test {
protected:
    CTStageTextCntlr& control(bool multiline = false, host::SoftKeyboardController* keyboard = nullptr,
                              bool panning = true)
    {
        // Assigning alone would build the new controller while the old one still lived; resetting
        // first means the owner and keyboard serve one controller at a time.
        made.reset();
        made = std::make_unique<CTStageTextCntlr>(owner, multiline, keyboard, panning);
        return *made;
    }

    // On the stage, its viewport near the bottom of the 480-point stage view.
    CTStageTextCntlr& onStage(host::SoftKeyboardController* keyboard, bool panning = true)
    {
        // The field spans 400 to 440 points, below the keyboard's top edge at 264, so it is
        // covered when the keyboard shows.
        CTStageTextCntlr& cntlr = control(false, keyboard, panning);
        cntlr.setStage(&stage);
        cntlr.updateViewPort({10, 400, 200, 40});
        return cntlr;
    }

    RecordingOwner owner;
    host::SoftKeyboardController keyboard{true};
    std::unique_ptr<CTStageTextCntlr> made;
    host::UIView stage{host::ViewRect{0, 0, 320, 480}};
};

TEST_F(CTStageTextCntlrTest, MaxCharsLimitsGrowthAndWithTheStrictSwitchAnyChangeAbove)
{
    // The limit is 5 in each case. Without strict, a change is refused when it lengthens the text
    // past the limit; with strict, when the result is above the limit at all. Deleting from seven
    // leaves 6, which strict refuses, while deleting from five leaves 4 and passes.
    const struct {
        bool strict;
        const char16_t* text;
        bool backspace; // else type one character over the last one selected
        bool selectLast;
        const char16_t* expected;
    } cases[] = {
        {false, u"1234567", true, false, u"123456"},  // deleting from above the limit is allowed
        {true, u"1234567", true, false, u"1234567"},  // 6 is still above 5
        {false, u"1234567", false, false, u"1234567"}, // typing is refused either way
        {true, u"1234567", false, false, u"1234567"},
        {false, u"123456", false, true, u"12345x"},   // a replacement adds nothing
        {true, u"123456", false, true, u"123456"},
        {true, u"12345", true, false, u"1234"},
    };
    for (const auto& c : cases) {
        owner.maxChars = 5;
        owner.switches = c.strict ? std::set<int32_t>{CTStageTextCntlr::kStrictMaxChars} : std::set<int32_t>{};
        CTStageTextCntlr& cntlr = control();
        // Text set by code isn't held to the limit, which is how the field comes to hold 6 or 7
        // characters.
        cntlr.setText(c.text);
        cntlr.beginEditing();
        host::UITextControl& view = cntlr.textView();
        // Selecting the last character makes the insertion a replacement; otherwise the caret
        // stands after the text and the x would be appended.
        if (c.selectLast)
            view.setSelectedRange({view.text().size() - 1, 1});
        if (c.backspace)
            view.deleteBackward();
        else
            view.insertText(u"x");
        EXPECT_EQ(view.text(), c.expected) << "case " << &c - cases;
    }
}

TEST_F(CTStageTextCntlrTest, NoLimitAtZeroOrBelow)
{
    for (int32_t max : {0, -3}) {
        owner.maxChars = max;
        // The strict switch is on to show that it too has no effect without a limit: 7 characters
        // grow to 9.
        owner.switches = {CTStageTextCntlr::kStrictMaxChars};
        CTStageTextCntlr& cntlr = control();
        cntlr.setText(u"1234567");
        cntlr.beginEditing();
        cntlr.textView().insertText(u"89");
        EXPECT_EQ(cntlr.text(), u"123456789") << max;
    }
}

TEST_F(CTStageTextCntlrTest, TheRestrictMapRefusesAWholePasteForOneUnit)
{
    CTStageTextCntlr& cntlr = control();
    cntlr.setRestrictMap(std::make_unique<RestrictMap>(u"0-9", true));
    cntlr.setText(u"7");
    cntlr.beginEditing();
    // The a is outside 0-9 and the insertion is checked as a whole, so the 1 and 2 are dropped
    // with it.
    cntlr.textView().insertText(u"12a");
    EXPECT_EQ(cntlr.text(), u"7");
    cntlr.textView().insertText(u"12");
    EXPECT_EQ(cntlr.text(), u"712");
    // Deleting asks nothing of the map, even one that allows nothing.
    cntlr.setRestrictMap(std::make_unique<RestrictMap>(u"", true));
    cntlr.textView().deleteBackward();
    EXPECT_EQ(cntlr.text(), u"71");
}

TEST_F(CTStageTextCntlrTest, SingleLineSelectionIsAllOrNothingAndReadsMinusOne)
{
    CTStageTextCntlr& line = control();
    line.setText(u"hello");
    line.setSelection(0, 3);
    // The range is a start and a length; {5, 0} is the caret after hello, where setText left it.
    EXPECT_EQ(line.textView().selectedRange(), (host::UITextControl::Range{5, 0}));
    line.setSelection(0, 5);
    EXPECT_EQ(line.textView().selectedRange(), (host::UITextControl::Range{5, 0})) << "only with switch 27";
    EXPECT_EQ(line.selectionStartIndex(), -1);
    EXPECT_EQ(line.selectionEndIndex(), -1);
    owner.switches = {CTStageTextCntlr::kSelectAllOnSingleLine};
    line.setSelection(5, -1); // -1 is past the end: (5, 5) is not all
    EXPECT_EQ(line.textView().selectedRange(), (host::UITextControl::Range{5, 0}));
    // -1 becomes 5 and the ends are put in order, giving 0 to 5, which is the whole text.
    line.setSelection(-1, 0);
    EXPECT_EQ(line.textView().selectedRange(), (host::UITextControl::Range{0, 5}));

    CTStageTextCntlr& view = control(true);
    view.setText(u"hello\nworld");
    // A text view takes partial selections, and the ends may come in either order: 8 and 2 read
    // back as 2 and 8.
    view.setSelection(8, 2);
    EXPECT_EQ(view.selectionStartIndex(), 2);
    EXPECT_EQ(view.selectionEndIndex(), 8);
    // 99 is cut to the text's length, 5 + 1 + 5 = 11.
    view.setSelection(3, 99);
    EXPECT_EQ(view.selectionEndIndex(), 11);
}

TEST_F(CTStageTextCntlrTest, TheClearButtonFollowsEditabilityOnlyWhenSetAgain)
{
    CTStageTextCntlr& cntlr = control();
    EXPECT_EQ(cntlr.textView().clearButtonMode(), host::UITextControl::kWhileEditing);
    cntlr.setClearButton("always");
    EXPECT_EQ(cntlr.textView().clearButtonMode(), host::UITextControl::kAlways);
    // Turning editability off overwrites the mode itself, so a caller that turns it on again must
    // also call setClearButton again.
    cntlr.setEditable(false);
    EXPECT_EQ(cntlr.textView().clearButtonMode(), host::UITextControl::kNever);
    cntlr.setEditable(true);
    EXPECT_EQ(cntlr.textView().clearButtonMode(), host::UITextControl::kNever) << "nothing restores the mode";
    cntlr.setClearButton("Always");
    EXPECT_EQ(cntlr.textView().clearButtonMode(), host::UITextControl::kWhileEditing) << "exact names only";
    cntlr.setClearButton("unlessEditing");
    EXPECT_EQ(cntlr.textView().clearButtonMode(), host::UITextControl::kUnlessEditing);

    // While editing, the button of mode whileEditing shows over text and
    // empties the field.
    cntlr.setClearButton("whileEditing");
    cntlr.setText(u"abc");
    EXPECT_FALSE(cntlr.textView().clearButtonShown());
    cntlr.beginEditing();
    EXPECT_TRUE(cntlr.textView().clearButtonShown());
    // Drops the entries from beginEditing, so the log shows that the tap reports a change and no
    // focus event.
    owner.calls.clear();
    cntlr.textView().tapClearButton();
    EXPECT_EQ(cntlr.text(), u"");
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"change"}));
    EXPECT_FALSE(cntlr.textView().clearButtonShown());

    CTStageTextCntlr& view = control(true);
    view.setClearButton("always");
    EXPECT_EQ(view.textView().clearButtonMode(), host::UITextControl::kNever) << "a text view has none";
}

TEST_F(CTStageTextCntlrTest, EditabilityAndTheBeginningOfEditing)
{
    CTStageTextCntlr& cntlr = control();
    owner.keyboardUp = true;
    cntlr.beginEditing();
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"focusIn"})) << "the keyboard was already up";
    cntlr.endEditing();
    owner.keyboardUp = false;
    // Preventing the keyboard stops the edit itself: the view doesn't become first responder and
    // no focusIn follows.
    owner.preventActivating = true;
    owner.calls.clear();
    cntlr.beginEditing();
    EXPECT_FALSE(cntlr.textView().isFirstResponder());
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"softKeyboardActivating"}));

    owner.preventActivating = false;
    cntlr.setStage(&stage);
    EXPECT_EQ(cntlr.stageView(), &stage);
    EXPECT_TRUE(cntlr.editable());
    // On the stage, editable() also depends on the full-screen state and the interaction flag;
    // neither alters the stored value.
    owner.fullScreenLocked = true;
    EXPECT_FALSE(cntlr.editable());
    owner.fullScreenLocked = false;
    cntlr.beginEditing();
    ASSERT_TRUE(cntlr.textView().isFirstResponder());
    cntlr.setDisableInteraction(true);
    EXPECT_FALSE(cntlr.textView().isFirstResponder());
    EXPECT_FALSE(cntlr.editable());
    cntlr.setStage(nullptr);
    EXPECT_TRUE(cntlr.editable()) << "off the stage the stored value answers";
}

TEST_F(CTStageTextCntlrTest, ReturnEndsEditingUnlessScriptPreventsIt)
{
    CTStageTextCntlr& cntlr = control();
    cntlr.beginEditing();
    owner.preventReturn = true;
    cntlr.textView().pressReturn();
    EXPECT_TRUE(cntlr.textView().isFirstResponder());
    EXPECT_EQ(cntlr.softKeyboardDeactivateTriggerType(), 0);
    owner.preventReturn = false;
    owner.calls.clear();
    // The line break inside the insertion acts as the return key: ab goes in first, then the
    // return ends editing and cd is lost.
    cntlr.textView().insertText(u"ab\ncd");
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"change", "return", "focusOut"}));
    EXPECT_EQ(cntlr.text(), u"ab");
    EXPECT_FALSE(cntlr.textView().isFirstResponder());
    // No keyboard was given to this controller, so no hide comes to reset the value to 0.
    EXPECT_EQ(cntlr.softKeyboardDeactivateTriggerType(), 1);

    // A text view takes the line break as text, through the same checks.
    CTStageTextCntlr& view = control(true);
    view.setRestrictMap(std::make_unique<RestrictMap>(u"a-z", true));
    view.beginEditing();
    view.textView().insertText(u"ab");
    // The line break is outside a-z, so the map refuses it and the text stays ab.
    view.textView().pressReturn();
    EXPECT_EQ(view.text(), u"ab");
}

TEST_F(CTStageTextCntlrTest, TabsBecomeSpacesOnlyOnASingleLine)
{
    control().setText(u"a\tb");
    EXPECT_EQ(made->text(), u"a b");
    control(true).setText(u"a\tb");
    EXPECT_EQ(made->text(), u"a\tb");
}

TEST_F(CTStageTextCntlrTest, AClipAndItsRemovalLeaveTheViewWhereItWas)
{
    CTStageTextCntlr& cntlr = control();
    cntlr.setStage(&stage);
    cntlr.updateViewPort({20, 30, 200, 40});
    cntlr.clipToRect({10, 10, 100, 100});
    ASSERT_NE(cntlr.clippingView(), nullptr);
    EXPECT_EQ(cntlr.clippingView()->superview(), &stage);
    EXPECT_EQ(cntlr.textView().superview(), cntlr.clippingView());
    // The frame is now relative to the clip's corner: 20 - 10 = 10 across and 30 - 10 = 20 down.
    EXPECT_EQ(cntlr.textView().frame(), (host::ViewRect{10, 20, 200, 40}));
    EXPECT_EQ(cntlr.stageView(), &stage);
    // A new viewport is given in the stage view's points.
    cntlr.updateViewPort({30, 30, 200, 40});
    cntlr.clipToRect({0, 20, 100, 100});
    // The old clip's offset must not carry over into the new one: from the stage position, 30 - 0
    // = 30 across and 30 - 20 = 10 down.
    EXPECT_EQ(cntlr.textView().frame(), (host::ViewRect{30, 10, 200, 40}));
    cntlr.removeClip();
    EXPECT_EQ(cntlr.clippingView(), nullptr);
    EXPECT_EQ(cntlr.textView().superview(), &stage);
    EXPECT_EQ(cntlr.textView().frame(), (host::ViewRect{30, 30, 200, 40}));
}

// The device's keyboard is 216 points high along the bottom of its 375 by
// 667 point screen: (0, 451) to (375, 667), twice that in device pixels.
TEST_F(CTStageTextCntlrTest, AnEditingCycleAnnouncesPansAndRestoresTheStage)
{
    CTStageTextCntlr& cntlr = onStage(&keyboard);
    cntlr.beginEditing();
    // The 216-point keyboard leaves 480 - 216 = 264 points of the stage visible. The pan is asked
    // for before the owner hears that the keyboard is up.
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"softKeyboardActivating", "focusIn",
                                                     "scroll 10,400,200,40 in 0,0,320,264",
                                                     "activate 0 750 902 1334"}));
    owner.calls.clear();
    cntlr.textView().insertText(u"Hi");
    cntlr.textView().pressReturn();
    // The return comes before the hide, which is why the hide reports type 1. Scrolling the full
    // stage into itself undoes the pan, and focusOut is last.
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"change", "return", "deactivate 1",
                                                     "scroll 0,0,320,480 in 0,0,320,480", "focusOut"}));
    EXPECT_FALSE(keyboard.shown());
    EXPECT_EQ(cntlr.softKeyboardDeactivateTriggerType(), 0) << "reset by the hide";

    // Ended by content, the next hide is "contentTriggered".
    owner.calls.clear();
    cntlr.beginEditing();
    cntlr.endEditing();
    // The last three entries are the hide, the scroll back and focusOut.
    EXPECT_EQ(owner.calls.at(owner.calls.size() - 3), "deactivate 0");
}

TEST_F(CTStageTextCntlrTest, TheBehaviourNoneNeverPans)
{
    CTStageTextCntlr& cntlr = onStage(&keyboard, false);
    cntlr.beginEditing();
    cntlr.endEditing();
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"softKeyboardActivating", "focusIn", "activate 0 750 902 1334",
                                                     "deactivate 0", "focusOut"}));
}

TEST_F(CTStageTextCntlrTest, AKeyboardOfAnotherControlIsReportedOnlyUnderSwitch31)
{
    CTStageTextCntlr& cntlr = onStage(&keyboard);
    keyboard.show();
    keyboard.hide();
    EXPECT_TRUE(owner.calls.empty()) << "the view did not edit";
    owner.switches = {CTStageTextCntlr::kAlwaysReportKeyboardHide};
    keyboard.show();
    keyboard.hide();
    // The switch covers the hide alone: showing the keyboard still adds no entry.
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"deactivate 0", "scroll 0,0,320,480 in 0,0,320,480"}));
    EXPECT_TRUE(cntlr.willDispatchSoftKeyboardDeactivateEvent());
}

TEST_F(CTStageTextCntlrTest, AKeyboardThatHidForARotationIsAnnouncedAgain)
{
    CTStageTextCntlr& cntlr = onStage(&keyboard);
    cntlr.beginEditing();
    owner.reorienting = true;
    // A hide while the owner says it is reorienting makes the next show count as a new activation.
    keyboard.hide();
    owner.reorienting = false;
    owner.calls.clear();
    keyboard.show();
    // softKeyboardActivating is asked again, but no focusIn comes with this second announcement.
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"softKeyboardActivating", "scroll 10,400,200,40 in 0,0,320,264",
                                                     "activate 0 750 902 1334"}));
    owner.calls.clear();
    keyboard.hide();
    keyboard.show();
    EXPECT_EQ(owner.calls.back(), "activate 0 750 902 1334");
    // That effect is spent by one show: after an ordinary hide, the next show reports the keyboard
    // without asking again.
    EXPECT_EQ(std::count(owner.calls.begin(), owner.calls.end(), "softKeyboardActivating"), 0);
    cntlr.appWillResignActive();
    EXPECT_FALSE(cntlr.textView().isFirstResponder());
}

} // namespace
} // namespace vyr::test
