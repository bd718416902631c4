// The movie of cached and filtered sprites played by the main program,
// headless into PNG files, judged against the same movie with caching off:
// each cached piece within a level of its uncached frames, the one moved
// by half pixels keeping the picture its cache was drawn with, and the text
// field inside a cached sprite showing. Drawn by the GPU, through
// surfaces of the renderer, the movie shows its software frames within the
// GPU comparison's bounds, bitmaps inside the surfaces included, and the
// sprite moved by half pixels keeps its first picture there too.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/ios/GpuFrameComparison.h"
#include "tests/platform/ios/ProgramFrames.h"
#include "tests/platform/ios/WrittenFrame.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"

namespace vyr {
namespace {

struct Area {
    const char* name;
    int32_t x0, y0, x1, y1;
};

// The movie's pieces, pixels: wholly inside each over all four frames.
constexpr Area kWholeMoves{"whole-pixel moves", 5, 5, 70, 50};
constexpr Area kHalfMoves{"half-pixel moves", 85, 5, 150, 50};
constexpr Area kTurned{"turned", 160, 0, 235, 70};
constexpr Area kClipped{"clipped", 240, 5, 290, 45};
constexpr Area kBacked{"opaque background", 155, 85, 215, 125};
constexpr Area kNested{"nested with a field", 240, 85, 320, 140};
constexpr Area kColourMatrix{"colour matrix", 5, 85, 40, 110};
constexpr Area kConvolution{"convolution", 85, 85, 120, 110};
constexpr Area kBitmapMoves{"bitmap moved by whole pixels", 5, 120, 45, 150};
constexpr Area kBitmapTurned{"turned bitmap", 85, 115, 135, 155};
constexpr Area kGlowingBackground{"glow around an opaque background", 158, 128, 198, 159};
constexpr Area kTurnedBackground{"turned opaque background", 206, 130, 240, 159};

class CachedSurfacesProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::path(testing::TempDir()) / ("cached-program-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The frames the program wrote for the movie, in order.
    std::vector<scene::Picture> play(const std::filesystem::path& movie, const std::string& name,
                                     const std::string& mode = "cpu")
    {
        const std::filesystem::path frames = folder / name;
        const std::string log = (folder / (name + ".log")).string();
        const std::string command = std::string(VYR_PROGRAM) + " --headless --screen 320x160 --frames 6 --render-mode "
                                    + mode + " --png " + frames.string() + " " + movie.string() + " >" + log
                                    + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command << "; see " << log;
        std::vector<scene::Picture> pictures;
        for (const std::filesystem::path& file : stagetest::framesInOrder(frames)) {
            std::optional<scene::Picture> picture = stagetest::readFramePng(file.string());
            EXPECT_TRUE(picture) << file;
            if (picture)
                pictures.push_back(std::move(*picture));
        }
        return pictures;
    }

    // The movie again with every cacheAsBitmap turned off.
    std::filesystem::path uncachedMovie()
    {
        std::ifstream in(VYR_CACHED_MOVIE_SOURCE);
        std::stringstream text;
        text << in.rdbuf();
        std::string description = text.str();
        for (size_t at = description.find(" cache 1"); at != std::string::npos; at = description.find(" cache 1", at))
            description.replace(at, 8, " cache 0");
        const std::filesystem::path source(VYR_CACHED_MOVIE_SOURCE);
        const std::vector<uint8_t> bytes = swfbuild::MovieWriter::write(
            swfbuild::MovieDescription::build(source.filename().string(), description, source.parent_path().string())
                .movie);
        const std::filesystem::path path = folder / "uncached.swf";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    std::filesystem::path folder;
};

uint32_t at(const scene::Picture& p, int32_t x, int32_t y)
{
    return p.pixels[size_t(y * p.width + x)];
}

// The largest channel difference over the area, b read (dx, dy) pixels on.
int32_t difference(const scene::Picture& a, const scene::Picture& b, const Area& area, int32_t dx = 0, int32_t dy = 0)
{
    int32_t worst = 0;
    for (int32_t y = area.y0; y < area.y1; ++y)
        for (int32_t x = area.x0; x < area.x1; ++x)
            for (int32_t shift = 0; shift < 24; shift += 8)
                worst = std::max(worst, std::abs(int32_t(at(a, x, y) >> shift & 0xff)
                                                 - int32_t(at(b, x + dx, y + dy) >> shift & 0xff)));
    return worst;
}

// Moved by half pixels the cache is composited where its origin snaps: the
// last frame's picture is the first's a pixel right and down.
void expectFirstPictureAPixelOn(const std::vector<scene::Picture>& frames)
{
    const Area firstPlace{"", kHalfMoves.x0, kHalfMoves.y0, kHalfMoves.x1 - 1, kHalfMoves.y1 - 1};
    EXPECT_EQ(difference(frames[0], frames[3], firstPlace, 1, 1), 0);
}

bool showsDarkPixel(const scene::Picture& p, const Area& area)
{
    for (int32_t y = area.y0; y < area.y1; ++y)
        for (int32_t x = area.x0; x < area.x1; ++x) {
            const uint32_t c = at(p, x, y);
            if ((c >> 16 & 0xff) < 100 && (c >> 8 & 0xff) < 100 && (c & 0xff) < 100)
                return true;
        }
    return false;
}

TEST_F(CachedSurfacesProgramTest, CachedPiecesShowWhatTheMovieShowsWithoutCaching)
{
    const std::vector<scene::Picture> cached = play(VYR_CACHED_MOVIE, "cached");
    const std::vector<scene::Picture> uncached = play(uncachedMovie(), "uncached");
    ASSERT_EQ(cached.size(), 4u);
    ASSERT_EQ(uncached.size(), 4u);
    for (size_t frame = 0; frame < cached.size(); ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame + 1);
        for (const Area& area : {kWholeMoves, kTurned, kClipped, kBacked, kNested, kBitmapMoves, kBitmapTurned})
            EXPECT_LE(difference(cached[frame], uncached[frame], area), 1) << area.name;
        EXPECT_TRUE(showsDarkPixel(cached[frame], kNested)) << "the field's glyphs";
    }
    expectFirstPictureAPixelOn(cached);
}

TEST_F(CachedSurfacesProgramTest, GpuFramesShowTheSoftwareFramesWithinTheComparisonBounds)
{
    const std::vector<scene::Picture> software = play(VYR_CACHED_MOVIE, "cpu");
    const std::vector<scene::Picture> gpu = play(VYR_CACHED_MOVIE, "gpu", "gpu");
    ASSERT_EQ(software.size(), 4u);
    ASSERT_EQ(gpu.size(), 4u);
    using gpu_comparison::kCachedSurfaceBounds;
    const std::pair<Area, gpu_comparison::FrameBounds> pieces[] = {
        {kWholeMoves, kCachedSurfaceBounds}, {kHalfMoves, kCachedSurfaceBounds},
        {kTurned, kCachedSurfaceBounds},     {kClipped, kCachedSurfaceBounds},
        {kBacked, kCachedSurfaceBounds},     {kNested, kCachedSurfaceBounds},
        {kColourMatrix, gpu_comparison::kFilterBounds}, {kConvolution, gpu_comparison::kFilterBounds},
        {kBitmapMoves, kCachedSurfaceBounds},
        {kBitmapTurned, kCachedSurfaceBounds},     {kGlowingBackground, kCachedSurfaceBounds},
        {kTurnedBackground, gpu_comparison::kTurnedBackgroundBounds}};
    for (size_t frame = 0; frame < gpu.size(); ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame + 1);
        for (const auto& [area, bounds] : pieces) {
            const gpu_comparison::FrameMeasure m = gpu_comparison::measureFrame(
                gpu[frame], software[frame], software[frame], {area.x0, area.y0, area.x1, area.y1}, bounds);
            EXPECT_TRUE(gpu_comparison::withinBounds(m, bounds))
                << area.name << ": interior " << m.interiorMax << " at " << m.interiorX << "," << m.interiorY
                << "; edge " << m.edgeMax << " at " << m.edgeX << "," << m.edgeY << ", mean " << m.edgeMean
                << "; sums " << m.channelSumMax;
        }
        EXPECT_TRUE(showsDarkPixel(gpu[frame], kNested)) << "the field's glyphs";
    }
    expectFirstPictureAPixelOn(gpu);
}

} // namespace
} // namespace vyr
