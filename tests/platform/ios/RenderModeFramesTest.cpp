// The same movie played headless through each render mode: the direct mode
// shows the software frames pixel for pixel, the gpu mode within the bounds
// of a renderer that places edges by its own samples. The frames are the
// window's pictures, which each mode's display context presented.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "host/eagl/EaglContext.h"
#include "platform/ios/player/CTPlayerConfiguration.h"
#include "platform/ios/text/DeviceFonts.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTarget.h"
#include "player/display/SObject.h"
#include "player/display/RichEdit.h"
#include "player/display/StaticTextBuilder.h"
#include "player/gpu/GpuDrawing.h"
#include "player/render/bitmap/BitmapCache.h"
#include "player/render/cache/BitmapCacheTarget.h"
#include "player/render/cache/CachedSurfaceItem.h"
#include "player/text/device/DrawingContext.h"
#include "player/text/device/EDevice.h"
#include "player/text/device/EFont.h"
#include "player/text/device/StaticTextDrawing.h"
#include "player/text/field/RichEditField.h"
#include "tests/platform/ios/GpuFrameComparison.h"
#include "tests/platform/ios/SceneJudgement.h"
#include "tests/platform/ios/StageTestSupport.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"

namespace vyr {
namespace {

using Picture = scene::Picture;

struct Played {
    std::vector<Picture> frames;
    bool drewWithGpu = false;
};

// The stage's quality set by name before a frame is played, as a script
// sets it.
struct QualityChange {
    int32_t frame;
    const char* quality;
};

// What a test changes on the stage before a frame is played, as script
// would.
using StageChange = std::function<void(MovieStage&, int32_t frame)>;

// A sprite (3) of a blue square 44 px wide and a rectangle of 0.6 alpha
// over its right half, where a mask's product shows in both, and a mask
// (5) of a 36 px square whose alpha falls from 1 at its left to 0 at its
// right (the gradient's square is 32768 twips at scale 1: 36 px is a scale
// of 720 / 32768).
constexpr const char* kMaskedAndMask =
            "shape 1 version 3\n  fill solid #2060e0\n  move 0 0\n  fill0 1\n  to 44px 0\n  to 44px 44px\n"
            "  to 0 44px\n  to 0 0\nend\n"
            "shape 2 version 3\n  fill solid #e0400099\n  move 0 0\n  fill0 1\n  to 20px 0\n  to 20px 44px\n"
            "  to 0 44px\n  to 0 0\nend\n"
            "sprite 3\n  place 1 depth 1\n  place 2 depth 2 matrix translate 24px 0\n  frame\nend\n"
            "shape 4 version 3\n  fill linear matrix translate 18px 18px scale 0.02197265625 0.02197265625 "
            "stop 0 #000000ff stop 255 #00000000\n  move 0 0\n  fill0 1\n  to 36px 0\n  to 36px 36px\n"
            "  to 0 36px\n  to 0 0\nend\n"
            "sprite 5\n  place 4 depth 1\n  frame\nend\n";

class RenderModeFramesTest : public TVgc::OwnedGCFixture {
protected:
    void SetUp() override
    {
        OwnedGCFixture::SetUp();
        host::GraphicsError error;
        if (!host::EaglContext::create(host::EaglContext::Api::kGles2, &error))
            GTEST_SKIP() << "EGL cannot make an OpenGL ES 2 context";
    }

    // The movie's first frames on a headless stage of a player in the mode
    // ("cpu", "gpu" or "direct"), each as the window showed it.
    Played play(const char* movie, const char* mode, int32_t frames, std::span<const QualityChange> changes = {},
                const StageChange& beforeFrame = {})
    {
        CTPlayerConfiguration::overrideRenderMode(mode);
        host::VirtualClock clock{5000};
        host::VirtualRunLoop loop{clock};
        clock.install();
        host::RunLoop::installMain(&loop);
        Played played;
        host::HeadlessView window;
        {
            TVgc::GCThreadScope scope(gc);
            auto globals = std::make_unique<CTGlobals>();
            auto* player = static_cast<CTPlayer*>(globals->createPlatformPlayer(gc));
            {
                stagetest::StageTagHost tagHost(player);
                MovieStage stage(*player, window, tagHost);
                CTAppStageView stageView(window, 1.0);
                stageView.setPlayer(player);
                player->attachStageView(&stageView);
                std::string error;
                EXPECT_TRUE(stage.load(movie, error)) << error;
                played.drewWithGpu = stage.displayList() && stage.displayList()->getGPURenderer() != nullptr;
                stagetest::StageFramesObserver observer(stage);
                ShellOptions options;
                options.headless = true;
                options.frames = 2;
                for (int32_t frame = 1; frame <= frames && !HasFailure(); ++frame) {
                    for (const QualityChange& change : changes) {
                        if (change.frame == frame)
                            EXPECT_TRUE(player->setQualityByName(change.quality)) << change.quality;
                    }
                    if (beforeFrame)
                        beforeFrame(stage, frame);
                    while (stage.framesShown() < frame && !HasFailure())
                        EXPECT_EQ(ShellLoop(*player, loop, &observer).run(options), ShellLoop::Stop::Frames)
                            << observer.error;
                    played.frames.push_back(stagetest::windowPicture(window));
                }
                player->detachStageView();
            }
            delete player;
        }
        CTPlayerConfiguration::overrideRenderMode("");
        host::RunLoop::installMain(nullptr);
        clock.uninstall();
        return played;
    }

    // The movie built from the description, written into the folder.
    static std::string writeMovie(const std::filesystem::path& folder, const std::string& name,
                                  const std::string& description)
    {
        const std::string movie = (folder / (name + ".swf")).string();
        const std::vector<uint8_t> bytes = swfbuild::MovieWriter::write(
            swfbuild::MovieDescription::build(name + ".swfd", description, ".").movie);
        std::ofstream(movie, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return movie;
    }

    // A failing frame's pictures go beside each other into the test's
    // temporary folder.
    void keepPictures(const char* mode, size_t frame, const Picture& ours, const Picture& software)
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                             (std::string(info->name()) + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        const std::string stem = (folder / (std::string(mode) + "-" + std::to_string(frame + 1))).string();
        std::string error;
        EXPECT_TRUE(scene::writePng(ours, stem + "-ours.png", error)) << error;
        EXPECT_TRUE(scene::writePng(software, stem + "-software.png", error)) << error;
        EXPECT_TRUE(scene::writePng(scene::differencePicture(ours, software), stem + "-difference.png", error)) << error;
        ADD_FAILURE() << "the frames are in " << folder;
    }

    // Every pixel of every frame equal.
    void expectEqualFrames(const Played& ours, const Played& software, const char* mode)
    {
        ASSERT_EQ(ours.frames.size(), software.frames.size());
        for (size_t i = 0; i < ours.frames.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "frame " << i + 1);
            const Picture& a = ours.frames[i];
            const Picture& b = software.frames[i];
            ASSERT_EQ(a.pixels.size(), b.pixels.size());
            int32_t wrong = 0;
            for (size_t p = 0; p < a.pixels.size(); ++p) {
                if (a.pixels[p] != b.pixels[p] && wrong++ == 0)
                    ADD_FAILURE() << "first wrong pixel at " << p % size_t(a.width) << "," << p / size_t(a.width)
                                  << ": " << std::hex << a.pixels[p] << " for " << b.pixels[p];
            }
            EXPECT_EQ(wrong, 0);
            if (wrong)
                keepPictures(mode, i, a, b);
        }
    }

    // Within the bounds the renderer's comparison holds the gpu mode to
    // (GpuFrameComparison.h): 2 per channel inside the shapes, a share of
    // the colour step across an edge, each channel's sum within 1 %.
    void expectCloseFrames(const Played& ours, const Played& software, const char* mode,
                           const gpu_comparison::FrameBounds& bounds)
    {
        ASSERT_EQ(ours.frames.size(), software.frames.size());
        for (size_t i = 0; i < ours.frames.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "frame " << i + 1);
            const Picture& a = ours.frames[i];
            const Picture& b = software.frames[i];
            ASSERT_EQ(a.pixels.size(), b.pixels.size());
            const gpu_comparison::FrameMeasure m =
                gpu_comparison::measureFrame(a, b, b, gpu_comparison::PixelArea{0, 0, a.width, a.height}, bounds);
            const std::string frame = std::string(mode) + "_frame_" + std::to_string(i + 1);
            RecordProperty(frame + "_edge_max", std::to_string(m.edgeMax));
            RecordProperty(frame + "_edge_mean", std::to_string(m.edgeMean));
            EXPECT_LE(m.interiorMax, bounds.interior) << "at " << m.interiorX << "," << m.interiorY;
            EXPECT_LE(m.edgeMax, bounds.edgeMax) << "at " << m.edgeX << "," << m.edgeY;
            EXPECT_LE(m.edgeMean, bounds.edgeMean);
            EXPECT_LE(m.channelSumMax, bounds.channelSum);
            if (!gpu_comparison::withinBounds(m, bounds))
                keepPictures(mode, i, a, b);
        }
    }
};

// The faults these catch: the gpu mode's first frame was transparent and
// its later ones showed their dirty rectangles over nothing, with no shape
// drawn; the direct mode wiped what a frame did not blit again (the square
// the first frame drew, which no later frame repaints).
TEST_F(RenderModeFramesTest, EachModeShowsTheSoftwareFramesOfAMovieThatRepaintsParts)
{
    const char* movie = VYR_RENDER_MODES_MOVIE;
    constexpr int32_t kFrames = 6;
    const Played software = play(movie, "cpu", kFrames);
    ASSERT_FALSE(software.drewWithGpu);
    const Played direct = play(movie, "direct", kFrames);
    ASSERT_FALSE(direct.drewWithGpu) << "the direct mode paints in software";
    expectEqualFrames(direct, software, "direct");
    const Played gpu = play(movie, "gpu", kFrames);
    ASSERT_TRUE(gpu.drewWithGpu);
    // Its edges lie on pixel borders: no step to place differently.
    expectEqualFrames(gpu, software, "gpu");
}

// A quality change while the gpu mode plays reconfigures its context inside
// the next frame at a new anti-aliasing level, between a multisampled window
// that keeps nothing and a plain one that keeps its pixels: the frames after
// each change show the whole stage as the software draws it.
TEST_F(RenderModeFramesTest, TheGpuModeDrawsTheFramesAfterAQualityChangeWhole)
{
    const char* movie = VYR_RENDER_MODES_MOVIE;
    constexpr int32_t kFrames = 6;
    const QualityChange changes[] = {{2, "LOW"}, {3, "HIGH"}, {4, "LOW"}, {5, "MEDIUM"}, {6, "LOW"}};
    const Played software = play(movie, "cpu", kFrames, changes);
    const Played gpu = play(movie, "gpu", kFrames, changes);
    ASSERT_TRUE(gpu.drewWithGpu);
    expectEqualFrames(gpu, software, "gpu");
}

TEST_F(RenderModeFramesTest, TheDemoMovieRunsThroughEachMode)
{
    constexpr int32_t kFrames = 8;
    const Played software = play(VYR_DEMO_MOVIE, "cpu", kFrames);
    const Played direct = play(VYR_DEMO_MOVIE, "direct", kFrames);
    expectEqualFrames(direct, software, "direct");
    const Played gpu = play(VYR_DEMO_MOVIE, "gpu", kFrames);
    ASSERT_TRUE(gpu.drewWithGpu);
    // Widened from 0.65: the tween's nearly horizontal edges cross the
    // software's rows of sub-samples at other places than the GPU's
    // rotated samples, which at single pixels of frames 2, 5 and 6 differ
    // by three quarters of the step (0.74 measured; the mean stays near
    // 0.03).
    expectCloseFrames(gpu, software, "gpu", gpu_comparison::FrameBounds{.edgeMax = 0.8});
}

// A cached sprite with a scroll rectangle shows its window of the sprite
// moved by the scroll in the gpu mode as in software, before and after the
// scroll changes; nothing of it lies outside the window.
TEST_F(RenderModeFramesTest, ACachedScrollRectangleShowsTheScrolledWindowOnTheGpu)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("scrolled-cache-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string movie = (folder / "scrolled.swf").string();
    const std::vector<uint8_t> bytes = swfbuild::MovieWriter::write(
        swfbuild::MovieDescription::build(
            "scrolled.swfd",
            "movie version 10 size 120px 60px rate 30\nbackground #ffffff\n"
            "shape 1\n  fill solid #d02020\n  move 0 0\n  fill0 1\n  to 40px 0\n  curve 48px 15px 40px 30px\n"
            "  to 0 30px\n  curve 6px 15px 0 0\nend\n"
            "shape 2\n  fill solid #2040c0\n  move 8px 6px\n  fill0 1\n  curve 20px 0 30px 8px\n  to 24px 22px\n"
            "  to 8px 6px\nend\n"
            "sprite 3\n  place 1 depth 1\n  place 2 depth 2\n  frame\nend\n"
            "place 3 depth 1 matrix translate 20px 10px cache 1\nframe\nframe\nframe\nframe\n",
            ".")
            .movie);
    std::ofstream(movie, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Scrolled by (10, 6) px from the second frame on, by (14, 9) from the
    // third, through a 30 x 20 px window.
    const StageChange scroll = [](MovieStage& stage, int32_t frame) {
        if (frame != 2 && frame != 3)
            return;
        coreplayer::SObject* timeline = stage.displayList()->rootNode()->firstChild();
        coreplayer::SObject* node = timeline ? timeline->firstChild() : nullptr;
        ASSERT_NE(node, nullptr);
        coreplayer::BitmapCacheTarget* cache = node->ensureCacheTarget().bitmapCache();
        ASSERT_NE(cache, nullptr);
        coreplayer::BitmapCacheTarget::CacheParameters parameters = cache->parameters();
        parameters.flags |= coreplayer::RenderTarget::kScrollRect;
        parameters.scrollX = (frame == 2 ? 10 : 14) * 20;
        parameters.scrollY = (frame == 2 ? 6 : 9) * 20;
        parameters.scrollWidth = 30 * 20;
        parameters.scrollHeight = 20 * 20;
        cache->setParameters(parameters);
        node->setDirty(coreplayer::SObject::kChanged);
    };
    constexpr int32_t kFrames = 4;
    const Played software = play(movie.c_str(), "cpu", kFrames, {}, scroll);
    const Played gpu = play(movie.c_str(), "gpu", kFrames, {}, scroll);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(gpu.drewWithGpu);
    ASSERT_EQ(software.frames.size(), size_t(kFrames));
    for (const Picture* frame : {&software.frames[2], &gpu.frames[2]}) {
        const auto at = [frame](int32_t x, int32_t y) { return frame->pixels[size_t(y * frame->width + x)]; };
        EXPECT_EQ(at(40, 25), 0xffd02020u) << "the sprite at (34, 24) in the window";
        EXPECT_EQ(at(55, 15), 0xffffffffu) << "and nothing of it outside";
    }
    expectCloseFrames(gpu, software, "gpu", gpu_comparison::kCachedSurfaceBounds);
}

// The gpu mode keeps a cached sprite's picture between frames as software
// keeps its surface: moved by whole pixels or faded, the sprite is composed
// from the picture drawn first; turned or tinted, it is drawn again each
// frame. Either way its frames are the software's within the bounds of
// cached objects.
TEST_F(RenderModeFramesTest, TheGpuKeepsACachedSpritesPictureUntilWhatItShowsChanges)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kept-cache-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string movie = (folder / "kept.swf").string();
    struct Case {
        const char* name;
        const char* second;
        const char* third;
        bool drawnAgain;
    } const cases[] = {
        {"moved by whole pixels", "matrix translate 11px 12px", "matrix translate 13px 12px", false},
        {"faded", "matrix translate 70px 10px cxform mult 256 256 256 128",
         "matrix translate 70px 10px cxform mult 256 256 256 64", false},
        {"turned", "matrix rotate 0.2 -0.2 translate 130px 10px", "matrix rotate 0.3 -0.3 translate 130px 10px", true},
        {"tinted", "matrix translate 190px 10px cxform mult 128 256 256 256",
         "matrix translate 190px 10px cxform mult 64 256 256 256", true},
    };
    std::string description =
        "movie version 10 size 260px 60px rate 30\nbackground #ffffff\n"
        "shape 1\n  fill solid #d02020\n  move 0 0\n  fill0 1\n  to 40px 0\n  curve 48px 15px 40px 30px\n"
        "  to 0 30px\n  curve 6px 15px 0 0\nend\n"
        "shape 2\n  fill solid #2040c0\n  move 8px 6px\n  fill0 1\n  curve 20px 0 30px 8px\n  to 24px 22px\n"
        "  to 8px 6px\nend\n"
        "sprite 3\n  place 1 depth 1\n  place 2 depth 2\n  frame\nend\n"
        "place 3 depth 1 matrix translate 10px 10px cache 1\nplace 3 depth 2 matrix translate 70px 10px cache 1\n"
        "place 3 depth 3 matrix translate 130px 10px cache 1\nplace 3 depth 4 matrix translate 190px 10px cache 1\n"
        "frame\n";
    for (const bool third : {false, true}) {
        for (size_t i = 0; i < std::size(cases); ++i)
            description += "place depth " + std::to_string(i + 1) + " move "
                           + (third ? cases[i].third : cases[i].second) + "\n";
        description += "frame\n";
    }
    description += "frame\n";
    const std::vector<uint8_t> bytes =
        swfbuild::MovieWriter::write(swfbuild::MovieDescription::build("kept.swfd", description, ".").movie);
    std::ofstream(movie, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Each sprite's picture and how often it was drawn, after each frame.
    struct Seen {
        const coreplayer::GpuSurface* picture;
        uint32_t generation;
    };
    std::vector<std::vector<Seen>> seen(std::size(cases));
    const StageChange look = [&](MovieStage& stage, int32_t frame) {
        if (frame == 1)
            return;
        coreplayer::SObject* timeline = stage.displayList()->rootNode()->firstChild();
        ASSERT_NE(timeline, nullptr);
        for (coreplayer::SObject* node = timeline->firstChild(); node; node = node->nextSibling()) {
            coreplayer::BitmapCacheTarget* cache = node->activeBitmapCache();
            ASSERT_NE(cache, nullptr) << "depth " << node->depth();
            coreplayer::GpuSurface* picture = cache->gpuSurface();
            ASSERT_NE(picture, nullptr) << "depth " << node->depth();
            seen[size_t(node->depth() - 1)].push_back(Seen{picture, picture->generation()});
        }
    };
    constexpr int32_t kFrames = 4;
    const Played software = play(movie.c_str(), "cpu", kFrames);
    const Played gpu = play(movie.c_str(), "gpu", kFrames, {}, look);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(gpu.drewWithGpu);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_EQ(seen[i].size(), 3u);
        EXPECT_GE(seen[i][0].generation, 1u) << "drawn for the first frame";
        for (size_t frame = 1; frame < 3; ++frame) {
            SCOPED_TRACE(testing::Message() << "frame " << frame + 1);
            if (cases[i].drawnAgain) {
                EXPECT_GT(seen[i][frame].generation, seen[i][frame - 1].generation);
            } else {
                EXPECT_EQ(seen[i][frame].picture, seen[i][0].picture);
                EXPECT_EQ(seen[i][frame].generation, seen[i][0].generation);
            }
        }
    }
    expectCloseFrames(gpu, software, "gpu", gpu_comparison::kCachedSurfaceBounds);
}

// The gpu mode's kept pictures are counted in the player's bitmap memory as
// the software's surfaces are (category 12, the bytes of the layers they
// hold): a purge of everything frees them, the target is evicted, and the
// next frame draws the sprite into a new picture, counted again, showing
// what the software shows.
TEST_F(RenderModeFramesTest, TheGpusKeptPicturesAreCountedInBitmapMemoryAndAPurgeFreesThem)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("purged-cache-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string movie = writeMovie(
        folder, "purged",
        std::string("movie version 10 size 120px 60px rate 30\nbackground #ffffff\n") + kMaskedAndMask +
            "place 3 depth 1 matrix translate 10px 8px cache 1\nplace 5 depth 2 matrix translate 60px 12px cache 1\n"
            "frame\nframe\nframe\nframe\n");
    constexpr int32_t kSurfaces = coreplayer::CachedSurfaceItem::kCachedSurface;
    struct Seen {
        const coreplayer::GpuSurface* picture = nullptr;
        uint32_t generation = 0;
        uint64_t pictureBytes = 0;
        uint32_t bytes = 0;
        uint32_t count = 0;
    };
    std::vector<Seen> seen;
    Seen afterPurge;
    uint32_t freed = 0;
    bool evicted = false;
    const StageChange look = [&](MovieStage& stage, int32_t frame) {
        if (frame == 1)
            return;
        coreplayer::BitmapCache& memory = stage.displayList()->player()->bitmapCache();
        coreplayer::SObject* timeline = stage.displayList()->rootNode()->firstChild();
        ASSERT_NE(timeline, nullptr);
        uint64_t pictureBytes = 0;
        const coreplayer::GpuSurface* first = nullptr;
        uint32_t generation = 0;
        for (coreplayer::SObject* node = timeline->firstChild(); node; node = node->nextSibling()) {
            coreplayer::BitmapCacheTarget* cache = node->activeBitmapCache();
            ASSERT_NE(cache, nullptr) << "depth " << node->depth();
            const coreplayer::GpuSurface* picture = cache->gpuSurface();
            ASSERT_NE(picture, nullptr) << "depth " << node->depth();
            pictureBytes += picture->byteSize();
            if (!first) {
                first = picture;
                generation = picture->generation();
            }
        }
        seen.push_back(Seen{first, generation, pictureBytes, memory.bytes(kSurfaces), memory.count(kSurfaces)});
        if (frame != 3)
            return;
        freed = memory.purgeOlderThan(coreplayer::BitmapCache::kPurgeAll);
        coreplayer::SObject* node = timeline->firstChild();
        evicted = node->activeBitmapCache()->evicted();
        afterPurge = Seen{node->activeBitmapCache()->gpuSurface(), 0, 0, memory.bytes(kSurfaces),
                          memory.count(kSurfaces)};
    };
    constexpr int32_t kFrames = 4;
    const Played software = play(movie.c_str(), "cpu", kFrames);
    const Played gpu = play(movie.c_str(), "gpu", kFrames, {}, look);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(gpu.drewWithGpu);
    ASSERT_EQ(seen.size(), 3u);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.count, 2u) << "one picture for each sprite";
        EXPECT_GT(s.pictureBytes, 0u);
        EXPECT_EQ(s.bytes, s.pictureBytes) << "the pictures' layers, counted";
    }
    EXPECT_EQ(seen[1].picture, seen[0].picture) << "kept while nothing changes";
    EXPECT_GE(freed, seen[1].bytes);
    EXPECT_EQ(afterPurge.picture, nullptr) << "the purge drops the picture";
    EXPECT_EQ(afterPurge.count, 0u);
    EXPECT_EQ(afterPurge.bytes, 0u);
    EXPECT_TRUE(evicted);
    EXPECT_GE(seen[2].generation, 1u) << "drawn again after the purge";
    expectCloseFrames(gpu, software, "gpu", gpu_comparison::kCachedSurfaceBounds);
}

// A cache matrix on the gpu mode: the sprite is drawn upright into its
// kept picture and composed turned with its placement, as software composes
// its surface; turned further, the picture is kept and shown at the new
// angle.
TEST_F(RenderModeFramesTest, TheGpuComposesACacheMatrixsPictureTurnedWithThePlacement)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("cache-matrix-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string movie = (folder / "matrix.swf").string();
    const std::vector<uint8_t> bytes = swfbuild::MovieWriter::write(
        swfbuild::MovieDescription::build(
            "matrix.swfd",
            "movie version 10 size 140px 100px rate 30\nbackground #ffffff\n"
            "shape 1\n  fill solid #d02020\n  move 0 0\n  fill0 1\n  to 40px 0\n  curve 48px 15px 40px 30px\n"
            "  to 0 30px\n  curve 6px 15px 0 0\nend\n"
            "shape 2\n  fill solid #2040c0\n  move 8px 6px\n  fill0 1\n  curve 20px 0 30px 8px\n  to 24px 22px\n"
            "  to 8px 6px\nend\n"
            "sprite 3\n  place 1 depth 1\n  place 2 depth 2\n  frame\nend\n"
            "place 3 depth 1 matrix scale 0.866025 0.866025 rotate 0.5 -0.5 translate 60px 20px cache 1\n"
            "frame\nframe\n"
            "place depth 1 move matrix scale 0.707107 0.707107 rotate 0.707107 -0.707107 translate 60px 20px\n"
            "frame\nframe\n",
            ".")
            .movie);
    std::ofstream(movie, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::vector<uint32_t> generations;
    const coreplayer::GpuSurface* picture = nullptr;
    const StageChange upright = [&](MovieStage& stage, int32_t frame) {
        coreplayer::SObject* timeline = stage.displayList()->rootNode()->firstChild();
        coreplayer::SObject* node = timeline ? timeline->firstChild() : nullptr;
        ASSERT_NE(node, nullptr);
        if (frame == 2) {
            const coreplayer::MATRIX identity;
            node->setCacheAsBitmapMatrix(&identity);
            return;
        }
        coreplayer::BitmapCacheTarget* cache = node->activeBitmapCache();
        if (frame < 3 || !cache || !cache->hasCacheMatrix() || !cache->gpuSurface())
            return;
        EXPECT_TRUE(!picture || picture == cache->gpuSurface()) << "the picture is kept";
        picture = cache->gpuSurface();
        generations.push_back(picture->generation());
    };
    constexpr int32_t kFrames = 4;
    const Played software = play(movie.c_str(), "cpu", kFrames, {}, upright);
    picture = nullptr;
    generations.clear();
    const Played gpu = play(movie.c_str(), "gpu", kFrames, {}, upright);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(gpu.drewWithGpu);
    ASSERT_EQ(generations.size(), 2u) << "the gpu keeps a picture of the cache matrix's space";
    EXPECT_EQ(generations[1], generations[0]) << "turned further, the sprite is not drawn again";
    expectCloseFrames(gpu, software, "gpu", gpu_comparison::kCacheMatrixBounds);
}

// A cached sprite masked by a cached mask is masked by the alpha of the
// mask's picture on the GPU as in software: a mask of an alpha gradient and
// a disc blurred by 8, each over a sprite of an opaque and a translucent
// part, beside a disc without a cache of its own, which clips its sprite by
// its outline; then the masks moved by whole pixels, by half a pixel,
// scaled, the sprites moved against them, and nothing changed. The masked
// sprite's picture is drawn again at each change, and kept once nothing
// changes.
TEST_F(RenderModeFramesTest, ACachedMaskMasksACachedSpriteByItsAlphaOnTheGpu)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("cached-mask-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string movie = writeMovie(
        folder, "masked",
        std::string("movie version 10 size 220px 70px rate 30\nbackground #ffffff\n") + kMaskedAndMask +
            "shape 6 version 3\n  fill solid #000000\n  move 24px 12px\n  fill0 1\n  curve 24px 17px 20px 20px\n"
            "  curve 17px 24px 12px 24px\n  curve 7px 24px 4px 20px\n  curve 0 17px 0 12px\n"
            "  curve 0 7px 4px 4px\n  curve 7px 0 12px 0\n  curve 17px 0 20px 4px\n  curve 24px 7px 24px 12px\nend\n"
            "place 3 depth 1 matrix translate 6px 8px cache 1\n"
            "place 5 depth 2 matrix translate 10px 12px cache 1\n"
            "place 3 depth 3 matrix translate 80px 8px cache 1\n"
            "place 6 depth 4 matrix translate 90px 18px filter blur blur_xy 8 8 passes 2\n"
            "place 3 depth 5 matrix translate 154px 8px cache 1\n"
            "place 6 depth 6 matrix translate 164px 18px\n"
            "frame\nframe\nframe\nframe\nframe\nframe\nframe\nframe\n");
    // What each frame changes; the masks are set before the second.
    struct Step {
        const char* name;
        bool drawnAgain;
    } const steps[] = {{"unmasked", true},
                       {"masked", true},
                       {"the masks moved by whole pixels", true},
                       {"the masks moved by half a pixel", true},
                       {"the masks scaled", true},
                       {"the sprites moved against the masks", true},
                       {"nothing changed", false}};
    // One frame more, before which the last step's pictures are read.
    constexpr int32_t kFrames = int32_t(std::size(steps)) + 1;
    std::vector<uint32_t> generations;
    bool gpuPictures = false;
    const StageChange change = [&](MovieStage& stage, int32_t frame) {
        coreplayer::SObject* timeline = stage.displayList()->rootNode()->firstChild();
        coreplayer::SObject* node[7] = {};
        for (coreplayer::SObject* n = timeline ? timeline->firstChild() : nullptr; n; n = n->nextSibling()) {
            if (n->depth() >= 1 && n->depth() <= 6)
                node[n->depth()] = n;
        }
        if (frame == 1)
            return;
        ASSERT_TRUE(node[1] && node[2] && node[3] && node[4] && node[5] && node[6]);
        // The masked sprites' pictures after the frame before.
        if (gpuPictures) {
            coreplayer::BitmapCacheTarget* cache = node[1]->activeBitmapCache();
            ASSERT_NE(cache, nullptr);
            ASSERT_NE(cache->gpuSurface(), nullptr);
            generations.push_back(cache->gpuSurface()->generation());
        }
        const auto moveBy = [](coreplayer::SObject* n, int32_t dx, int32_t dy) {
            n->setTranslation(n->matrix().tx + dx, n->matrix().ty + dy);
        };
        switch (frame) {
        case 2:
            EXPECT_TRUE(node[1]->setMask(node[2]));
            EXPECT_TRUE(node[3]->setMask(node[4]));
            EXPECT_TRUE(node[5]->setMask(node[6]));
            break;
        case 3:
            moveBy(node[2], 80, 0);
            moveBy(node[4], 80, 0);
            moveBy(node[6], 80, 0);
            break;
        case 4:
            moveBy(node[2], 0, 70);
            moveBy(node[4], 0, 70);
            moveBy(node[6], 0, 70);
            break;
        case 5:
            for (coreplayer::SObject* mask : {node[2], node[4], node[6]}) {
                coreplayer::MATRIX scaled;
                coreplayer::MATRIX::setScaleFloat(scaled, 0.75f, 1.0f);
                scaled.tx = mask->matrix().tx;
                scaled.ty = mask->matrix().ty;
                mask->setMatrix(scaled);
                mask->setDirty(coreplayer::SObject::kChanged);
            }
            break;
        case 6:
            moveBy(node[1], 60, 0);
            moveBy(node[3], 60, 0);
            moveBy(node[5], 60, 0);
            break;
        default:
            break;
        }
    };
    const Played software = play(movie.c_str(), "cpu", kFrames, {}, change);
    gpuPictures = true;
    const Played gpu = play(movie.c_str(), "gpu", kFrames, {}, change);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(gpu.drewWithGpu);
    ASSERT_EQ(software.frames.size(), size_t(kFrames));
    ASSERT_EQ(generations.size(), std::size(steps));
    for (size_t i = 1; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].name);
        if (steps[i].drawnAgain)
            EXPECT_GT(generations[i], generations[i - 1]);
        else
            EXPECT_EQ(generations[i], generations[i - 1]);
    }
    // Masked, the sprites show soft steps of the masks' alpha over them,
    // and nothing of the masks outside them.
    for (const Played* played : {&software, &gpu}) {
        for (size_t i = 1; i < std::size(steps); ++i) {
            SCOPED_TRACE(testing::Message() << steps[i].name << (played == &gpu ? " on the gpu" : " in software"));
            const Picture& frame = played->frames[i];
            int32_t soft = 0;
            for (const uint32_t p : frame.pixels) {
                const int32_t blue = int32_t(p & 0xff);
                soft += (p >> 16 & 0xff) < 0xe0 && blue > 0xe8 && blue < 0xfc;
            }
            EXPECT_GT(soft, 40) << "the masks' soft alpha over the blue squares";
        }
    }
    expectCloseFrames(gpu, software, "gpu", gpu_comparison::kCachedSurfaceBounds);
}

// A mask and the sprite it masks with a cached holder around either or
// both, on the GPU as in software: cached, the mask's picture is worked into
// the sprite's space and masks it by its alpha; without caches of their own
// the mask clips by its outline. As placed, with the masks moved by whole
// pixels and by half a pixel, with the holders moved against what lies
// outside them, and with nothing changed.
TEST_F(RenderModeFramesTest, AMaskInsideAnotherCacheMasksOnTheGpuAsInSoftware)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("nested-mask-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // Each holder has a green square of its own; each case keeps a column
    // of 64 px, its objects where a holder at (3, 2) would put them.
    const std::string movie = writeMovie(
        folder, "nested",
        std::string("movie version 10 size 256px 70px rate 30\nbackground #ffffff\n") + kMaskedAndMask +
            "shape 7 version 3\n  fill solid #30a030\n  move 0 0\n  fill0 1\n  to 8px 0\n  to 8px 8px\n"
            "  to 0 8px\n  to 0 0\nend\n"
            "sprite 20\n  place 7 depth 1 matrix translate 48px 48px\n"
            "  place 3 depth 2 matrix translate 6px 8px cache 1\n  place 5 depth 3 matrix translate 10px 12px cache 1\n"
            "  frame\nend\n"
            "sprite 21\n  place 7 depth 1 matrix translate 48px 48px\n"
            "  place 3 depth 2 matrix translate 6px 8px cache 1\n  frame\nend\n"
            "sprite 22\n  place 7 depth 1 matrix translate 48px 48px\n"
            "  place 5 depth 2 matrix translate 10px 12px cache 1\n  frame\nend\n"
            "sprite 23\n  place 7 depth 1 matrix translate 48px 48px\n"
            "  place 3 depth 2 matrix translate 6px 8px\n  place 5 depth 3 matrix translate 10px 12px\n"
            "  frame\nend\n"
            "place 20 depth 1 matrix translate 3px 2px cache 1\n"
            "place 21 depth 3 matrix translate 67px 2px cache 1\n"
            "place 5 depth 4 matrix translate 77px 14px cache 1\n"
            "place 22 depth 5 matrix translate 131px 2px cache 1\n"
            "place 3 depth 6 matrix translate 137px 10px cache 1\n"
            "place 23 depth 7 matrix translate 195px 2px cache 1\n"
            "frame\nframe\nframe\nframe\nframe\nframe\nframe\n");
    using coreplayer::SObject;
    const auto at = [](SObject* parent, int32_t depth) -> SObject* {
        for (SObject* n = parent ? parent->firstChild() : nullptr; n; n = n->nextSibling()) {
            if (n->depth() == depth)
                return n;
        }
        return nullptr;
    };
    // Where each case's holder, sprite and mask lie: depths on the stage,
    // then inside the holder (0: on the stage).
    struct Case {
        const char* name;
        int32_t holder;
        int32_t sprite, spriteInside;
        int32_t mask, maskInside;
    } const cases[] = {
        {"both cached, inside the holder", 1, 1, 2, 1, 3},
        {"both cached, the sprite inside the holder", 3, 3, 2, 4, 0},
        {"both cached, the mask inside the holder", 5, 6, 0, 5, 2},
        {"uncached, both inside the holder", 7, 7, 2, 7, 3},
    };
    const StageChange change = [&](MovieStage& stage, int32_t frame) {
        SObject* timeline = stage.displayList()->rootNode()->firstChild();
        if (frame < 2 || frame > 5)
            return;
        for (const Case& k : cases) {
            SCOPED_TRACE(k.name);
            SObject* sprite = k.spriteInside ? at(at(timeline, k.sprite), k.spriteInside) : at(timeline, k.sprite);
            SObject* mask = k.maskInside ? at(at(timeline, k.mask), k.maskInside) : at(timeline, k.mask);
            SObject* holder = at(timeline, k.holder);
            ASSERT_TRUE(sprite && mask && holder);
            const auto moveBy = [](SObject* n, int32_t dx, int32_t dy) {
                n->setTranslation(n->matrix().tx + dx, n->matrix().ty + dy);
            };
            if (frame == 2)
                EXPECT_TRUE(sprite->setMask(mask));
            else if (frame == 3)
                moveBy(mask, 80, 0);
            else if (frame == 4)
                moveBy(mask, 0, 70);
            else
                moveBy(holder, 40, 0);
        }
    };
    constexpr int32_t kFrames = 6;
    const Played software = play(movie.c_str(), "cpu", kFrames, {}, change);
    const Played gpu = play(movie.c_str(), "gpu", kFrames, {}, change);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(gpu.drewWithGpu);
    ASSERT_EQ(software.frames.size(), size_t(kFrames));
    // Masked, the cached cases' columns show soft steps of the mask's alpha.
    for (const Played* played : {&software, &gpu}) {
        for (size_t i = 1; i < software.frames.size(); ++i) {
            const Picture& frame = played->frames[i];
            for (int32_t column = 0; column < 3; ++column) {
                SCOPED_TRACE(testing::Message() << cases[column].name << ", frame " << i + 1
                                                << (played == &gpu ? " on the gpu" : " in software"));
                int32_t soft = 0;
                for (int32_t y = 0; y < frame.height; ++y) {
                    for (int32_t x = 64 * column; x < 64 * column + 64; ++x) {
                        const uint32_t p = frame.pixels[size_t(y * frame.width + x)];
                        const int32_t blue = int32_t(p & 0xff);
                        soft += (p >> 16 & 0xff) < 0xe0 && blue > 0xe8 && blue < 0xfc;
                    }
                }
                EXPECT_GT(soft, 40) << "the mask's soft alpha over the blue square";
            }
        }
    }
    expectCloseFrames(gpu, software, "gpu", gpu_comparison::kCachedSurfaceBounds);
}

// Text in every form the gpu mode draws it: static text as glyph meshes and
// as glyph images of the atlas, fields in an embedded font (both
// anti-aliasings), fields in device fonts through the runs' textures with
// an underline, a bullet, a border and a background; text edges within the
// bound of their own.
// The text library's fields, static text and device fonts, as the main
// program installs them.
class RenderModeTextFramesTest : public RenderModeFramesTest {
protected:
    void SetUp() override
    {
        RenderModeFramesTest::SetUp();
        coreplayer::RichEdit::installFactory(coreplayer::RichEditField::createFor);
        coreplayer::installStaticTextBuilder(coreplayer::StaticTextDrawing::build);
        installDeviceFonts();
    }
    void TearDown() override
    {
        coreplayer::installStaticTextBuilder(nullptr);
        coreplayer::RichEdit::installFactory(nullptr);
        coreplayer::EFont::installFactory(nullptr);
        coreplayer::EDevice::installFactory(nullptr);
        coreplayer::DrawingContext::installFactory(nullptr);
        RenderModeFramesTest::TearDown();
    }
};

TEST_F(RenderModeTextFramesTest, TheTextMovieDrawsItsTextThroughTheGpu)
{
    constexpr int32_t kFrames = 4;
    const Played software = play(VYR_TEXT_MOVIE, "cpu", kFrames);
    const Played gpu = play(VYR_TEXT_MOVIE, "gpu", kFrames);
    ASSERT_TRUE(gpu.drewWithGpu);
    ASSERT_EQ(software.frames.size(), size_t(kFrames));
    // The last frame shows the text: dark pixels on the white stage.
    const Picture& shown = software.frames.back();
    EXPECT_GT(std::count_if(shown.pixels.begin(), shown.pixels.end(),
                            [](uint32_t p) { return (p >> 8 & 0xff) < 0x40; }),
              1000);
    expectCloseFrames(gpu, software, "gpu", gpu_comparison::kTextBounds);
}

// The comparison suite's movies and the movie of strokes and gradients,
// their first frame at the default quality and, from a quality change, the
// second at the case's: the direct mode paints them in software into its
// back buffer and blits them, pixel for pixel.
struct DirectCase {
    const char* name;
    std::string movie;
    const char* quality;
};

const DirectCase kDirectCases[] = {
    {"solid_shapes", std::string(VYR_COMPARISON_MOVIES) + "/solid-shapes.swf", "HIGH"},
    {"fill_rules", std::string(VYR_COMPARISON_MOVIES) + "/fill-rules.swf", "16X16"},
    {"shared_edges", std::string(VYR_COMPARISON_MOVIES) + "/shared-edges.swf", "HIGH"},
    {"sprites_masks", std::string(VYR_COMPARISON_MOVIES) + "/sprites-masks.swf", "16X16"},
    {"colours", std::string(VYR_COMPARISON_MOVIES) + "/colours.swf", "HIGH"},
    {"blends", std::string(VYR_COMPARISON_MOVIES) + "/blends.swf", "16X16"},
    {"alpha_groups", std::string(VYR_COMPARISON_MOVIES) + "/alpha-groups.swf", "HIGH"},
    {"tween_placements", std::string(VYR_COMPARISON_MOVIES) + "/tween-placements.swf", "16X16"},
    {"morph_masks", std::string(VYR_COMPARISON_MOVIES) + "/morph-masks.swf", "HIGH"},
    {"bitmap_fills", std::string(VYR_COMPARISON_MOVIES) + "/bitmap-fills.swf", "16X16"},
    {"lines_gradients", VYR_LINES_MOVIE, "HIGH"},
    {"lines_gradients_16x16", VYR_LINES_MOVIE, "16X16"},
};

class RenderModeDirectFramesTest : public RenderModeFramesTest, public testing::WithParamInterface<DirectCase> {};

TEST_P(RenderModeDirectFramesTest, TheDirectModeShowsTheSoftwareFrame)
{
    const DirectCase& c = GetParam();
    const QualityChange changes[] = {{2, c.quality}};
    const Played software = play(c.movie.c_str(), "cpu", 2, changes);
    const Played direct = play(c.movie.c_str(), "direct", 2, changes);
    ASSERT_FALSE(direct.drewWithGpu) << "the direct mode paints in software";
    expectEqualFrames(direct, software, "direct");
}

INSTANTIATE_TEST_SUITE_P(Movies, RenderModeDirectFramesTest, testing::ValuesIn(kDirectCases),
                         [](const testing::TestParamInfo<DirectCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vyr
