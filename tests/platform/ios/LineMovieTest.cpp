// Lines of a movie's shapes painted on the stage in software: the line
// styles of every shape version and of a morph shape, from a hairline to
// 10 px, straight and curved, alone and around a fill.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/view/HeadlessView.h"
#include "platform/ios/CTStageView.h"
#include "player/core/PlayerFixture.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTarget.h"
#include "player/swf/ScriptPlayer.h"
#include "tests/platform/ios/StageTestSupport.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "vm/gc/SpinLock.h"

namespace vyr::linemovie {
namespace {

using coreplayer::DisplayList;

TVgc::SpinLock g_lineMovieLock;

constexpr uint32_t kBackground = 0x336699;
constexpr uint32_t kOpaqueBackground = 0xff000000 | kBackground;
constexpr uint32_t kRed = 0xffff0000;
constexpr uint32_t kGreen = 0xff00ff00;
constexpr uint32_t kBlue = 0xff0000ff;
constexpr uint32_t kBlack = 0xff000000;
constexpr uint32_t kYellow = 0xffffff00;
constexpr int32_t kWidth = 160;
constexpr int32_t kHeight = 150;

// The row of a shape version's band, in pixels.
int32_t bandRow(int32_t version)
{
    return 15 + 30 * (version - 1);
}

// One shape of the version in its band at row y: a 10 px red line from
// (10, y) to (60, y); a green hairline along row y + 8; a 3 px blue arch
// from (70, y + 10) to (120, y + 10) whose top is at (95, y); a yellow
// square (130, y - 5) to (150, y + 15) with a 4 px black border. Version 4
// gives the red line square caps and the border miter joins.
std::string bandShape(int32_t version)
{
    const auto twips = [](int32_t px) { return std::to_string(px * 20); };
    const int32_t y = bandRow(version);
    const bool extended = version == 4;
    const auto color = [version](const char* rgb) { return std::string(rgb) + (version >= 3 ? "ff" : ""); };
    std::string s = "shape " + std::to_string(version) + " version " + std::to_string(version) + "\n";
    s += "  fill solid " + color("#ffff00") + "\n";
    s += "  line 200 " + color("#ff0000") + (extended ? " cap square" : "") + "\n";
    s += "  line 0 " + color("#00ff00") + "\n";
    s += "  line 60 " + color("#0000ff") + "\n";
    s += "  line 80 " + color("#000000") + (extended ? " join miter miter 3" : "") + "\n";
    s += "  move " + twips(10) + " " + twips(y) + "\n  stroke 1\n  to " + twips(60) + " " + twips(y) + "\n";
    const std::string hair = std::to_string(y * 20 + 170);
    s += "  move " + twips(10) + " " + hair + "\n  stroke 2\n  to " + twips(60) + " " + hair + "\n";
    s += "  move " + twips(70) + " " + twips(y + 10) + "\n  stroke 3\n  curve " + twips(95) + " " + twips(y - 10) + " " +
         twips(120) + " " + twips(y + 10) + "\n";
    s += "  move " + twips(130) + " " + twips(y - 5) + "\n  stroke 4\n  fill0 1\n";
    for (auto [x, yy] : {std::pair{150, y - 5}, {150, y + 15}, {130, y + 15}, {130, y - 5}})
        s += "  to " + twips(x) + " " + twips(yy) + "\n";
    return s + "end\n";
}

std::string lineMovie()
{
    std::string s = "movie version 10 size " + std::to_string(kWidth) + "px " + std::to_string(kHeight) + "px rate 30\n";
    for (int32_t version = 1; version <= 4; ++version)
        s += bandShape(version);
    // A morph shape's 10 px line along row 135.
    s += R"(morph 5 version 1
  line 200 #ff0000ff to 200 #ff0000ff
  start_edges
  move 200 2700
  stroke 1
  to 1200 2700
  end_edges
  move 200 2700
  to 1200 2700
end
)";
    for (int32_t version = 1; version <= 4; ++version)
        s += "place " + std::to_string(version) + " depth " + std::to_string(version) + "\n";
    return s + "place 5 depth 5 ratio 0\nframe\n";
}

class LineMovieTest : public coreplayer::PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        movie.version = 10;
        window.resize(kWidth, kHeight);
    }

    host::HeadlessView window;
};

TEST_F(LineMovieTest, LinesOfEveryShapeVersionArePainted)
{
    const std::vector<uint8_t> bytes =
        swfbuild::MovieWriter::write(swfbuild::MovieDescription::build("lines.swfd", lineMovie(), ".").movie);
    CTStageView view(window, g_lineMovieLock);
    DisplayList* list = hold(DisplayList::create(player));
    list->attachView(&view);
    list->setBackgroundColor(int32_t(kBackground), DisplayList::kAnyPriority);
    stagetest::StageTagHost host(player);
    auto* loaded = hold(new (player->gc(), coreplayer::ScriptPlayer::kAllocFlags) coreplayer::ScriptPlayer(player));
    loaded->setTagHost(&host);
    loaded->receiveBytes(bytes.data(), int32_t(bytes.size()), true);
    loaded->setDisplayList(list);
    coreplayer::StageMatrixRequest request;
    request.frame = loaded->frameRect();
    request.view = view.contentRect();
    // Factor 4.
    request.shift = 2;
    list->computeStageMatrix(request);
    loaded->seekToFrame(0, false);
    list->invalidateStage();
    list->renderFrame();

    struct Probe {
        const char* what;
        int32_t x, dy;
        uint32_t argb;
    };
    const std::vector<Probe> probes{
        {"the 10 px line's middle", 35, 0, kRed},
        {"inside its upper side", 35, -5, kRed},
        {"inside its lower side", 35, 4, kRed},
        {"above it", 35, -7, kOpaqueBackground},
        {"its end cap", 63, 0, kRed},
        {"beyond its end cap", 67, 0, kOpaqueBackground},
        {"the hairline", 35, 8, kGreen},
        {"below the hairline", 35, 9, kOpaqueBackground},
        {"between the line and the hairline", 35, 7, kOpaqueBackground},
        {"the top of the arch", 95, 0, kBlue},
        {"above the arch", 95, -3, kOpaqueBackground},
        {"inside the arch", 95, 3, kOpaqueBackground},
        {"the arch's side", 76, 5, kBlue},
        {"the border", 130, 5, kBlack},
        {"inside the border", 133, 5, kYellow},
        {"the filled square", 140, 5, kYellow},
        {"outside the border", 127, 5, kOpaqueBackground},
        {"the border's far side", 149, 14, kBlack},
    };
    for (int32_t version = 1; version <= 4; ++version) {
        SCOPED_TRACE(testing::Message() << "DefineShape version " << version);
        const int32_t y = bandRow(version);
        for (const Probe& p : probes)
            EXPECT_EQ(window.pixel(p.x, y + p.dy), p.argb) << p.what << std::hex << " " << window.pixel(p.x, y + p.dy);
        // A square cap's corner, where a round one leaves the background,
        // and a miter's point, which a round join covers only in part.
        if (version == 4) {
            EXPECT_EQ(window.pixel(64, y - 5), kRed) << "the cap's corner";
            EXPECT_EQ(window.pixel(128, y - 7), kBlack) << "the border's corner";
        } else {
            EXPECT_EQ(window.pixel(64, y - 5), kOpaqueBackground) << "the cap's corner";
            EXPECT_NE(window.pixel(128, y - 7), kBlack) << "the border's corner";
        }
    }
    EXPECT_EQ(window.pixel(35, 135), kRed) << "the morph's line";
    EXPECT_EQ(window.pixel(35, 141), kOpaqueBackground) << "below the morph's line";
    loaded->release();
}

} // namespace
} // namespace vyr::linemovie
