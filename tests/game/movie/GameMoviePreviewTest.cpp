// The preview movie drawn by the main program headless: every screen, each
// tutorial holder's first page, each weapon on its stage and the open
// option panels make a frame with something to see, and the panels' frames
// show a caption beside every switch, none of it on a switch or a button.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/swf/PngFile.h"

namespace coreplayer::test {
namespace {

// loading, home, selection, six tutorial holders, six weapon stages, the
// weapon panel's two pages and the home panel
constexpr int kPreviewFrames = 18;

class GameMoviePreviewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string movieDir = GAME_MOVIE_DIR;
        const std::string command = "ASAN_OPTIONS=intercept_tls_get_addr=0:detect_leaks=0 " + std::string(VYR_PROGRAM)
            + " --headless --frames " + std::to_string(kPreviewFrames) + " --png " + folder().string() + " --bundle "
            + movieDir + "/bundle " + movieDir + "/preview.swf > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    static void TearDownTestSuite() { std::filesystem::remove_all(folder()); }

    static std::filesystem::path folder()
    {
        return std::filesystem::path(::testing::TempDir()) / ("game-preview-" + std::to_string(::getpid()));
    }

    static swfbuild::Pixels frame(int number)
    {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%04d.png", number);
        return swfbuild::PngFile::read((folder() / name).string());
    }
};

TEST_F(GameMoviePreviewTest, EveryPreviewFrameShowsItsScreen)
{
    for (int number = 1; number <= kPreviewFrames; ++number) {
        SCOPED_TRACE(number);
        const swfbuild::Pixels pixels = frame(number);
        ASSERT_EQ(pixels.width, 1024);
        ASSERT_EQ(pixels.height, 768);
        // Not blank: the commonest colour (a backdrop) leaves a part of the
        // stage to the others.
        std::map<uint32_t, size_t> counts;
        for (uint32_t argb : pixels.argb)
            ++counts[argb];
        size_t commonest = 0;
        for (const auto& [argb, count] : counts)
            commonest = std::max(commonest, count);
        EXPECT_LT(commonest, pixels.argb.size() * 99 / 100);
    }
}

// A switch or button of a panel frame, in stage pixels, and for a switch
// the end of its row, up to which its caption may run.
struct Control {
    int frame = 0;
    std::string kind;
    int left = 0, top = 0, right = 0, bottom = 0, rowEnd = 0;
};

std::vector<Control> panelControls()
{
    std::ifstream in(std::string(GAME_MOVIE_DIR) + "/description/preview-panels.txt");
    std::vector<Control> controls;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Control control;
        fields >> control.frame >> control.kind >> control.left >> control.top >> control.right >> control.bottom;
        if (control.kind == "switch")
            fields >> control.rowEnd;
        controls.push_back(control);
    }
    return controls;
}

// The captions' light ink: the panels' switches, buttons, titles and lamps
// are of other colours, the captions on the buttons aside.
bool isCaptionInk(uint32_t argb)
{
    return (argb >> 16 & 0xff) > 200 && (argb >> 8 & 0xff) > 200 && (argb & 0xff) > 170;
}

int captionInkIn(const swfbuild::Pixels& pixels, int left, int top, int right, int bottom)
{
    int count = 0;
    for (int y = std::max(0, top); y < std::min(int(pixels.height), bottom); ++y)
        for (int x = std::max(0, left); x < std::min(int(pixels.width), right); ++x)
            count += isCaptionInk(pixels.argb[size_t(y) * pixels.width + size_t(x)]);
    return count;
}

// Within the rectangle grown by `margin`, outside the rectangle itself.
int captionInkAround(const swfbuild::Pixels& pixels, const Control& c, int margin)
{
    return captionInkIn(pixels, c.left - margin, c.top - margin, c.right + margin, c.bottom + margin)
           - captionInkIn(pixels, c.left, c.top, c.right, c.bottom);
}

TEST_F(GameMoviePreviewTest, ThePanelsCaptionEverySwitchBesideItAndKeepTheWordsOffSwitchesAndButtons)
{
    const std::vector<Control> controls = panelControls();
    std::map<int, int> switchesOfFrame;
    for (const Control& c : controls)
        switchesOfFrame[c.frame] += c.kind == "switch";
    // The weapon panel's pages, its seven switches and the size buttons, then
    // five, and the home panel's eleven.
    EXPECT_EQ(switchesOfFrame, (std::map<int, int>{{16, 8}, {17, 5}, {18, 11}}));
    for (const Control& c : controls) {
        SCOPED_TRACE(std::to_string(c.frame) + " " + c.kind + " at " + std::to_string(c.left) + "," + std::to_string(c.top));
        const swfbuild::Pixels pixels = frame(c.frame);
        constexpr int kClearance = 6;
        if (c.kind == "switch") {
            EXPECT_GT(captionInkIn(pixels, c.right + kClearance, c.top, c.rowEnd, c.bottom), 20) << "a caption beside it";
            EXPECT_EQ(captionInkIn(pixels, c.left, c.top, c.right, c.bottom), 0) << "words on the switch";
        }
        EXPECT_EQ(captionInkAround(pixels, c, kClearance), 0) << "words touching it";
    }
}

}
}
