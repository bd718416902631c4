// The game as a user sees it: the main program run headless over the
// game's bundle writes its frames, and a replay of the same run on the
// virtual clock tells what each frame should show. The back key pressed once
// on the loading screen leaves the loading panels apart at frame 90 and the
// home screen at frame 200; the touches of the weapon flow take the game
// from home through the selection screen to a weapon.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/game/GameFixture.h"
#include "tools/swf/PngFile.h"

namespace vyr::game::test {
namespace {

constexpr int kLoadingFrame = 90;
constexpr int kHomeFrame = 200;

class GameVisibleEndTest : public GameFixture {
protected:
    // The main program's frames of the game on the fixture's device with
    // the touch file's touches and keys. Its data folder is the test's own:
    // the user's would carry the store, and so the visits counted, from one
    // run to the next.
    void runTheProgram(int frames, const std::string& touches)
    {
        const std::string movieDir = GAME_MOVIE_DIR;
        const std::string command = "XDG_DATA_HOME=" + (folder / "device").string()
                                    + " ASAN_OPTIONS=intercept_tls_get_addr=0:detect_leaks=0 " + std::string(VYR_PROGRAM)
                                    + " --headless --screen 768x1024 --frames " + std::to_string(frames) + " --png "
                                    + (folder / "frames").string() + " --touches " + touches + " --bundle "
                                    + movieDir + "/bundle app:/game.swf > " + (folder / "run.txt").string() + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // The Escape key going down at 1 s.
    void runTheProgramToHome()
    {
        std::ofstream(folder / "touches.txt") << "1000 key down Escape\n1100 key up Escape\n";
        runTheProgram(kHomeFrame, (folder / "touches.txt").string());
    }

    // The share of pixels that differ between two frames of one size.
    static double changed(const swfbuild::Pixels& before, const swfbuild::Pixels& after)
    {
        size_t differing = 0;
        for (size_t pixel = 0; pixel < after.argb.size(); ++pixel)
            differing += before.argb[pixel] != after.argb[pixel];
        return double(differing) / double(after.argb.size());
    }

    swfbuild::Pixels frame(int number)
    {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%04d.png", number);
        return swfbuild::PngFile::read((folder / "frames" / name).string());
    }

    struct Box {
        double x = 0, y = 0, width = 0, height = 0;
    };

    // The clip's bounds on the stage, as the frame shows them: the stage
    // scaled to fit the screen and centred on it.
    Box boundsOf(const char* clip)
    {
        Box box;
        EXPECT_TRUE(inCore([&] {
            const razuvez::Atom object = value(clip);
            const razuvez::Atom getBounds = read(object, "getBounds");
            razuvez::Atom argv[2] = {object, value("stage")};
            const razuvez::Atom bounds = razuvez::atomObject(getBounds)->call(1, argv);
            box = {core->convertToNumber(read(bounds, "x")), core->convertToNumber(read(bounds, "y")),
                   core->convertToNumber(read(bounds, "width")), core->convertToNumber(read(bounds, "height"))};
        })) << clip << ": " << raisedText;
        return box;
    }

    // The share of the clip's pixels that are not the stage's black.
    double inkInside(const swfbuild::Pixels& pixels, const char* clip)
    {
        const double stageWidth = number("stage.stageWidth");
        const double stageHeight = number("stage.stageHeight");
        const double scale = std::min(pixels.width / stageWidth, pixels.height / stageHeight);
        Box box = boundsOf(clip);
        box.x = box.x * scale + (pixels.width - stageWidth * scale) / 2;
        box.y = box.y * scale + (pixels.height - stageHeight * scale) / 2;
        box.width *= scale;
        box.height *= scale;
        const int left = std::max(0, int(box.x));
        const int top = std::max(0, int(box.y));
        const int right = std::min(int(pixels.width), int(box.x + box.width));
        const int bottom = std::min(int(pixels.height), int(box.y + box.height));
        size_t inked = 0;
        size_t all = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                ++all;
                inked += (pixels.argb[size_t(y) * pixels.width + size_t(x)] & 0xffffff) != 0;
            }
        }
        return all ? double(inked) / double(all) : 0;
    }

    // The hints the main timeline shows, by number: "234".
    std::string shownHints()
    {
        std::string hints;
        for (int index = 0; index < int(number("numChildren")); ++index) {
            const std::string child = callOn("", "getChildAt", {razuvez::intAtom(index)});
            for (const char* hint : {"1", "2", "3", "4"})
                if (child == std::string("[object hint0") + hint + "Art]")
                    hints += hint;
        }
        std::sort(hints.begin(), hints.end());
        return hints;
    }

    std::string shown(const char* clip)
    {
        const std::string held = get(clip);
        if (held == "null" || held == "undefined")
            return "none";
        return get(std::string(clip) + ".visible") == "true" ? "visible" : "hidden";
    }
};

TEST_F(GameVisibleEndTest, TheLoadingPanelsStandApartThenTheHomeScreenShows)
{
    ASSERT_NO_FATAL_FAILURE(runTheProgramToHome());
    const swfbuild::Pixels loading = frame(kLoadingFrame);
    const swfbuild::Pixels home = frame(kHomeFrame);
    ASSERT_EQ(loading.width, 768);
    ASSERT_EQ(loading.height, 1024);

    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_NO_FATAL_FAILURE(runFrames(kLoadingFrame - 1));
    EXPECT_EQ(get("currentFrameLabel"), "null");
    EXPECT_EQ(shown("loadingLeft") + " " + shown("homeBkgd"), "visible none");
    const Box left = boundsOf("loadingLeft");
    EXPECT_LT(left.x + left.width, boundsOf("loadingRight").x) << "apart";
    EXPECT_GT(inkInside(loading, "loadingLeft"), 0.5);
    EXPECT_GT(inkInside(loading, "loadingRight"), 0.5);

    ASSERT_NO_FATAL_FAILURE(runFrames(kHomeFrame - kLoadingFrame));
    EXPECT_EQ(get("currentFrameLabel"), "home");
    EXPECT_EQ(shown("homeBkgd"), "visible");
    EXPECT_GT(inkInside(home, "homeBkgd"), 0.5);
}

// What vyr --touches tests/game/flow-weapon.touches shows, checked against
// the same touches replayed on the fixture's clock at the ticks the frames
// were written: each screen the touches reach, with ink where its named
// instances stand, and a frame unlike the one checked before.
TEST_F(GameVisibleEndTest, TheFlowTouchesGoFromHomeThroughTheSelectionToTheSingleActionRevolver)
{
    constexpr int kFlowFrames = 720;
    ASSERT_NO_FATAL_FAILURE(runTheProgram(kFlowFrames, GAME_FLOW_TOUCHES));
    const struct {
        int tick;
        const char* label;
        const char* state;  // a field down a path and its value there
        const char* is;
        const char* hints;  // the hints on show
        std::vector<const char*> inked;
    } checks[] = {
        {178, "home", "homeBkgd.visible", "true", "1", {"homeBkgd", "homeSelectTrelbow"}},
        {295, "weaponSelect", "selectionWeaponImgAll.currentFrame", "1", "234", {"selectionWeaponImgAll", "viewTutorial"}},
        {337, "weaponSelect", "selectionWeaponImgAll.currentFrame", "2", "234", {"selectionWeaponImgAll", "gun_Title"}},
        {391, "weaponSelect", "selectionDescriptionAll.currentFrame", "3", "23", {"selectionWeaponImgAll", "selecitonRightArrow"}},
        {541, "weapon03", "musicIsPlaying", "false", "", {"stage_SAA"}},
    };
    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_NO_FATAL_FAILURE(playTouches(GAME_FLOW_TOUCHES));
    int tick = 1;
    swfbuild::Pixels before = frame(1);
    for (const auto& check : checks) {
        SCOPED_TRACE(check.tick);
        ASSERT_NO_FATAL_FAILURE(runFrames(check.tick - tick));
        tick = check.tick;
        EXPECT_EQ(get("currentFrameLabel"), check.label);
        EXPECT_EQ(get(check.state), check.is) << check.state;
        EXPECT_EQ(shownHints(), check.hints);
        const swfbuild::Pixels shot = frame(check.tick);
        for (const char* clip : check.inked)
            EXPECT_GT(inkInside(shot, clip), 0.05) << clip << " blank";
        EXPECT_GT(changed(before, shot), 0.01) << "unlike the screen before";
        before = shot;
    }
    EXPECT_EQ(callOn("", "getChildIndex", {value("stage_SAA")}), "0") << "the weapon lies below every placed instance";
}

} // namespace
} // namespace vyr::game::test
