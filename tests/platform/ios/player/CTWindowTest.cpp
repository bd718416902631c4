#include "platform/ios/player/CTWindow.h"

#include <gmock/gmock.h>

#include "WindowTestSupport.h"
#include "player/view/View.h"

namespace vyr {
namespace {

using ::testing::ElementsAre;
using windowtest::Journal;

class CTWindowTest : public windowtest::WindowFixture {
protected:
    static void noteClosed(coreplayer::Window*) { closedJournal->push_back("closed callback"); }

    CTWindow* makeWindow() { return new (gc) CTWindow(*host, &view, &CTWindowTest::noteClosed); }

    void SetUp() override
    {
        WindowFixture::SetUp();
        closedJournal = &journal;
    }

    coreplayer::View view{nullptr, nullptr};
    static inline Journal* closedJournal = nullptr;
};

TEST_F(CTWindowTest, ACloseRunsOnceOnTheNextTurnOrAtOnceWhileTheApplicationExits)
{
    struct Case {
        bool exiting;
        bool closedBeforeTheTurn;
    };
    const Case cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exiting);
        journal.clear();
        host->exiting = c.exiting;
        windowtest::SweepJournal sweeps(gc, journal);
        windowtest::JournalWindowObject object(journal);
        CTWindow* window = makeWindow();
        window->setScriptObject(&object);

        window->requestClose();
        window->requestClose();
        EXPECT_TRUE(window->closing());
        EXPECT_TRUE(window->isClosing());
        EXPECT_EQ(window->closed(), c.closedBeforeTheTurn);
        loop.advanceMs(5);
        EXPECT_TRUE(window->closed());
        EXPECT_THAT(journal, ElementsAre("closing", "close", "closed callback", "sweep"));
        EXPECT_EQ(loop.timerCount(), 0);
        delete window;
    }
}

TEST_F(CTWindowTest, AWindowWithoutScriptObjectStillCloses)
{
    CTWindow* window = makeWindow();
    window->requestClose();
    loop.advanceMs(1);
    EXPECT_THAT(journal, ElementsAre("closed callback"));
    delete window;
}

TEST_F(CTWindowTest, AWindowGoneBeforeTheTurnClosesNothing)
{
    windowtest::JournalWindowObject object(journal);
    CTWindow* window = makeWindow();
    window->setScriptObject(&object);
    window->requestClose();
    delete window;
    loop.advanceMs(5);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(loop.timerCount(), 0);
}

TEST_F(CTWindowTest, TheMainPlayersWindowWritesTheStartupTimes)
{
    host->launched = 18446744073709551615ull;
    host->started = 42;
    CTWindow* window = makeWindow();
    EXPECT_THAT(player->logs, ElementsAre("3 StartupTime1: 18446744073709551615\n", "3 StartupTime2: 42\n"));
    delete window;

    // A worker's player is not its own root.
    auto* worker = new windowtest::LogKeepingPlayer(&globals, gc, player);
    windowtest::SettableHost workerHost(*worker);
    CTWindow* workerWindow = new (gc) CTWindow(workerHost, &view, nullptr);
    EXPECT_TRUE(worker->logs.empty());
    delete workerWindow;
    delete worker;
}

TEST_F(CTWindowTest, VisibilityAndActivationStopOnceClosingAndShowingCanBeSuppressed)
{
    CTWindow* window = makeWindow();
    window->activate();
    EXPECT_TRUE(window->visible());
    EXPECT_TRUE(window->isActive());
    window->hide();
    EXPECT_FALSE(window->visible());
    window->setSuppressVisibility();
    window->show();
    EXPECT_FALSE(window->visible());

    window->requestClose();
    const int32_t keyRequests = host->keyRequests;
    window->activate();
    window->orderToFront();
    EXPECT_FALSE(window->visible());
    EXPECT_EQ(host->keyRequests, keyRequests);
    loop.advanceMs(1);
    delete window;
}

TEST_F(CTWindowTest, BoundsAreTheKeyWindowsWholePointsTheTitleIsNullAndItOwnsNoWindows)
{
    CTWindow* window = makeWindow();
    const coreplayer::SRECT bounds = window->bounds();
    EXPECT_EQ(bounds.xmin, 0);
    EXPECT_EQ(bounds.xmax, 375);
    EXPECT_EQ(bounds.ymin, 0);
    EXPECT_EQ(bounds.ymax, 667);
    EXPECT_EQ(std::u16string(CTWindow::title()), u"NULL");
    EXPECT_TRUE(window->ownedWindows().empty());
    delete window;
}

TEST_F(CTWindowTest, OpeningKeepsTheOptionsAndInstallsTheStageViewsClient)
{
    CTWindow* window = makeWindow();
    coreplayer::WindowOptions options;
    options.renderMode = 2;
    options.transparent = true;
    window->open(options);
    EXPECT_EQ(window->options().renderMode, 2);
    EXPECT_TRUE(window->options().transparent);
    EXPECT_EQ(view.getImeConversionMode(), "UNKNOWN");
    EXPECT_TRUE(view.client().softKeyboardSupported()) << "the stage view's client, not the default one";
    delete window;
}

} // namespace
} // namespace vyr
