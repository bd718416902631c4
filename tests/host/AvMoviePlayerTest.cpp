// The movie player of local files over a clip the ffmpeg program makes from
// its test pattern: the frame due at each time of the device's clock, its
// pixels judged by ffmpeg's own decoding of the same frame, pausing and
// seeking, and the URLs it cannot play.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/version_major.h>
}

#include "host/alert/AlertSink.h"
#include "host/runloop/VirtualClock.h"
#include "host/avplayer/AvMoviePlayer.h"
#include "host/videotexture/PixelBuffer.h"

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;

class AvMoviePlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::path(testing::TempDir()) / ("av-movie-" + std::to_string(getpid()));
        fs::create_directories(folder);
        clip = (folder / "clip mp4.mp4").string();
        // Ten frames a second for a second, each frame a key frame.
        run("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10 -t 1 -c:v mpeg4 -g 1 -q:v 2 "
            "-pix_fmt yuv420p '" + clip + "'");
        clock.install();
    }

    void TearDown() override
    {
        clock.uninstall();
        fs::remove_all(folder);
    }

    static void run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

    // ffmpeg's decoding of frame n as BGRA; every frame is decoded once.
    std::vector<uint8_t> judged(int32_t n)
    {
        const size_t frameBytes = size_t(kWidth) * kHeight * 4;
        if (frames.empty()) {
            const std::string raw = (folder / "frames.raw").string();
            run("ffmpeg -loglevel error -y -i '" + clip + "' -sws_flags bicubic -f rawvideo -pix_fmt bgra '" + raw + "'");
            std::ifstream in(raw, std::ios::binary);
            frames.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        if (frames.size() < (size_t(n) + 1) * frameBytes)
            return {};
        return {frames.begin() + ptrdiff_t(n * frameBytes), frames.begin() + ptrdiff_t((n + 1) * frameBytes)};
    }

    // The largest difference of a byte between the frame and ffmpeg's.
    int32_t differenceFrom(PixelBuffer& frame, int32_t n)
    {
        const std::vector<uint8_t> expected = judged(n);
        EXPECT_EQ(expected.size(), size_t(kWidth) * kHeight * 4);
        frame.lockBaseAddress();
        const uint8_t* bytes = frame.baseAddress();
        int32_t most = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            most = std::max(most, std::abs(int32_t(bytes[i]) - int32_t(expected[i])));
        frame.unlockBaseAddress();
        return most;
    }

    std::string fileUrl() const
    {
        std::string url = "file://";
        for (char c : clip)
            url += c == ' ' ? std::string("%20") : std::string(1, c);
        return url;
    }

    fs::path folder;
    std::string clip;
    std::vector<uint8_t> frames;
    VirtualClock clock{1000};
    int32_t errors = 0;
    AvMoviePlayer player{[this](void*) { ++errors; }};
};

TEST_F(AvMoviePlayerTest, TheFrameDueAtEachTimeIsTheOneFfmpegDecodes)
{
    player.initAndPlayMovie(fileUrl());
    ASSERT_EQ(errors, 0);
    EXPECT_EQ(player.width(), kWidth);
    EXPECT_EQ(player.height(), kHeight);
    EXPECT_NEAR(player.duration(), 1.0, 0.05);
    EXPECT_EQ(player.bytesTotal(), uint32_t(fs::file_size(clip)));
    const struct {
        uint64_t atMs;
        int32_t frame;
    } steps[] = {{0, 0}, {50, 0}, {100, 1}, {350, 3}, {360, 3}, {990, 9}, {1500, 9}};
    uint64_t now = 0;
    for (const auto& s : steps) {
        clock.advanceMs(s.atMs - now);
        now = s.atMs;
        std::shared_ptr<PixelBuffer> frame = player.pixelBuffer();
        ASSERT_NE(frame, nullptr) << s.atMs;
        EXPECT_NEAR(player.time(), s.frame / 10.0, 1e-9) << s.atMs;
        EXPECT_LE(differenceFrom(*frame, s.frame), 2) << s.atMs;
    }
}

TEST_F(AvMoviePlayerTest, APausedMovieStandsAndASeekMovesItsTime)
{
    player.initAndPlayMovie(fileUrl());
    clock.advanceMs(200);
    player.pixelBuffer();
    player.pause(true);
    clock.advanceMs(500);
    player.pixelBuffer();
    EXPECT_NEAR(player.time(), 0.2, 1e-9) << "paused";
    player.pause(false);
    clock.advanceMs(100);
    player.pixelBuffer();
    EXPECT_NEAR(player.time(), 0.3, 1e-9);
    player.seek(700);
    std::shared_ptr<PixelBuffer> frame = player.pixelBuffer();
    ASSERT_NE(frame, nullptr);
    EXPECT_NEAR(player.time(), 0.7, 1e-9);
    EXPECT_LE(differenceFrom(*frame, 7), 2);
}

TEST_F(AvMoviePlayerTest, AURLItCannotPlayIsToldAndShowsNothing)
{
    std::ofstream(folder / "not-a-movie.mp4") << "not a movie";
    for (const std::string& url : {std::string("http://127.0.0.1/clip.mp4"), "file://" + (folder / "missing.mp4").string(),
                                   "file://" + (folder / "not-a-movie.mp4").string(), std::string("")}) {
        const int32_t before = errors;
        player.initAndPlayMovie(url);
        EXPECT_EQ(errors, before + 1) << url;
        EXPECT_EQ(player.pixelBuffer(), nullptr) << url;
        EXPECT_EQ(player.width(), 0) << url;
    }
}

// On a machine whose libavformat cannot be loaded every play is a URL
// error, and the loader's reason is told once. The libraries are opened
// once a process, so this runs in a child started with a library path that
// finds a broken libavformat first.
void playTwiceWithoutTheMovieLibraries()
{
    AlertSink sink;
    AlertSink::install(&sink);
    int32_t errors = 0;
    AvMoviePlayer player([&errors](void*) { ++errors; });
    player.initAndPlayMovie("file:///no-such-folder/clip.mp4");
    player.initAndPlayMovie("file:///no-such-folder/clip.mp4");
    AlertSink::install(nullptr);
    const std::vector<std::string> lines = sink.logLines();
    if (errors != 2 || player.pixelBuffer() || lines.size() != 1
        || lines[0].rfind("video texture: no codecs (", 0) != 0 || lines[0].find("libavformat") == std::string::npos) {
        std::fprintf(stderr, "%d errors, %zu lines, first \"%s\"\n", errors, lines.size(),
                     lines.empty() ? "" : lines[0].c_str());
        std::_Exit(1);
    }
    std::_Exit(0);
}

TEST(AvMoviePlayerLibrariesTest, WithoutTheLibrariesEveryPlayIsAUrlErrorToldOnce)
{
    const fs::path folder = fs::path(testing::TempDir()) / ("av-broken-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / ("libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR))) << "not a library";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* before = std::getenv("LD_LIBRARY_PATH");
    const std::string kept = before ? before : "";
    setenv("LD_LIBRARY_PATH", folder.c_str(), 1);
    EXPECT_EXIT(playTwiceWithoutTheMovieLibraries(), testing::ExitedWithCode(0), "");
    if (before)
        setenv("LD_LIBRARY_PATH", kept.c_str(), 1);
    else
        unsetenv("LD_LIBRARY_PATH");
    fs::remove_all(folder);
}

} // namespace
} // namespace host
