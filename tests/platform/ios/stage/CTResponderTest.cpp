/*
 * Checks that questions and settings given to the first link of a responder chain travel along
 * nextResponder to a link that overrides them, and that a chain without one drops settings and
 * answers zero or false. ChainLink overrides nothing but the link itself, so its answers come from
 * CTResponder.
 */
#include <gtest/gtest.h>

#include "platform/ios/stage/CTResponder.h"

namespace vyr {
namespace {

class ChainLink : public CTResponder {
public:
    CTResponder* nextResponder() const override { return next; }
    CTResponder* next = nullptr;
};

// The end of the chain that answers, as the root view controller does.
class AnsweringController : public ChainLink {
public:
    int64_t orientation() const override { return m_orientation; }
    void setOrientation(int64_t orientation) override { m_orientation = orientation; }
    bool isFullScreen() const override { return m_fullScreen; }
    void setFullScreen(bool fullScreen) override { m_fullScreen = fullScreen; }
    int32_t aspectRatio() const override { return 3; }

private:
    // Starts at 1, so the 4 the test reads back can only have come through the forwarded setter.
    int64_t m_orientation = 1;
    bool m_fullScreen = false;
};

TEST(CTResponderTest, QuestionsTravelUpToTheControllerThatAnswers)
{
    AnsweringController controller;
    ChainLink view;
    ChainLink stage;
    stage.next = &view;
    view.next = &controller;

    stage.setOrientation(4);
    stage.setFullScreen(true);
    EXPECT_EQ(controller.orientation(), 4);
    EXPECT_EQ(stage.orientation(), 4);
    EXPECT_TRUE(stage.isFullScreen());
    EXPECT_EQ(stage.aspectRatio(), 3);
    EXPECT_FALSE(stage.autoOrients()) << "the controller does not answer it: the chain ends";
}

TEST(CTResponderTest, AChainWithoutAnAnswerGivesZeroAndNo)
{
    // With next left null the setters have nowhere to store a value, so the non-zero values passed
    // here must not show up in the getters.
    ChainLink alone;
    alone.setOrientation(3);
    alone.setFullScreen(true);
    alone.setAutoOrients(true);
    alone.setAspectRatio(2);
    EXPECT_EQ(alone.orientation(), 0);
    EXPECT_EQ(alone.pendingOrientation(), 0);
    EXPECT_FALSE(alone.isFullScreen());
    EXPECT_FALSE(alone.autoOrients());
    EXPECT_EQ(alone.aspectRatio(), 0);
    EXPECT_FALSE(alone.isReorienting());
}

} // namespace
} // namespace vyr
