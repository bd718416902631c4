// The home screen's message banner and slideshow: the banner's steps from
// frame to frame with its timer and the controls that make way for a
// promotion, its clicks, its freeze on leaving; the slideshow's twelve
// second cycle and its end; and a hundred visits that leave nothing behind.

#include <string>
#include <vector>

#include "tests/game/menus/HomeMenuFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

// The banner's frames as the movie lays them out.
constexpr int kBannerFirst = 1;
constexpr int kBannerTwitter = 7;
constexpr int kBannerVuv = 8;
constexpr int kBannerSarvik1 = 9;
constexpr int kBannerSarvik2 = 10;
constexpr int kBannerTip = 11;
constexpr int kBannerMarrowPromotion = 12;
constexpr int kBannerMarrow = 13;
constexpr int kBannerLast = 14;

class HomeBannerTest : public HomeMenuFixture {
protected:
    void showMessage(int frame) { EXPECT_EQ(callOn("homeMsg01", "gotoAndStop", {razuvez::intAtom(frame)}), "undefined"); }
    int message() { return int(number("homeMsg01.currentFrame")); }

    // Whether the controls have gone: the link buttons off to the left,
    // the labels below the stage.
    bool controlsAway()
    {
        return number("homeFacebook.x") < 0 && number("homeRate.x") < 0 && number("homeTwitter.alpha") == 0
               && number("homeRateType.y") > number("stage.stageHeight")
               && number("homeFacebookType.y") > number("stage.stageHeight") && number("homeBarBlack01.alpha") == 0;
    }
    bool controlsAtRest()
    {
        return number("homeFacebook.x") == number("homeFaceBookX") && number("homeRate.x") == number("homeRateX")
               && number("homeTwitter.x") == number("homeTwitterX")
               && number("homeRateType.y") == number("facebookTypeY") && number("homeBarBlack01.x") == number("homeBarX")
               && number("homeBarRed02.x") == number("redLine02X") && number("homeTwitter.alpha") == 1;
    }
};

// (visits, frame shown) → the frame after the next change, promotion mode
// or not. The first change comes 4.5 s after the build and its 0.5 s fade.
TEST_F(HomeBannerTest, EachStepShowsTheNextFrameAndAPromotionSendsTheControlsAway)
{
    const struct {
        const char* name;
        int visits;
        int shown;
        int next;
        bool promotion;
    } cases[] = {
        {"a promotion", 5, kBannerTwitter, kBannerVuv, true},
        {"a promotion skipped once on early visits, the next one shown", 1, kBannerTwitter, kBannerSarvik1, true},
        {"a promotion after a promotion", 5, kBannerSarvik1, kBannerSarvik2, true},
        {"a normal frame after a promotion", 5, kBannerSarvik2, kBannerTip, false},
        {"the banner promotion skipped for the marrow frame", 2, kBannerTip, kBannerMarrow, false},
        {"the banner promotion on later visits", 3, kBannerTip, kBannerMarrowPromotion, true},
        {"the marrow frame is no promotion", 5, kBannerMarrowPromotion, kBannerMarrow, false},
        {"to the last message", 5, kBannerMarrow, kBannerLast, false},
    };
    ASSERT_NO_FATAL_FAILURE(enterHome());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(leaveHome());
        comeBack();
        set("visitCount", razuvez::intAtom(c.visits));
        showMessage(c.shown);
        runSeconds(4.9);
        EXPECT_EQ(message(), c.shown);
        EXPECT_LT(number("homeMsg01.alpha"), 0.5) << "fading down";
        runSeconds(0.15);
        EXPECT_EQ(message(), c.next);
        runSeconds(0.55);
        EXPECT_NEAR(number("homeMsg01.alpha"), 1, 0.01);
        EXPECT_EQ(controlsAway(), c.promotion);
        EXPECT_EQ(controlsAtRest(), !c.promotion);
    }
    EXPECT_EQ(takeTraces().find("Error"), std::string::npos);
}

class HomeBannerCycleTest : public HomeBannerTest {};
class HomeSlideshowTest : public HomeBannerTest {};
class HomeVisitsTest : public HomeBannerTest {};

// From the last message the banner goes to the first without touching the
// delay or the controls; a normal frame after a promotion brings them back,
// and the next change comes a full delay later.
TEST_F(HomeBannerCycleTest, TheLastMessageGoesToTheFirstAndANormalFrameBringsTheControlsBack)
{
    ASSERT_NO_FATAL_FAILURE(enterHome());
    set("visitCount", razuvez::intAtom(5));
    showMessage(kBannerTwitter);
    runSeconds(3.4);  // 5.7 s: the promotion shown, the controls away
    ASSERT_EQ(message(), kBannerVuv);
    ASSERT_TRUE(controlsAway());
    showMessage(kBannerLast);
    runSeconds(10);  // the promotion's 10 s: the first message
    EXPECT_EQ(message(), kBannerFirst);
    EXPECT_TRUE(controlsAway()) << "the step to the first message leaves them";
    runSeconds(10);  // still the 10 s delay: the next normal frame
    EXPECT_EQ(message(), kBannerFirst + 1);
    EXPECT_TRUE(controlsAtRest());
    runSeconds(5);
    EXPECT_EQ(message(), kBannerFirst + 2) << "back to 4.5 s";
}

// A click opens the page of the frame shown, by its label; the screen and
// the banner go on.
TEST_F(HomeBannerCycleTest, AClickOpensThePageOfTheFrameShown)
{
    ASSERT_NO_FATAL_FAILURE(enterHome());
    const struct {
        int frame;
        const char* link;  // a field of the main timeline; "" none; else an address's start
    } cases[] = {
        {2, "crossSellLink"},      {4, "faceBookLink"},       {5, "rateLink"},          {7, "twitterLink"},
        {kBannerVuv, "https://"},        {kBannerSarvik1, "trelbowSarvik1Link"}, {kBannerSarvik2, "trelbowSarvik2Link"},
        {kBannerMarrowPromotion, "trelbowMarrowLink"}, {kBannerMarrow, "trelbowMarrowLink"}, {kBannerFirst, ""},
        {kBannerLast, ""},        {3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        showMessage(c.frame);
        click("homeMsg01");
        runFrames(2);
        const std::vector<std::string> opened = takeOpened();
        if (!*c.link)
            EXPECT_TRUE(opened.empty());
        else if (std::string(c.link) == "https://")
            EXPECT_TRUE(opened.size() == 1 && opened[0].rfind("https://", 0) == 0);
        else
            EXPECT_EQ(opened, std::vector<std::string>{get(c.link)});
    }
    EXPECT_EQ(get("currentFrameLabel"), "home");
}

// Leaving during a fade: the fade ends and the frame stays.
TEST_F(HomeBannerCycleTest, AFadeUnderWayWhenTheScreenIsLeftEndsWithoutAFrameChange)
{
    ASSERT_NO_FATAL_FAILURE(startHome());
    showMessage(kBannerTwitter);
    const Atom banner = value("homeMsg01");
    runSeconds(4.7);
    tap(value("homeSelectTrelbow"));
    runSeconds(0.35);
    EXPECT_EQ(get("currentFrameLabel"), "home");
    EXPECT_EQ(numberOf(banner, "currentFrame"), kBannerTwitter);
    runSeconds(0.1);
    EXPECT_EQ(get("currentFrameLabel"), "weaponSelect");
    EXPECT_EQ(numberOf(banner, "currentFrame"), kBannerTwitter);
}

// One cycle lasts 12 s: each slide pans for 6 s and in its last second
// fades out while the other comes in to half opacity; a slide on its last
// picture starts over at the first.
TEST_F(HomeSlideshowTest, TheSlideshowCyclesInTwelveSecondsAndTheLastPictureGoesToTheFirst)
{
    ASSERT_NO_FATAL_FAILURE(startHome());
    const std::string s1 = "homeScreenSlideShowAll.homeScreenSlideShow01";
    const std::string s2 = "homeScreenSlideShowAll.homeScreenSlideShow02";
    EXPECT_EQ(callOn(s1, "gotoAndStop", {razuvez::intAtom(3)}), "undefined");
    EXPECT_EQ(callOn(s2, "gotoAndStop", {razuvez::intAtom(1)}), "undefined");
    const double start = number("slideInitialX");
    const double end = number("slideEndX");
    const double perFrame = (start - end) / 6 / kFramesPerSecond;
    runSeconds(3);
    EXPECT_NEAR(number(s1 + ".x"), (start + end) / 2, 2 * perFrame) << "an even pan";
    runSeconds(2.5);
    EXPECT_EQ(get(s2 + ".visible"), "true");
    EXPECT_GT(number(s2 + ".alpha"), 0);
    EXPECT_LT(number(s2 + ".alpha"), 0.5);
    EXPECT_LT(number(s1 + ".alpha"), 1);
    runSeconds(0.55);  // 6.05 s
    EXPECT_EQ(get(s1 + ".visible"), "false");
    EXPECT_EQ(number(s1 + ".alpha"), 0);
    EXPECT_EQ(get(s1 + ".currentFrameLabel"), "first") << "from the last picture to the first";
    // The incoming slide reached its place and started its own pan.
    const double panPerFrame = (end / 7 - end) / 6 / kFramesPerSecond;
    EXPECT_NEAR(number(s2 + ".x"), end / 7, 4 * panPerFrame);
    EXPECT_NEAR(number(s2 + ".alpha"), 0.5, 0.01);
    runSeconds(6);  // 12.05 s
    EXPECT_EQ(get(s2 + ".visible"), "false");
    EXPECT_EQ(number(s2 + ".currentFrame"), 2);
    EXPECT_EQ(get(s1 + ".visible"), "true");
    EXPECT_NEAR(number(s1 + ".x"), end / 7, 4 * panPerFrame);
    EXPECT_NEAR(number(s1 + ".alpha"), 0.5, 0.01);
    EXPECT_EQ(takeTraces().find("Error"), std::string::npos);
}

// A hundred visits home → weapons → home leave the stage's and the
// application object's listeners where they were and the heap within 5 %
// of the first visit's; no build object outlives its visit.
TEST_F(HomeVisitsTest, AHundredVisitsLeaveTheListenersAndTheHeapAtTheFirstVisitsLevel)
{
    constexpr int kVisits = 100;
    const char* const stageTypes[] = {"mouseDown", "mouseUp", "mouseMove", "click", "enterFrame",
                                      "keyDown",   "keyUp",   "orientationChange", "orientationChanging"};
    const auto counts = [&] {
        std::vector<uint32_t> found;
        const Atom application = propertyOf(definitionOf("zephyl.desktop::NativeApplication"), "nativeApplication");
        for (const char* type : stageTypes) {
            found.push_back(listeners(value("stage"), type));
            found.push_back(listeners(application, type));
        }
        return found;
    };
    ASSERT_NO_FATAL_FAILURE(enterHome());
    std::vector<uint32_t> before;
    uint64_t heap = 0;
    for (int visit = 1; visit <= kVisits; ++visit) {
        SCOPED_TRACE(visit);
        // The weapons button's click, as soon as the screen is built;
        // now and then the visit runs on past the banner's first change.
        click("homeSelectTrelbow");
        runSeconds(kExitSeconds);
        ASSERT_EQ(get("currentFrameLabel"), "weaponSelect");
        comeBack();
        runSeconds(visit % 25 == 0 ? 5.5 : 0.1);
        if (visit == 1) {
            before = counts();
            gc->collect(false, true);
            gc->finishLazySweep();
            heap = gc->bytesInUse();
            continue;
        }
        EXPECT_EQ(counts(), before);
    }
    gc->collect(false, true);
    gc->finishLazySweep();
    gc->collect(false, true);
    gc->finishLazySweep();
    EXPECT_LE(gc->bytesInUse(), heap + heap / 20) << "within 5 % of the first visit's";
    const std::string traces = takeTraces();
    EXPECT_EQ(traces.find("Error"), std::string::npos);
}

} // namespace
} // namespace vyr::game::test
