// A movie of a timeline's Sorenson video played by the main program in the
// software and the gpu modes: each frame it writes shows the picture the
// placement's ratio names as ffmpeg decodes the stream (about 54 dB, where
// neighbouring pictures of the stream lie 33 to 35 dB apart).

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/eagl/EaglContext.h"
#include "tests/VideoPictureCompare.h"
#include "tests/platform/ios/WrittenFrame.h"
#include "tests/player/media/video/VideoFixtures.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"

namespace vyr {
namespace {

constexpr int32_t kWidth = 72;
constexpr int32_t kHeight = 40;
// Display ticks a movie frame lasts at the movie's rate on the 60 Hz display.
constexpr size_t kTicksPerFrame = 4;

class VideoMovieTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (std::string(GetParam()) == "gpu") {
            host::GraphicsError error;
            if (!host::EaglContext::create(host::EaglContext::Api::kGles2, &error))
                GTEST_SKIP() << "EGL cannot make an OpenGL ES 2 context";
        }
        folder = std::filesystem::temp_directory_path() / ("video-movie-" + std::to_string(getpid()) + GetParam());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        if (!HasFailure())
            std::filesystem::remove_all(folder);
    }

    // The stream's frames as VideoFrame tags of character 5, shown one a
    // movie frame at a quarter of the display's rate, so that a late tick
    // still shows each frame: placed at ratio 0, then moved to each next ratio.
    std::string movieText()
    {
        std::string text = "movie version 10 size " + std::to_string(kWidth) + "px " + std::to_string(kHeight)
                           + "px rate 15\nvideo 5 frames " + std::to_string(frames.size()) + " width "
                           + std::to_string(kWidth) + " height " + std::to_string(kHeight) + " codec 2\n";
        for (size_t i = 0; i < frames.size(); ++i) {
            const std::vector<uint8_t> data(frames[i].body.begin() + 1, frames[i].body.end());
            text += "video_frame 5 " + std::to_string(i) + " " + swfbuild::hexOperand(data) + "\n";
            text += i == 0 ? "place 5 depth 1 ratio 0\n" : "place depth 1 move ratio " + std::to_string(i) + "\n";
            text += "frame\n";
        }
        return text;
    }

    // The frames the program wrote in the mode, in order.
    std::vector<scene::Picture> played()
    {
        const std::vector<uint8_t> movie =
            swfbuild::MovieWriter::write(swfbuild::MovieDescription::build("video.swfd", movieText(), folder).movie);
        const std::filesystem::path file = folder / "video.swf";
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(movie.data()), std::streamsize(movie.size()));
        const std::string command = std::string(VYR_PROGRAM) + " --headless --frames " + std::to_string(kTicksPerFrame * (frames.size() + 2))
                                    + " --render-mode " + GetParam() + " --png " + folder.string() + " "
                                    + file.string() + " >" + (folder / "vyr.log").string() + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        // One picture a movie frame, named by the display tick it was shown at.
        std::vector<std::filesystem::path> written;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() == ".png")
                written.push_back(entry.path());
        }
        std::sort(written.begin(), written.end());
        std::vector<scene::Picture> pictures;
        for (const std::filesystem::path& path : written) {
            if (std::optional<scene::Picture> picture = stagetest::readFramePng(path.string()))
                pictures.push_back(*picture);
        }
        return pictures;
    }

    const std::vector<coreplayer::testing::FlvVideoTag> frames = coreplayer::testing::flvVideoTags("sorenson-72x40.flv");
    std::filesystem::path folder;
};

TEST_P(VideoMovieTest, EachFrameShowsThePictureFfmpegDecodes)
{
    ASSERT_EQ(frames.size(), 4u);
    const std::vector<uint32_t> expected = videotest::referencePictures(coreplayer::testing::readFixture("sorenson-72x40.yuv"), kWidth, kHeight);
    ASSERT_EQ(expected.size(), frames.size() * kWidth * kHeight);
    const std::vector<scene::Picture> pictures = played();
    // Each picture is one of the stream's frames, the first the first; the
    // timeline only moves forward and loops, so each next picture shows a
    // later frame (or the first again). A display tick the machine served
    // late may skip a frame, never show one out of order.
    ASSERT_GE(pictures.size(), frames.size()) << "frames in " << folder;
    size_t previous = frames.size() - 1;
    for (size_t i = 0; i < pictures.size(); ++i) {
        ASSERT_EQ(pictures[i].width, kWidth);
        ASSERT_EQ(pictures[i].height, kHeight);
        size_t shown = 0;
        double measured = -1;
        for (size_t f = 0; f < frames.size(); ++f) {
            const double p = videotest::psnr(pictures[i].pixels.data(), &expected[f * kWidth * kHeight], size_t(kWidth) * kHeight);
            if (p > measured) {
                measured = p;
                shown = f;
            }
        }
        RecordProperty("psnr_" + std::to_string(i), std::to_string(measured));
        EXPECT_GE(measured, 40.0) << "frame " << i << " in " << folder;
        if (i == 0)
            EXPECT_EQ(shown, 0u) << folder;
        else
            EXPECT_NE(shown, previous) << "picture " << i << " in " << folder;
        previous = shown;
    }
}

INSTANTIATE_TEST_SUITE_P(RenderModes, VideoMovieTest, ::testing::Values("cpu", "gpu"));

} // namespace
} // namespace vyr
