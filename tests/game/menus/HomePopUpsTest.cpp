// The home screen's pop-ups: which one a visit shows, how it grows over the
// dimmed screen, and what Yes and Later do.

#include <string>
#include <vector>

#include "tests/game/menus/HomeMenuFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

constexpr const char* kHomePopUps[] = {"rateAll", "crossPromoteMarrowAll", "crossPromoteSarvik1All",
                                   "crossPromoteSarvik2All", "upgradeCuriovaPopUp"};

// A pop-up's panel with its border, as the home frame places it.
constexpr double kPopUpWidth = 526;

class HomePopUpsTest : public HomeMenuFixture {
protected:
    // The pop-ups on show, by name; "" for none.
    std::string shownPopUps()
    {
        std::string shown;
        for (const char* popUp : kHomePopUps)
            if (get(std::string(popUp) + ".visible") == "true")
                shown += std::string(shown.empty() ? "" : " ") + popUp;
        return shown;
    }

    // Every request open again.
    static Stored openRequests(int visits)
    {
        return {{"visitCounter", razuvez::intAtom(visits)},
                {"hasRatedData", razuvez::falseAtom},
                {"hasClickedMarrowData", razuvez::falseAtom},
                {"hasClickedSarvik1Data", razuvez::falseAtom},
                {"hasClickedSarvik2Data", razuvez::falseAtom}};
    }
};

// (visits counted before, flags stored) → the pop-up shown.
TEST_F(HomePopUpsTest, EachVisitInItsListShowsItsPopUpUnlessItWasAnswered)
{
    const struct {
        int visits;
        const char* answered;  // a flag stored true
        const char* shown;
    } cases[] = {
        {8, nullptr, "rateAll"},
        {9, nullptr, ""},
        {25, nullptr, "rateAll"},
        {100, nullptr, "rateAll"},
        {25, "hasRatedData", ""},
        {15, nullptr, "crossPromoteMarrowAll"},
        {40, nullptr, "crossPromoteMarrowAll"},
        {40, "hasClickedMarrowData", ""},
        {30, nullptr, "crossPromoteSarvik1All"},
        {60, nullptr, "crossPromoteSarvik1All"},
        {20, nullptr, "crossPromoteSarvik2All"},
        {50, nullptr, "crossPromoteSarvik2All"},
        {50, "hasClickedSarvik2Data", ""},
        {0, nullptr, ""},
        {10, nullptr, ""},
    };
    ASSERT_NO_FATAL_FAILURE(enterHome());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.visits);
        ASSERT_NO_FATAL_FAILURE(leaveHome());
        Stored stored = openRequests(c.visits);
        if (c.answered)
            stored.emplace_back(c.answered, razuvez::trueAtom);
        comeBack(stored);
        EXPECT_EQ(shownPopUps(), c.shown);
        EXPECT_EQ(get("homeBlackOut.visible"), *c.shown ? "true" : "false");
        runSeconds(kEntrySeconds);
        if (*c.shown) {
            click(std::string(c.shown) + ".rateLater");
            runSeconds(0.35);
        }
        EXPECT_EQ(shownPopUps(), "");
    }
}

// The rating pop-up grows over the dimmed screen in 1 s; Later shrinks it
// in 0.3 s and it comes back on its next visit; Yes keeps the answer,
// opens the page and shrinks it in 0.5 s, the screen dimmed to the end.
TEST_F(HomePopUpsTest, TheRatingPopUpGrowsLaterClosesItAndYesKeepsTheAnswer)
{
    ASSERT_NO_FATAL_FAILURE(startHome({{"visitCounter", razuvez::intAtom(8)}}));
    EXPECT_EQ(number("rateAll.width"), 0);
    EXPECT_NEAR(number("homeBlackOut.alpha"), 0.7, 0.01);
    runSeconds(0.5);
    const double growing = number("rateAll.width");
    runSeconds(0.55);
    EXPECT_GT(growing, 0);
    EXPECT_LT(growing, number("rateAll.width"));
    EXPECT_NEAR(number("rateAll.width"), kPopUpWidth, 0.01) << "its placed size";
    EXPECT_NEAR(number("rateAll.alpha"), 1, 0.01);
    EXPECT_NEAR(number("homeBlackOut.alpha"), 0.7, 0.01);
    takeTraces();
    tap(value("rateAll.rateLater"));
    EXPECT_EQ(takeTraces(), "tweens homeBlackOut to 0 in rateAll.rateLater\n");
    runSeconds(0.2);
    EXPECT_EQ(shownPopUps(), "rateAll");
    runSeconds(0.15);
    EXPECT_EQ(shownPopUps(), "");
    EXPECT_EQ(get("homeBlackOut.visible"), "false");
    EXPECT_EQ(takeTraces(), "hides blackout in hidePopUpRating\nuser selected to vote later = false\n");
    EXPECT_TRUE(takeOpened().empty());

    // The next of its visits shows it again: Yes.
    ASSERT_NO_FATAL_FAILURE(leaveHome());
    takeTraces();
    comeBack({{"visitCounter", razuvez::intAtom(25)}});
    EXPECT_EQ(takeTraces().find("has the user rated? false\nvisit count = 26\n"
                                "here comes the pop up hasRated = false\n"
                                "makes blackout visible in visitCount == 10 || visitCount == 25 || visitCount == 100\n"
                                "showing pop up rating because hasRated = false\n"
                                "but mySharedObject.data.hasRatedData = undefined\n"),
              0u);
    runSeconds(kEntrySeconds);
    StoreFlushes flushes(storeFolder());
    ASSERT_TRUE(flushes.watching());
    removeStoreFile();
    flushes.take();
    click("rateAll.rateYes");
    runFrames(2);
    EXPECT_EQ(get("mySharedObject.data.hasRatedData"), "true");
    EXPECT_EQ(flushes.take(), 1);
    EXPECT_NE(storeFile().find("hasRatedData"), std::string::npos) << "on disk";
    EXPECT_EQ(takeOpened(), std::vector<std::string>{get("rateLink")});
    EXPECT_EQ(takeTraces(), "user just hit the rate button = true\n");
    runSeconds(0.4);
    EXPECT_EQ(shownPopUps(), "rateAll");
    EXPECT_NEAR(number("homeBlackOut.alpha"), 0.7, 0.01) << "dimmed until the pop-up is gone";
    runSeconds(0.15);
    EXPECT_EQ(shownPopUps(), "");
    EXPECT_EQ(get("homeBlackOut.visible"), "false");
    EXPECT_EQ(takeTraces(), "hides blackout in hidePopUpRating\nuser selected to vote later = true\n");

    // Answered: its last visit shows nothing.
    ASSERT_NO_FATAL_FAILURE(leaveHome());
    comeBack({{"visitCounter", razuvez::intAtom(100)}});
    EXPECT_EQ(shownPopUps(), "");
}

// A cross-promotion's lines, its page, and a page that cannot open: the
// answer is kept and the pop-up closes all the same.
TEST_F(HomePopUpsTest, ACrossPromotionsYesKeepsItsAnswerEvenWhenItsPageCannotOpen)
{
    const struct {
        int visits;
        const char* popUp;
        const char* flag;
        const char* link;
        const char* showLines;
    } cases[] = {
        {15, "crossPromoteMarrowAll", "hasClickedMarrowData", "trelbowMarrowLink", ""},
        {30, "crossPromoteSarvik1All", "hasClickedSarvik1Data", "trelbowSarvik1Link",
         "makes blackout visible in visitCount == 10 || visitCount == 25 || visitCount == 100\n"},
        {20, "crossPromoteSarvik2All", "hasClickedSarvik2Data", "trelbowSarvik2Link",
         "makes blackout visible in visitCount == 10 || visitCount == 25 || visitCount == 100\n"},
    };
    ASSERT_NO_FATAL_FAILURE(enterHome());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.popUp);
        for (bool opens : {true, false}) {
            ASSERT_NO_FATAL_FAILURE(leaveHome());
            takeTraces();
            comeBack(openRequests(c.visits));
            // The home frame sets the links; the opener refuses an empty one.
            if (!opens)
                set(c.link, string(""));
            std::string traces = takeTraces();
            EXPECT_NE(traces.find("visit count = " + std::to_string(c.visits + 1) + "\n" + c.showLines), std::string::npos)
                << traces;
            runSeconds(kEntrySeconds);
            StoreFlushes flushes(storeFolder());
            ASSERT_TRUE(flushes.watching());
            click(std::string(c.popUp) + ".rateYes");
            runFrames(2);
            EXPECT_EQ(get(std::string("mySharedObject.data.") + c.flag), "true");
            EXPECT_EQ(flushes.take(), 1);
            EXPECT_EQ(takeOpened().size(), opens ? 1u : 0u);
            runSeconds(0.55);
            EXPECT_EQ(shownPopUps(), "");
            traces = takeTraces();
            EXPECT_EQ(count(traces, "hides blackout in hidePopUpRating\n"), 1) << traces;
            EXPECT_EQ(traces.find("Error #"), std::string::npos) << traces;
        }
    }
}

} // namespace
} // namespace vyr::game::test
