// The home screen as the launch interval shows it: the layout its frame
// script leaves, the visit counted in the store, the random picture set and
// message, the background's fade, the red arrows' leapfrog and the way off
// the screen to the weapons.

#include <string>
#include <vector>

#include "tests/game/timeline/ScreenFixture.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

class HomeScreenTest : public ScreenFixture {
protected:
    // A movie of its own, loaded from bytes: its root is a clip of the
    // frames, the labels on the frames given.
    Atom messageClip(int frames, const std::vector<std::pair<int, const char*>>& labels)
    {
        std::string description = "movie version 38 size 100px 100px rate 60\nfile_attributes 0x08\n";
        for (int number = 1; number <= frames; ++number) {
            for (const auto& [frame, label] : labels)
                if (frame == number)
                    description += std::string("label \"") + label + "\"\n";
            description += "frame\n";
        }
        const std::vector<uint8_t> movie =
            swfbuild::MovieWriter::write(swfbuild::MovieDescription::build("messages.swfd", description, ".").movie);
        const Atom bytes = construct("zephyl.utils::ByteArray");
        for (uint8_t byte : movie)
            invoke(bytes, "writeByte", {razuvez::intAtom(byte)});
        // The application's own domain: the device allows no other.
        const Atom context = construct("zephyl.system::LoaderContext",
                                       {razuvez::falseAtom, propertyOf(definitionOf("zephyl.system::ApplicationDomain"),
                                                                       "currentDomain")});
        EXPECT_TRUE(inCore([&] { write(context, "allowCodeImport", razuvez::trueAtom); })) << raisedText;
        const Atom loader = construct("zephyl.display::Loader");
        EXPECT_EQ(invoke(loader, "loadBytes", {bytes, context}), "undefined");
        for (int tick = 0; tick < 30 && text(propertyOf(loader, "content")) == "null"; ++tick)
            runFrames(1);
        const Atom clip = propertyOf(loader, "content");
        EXPECT_EQ(text(propertyOf(clip, "totalFrames")), std::to_string(frames));
        return clip;
    }
};

TEST_F(HomeScreenTest, TheHomeFrameLaysTheScreenOutAndCountsTheVisit)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    runFrames(1);
    EXPECT_TRUE(inCore([&] { write(value("stage"), "frameRate", razuvez::intAtom(24)); }));
    ASSERT_NO_FATAL_FAILURE(waitForHome());
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"currentFrame", "3"},
        {"stage.frameRate", "60"},
        {"homeBlackOut.visible", "false"},
        {"rateAll.visible", "false"},
        {"crossPromoteMarrowAll.visible", "false"},
        {"crossPromoteSarvik1All.visible", "false"},
        {"crossPromoteSarvik2All.visible", "false"},
        {"homeBorderTop.mouseEnabled", "false"},
        {"homeBorderTop.mouseChildren", "false"},
        {"homeBorderBottom.mouseEnabled", "false"},
        {"homeBorderBottom.mouseChildren", "false"},
        {"linksClickable", "false"},
        {"canExecuteFunctionsHome", "true"},
        {"maxFrameLength", "14"},
        {"closeAnimationSpeed", "0.25"},
        {"lastAnimationSpeed", "0.3"},
        {"moveToThisFrameFromHome", "weaponSelect"},
        {"beginHomeSlideShowFrame", "1"},
        {"endHomeSlideShowFrame", "3"},
        {"visitCount", "0"},
        {"mySharedObject.data.visitCounter", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(get(c.path), c.expected) << c.path;
    // The home menu's entry starts from the places recorded and ends there;
    // only the slides pan on.
    runSeconds(2.3);
    EXPECT_EQ(get("rateLink"), get("crossSellLink")) << "the rating opens the game's own page";
    EXPECT_EQ(text(propertyOf(definitionOf("zephyl.ui::Multitouch"), "inputMode")), "touchPoint");
    const Atom plugins = propertyOf(definitionOf("com.glidekit::BasicTween"), "plugins");
    EXPECT_EQ(propertyOf(plugins, "transformMatrix"), definitionOf("com.glidekit.plugins::TransformMatrixPlugin"));
    EXPECT_EQ(propertyOf(plugins, "volume"), definitionOf("com.glidekit.plugins::VolumePlugin"));
    EXPECT_NE(storeFile().find("visitCounter"), std::string::npos) << "flushed";
    const struct {
        const char* field;
        const char* instance;
    } rests[] = {
        {"homeFaceBookX", "homeFacebook.x"},   {"facebookX", "homeFacebook.x"},
        {"homeTwitterX", "homeTwitter.x"},     {"twitterX", "homeTwitter.x"},
        {"homeRateX", "homeRate.x"},           {"rateX", "homeRate.x"},
        {"facebookTypeX", "homeFacebookType.x"}, {"facebookTypeY", "homeFacebookType.y"},
        {"twitterTypeX", "homeTwitterType.x"}, {"rateTypeX", "homeRateType.x"},
        {"homeBarX", "homeBarBlack01.x"},      {"gearStagingX", "gear_Settings.x"},
        {"soundStagingX", "sound_Settings.x"}, {"quitBtnStagingX", "home_Quit.x"},
        {"redLine01X", "homeBarRed01.x"},      {"redLine01Y", "homeBarRed01.y"},
        {"redLine02X", "homeBarRed02.x"},      {"redLine02Y", "homeBarRed02.y"},
        {"slideInitialX", "homeScreenSlideShowAll.homeScreenSlideShow02.x"},
    };
    for (const auto& c : rests)
        EXPECT_EQ(get(c.field), get(c.instance)) << c.field;
    EXPECT_EQ(number("slideEndX"),
              number("slideInitialX")
                  - (number("homeScreenSlideShowAll.homeScreenSlideShow01.width") - number("stage.stageWidth")));
    EXPECT_LT(number("slideEndX"), number("slideInitialX")) << "the pictures are wider than the stage";

    // Every arrival counts one more; each screen is left as the game leaves
    // it, its children gone first.
    for (const char* visits : {"1", "2"}) {
        for (const char* label : {"tutorials", "home"}) {
            if (get("currentFrameLabel") == "tutorials")
                EXPECT_EQ(call("killAllEventsOfTutorialScreen"), "undefined");
            while (number("numChildren") > 0)
                ASSERT_EQ(call("removeChildAt", {razuvez::intAtom(0)}).substr(0, 8), "[object ");
            EXPECT_EQ(call("gotoAndStop", {string(label)}), "undefined");
        }
        EXPECT_EQ(get("visitCount"), visits);
    }
    EXPECT_EQ(get("mySharedObject.data.visitCounter"), "3");
    EXPECT_EQ(takeTraces().find("Error"), std::string::npos);
}

// Math.random's first draw picks the picture set, its second the message,
// with the game's own message clip: tips and promotions.
TEST_F(HomeScreenTest, TheRandomDrawsPickThePictureSetAndTheMessage)
{
    ASSERT_NO_FATAL_FAILURE(reachHome());
    const struct {
        double slides;
        double message;
        int pictureSet;
        int randomFrame;
        const char* shown;
    } cases[] = {
        {0, 0, 1, 1, "1"},
        {0.34, 0.08, 2, 2, "2"},      // a promotion of the game itself is a message like any
        {0.99, 0.53, 3, 8, "7"},      // the other game's promotion gives way to a tip
        {0.5, 0.6, 2, 9, "8"},        // the second of three promotions steps back once
        {0.7, 0.9, 3, 13, "12"},
        {0.2, 0.999, 1, 14, "14"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        randomValues({c.slides, c.message});
        EXPECT_EQ(call("frame3"), "undefined");
        EXPECT_EQ(number("randomHomeSlideShowNumber"), c.pictureSet);
        EXPECT_EQ(number("homeScreenSlideShowAll.homeScreenSlideShow01.currentFrame"), c.pictureSet);
        EXPECT_EQ(number("homeScreenSlideShowAll.homeScreenSlideShow02.currentFrame"), c.pictureSet);
        EXPECT_EQ(number("randomFrame"), c.randomFrame);
        EXPECT_EQ(get("homeMsg01.currentFrame"), c.shown);
    }
}

// Message clips of their own: the promotion labels of every edition.
TEST_F(HomeScreenTest, APromotionPickedGivesWayToTheMessageBeforeIt)
{
    ASSERT_NO_FATAL_FAILURE(reachHome());
    const struct {
        const char* name;
        int frames;
        std::vector<std::pair<int, const char*>> labels;
        double message;
        const char* shown;
    } cases[] = {
        {"one frame, low draw", 1, {}, 0, "1"},
        {"one frame, high draw", 1, {}, 0.999, "1"},
        {"a promotion steps back", 4, {{3, "tsarvik2"}}, 0.6, "2"},
        {"a label that promotes nothing stays", 4, {{3, "upgrade"}}, 0.6, "3"},
        {"a promotion on frame 1 stays on 1", 3, {{1, "vuv"}}, 0, "1"},
        {"two in a row step back once", 4, {{2, "marrow"}, {3, "tsarvik1"}}, 0.6, "2"},
        {"the last frame", 4, {{4, "tsarvik1"}}, 0.999, "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Atom clip = messageClip(c.frames, c.labels);
        randomValues({0, c.message});
        set("homeMsg01", clip);
        EXPECT_EQ(call("frame3"), "undefined");
        EXPECT_EQ(text(propertyOf(clip, "currentFrame")), c.shown);
    }
}

TEST_F(HomeScreenTest, TheBackgroundFadesInOverOneSecond)
{
    ASSERT_NO_FATAL_FAILURE(reachHome());
    EXPECT_LT(number("homeBkgd.alpha"), 0.1);
    runSeconds(0.5);
    EXPECT_GT(number("homeBkgd.alpha"), 0.1);
    EXPECT_LT(number("homeBkgd.alpha"), 1);
    runSeconds(0.4);
    EXPECT_LT(number("homeBkgd.alpha"), 1);
    runSeconds(0.2);
    EXPECT_EQ(number("homeBkgd.alpha"), 1);
}

class RedArrowsTest : public ScreenFixture {
protected:
    struct Arrows {
        double first, second, secondAlpha;
    };
    Arrows arrows()
    {
        return {number("homeRedArrowsAll.redArrow01.x"), number("homeRedArrowsAll.redArrow02.x"),
                number("homeRedArrowsAll.redArrow02.alpha")};
    }
};

// The arrows wait two seconds, leapfrog (half a second forward, a quarter
// to run ahead and fade, a quarter to come in from behind) and wait again.
TEST_F(RedArrowsTest, TheArrowsLeapfrogAfterTwoSecondsAndRestWhenTheirTweensAreKilled)
{
    ASSERT_NO_FATAL_FAILURE(reachHome());
    EXPECT_EQ(get("homeRedArrowsAll.stagingX"), "-38");
    EXPECT_EQ(get("homeRedArrowsAll.forwardX"), "34");
    const double back = number("homeRedArrowsAll.backArrowX");
    const double front = number("homeRedArrowsAll.frontArrowX");
    EXPECT_EQ(back, arrows().first);
    EXPECT_EQ(front, arrows().second);
    ASSERT_LT(back, front);
    EXPECT_EQ(callOn("homeRedArrowsAll", "beginArrowAnimation"), "undefined");
    runSeconds(1.95);
    EXPECT_EQ(arrows().first, back) << "still waiting";
    runSeconds(0.15);  // 2.1 s: both legs under way
    EXPECT_GT(arrows().first, back);
    EXPECT_GT(arrows().second, front);
    EXPECT_LT(arrows().secondAlpha, 1);
    runSeconds(0.5);  // 2.6 s: the first ahead, the second come in behind it
    EXPECT_EQ(arrows().first, front);
    EXPECT_EQ(arrows().second, back);
    EXPECT_EQ(arrows().secondAlpha, 1);
    runSeconds(2.5);  // 5.1 s: the second round swapped them back
    EXPECT_EQ(arrows().first, back);
    EXPECT_EQ(arrows().second, front);

    // Killed while moving or while waiting: at rest, and for ten seconds
    // nothing of the loop runs.
    for (double wait : {2.1, 0.9}) {
        SCOPED_TRACE(wait);
        EXPECT_EQ(callOn("homeRedArrowsAll", "beginArrowAnimation"), "undefined");
        runSeconds(wait);
        EXPECT_EQ(callOn("homeRedArrowsAll", "killAllTweens"), "undefined");
        const Arrows killed = arrows();
        EXPECT_EQ(killed.first, back);
        EXPECT_EQ(killed.second, front);
        for (int second = 0; second < 10; ++second) {
            runSeconds(1);
            EXPECT_EQ(arrows().first, killed.first);
            EXPECT_EQ(arrows().second, killed.second);
            EXPECT_EQ(arrows().secondAlpha, killed.secondAlpha);
        }
    }
    EXPECT_EQ(takeTraces().find("Error"), std::string::npos);
}

// The button to the weapons leaves once its exit has played: the home
// screen's children go, then "weaponSelect" shows.
TEST_F(HomeScreenTest, TheWeaponsButtonLeavesForTheSelectionScreen)
{
    ASSERT_NO_FATAL_FAILURE(reachHome());
    runSeconds(1.1);
    const Atom background = value("homeBkgd");
    const Atom button = value("homeSelectTrelbow");
    EXPECT_EQ(invoke(button, "hasEventListener", {string("click")}), "true");
    tap(button);
    EXPECT_EQ(get("currentFrameLabel"), "home");
    runSeconds(0.45);
    EXPECT_EQ(get("currentFrameLabel"), "weaponSelect");
    EXPECT_EQ(text(propertyOf(background, "parent")), "null");
    EXPECT_EQ(text(propertyOf(button, "parent")), "null");
    EXPECT_EQ(invoke(button, "hasEventListener", {string("click")}), "false");
}

} // namespace
} // namespace vyr::game::test
