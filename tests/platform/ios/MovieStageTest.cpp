// A movie file played on the stage of the headless window, painted into the
// window's memory and shown a frame at a time, its frames written as PNG
// files that libpng reads back.

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Eventually.h"
#include "LoopbackHttpServer.h"
#include "ProgramFrames.h"
#include "host/alert/AlertSink.h"
#include "host/runloop/VirtualRunLoop.h"
#include "host/view/HeadlessView.h"
#include "platform/ios/CTGlobals.h"
#include "platform/ios/player/CTPlayer.h"
#include "platform/ios/CTStageView.h"
#include "platform/ios/MovieStage.h"
#include "platform/ios/ShellLoop.h"
#include "player/core/player/ScriptEventReceiver.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTarget.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagDispatchHost.h"
#include "tests/StreamBytes.h"
#include "tests/platform/ios/SceneJudgement.h"
#include "tools/scene/Scene.h"
#include "tools/swf/MovieDescription.h"
#include "tests/platform/ios/StageTestSupport.h"
#include "tools/swf/MovieWriter.h"

namespace vyr {
namespace {

using stagetest::StageFramesObserver;

// Straight RGBA pixels of a PNG file as libpng reads them.
struct ReadPng {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};

std::optional<ReadPng> readPng(const std::filesystem::path& path)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    ReadPng out;
    out.width = image.width;
    out.height = image.height;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr))
        return std::nullopt;
    return out;
}

// Sets a pixel of the surface the stage view paints (the screen bitmap when
// it presents through GL, else the window's memory); the unlock uploads it.
void setPaintedPixel(CTStageView& view, int32_t x, int32_t y, uint32_t argb)
{
    coreplayer::PlatformBitmap* surface = view.platformBitmap();
    ASSERT_TRUE(surface->lock(nullptr));
    reinterpret_cast<uint32_t*>(surface->getBits() + int64_t(y) * surface->getRowBytes())[x] = argb;
    surface->unlock();
}

class MovieStageTest : public stagetest::StageFixture {
protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        folder = std::filesystem::temp_directory_path()
                 / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-"
                    + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }

    void TearDown() override
    {
        std::filesystem::remove_all(folder);
        StageFixture::TearDown();
    }

    std::string writeMovie(const std::string& text)
    {
        const std::vector<uint8_t> bytes =
            swfbuild::MovieWriter::write(swfbuild::MovieDescription::build("stage.swfd", text, ".").movie);
        const std::filesystem::path path = folder / "stage.swf";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path.string();
    }

    std::filesystem::path folder;
};

TEST_F(MovieStageTest, EachFrameTheClockReachesIsPaintedAndWritten)
{
    const std::string path = writeMovie("movie version 10 size 40px 30px rate 30\nframe\nframe\n");
    MovieStage stage(*player, window, *tagHost);
    std::string error;
    ASSERT_TRUE(stage.writeFramesTo((folder / "frames").string(), {}, error)) << error;
    ASSERT_TRUE(stage.load(path, error)) << error;
    EXPECT_EQ(window.width(), 40);
    EXPECT_EQ(window.height(), 30);
    EXPECT_EQ(stage.framesShown(), 1) << "the first frame on loading";
    EXPECT_EQ(window.pixel(0, 0), 0xffffffffu) << "white while the stage has no colour";
    // The stage's colour as a script sets it: the next frame is painted whole.
    stage.displayList()->setBackgroundColor(0x336699, coreplayer::DisplayList::kAnyPriority);

    StageFramesObserver observer(stage);
    EXPECT_EQ(runTicks(observer, 20), ShellLoop::Stop::Frames) << observer.error;
    player->stopMovieTimer();
    EXPECT_EQ(stage.framesShown(), 1 + player->frameClock().advanceCount());
    EXPECT_EQ(player->frameClock().advanceCount(), 10) << "a third of a second at 30 frames a second";

    // Each file is named by the tick that showed its frame, the first
    // frame's being 1: at 30 frames a second every other tick.
    std::set<int> ticks;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "frames"))
        if (entry.path().extension() == ".png")
            ticks.insert(std::stoi(entry.path().stem().string().substr(std::string("frame-").size())));
    ASSERT_EQ(int32_t(ticks.size()), stage.framesShown());
    EXPECT_EQ(*ticks.begin(), 1);
    std::vector<int> gaps;
    for (auto tick = std::next(ticks.begin()); tick != ticks.end(); ++tick)
        gaps.push_back(*tick - *std::prev(tick));
    ASSERT_FALSE(gaps.empty());
    EXPECT_LE(gaps.front(), 2) << "the clock's first frame after the first frame's";
    for (size_t k = 1; k < gaps.size(); ++k)
        EXPECT_EQ(gaps[k], 2) << "the tick of frame " << k + 2;
    EXPECT_LE(*ticks.rbegin(), 21);
    EXPECT_EQ(stage.frameShownAtTick(), *ticks.rbegin());
    char lastName[32];
    std::snprintf(lastName, sizeof lastName, "frame-%04d.png", *ticks.rbegin());
    const std::optional<ReadPng> last = readPng(folder / "frames" / lastName);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->width, 40u);
    EXPECT_EQ(last->height, 30u);
    for (size_t at : {size_t(0), last->rgba.size() - 4})
        EXPECT_EQ(std::vector<uint8_t>(last->rgba.begin() + long(at), last->rgba.begin() + long(at) + 4),
                  (std::vector<uint8_t>{0x33, 0x66, 0x99, 0xff}));
}

// Asked for some ticks, the stage paints and writes the frames shown at
// those ticks and no other, each painted whole; a tick asked for that
// showed no frame (at 30 frames a second every other tick) has no file.
TEST_F(MovieStageTest, OnlyTheFramesShownAtTheTicksAskedForArePaintedAndWritten)
{
    const std::string path = writeMovie("movie version 10 size 40px 30px rate 30\nframe\nframe\n");
    MovieStage stage(*player, window, *tagHost);
    std::string error;
    const std::set<int64_t> asked = {1, 8, 9, 40};
    ASSERT_TRUE(stage.writeFramesTo((folder / "frames").string(), asked, error)) << error;
    ASSERT_TRUE(stage.load(path, error)) << error;
    stage.displayList()->setBackgroundColor(0x336699, coreplayer::DisplayList::kAnyPriority);
    StageFramesObserver observer(stage);
    std::set<int64_t> shown = {stage.frameShownAtTick()};
    // The first frame's tick is 1, each turn here the next tick's.
    for (int tick = 2; tick <= 21; ++tick) {
        ASSERT_EQ(runTicks(observer, 1), ShellLoop::Stop::Frames) << observer.error;
        shown.insert(stage.frameShownAtTick());
        if (tick < 8)
            EXPECT_EQ(window.pixel(0, 0), 0xffffffffu) << "tick " << tick << " painted";
    }
    EXPECT_EQ(window.pixel(0, 0), 0xff336699u) << "the stage's colour, painted whole at tick 8 or 9";
    player->stopMovieTimer();

    std::set<int64_t> expected;
    for (int64_t tick : asked)
        if (shown.count(tick))
            expected.insert(tick);
    ASSERT_EQ(expected.size(), 2u) << "the first frame's tick and one of 8 and 9";
    std::set<int64_t> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "frames"))
        written.insert(std::stoll(entry.path().stem().string().substr(std::string("frame-").size())));
    EXPECT_EQ(written, expected);
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04lld.png", static_cast<long long>(*expected.rbegin()));
    const std::optional<ReadPng> last = readPng(folder / "frames" / name);
    ASSERT_TRUE(last);
    EXPECT_EQ(std::vector<uint8_t>(last->rgba.begin(), last->rgba.begin() + 4),
              (std::vector<uint8_t>{0x33, 0x66, 0x99, 0xff}))
        << "the stage's colour";
}

// Lets the loop run without catching the stage up.
class IdleObserver : public TickObserver {
public:
    bool afterTicks() override { return true; }
};

TEST_F(MovieStageTest, ThePlayersTicksRenderTheFramesAndTheStageOnlyWritesThem)
{
    const std::string path = writeMovie("movie version 10 size 40px 30px rate 30\nframe\nframe\n");
    MovieStage stage(*player, window, *tagHost);
    std::string error;
    ASSERT_TRUE(stage.load(path, error)) << error;
    stage.displayList()->setBackgroundColor(0x336699, coreplayer::DisplayList::kAnyPriority);
    IdleObserver idle;
    EXPECT_EQ(runTicks(idle, 2), ShellLoop::Stop::Frames);
    EXPECT_EQ(window.pixel(0, 0), 0xff336699u) << "drawn by the player's render step";
    EXPECT_EQ(stage.framesShown(), 1) << "no frame counted without catching up";

    StageFramesObserver observer(stage);
    EXPECT_EQ(runTicks(observer, 1), ShellLoop::Stop::Frames) << observer.error;
    player->stopMovieTimer();
    EXPECT_EQ(stage.framesShown(), 1 + player->frameClock().advanceCount()) << "the frames the clock reached";
}

TEST_F(MovieStageTest, TheMovieTakesTheLocalSandboxOfItsFileUrl)
{
    const std::string path = writeMovie("movie version 10 size 40px 30px rate 30\nframe\n");
    MovieStage stage(*player, window, *tagHost);
    std::string error;
    ASSERT_TRUE(stage.load(path, error)) << error;
    const coreplayer::ScriptPlayer* movie = stage.displayList()->rootMovie();
    EXPECT_EQ(std::string(movie->url()), "file://" + path);
    ASSERT_NE(movie->securityContext(), nullptr);
    EXPECT_STREQ(movie->securityContext()->sandboxTypeName(), "localWithFile");
}

TEST_F(MovieStageTest, TheMoviesBackgroundColourFillsTheStageOpaqueBlackIncluded)
{
    const struct {
        const char* colour;
        uint32_t pixel;
    } cases[] = {{"#000000", 0xff000000}, {"#000001", 0xff000001}, {"#336699", 0xff336699}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour);
        const std::string path = writeMovie(std::string("movie version 10 size 40px 30px rate 30\nbackground ") + c.colour
                                            + "\nframe\n");
        MovieStage stage(*player, window, *tagHost);
        std::string error;
        ASSERT_TRUE(stage.load(path, error)) << error;
        ASSERT_EQ(stage.framesShown(), 1);
        EXPECT_EQ(uint32_t(stage.displayList()->backgroundColor()), c.pixel & 0xffffff);
        EXPECT_EQ(window.pixel(0, 0), c.pixel);
        EXPECT_EQ(window.pixel(39, 29), c.pixel);
    }
}

// Hears "render" and counts how often.
class RenderCounter : public coreplayer::ScriptEventReceiver {
public:
    bool hasListener(coreplayer::BroadcastType type) const override { return type == coreplayer::BroadcastType::Render; }
    void dispatchBroadcast(const coreplayer::BroadcastEvent&) override { ++renders; }
    int32_t renders = 0;
};

TEST_F(MovieStageTest, RenderIsBroadcastBeforeAFrameIsDrawnOnlyAfterAnInvalidation)
{
    const std::string path = writeMovie("movie version 10 size 40px 30px rate 30\nframe\nframe\n");
    MovieStage stage(*player, window, *tagHost);
    RenderCounter listener;
    player->broadcasts().addRenderListener(&listener, nullptr);
    player->broadcasts().invalidate(nullptr);
    std::string error;
    ASSERT_TRUE(stage.load(path, error)) << error;
    EXPECT_EQ(listener.renders, 1) << "the first frame drawn";

    StageFramesObserver observer(stage);
    EXPECT_EQ(runTicks(observer, 20), ShellLoop::Stop::Frames) << observer.error;
    EXPECT_EQ(listener.renders, 1) << "frames drawn without a new invalidation";
    player->broadcasts().removeRenderListener(&listener, nullptr);
}

TEST_F(MovieStageTest, SpritesStepWithTheMovieAndOnlyWhatChangedIsRepainted)
{
    // A red square that a sprite moves 10 pixels right each frame, and a
    // blue one that stays.
    const std::string path = writeMovie(R"(movie version 10 size 60px 30px rate 30
shape 1 version 3
  fill solid #ff0000
  move 0 0
  fill0 1
  to 10px 0
  to 10px 10px
  to 0 10px
  to 0 0
end
shape 2 version 3
  fill solid #0000ff
  move 0 0
  fill0 1
  to 10px 0
  to 10px 10px
  to 0 10px
  to 0 0
end
sprite 3 frames 3
  place 1 depth 1
  frame
  place depth 1 move matrix translate 10px 0
  frame
  place depth 1 move matrix translate 20px 0
  frame
end
place 3 depth 1 matrix translate 5px 5px
place 2 depth 2 matrix translate 45px 15px
frame
)");
    MovieStage stage(*player, window, *tagHost);
    std::string error;
    ASSERT_TRUE(stage.load(path, error)) << error;
    StageFramesObserver observer(stage);
    constexpr uint32_t kRed = 0xffff0000;
    constexpr uint32_t kBlue = 0xff0000ff;
    constexpr uint32_t kMarker = 0xff010203;
    for (int32_t frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        if (frame > 0) {
            // A pixel the frame does not change keeps what it held.
            setPaintedPixel(*stage.view(), 2, 25, kMarker);
            ASSERT_EQ(runTicks(observer, 2), ShellLoop::Stop::Frames) << observer.error;
            EXPECT_EQ(window.pixel(2, 25), kMarker);
        }
        const int32_t left = 5 + 10 * frame;
        EXPECT_EQ(window.pixel(left + 1, 6), kRed);
        EXPECT_EQ(window.pixel(left + 8, 13), kRed);
        EXPECT_EQ(window.pixel(left + 11, 10), 0xffffffffu) << "right of the square";
        EXPECT_EQ(window.pixel(left - 2, 10), 0xffffffffu) << "left of the square";
        EXPECT_EQ(window.pixel(50, 20), kBlue);
    }
    player->stopMovieTimer();
    EXPECT_EQ(stage.framesShown(), 3);
}

// Three squares far apart, each stepped a pixel down by its sprite on the
// second frame: three dirty rectangles in one tick.
const char* const kThreeChangesMovie = R"(movie version 10 size 90px 30px rate 30
shape 1 version 3
  fill solid #ff0000
  move 0 0
  fill0 1
  to 6px 0
  to 6px 6px
  to 0 6px
  to 0 0
end
sprite 2 frames 2
  place 1 depth 1
  frame
  place depth 1 move matrix translate 0 1px
  frame
end
place 2 depth 1 matrix translate 2px 2px
place 2 depth 2 matrix translate 42px 12px
place 2 depth 3 matrix translate 82px 22px
frame
frame
)";

// The software frames go straight into the window's memory, no GL between:
// a tick paints each of its three dirty rectangles there and shows the
// frame once, over what they cover together.
TEST_F(MovieStageTest, ATickPaintsItsRectanglesIntoTheWindowAndPresentsOnce)
{
    MovieStage stage(*player, window, *tagHost);
    std::string error;
    ASSERT_TRUE(stage.load(writeMovie(kThreeChangesMovie), error)) << error;
    EXPECT_EQ(stage.view()->displayContext(), nullptr) << "no GL display context";
    EXPECT_EQ(stage.view()->platformBitmap(), stage.view()->windowSurface()) << "the list paints the window";
    ASSERT_EQ(window.presented().size(), 1u);
    EXPECT_EQ(window.presented()[0].width, 90) << "the first frame shows the whole stage";

    // Between the squares, where no rectangle reaches: a paint covering
    // them all would clear it.
    constexpr uint32_t kMarker = 0xff010203;
    setPaintedPixel(*stage.view(), 25, 15, kMarker);
    StageFramesObserver observer(stage);
    size_t presented = window.presented().size();
    int64_t ticks = 0;
    while (stage.framesShown() < 2 && ticks++ < 8) {
        ASSERT_EQ(runTicks(observer, 1), ShellLoop::Stop::Frames) << observer.error;
        EXPECT_LE(window.presented().size(), presented + 1) << "at most one present a tick";
        presented = window.presented().size();
    }
    player->stopMovieTimer();
    ASSERT_EQ(stage.framesShown(), 2);
    const host::HeadlessView::Rect shown = window.presented().back();
    EXPECT_LE(shown.x, 2);
    EXPECT_GE(shown.x + shown.width, 88) << "over all three squares";
    EXPECT_EQ(window.pixel(25, 15), kMarker) << "painted rectangle by rectangle";
    EXPECT_EQ(window.pixel(4, 2), 0xffffffffu) << "the first square left its top row";
    EXPECT_EQ(window.pixel(84, 28), 0xffff0000u) << "the last square moved a row down";
}

// A frame painted while the window is locked elsewhere cannot be painted:
// the next one paints the whole stage.
TEST_F(MovieStageTest, AFrameTheWindowCouldNotTakeIsPaintedWholeNextTime)
{
    MovieStage stage(*player, window, *tagHost);
    std::string error;
    ASSERT_TRUE(stage.load(writeMovie(kThreeChangesMovie), error)) << error;
    // A pixel no frame changes: only a whole repaint clears it.
    constexpr uint32_t kMarker = 0xff010203;
    setPaintedPixel(*stage.view(), 25, 15, kMarker);

    StageFramesObserver observer(stage);
    int32_t rowBytes = 0;
    ASSERT_NE(window.lockSurface(rowBytes), nullptr);
    const size_t presented = window.presented().size();
    ASSERT_EQ(runTicks(observer, 2), ShellLoop::Stop::Frames) << observer.error;
    window.unlockSurface();
    EXPECT_EQ(window.presented().size(), presented) << "nothing painted, nothing shown";
    EXPECT_EQ(window.pixel(84, 28), 0xffffffffu) << "the window kept the first frame";

    ASSERT_EQ(runTicks(observer, 2), ShellLoop::Stop::Frames) << observer.error;
    player->stopMovieTimer();
    EXPECT_EQ(window.pixel(25, 15), 0xffffffffu) << "the whole stage was painted again";
    EXPECT_FALSE(stage.view()->takeFullRedraw());
}

// A stage whose frames nothing reads runs them, render events included,
// without painting or presenting any; painting again, the next frame paints
// and shows the whole stage as the movie then stands.
TEST_F(MovieStageTest, AStageThatPaintsNoFramesRunsThemAndPaintsTheWholeStageOnceItPaintsAgain)
{
    MovieStage stage(*player, window, *tagHost);
    std::string error;
    ASSERT_TRUE(stage.setPaintsFrames(false, error)) << error;
    RenderCounter listener;
    player->broadcasts().addRenderListener(&listener, nullptr);
    player->broadcasts().invalidate(nullptr);
    ASSERT_TRUE(stage.load(writeMovie(kThreeChangesMovie), error)) << error;
    player->broadcasts().removeRenderListener(&listener, nullptr);
    EXPECT_EQ(listener.renders, 1) << "the first frame's render event";

    StageFramesObserver observer(stage);
    int64_t ticks = 0;
    while (stage.framesShown() < 2 && ticks++ < 8)
        ASSERT_EQ(runTicks(observer, 1), ShellLoop::Stop::Frames) << observer.error;
    ASSERT_EQ(stage.framesShown(), 2) << "the movie's second frame ran";
    EXPECT_TRUE(window.presented().empty()) << "no frame shown";
    EXPECT_NE(window.pixel(84, 25), 0xffff0000u) << "no square painted";

    // Between the squares, where no frame changes anything: only a paint
    // of the whole stage clears it.
    constexpr uint32_t kMarker = 0xff010203;
    setPaintedPixel(*stage.view(), 25, 15, kMarker);
    ASSERT_TRUE(stage.setPaintsFrames(true, error)) << error;
    ticks = 0;
    while (window.presented().empty() && ticks++ < 8)
        ASSERT_EQ(runTicks(observer, 1), ShellLoop::Stop::Frames) << observer.error;
    player->stopMovieTimer();
    ASSERT_EQ(window.presented().size(), 1u) << "a frame shown once the stage paints again";
    EXPECT_EQ(window.presented()[0].width, 90) << "the whole stage";
    EXPECT_EQ(window.pixel(25, 15), 0xffffffffu) << "the stage's white between the squares";
    EXPECT_EQ(window.pixel(84, 25), 0xffff0000u) << "the last square";
}

// A movie whose second frame places a red square on the blue stage, padded
// past the 64 KiB a local file may take to be read during the start.
std::string paddedMovieText(const std::filesystem::path& padding)
{
    std::vector<char> bytes(100 * 1024);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7919 % 251);
    std::ofstream(padding, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return "movie version 10 size 40px 30px rate 30\nbackground #336699\nbinary 9 file \"" + padding.string() + R"("
shape 1 version 3
  fill solid #ff0000
  move 0 0
  fill0 1
  to 10px 0
  to 10px 10px
  to 0 10px
  to 0 0
end
frame
place 1 depth 1 matrix translate 20px 10px
frame
)";
}

TEST_F(MovieStageTest, TheMainMovieComesThroughThePlayersUrlLayerFromAPathTheApplicationFolderOrHttp)
{
    const std::string path = writeMovie(paddedMovieText(folder / "padding.bin"));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes = vyr::test::streamBytes<std::string>(in);
    ASSERT_GT(bytes.size(), 65536u) << "read on the provider's file thread";
    const std::filesystem::path application = folder / "application";
    std::filesystem::create_directories(application / "movies");
    std::filesystem::copy_file(path, application / "movies" / "stage.swf");
    coreplayer::RuntimeHost runtime(application.string(), (folder / "storage").string());
    const auto core = std::make_unique<coreplayer::PlayerVmCore>(player, false);
    core->setAppHost(&runtime);
    player->setVmCore(core.get());
    LoopbackHttpServer server;
    server.respondAlways(LoopbackHttpServer::response(200, bytes));

    const struct {
        std::string content;
        std::string url;
        const char* sandbox;
    } cases[] = {
        {path, "file://" + path, "localWithFile"},
        {"app:/movies/stage.swf", "app:/movies/stage.swf", "application"},
        {server.url("/stage.swf"), server.url("/stage.swf"), "remote"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        MovieStage stage(*player, window, *tagHost);
        std::string error;
        ASSERT_TRUE(stage.load(c.content, error)) << error;
        const coreplayer::ScriptPlayer* movie = stage.displayList()->rootMovie();
        EXPECT_EQ(std::string(movie->url()), c.url);
        ASSERT_NE(movie->securityContext(), nullptr);
        EXPECT_STREQ(movie->securityContext()->sandboxTypeName(), c.sandbox);
        EXPECT_EQ(window.pixel(25, 15), 0xff336699u) << "the first frame";

        StageFramesObserver observer(stage);
        ASSERT_EQ(runTicks(observer, 2), ShellLoop::Stop::Frames) << observer.error;
        player->stopMovieTimer();
        EXPECT_EQ(stage.framesShown(), 2);
        EXPECT_EQ(window.pixel(25, 15), 0xffff0000u) << "the square of the second frame";
        EXPECT_EQ(window.pixel(5, 5), 0xff336699u);
    }
    player->setVmCore(nullptr);
}

// The main program loads its content through the player as well: the same
// frames from its application folder and over HTTP.
TEST_F(MovieStageTest, TheProgramPlaysItsContentFromTheApplicationFolderAndOverHttp)
{
    const std::string path = writeMovie(paddedMovieText(folder / "padding.bin"));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes = vyr::test::streamBytes<std::string>(in);
    const std::filesystem::path bundle = folder / "bundle";
    std::filesystem::create_directories(bundle);
    std::filesystem::copy_file(path, bundle / "stage.swf");
    LoopbackHttpServer server;
    server.respondAlways(LoopbackHttpServer::response(200, bytes));
    const struct {
        const char* name;
        std::string content;
    } sources[] = {{"application", "app:/stage.swf"}, {"http", server.url("/stage.swf")}};
    for (const auto& source : sources) {
        const std::filesystem::path frames = folder / source.name;
        const std::string command = std::string(VYR_PROGRAM) + " --headless --frames 4 --png " + frames.string() +
                                    " --bundle " + bundle.string() + " " + source.content + " >" +
                                    (folder / (std::string(source.name) + ".log")).string() + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    const std::vector<std::filesystem::path> application = stagetest::framesInOrder(folder / "application");
    const std::vector<std::filesystem::path> http = stagetest::framesInOrder(folder / "http");
    ASSERT_EQ(application.size(), 3u) << "the first frame and the two the clock reached";
    ASSERT_EQ(http.size(), 3u);
    const uint8_t reds[] = {0x33, 0xff, 0x33};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(application[k].filename().string());
        EXPECT_EQ(application[k].filename(), http[k].filename()) << "shown at the same ticks";
        const std::optional<ReadPng> fromFolder = readPng(application[k]);
        const std::optional<ReadPng> fromHttp = readPng(http[k]);
        ASSERT_TRUE(fromFolder && fromHttp);
        EXPECT_EQ(fromFolder->rgba, fromHttp->rgba);
        ASSERT_EQ(fromFolder->width, 40u);
        EXPECT_EQ(fromFolder->rgba[(15 * 40 + 25) * 4], reds[k]) << "the square's place; the two frames loop";
    }
}

// A red square placed hidden on the first frame and shown on the second.
// Movies before version 11 have no visible field: there the square shows
// from the start.
std::string hiddenSquareMovie(int32_t version)
{
    return "movie version " + std::to_string(version) + R"( size 40px 30px rate 30
background #336699
shape 1 version 3
  fill solid #ff0000
  move 0 0
  fill0 1
  to 20px 0
  to 20px 20px
  to 0 20px
  to 0 0
end
place 1 depth 1 visible 0 matrix translate 10px 5px
frame
place depth 1 move visible 1
frame
)";
}

TEST_F(MovieStageTest, APlacementHidesItsObjectFromTheMainMoviesFirstFrame)
{
    const struct {
        int32_t version;
        uint32_t firstFrame;
    } cases[] = {{11, 0xff336699u}, {10, 0xffff0000u}};
    for (const auto& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version));
        const std::string path = writeMovie(hiddenSquareMovie(c.version));
        MovieStage stage(*player, window, *tagHost);
        std::string error;
        ASSERT_TRUE(stage.load(path, error)) << error;
        EXPECT_EQ(window.pixel(20, 15), c.firstFrame);

        StageFramesObserver observer(stage);
        ASSERT_EQ(runTicks(observer, 2), ShellLoop::Stop::Frames) << observer.error;
        player->stopMovieTimer();
        EXPECT_EQ(window.pixel(20, 15), 0xffff0000u) << "shown by the second frame";
    }
    EXPECT_EQ(player->rootMovie(), nullptr) << "the stage's movie is the root no longer than it lives";
}

// The main program, with and without a bundle, hides what the movie's
// first placements hide.
TEST_F(MovieStageTest, TheProgramHidesWhatTheFirstPlacementsHide)
{
    const std::string path = writeMovie(hiddenSquareMovie(11));
    const std::filesystem::path bundle = folder / "bundle";
    std::filesystem::create_directories(bundle);
    const struct {
        const char* name;
        std::string options;
    } runs[] = {{"plain", ""}, {"bundled", " --bundle " + bundle.string()}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        const std::filesystem::path frames = folder / run.name;
        const std::string command = std::string(VYR_PROGRAM) + " --headless --frames 2 --png " + frames.string()
                                    + run.options + " " + path + " >" + (folder / run.name).string() + ".log 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::vector<std::filesystem::path> shown = stagetest::framesInOrder(frames);
        ASSERT_EQ(shown.size(), 2u);
        const uint8_t reds[] = {0x33, 0xff};
        for (size_t k = 0; k < shown.size(); ++k) {
            SCOPED_TRACE(shown[k].filename().string());
            const std::optional<ReadPng> png = readPng(shown[k]);
            ASSERT_TRUE(png);
            ASSERT_EQ(png->width, 40u);
            EXPECT_EQ(png->rgba[(15 * 40 + 20) * 4], reds[k]);
        }
    }
}

TEST_F(MovieStageTest, AFailedLoadIsToldByThePlayersErrorAndTheUrlWithoutItsLogin)
{
    const std::string missing = (folder / "missing.swf").string();
    const std::string text = (folder / "notes.txt").string();
    std::ofstream(text) << "not a movie at all";
    LoopbackHttpServer server;
    const std::string port = server.url("").substr(std::string("http://127.0.0.1:").size());
    const struct {
        std::string content;
        std::string response;
        std::string error;
    } cases[] = {
        {missing, "", "Error #2035: URL Not Found. URL: file://" + missing},
        {text, "", "Error #2124: Loaded file is an unknown type. URL: file://" + text},
        {"app:/../stage.swf", "", "Error #2035: URL Not Found. URL: app:/../stage.swf"},
        {server.url("/gone.swf"), LoopbackHttpServer::response(404, "gone"),
         "Error #2036: Load Never Completed. URL: " + server.url("/gone.swf")},
        {server.url("/cut.swf"), "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nFWS",
         "Error #2036: Load Never Completed. URL: " + server.url("/cut.swf")},
        {"http://user:secret@127.0.0.1:" + port + "/gone.swf", LoopbackHttpServer::response(404, ""),
         "Error #2036: Load Never Completed. URL: http://127.0.0.1:" + port + "/gone.swf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        if (!c.response.empty())
            server.respond(c.response);
        MovieStage stage(*player, window, *tagHost);
        std::string error;
        EXPECT_FALSE(stage.load(c.content, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(stage.view(), nullptr) << "nothing is staged";
    }
}

TEST_F(MovieStageTest, AFrameFolderThatCannotBeMadeIsToldWithItsPath)
{
    MovieStage stage(*player, window, *tagHost);
    const std::string text = (folder / "notes.txt").string();
    std::ofstream(text) << "not a folder";
    std::string error;
    EXPECT_FALSE(stage.writeFramesTo((folder / "notes.txt" / "frames").string(), {}, error));
    EXPECT_NE(error.find("notes.txt/frames: "), std::string::npos) << error;
}

} // namespace
} // namespace vyr

namespace vyr {
namespace {

TEST(ShellPngOptionTest, PngFolderIsTakenOnlyHeadless)
{
    struct Case {
        std::vector<const char*> args;
        const char* folder;
        const char* error;
        std::set<int64_t> ticks = {};
    };
    constexpr const char* kBadTicks = "--png-ticks needs ticks from 1 up, separated by commas";
    const Case cases[] = {
        {{"--headless", "--frames", "3", "--png", "out", "m.swf"}, "out", ""},
        {{"--png", "out", "m.swf"}, "", "--png writes frames only --headless"},
        {{"--headless", "--frames", "3", "--png"}, "", "--png needs a folder"},
        {{"--headless", "--frames", "3", "--png", ""}, "", "--png needs a folder"},
        {{"--headless", "--frames", "3", "--png", "out", "--png-ticks", "3,1,2,3", "m.swf"}, "out", "", {1, 2, 3}},
        {{"--headless", "--frames", "3", "--png-ticks", "1", "m.swf"}, "", "--png-ticks needs --png"},
        {{"--headless", "--frames", "3", "--png", "out", "--png-ticks", "0"}, "", kBadTicks},
        {{"--headless", "--frames", "3", "--png", "out", "--png-ticks", "1,,2"}, "", kBadTicks},
        {{"--headless", "--frames", "3", "--png", "out", "--png-ticks", "2,"}, "", kBadTicks},
        {{"--headless", "--frames", "3", "--png", "out", "--png-ticks", "-3"}, "", kBadTicks},
        {{"--headless", "--frames", "3", "--png", "out", "--png-ticks", "1 2"}, "", kBadTicks},
        {{"--headless", "--frames", "3", "--png", "out", "--png-ticks", ""}, "", kBadTicks},
        {{"--headless", "--frames", "3", "--png", "out", "--png-ticks"}, "", kBadTicks},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"vyr"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ShellOptions options = parseShellOptions(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(options.error, c.error) << argv.size();
        if (options.error.empty()) {
            EXPECT_EQ(options.pngFolder, c.folder);
            EXPECT_EQ(options.pngTicks, c.ticks);
        }
    }
}

// The importer's stage as cairo draws it: its background, and the
// exporter's 10-pixel square at (20, 10) once it has come.
scene::Picture importerJudge(bool shapeShown, int32_t factor)
{
    std::string text = "size 40 30\nfactor " + std::to_string(factor) + "\nformat opaque\nbackground 336699\n";
    if (shapeShown)
        text += "fill ffff0000\nmove 20 10\nline 30 10\nline 30 20\nline 20 20\nclose\n";
    scene::Scene described;
    std::string error;
    EXPECT_TRUE(scene::parseScene(text, described, error)) << error;
    return scene::paintCairo(described);
}

void expectImporterStage(const host::HeadlessView& window, bool shapeShown, int32_t factor)
{
    const scene::Picture ours = stagetest::windowPicture(window);
    const scene::Picture judge = importerJudge(shapeShown, factor);
    ASSERT_EQ(ours.width, judge.width);
    ASSERT_EQ(ours.height, judge.height);
    constexpr int32_t kRoundingLevels = 2;
    const std::vector<int32_t> allowance(size_t(judge.width) * size_t(judge.height), kRoundingLevels);
    const stagetest::Judgement result = stagetest::judgeRows(ours, judge, allowance, 0, judge.height);
    EXPECT_EQ(result.wrong, 0) << (shapeShown ? "with" : "without") << " the shape; first at " << result.firstX << ","
                               << result.firstY << ": ours " << std::hex << result.ours << ", cairo's "
                               << result.judged;
}

// A SWF 8 movie over HTTP places a shape it imports from a second movie of
// the same server: nothing shows while the exporter loads, then the shape,
// each stage as cairo draws it.
TEST_F(MovieStageTest, AShapeImportedFromAnExporterOverHttpIsPlacedOnceTheExporterHasLoaded)
{
    const auto movieBytes = [](const std::string& text) {
        const std::vector<uint8_t> bytes =
            swfbuild::MovieWriter::write(swfbuild::MovieDescription::build("import.swfd", text, ".").movie);
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string library = movieBytes(R"(movie version 8 size 40px 30px rate 30
shape 4 version 3
  fill solid #ff0000
  move 0 0
  fill0 1
  to 10px 0
  to 10px 10px
  to 0 10px
  to 0 0
end
export 4 "box"
frame
)");
    const std::string main = movieBytes(R"(movie version 8 size 40px 30px rate 30
background #336699
import version 2 "lib.swf" 1 "box"
place 1 depth 1 matrix translate 20px 10px
frame
frame
)");
    LoopbackHttpServer server;
    server.respond(LoopbackHttpServer::response(200, main));
    server.respond(LoopbackHttpServer::response(200, library));

    MovieStage stage(*player, window, *tagHost);
    std::string error;
    ASSERT_TRUE(stage.load(server.url("/main.swf"), error)) << error;
    EXPECT_EQ(window.pixel(25, 15), 0xff336699u) << "nothing placed while the exporter loads";
    const int32_t factor = stage.displayList()->stageTarget()->antialiasFactor();
    expectImporterStage(window, false, factor);
    StageFramesObserver observer(stage);
    // The exporter's bytes come on the server's thread, in real time.
    EXPECT_TRUE(eventually([&] {
        return runTicks(observer, 2) == ShellLoop::Stop::Frames && window.pixel(25, 15) == 0xffff0000u;
    })) << observer.error;
    player->stopMovieTimer();
    expectImporterStage(window, true, factor);
    const std::vector<RecordedHttpRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].target, "/lib.swf");
}

} // namespace
} // namespace vyr
