// The shell's StageText control over a recording client: the properties it
// keeps and those it hands the platform view, the font at the screen's size
// and the stage's zoom, the viewport mapped through the stage's matrix and
// kept off stage, and the controller's reports reaching the client inside
// the player's entry guard.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ime/SoftKeyboardController.h"
#include "host/uikit/UIFont.h"
#include "host/uikit/UITextControl.h"
#include "host/uikit/UIView.h"
#include "platform/ios/stage/CTUtilities.h"
#include "platform/ios/stagetext/CTStageText.h"
#include "platform/ios/stagetext/StageTextFont.h"
#include "player/display/DisplayList.h"
#include "player/display/StageSettings.h"
#include "tests/player/core/PlayerVmCoreFixture.h"

namespace vyr::test {
namespace {

// Writes each callback to a log in the order it arrives. The answer to the keyboard request can be
// set by a test, while key events are reported as not prevented, so a return key goes on to end
// the edit.
class RecordingClient final : public coreplayer::StageTextClient {
public:
    void onFocusIn(bool began) override { calls.push_back(began ? "focusIn" : "focusEnd"); }
    void onChange() override { calls.push_back("change"); }
    bool onSoftKeyboardActivating() override
    {
        calls.push_back("activating");
        return preventKeyboard;
    }
    void onSoftKeyboardActivate(const coreplayer::SRECT&) override { calls.push_back("activate"); }
    void onSoftKeyboardDeactivate(const char* triggerType) override
    {
        calls.push_back(std::string("deactivate ") + triggerType);
    }
    bool onKeyEvent(uint32_t key, bool down) override
    {
        calls.push_back((down ? "keyDown " : "keyUp ") + std::to_string(key));
        return false;
    }
    void onComplete() override { calls.push_back("complete"); }

    // Joins the log with commas and empties it, so a check covers what happened since the last
    // call; an empty log gives an empty string.
    std::string take()
    {
        std::string joined;
        for (const std::string& call : calls)
            joined += (joined.empty() ? "" : ", ") + call;
        calls.clear();
        return joined;
    }

    std::vector<std::string> calls;
    bool preventKeyboard = false;
};

class CTStageTextTest : public coreplayer::PlayerVmCoreFixture {
protected:
    void SetUp() override
    {
        PlayerVmCoreFixture::SetUp();
        list = hold(coreplayer::DisplayList::create(player));
        player->setMainDisplayList(list);
        control = std::make_unique<CTStageText>(*player, &client, false, [this] { return &stageView; }, &keyboard);
    }

    void TearDown() override
    {
        // The control was built on the player, so it goes before the display list is detached and
        // the base TearDown runs.
        control.reset();
        player->setMainDisplayList(nullptr);
        PlayerVmCoreFixture::TearDown();
    }

    // A 480 x 320 stage shown on 960 x 640 pixels: each stage pixel is two.
    void zoomStageTwice()
    {
        coreplayer::StageMatrixRequest request;
        // The frame is in twips, 20 to a pixel, while the view is in pixels; both list xmin, xmax,
        // ymin, ymax. The zoom is 960 / 480 = 2.
        request.frame = coreplayer::SRECT{0, 480 * 20, 0, 320 * 20};
        request.view = coreplayer::SRECT{0, 960, 0, 640};
        list->computeStageMatrix(request);
    }

    // The platform view behind the control, read to see what a setter passed on as opposed to what
    // a getter remembers.
    host::UITextControl& view() { return control->controller().textView(); }

    RecordingClient client;
    host::SoftKeyboardController keyboard{true};
    host::UIView stageView{host::ViewRect{0, 0, 480, 320}};
    coreplayer::DisplayList* list = nullptr;
    std::unique_ptr<CTStageText> control;
};

TEST_F(CTStageTextTest, TheCacheStartsAsTheScriptExpectsAndCodesReachTheView)
{
    EXPECT_FALSE(control->getVisible()) << "switch 20 is off for current content";
    EXPECT_FALSE(view().hidden()) << "the platform view shows until script says otherwise";
    EXPECT_EQ(control->getTextAlign(), coreplayer::PlatformStageText::kAlignStart);
    EXPECT_EQ(control->getColor(), 0xff000000u);
    EXPECT_FALSE(control->getFontFamily().has_value());
    EXPECT_FALSE(control->getRestrict().has_value());
    const struct {
        int32_t code;
        int32_t alignment;
    } aligns[] = {{coreplayer::PlatformStageText::kAlignJustify, 0}, {coreplayer::PlatformStageText::kAlignEnd, 2},
                  {coreplayer::PlatformStageText::kAlignCenter, 1}, {coreplayer::PlatformStageText::kAlignStart, 0}};
    for (const auto& a : aligns) {
        // Start and justify both reach the view as 0, so the code asked for has to be kept apart
        // from the view's value for getTextAlign to return it.
        control->setTextAlign(a.code);
        EXPECT_EQ(control->getTextAlign(), a.code);
        EXPECT_EQ(view().textAlignment(), a.alignment) << a.code;
    }
    control->setReturnKeyLabel(coreplayer::PlatformStageText::kReturnSearch);
    control->setSoftKeyboardType(coreplayer::PlatformStageText::kContact);
    control->setAutoCapitalize(coreplayer::PlatformStageText::kAll);
    EXPECT_EQ(view().returnKeyType(), 6);
    EXPECT_EQ(view().keyboardType(), 6);
    EXPECT_EQ(view().autocapitalizationType(), 3);
    // The kept value is already false here, yet the view must still be hidden; skipping the call
    // as no change would leave it showing.
    control->setVisible(false);
    EXPECT_TRUE(view().hidden());
    control->setVisible(true);
    EXPECT_TRUE(control->getVisible());
    EXPECT_FALSE(view().hidden());
    control->setColor(0xff336699);
    // The low byte 0x99 is blue, 153 / 255 = 0.6, and the high byte 0xff is an alpha of 1.
    EXPECT_DOUBLE_EQ(view().textColor().blue, 0x99 / 255.0);
    EXPECT_DOUBLE_EQ(view().textColor().alpha, 1.0);
}

TEST_F(CTStageTextTest, TheFontFollowsTheFamilyStyleScreenAndStageZoom)
{
    control->setFontFamily(std::string("_sans"));
    control->setBold(true);
    control->setFontSize(24);
    ASSERT_TRUE(view().font());
    EXPECT_EQ(view().font()->fontName(), "Helvetica-Bold");
    const double screen = CTUtilities::scale();
    // The expected size comes from StageTextFont itself, so what is tested is the screen scale and
    // zoom that go into it, not the formula.
    EXPECT_EQ(view().font()->pointSize(), StageTextFont::pointSize(24, screen, 1));
    // The stage drawn twice its size gives a font twice as large.
    zoomStageTwice();
    const coreplayer::SRECT port{0, 10, 0, 10};
    control->setViewPort(list, &port);
    EXPECT_NEAR(control->scale(), 2, 0.001) << "the stage's matrix is fixed point";
    EXPECT_EQ(view().font()->pointSize(), StageTextFont::pointSize(24, screen, 2));
    control->setFontFamily(std::nullopt);
    control->setBold(false);
    // Dropping the family and the bold style makes no difference to the size, which keeps the zoom
    // of 2.
    EXPECT_EQ(view().font()->pointSize(), StageTextFont::pointSize(24, screen, 2));
}

TEST_F(CTStageTextTest, AViewportOffStageIsKeptAndAppliedAtTheNextStage)
{
    zoomStageTwice();
    // A 100 by 30 rectangle at (10, 20) in stage pixels. Doubled by the zoom and divided by the
    // screen's scale it gives the frame below: 20, 40, 200 and 60 over s.
    const coreplayer::SRECT port{10, 110, 20, 50};
    // With no display list there is no stage yet, so complete is held back until setStage.
    control->setViewPort(nullptr, &port);
    EXPECT_EQ(client.take(), "");
    control->setStage(*list);
    EXPECT_EQ(client.take(), "complete");
    EXPECT_EQ(view().superview(), &stageView);
    const double s = CTUtilities::scale();
    const host::ViewRect frame = view().frame();
    EXPECT_DOUBLE_EQ(frame.x, 20 / s);
    EXPECT_DOUBLE_EQ(frame.y, 40 / s);
    EXPECT_DOUBLE_EQ(frame.width, 200 / s);
    EXPECT_DOUBLE_EQ(frame.height, 60 / s);
    // Off the stage the rectangle stays for the next one; without switch 25
    // the stage's keyboard rectangle is left alone.
    EXPECT_FALSE(control->removeFromStage(list));
    EXPECT_EQ(view().superview(), nullptr);
    // No viewport is given this time; the frame comes from the kept rectangle.
    control->setStage(*list);
    EXPECT_EQ(client.take(), "complete");
    EXPECT_DOUBLE_EQ(view().frame().width, 200 / s);
}

TEST_F(CTStageTextTest, AnEditingCycleReachesTheClientThroughTheEntryGuard)
{
    control->setStage(*list);
    client.take();
    control->setMaxChars(4);
    control->setRestrict(std::u16string(u"0-9"));
    control->assignFocus();
    EXPECT_TRUE(view().isFirstResponder());
    // 12a fails the digit check as a whole, 123 fits the limit of 4, and 45 would make 5
    // characters and is refused whole, so the client hears of one change.
    view().insertText(u"12a");
    view().insertText(u"123");
    view().insertText(u"45");
    EXPECT_EQ(control->getText(), u"123");
    view().pressReturn();
    // The return key reaches the client as key 13 down and up before the keyboard goes.
    EXPECT_EQ(client.take(),
              "activating, focusIn, activate, change, keyDown 13, keyUp 13, deactivate userTriggered, focusEnd");
    // Lifting the restriction lets letters in again.
    control->setRestrict(std::nullopt);
    control->assignFocus();
    view().insertText(u"x");
    // The fourth character still fits, as the limit of 4 is inclusive.
    EXPECT_EQ(control->getText(), u"123x");
    control->endEditing();
    client.take();
    // A prevented keyboard keeps the control from editing.
    client.preventKeyboard = true;
    control->assignFocus();
    EXPECT_FALSE(view().isFirstResponder());
    EXPECT_EQ(client.take(), "activating");
}

} // namespace
} // namespace vyr::test
