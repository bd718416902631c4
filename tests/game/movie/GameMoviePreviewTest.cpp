// The preview movie drawn by the main program headless: every screen, each
// tutorial holder's first page and each weapon on its stage make a frame
// with something to see.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "tools/swf/PngFile.h"

namespace coreplayer::test {
namespace {

// loading, home, selection, six tutorial holders, six weapon stages
constexpr int kPreviewFrames = 15;

TEST(GameMoviePreviewTest, EveryPreviewFrameShowsItsScreen)
{
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / ("game-preview-" + std::to_string(::getpid()));
    const std::string movieDir = GAME_MOVIE_DIR;
    const std::string command = "ASAN_OPTIONS=intercept_tls_get_addr=0:detect_leaks=0 " + std::string(VYR_PROGRAM)
        + " --headless --frames " + std::to_string(kPreviewFrames) + " --png " + folder.string() + " --bundle " + movieDir
        + "/bundle " + movieDir + "/preview.swf > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (int frame = 1; frame <= kPreviewFrames; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%04d.png", frame);
        const swfbuild::Pixels pixels = swfbuild::PngFile::read((folder / name).string());
        ASSERT_EQ(pixels.width, 1024) << name;
        ASSERT_EQ(pixels.height, 768) << name;
        // Not blank: the commonest colour (a backdrop) leaves a part of the
        // stage to the others.
        std::map<uint32_t, size_t> counts;
        for (uint32_t argb : pixels.argb)
            ++counts[argb];
        size_t commonest = 0;
        for (const auto& [argb, count] : counts)
            commonest = std::max(commonest, count);
        EXPECT_LT(commonest, pixels.argb.size() * 99 / 100) << name;
    }
    std::filesystem::remove_all(folder);
}

}
}
