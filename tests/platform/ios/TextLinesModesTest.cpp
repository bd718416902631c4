// The text-engine demo played by the main program in software and in the
// gpu mode: its lines in device fonts (Latin, Arabic, Japanese) and in an
// embedded DefineFont4 font, whose glyph images the renderer's atlas draws,
// and its lines that only outlines draw (turned, masking, a glyph too tall
// for an image), which the renderer draws as glyph meshes, show in both,
// the gpu frame within the text bounds of the software one.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "host/eagl/EaglContext.h"
#include "tests/platform/ios/GpuFrameComparison.h"
#include "tests/platform/ios/WrittenFrame.h"

namespace vyr {
namespace {

class TextLinesModesTest : public testing::Test {
protected:
    void SetUp() override
    {
        host::GraphicsError error;
        if (!host::EaglContext::create(host::EaglContext::Api::kGles2, &error))
            GTEST_SKIP() << "EGL cannot make an OpenGL ES 2 context";
        folder = std::filesystem::temp_directory_path() / ("text-lines-modes-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
    }
    void TearDown() override
    {
        if (!HasFailure())
            std::filesystem::remove_all(folder);
    }

    // The last of four frames the program wrote in the mode.
    std::optional<scene::Picture> played(const std::string& mode)
    {
        const std::filesystem::path frames = folder / mode;
        std::filesystem::create_directories(frames);
        const std::string command = std::string(VYR_PROGRAM) + " --headless --frames 4 --render-mode " + mode
                                    + " --png " + frames.string() + " " + VYR_TEXT_LINES_MOVIE + " >"
                                    + (frames / "vyr.log").string() + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return stagetest::readFramePng((frames / "frame-0004.png").string());
    }

    std::filesystem::path folder;
};

TEST_F(TextLinesModesTest, TheGpuModeShowsEveryLineTheSoftwareShows)
{
    const std::optional<scene::Picture> software = played("cpu");
    const std::optional<scene::Picture> gpu = played("gpu");
    ASSERT_TRUE(software && gpu) << "frames in " << folder;
    ASSERT_EQ(gpu->pixels.size(), software->pixels.size());
    // The embedded font's green line lies in the lower part of the text.
    const auto green = [](const scene::Picture& p) {
        return std::count_if(p.pixels.begin(), p.pixels.end(), [](uint32_t c) {
            return (c >> 8 & 0xff) > (c >> 16 & 0xff) + 40 && (c >> 8 & 0xff) > (c & 0xff) + 40;
        });
    };
    EXPECT_GT(green(*software), 200);
    const gpu_comparison::FrameMeasure m = gpu_comparison::measureFrame(
        *gpu, *software, *software, gpu_comparison::PixelArea{0, 0, software->width, software->height},
        gpu_comparison::kTextBounds);
    RecordProperty("edge_max", std::to_string(m.edgeMax));
    RecordProperty("edge_mean", std::to_string(m.edgeMean));
    EXPECT_TRUE(gpu_comparison::withinBounds(m, gpu_comparison::kTextBounds))
        << "interior " << m.interiorMax << " at " << m.interiorX << "," << m.interiorY << "; edge " << m.edgeMax
        << " at " << m.edgeX << "," << m.edgeY << ", mean " << m.edgeMean << "; channel sums " << m.channelSumMax;
}

} // namespace
} // namespace vyr
