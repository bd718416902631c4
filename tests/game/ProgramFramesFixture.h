#pragma once

// The main program run headless over the game's bundle with a touch file,
// its frames read back, and where a named instance stands in them: what a
// visible end compares with the same touches replayed on the fixture's clock.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "tests/game/GameFixture.h"
#include "tools/swf/PngFile.h"

namespace vyr::game::test {

class ProgramFramesFixture : public GameFixture {
protected:
    // The device's data in the test's own folder: the user's would carry
    // the store, and so the visits counted, from one run to the next. The
    // program paints, each whole, and writes the frames shown at the ticks
    // the checks read and no other; when they read none, the one frame
    // asked of it lies past the run's last tick. A motion file, when given,
    // plays the device's sensor readings too.
    void runTheProgram(int frames, const std::string& touches, const std::set<int64_t>& ticksRead,
                       const std::string& motion = {}, const std::string& wav = {})
    {
        const std::string movieDir = GAME_MOVIE_DIR;
        const std::set<int64_t> asked = ticksRead.empty() ? std::set<int64_t>{int64_t(frames) + 2} : ticksRead;
        std::string written;
        for (const int64_t tick : asked)
            written += (written.empty() ? "" : ",") + std::to_string(tick);
        const std::string command = "XDG_DATA_HOME=" + (folder / "device").string()
                                    + " ASAN_OPTIONS=intercept_tls_get_addr=0:detect_leaks=0 " + std::string(VYR_PROGRAM)
                                    + " --headless --screen 768x1024 --frames " + std::to_string(frames) + " --png "
                                    + (folder / "frames").string() + " --png-ticks " + written + " --touches " + touches
                                    + (motion.empty() ? std::string() : " --motion " + motion)
                                    + (wav.empty() ? std::string() : " --audio-wav " + wav) + " --bundle "
                                    + movieDir + "/bundle app:/game.swf > " + (folder / "run.txt").string() + " 2>&1";
        readFrames.clear();
        ticksWritten = ticksRead;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // The frame the program showed at the tick, which names its file. Each
    // file is read once: checks at one tick, and the calm frames they
    // compare with, come back to the same files.
    const swfbuild::Pixels& frame(int64_t tick)
    {
        auto found = readFrames.find(tick);
        if (found == readFrames.end()) {
            EXPECT_TRUE(ticksWritten.count(tick)) << "the frame of tick " << tick << " was not asked of the program";
            char name[32];
            std::snprintf(name, sizeof name, "frame-%04lld.png", static_cast<long long>(tick));
            found = readFrames.emplace(tick, swfbuild::PngFile::read((folder / "frames" / name).string())).first;
        }
        return found->second;
    }

    struct ScreenBox {
        int left, top, right, bottom;
    };

    // Where the frame shows the stage: scaled to fit the screen and centred.
    struct StageOnScreen {
        double scale, left, top;
    };

    StageOnScreen stageOnScreen(const swfbuild::Pixels& pixels)
    {
        const double stageWidth = number("stage.stageWidth");
        const double stageHeight = number("stage.stageHeight");
        const double scale = std::min(pixels.width / stageWidth, pixels.height / stageHeight);
        return {scale, (pixels.width - stageWidth * scale) / 2, (pixels.height - stageHeight * scale) / 2};
    }

    // The stage's own box on the screen.
    ScreenBox stageBox(const swfbuild::Pixels& pixels)
    {
        const StageOnScreen on = stageOnScreen(pixels);
        return {int(on.left), int(on.top), int(on.left + number("stage.stageWidth") * on.scale),
                int(on.top + number("stage.stageHeight") * on.scale)};
    }

    // The instance's bounds as the frame shows them on the stage, without
    // the part off the screen.
    ScreenBox screenBox(const swfbuild::Pixels& pixels, const std::string& path)
    {
        double box[4] = {};
        EXPECT_TRUE(inCore([&] {
            const razuvez::Atom object = value(path);
            razuvez::Atom argv[2] = {object, value("stage")};
            const razuvez::Atom bounds = razuvez::atomObject(read(object, "getBounds"))->call(1, argv);
            int side = 0;
            for (const char* name : {"x", "y", "width", "height"})
                box[side++] = core->convertToNumber(read(bounds, name));
        })) << path << ": " << raisedText;
        const StageOnScreen on = stageOnScreen(pixels);
        const double x = box[0] * on.scale + on.left;
        const double y = box[1] * on.scale + on.top;
        return {std::max(0, int(x)), std::max(0, int(y)), std::min(int(pixels.width), int(x + box[2] * on.scale)),
                std::min(int(pixels.height), int(y + box[3] * on.scale))};
    }

    // The share of the pixels in the box whose index into the frame passes the test.
    template <typename Test>
    static double shareInside(const swfbuild::Pixels& pixels, const ScreenBox& box, Test test)
    {
        size_t matching = 0;
        size_t all = 0;
        for (int row = box.top; row < box.bottom; ++row) {
            for (int column = box.left; column < box.right; ++column) {
                ++all;
                matching += test(size_t(row) * pixels.width + size_t(column));
            }
        }
        return all ? double(matching) / double(all) : 0;
    }

    // The weapons' backdrop, the stage's own colour (`BACKDROP` in
    // game/movie/parts.py). A pixel counts as the backdrop when it is that
    // colour times some share, from all of it down to black: what lies over
    // it at some alpha leaves that share of it.
    static constexpr int kBackdrop[3] = {0x1c, 0x40, 0x30};
    // What a pixel of it may stray from that line by its rounding.
    static constexpr double kBackdropRounding = 3;

    static double channel(uint32_t argb, int index)
    {
        return double(argb >> (16 - 8 * index) & 0xff);
    }

    // The pixel less `grey` in every channel and `share` of the backdrop:
    // the most any channel is left with either way.
    static double strayFrom(uint32_t argb, double grey, double share)
    {
        double most = 0;
        for (int index = 0; index < 3; ++index)
            most = std::max(most, std::abs(channel(argb, index) - grey - share * kBackdrop[index]));
        return most;
    }

    // The backdrop at any share, black included.
    static bool onBackdrop(uint32_t argb)
    {
        double along = 0;
        double length = 0;
        for (int index = 0; index < 3; ++index) {
            along += channel(argb, index) * kBackdrop[index];
            length += double(kBackdrop[index]) * kBackdrop[index];
        }
        return strayFrom(argb, 0, std::clamp(along / length, 0.0, 1.0)) <= kBackdropRounding;
    }

    // Pixels that are neither black nor the weapons' backdrop.
    static double inkInside(const swfbuild::Pixels& pixels, const ScreenBox& box)
    {
        return shareInside(pixels, box, [&](size_t at) { return !onBackdrop(pixels.argb[at]); });
    }

    double inkInside(const swfbuild::Pixels& pixels, const std::string& path)
    {
        return inkInside(pixels, screenBox(pixels, path));
    }

    // Pixels light in green, which a caption's ink is and the reds and
    // darks around it are not: the same box moved keeps the same share.
    static double captionInside(const swfbuild::Pixels& pixels, const ScreenBox& box)
    {
        return shareInside(pixels, box, [&](size_t at) { return (pixels.argb[at] >> 8 & 0xff) > 0x80; });
    }

    // Pixels that differ from another frame's by more in some channel than
    // the slides' slow pan shows through the bars in front of them.
    static double changedInside(const swfbuild::Pixels& pixels, const swfbuild::Pixels& other, const ScreenBox& box)
    {
        constexpr int kTolerance = 48;
        return shareInside(pixels, box, [&](size_t at) {
            for (int shift : {0, 8, 16}) {
                const int one = int(pixels.argb[at] >> shift & 0xff);
                const int another = int(other.argb[at] >> shift & 0xff);
                if (one - another > kTolerance || another - one > kTolerance)
                    return true;
            }
            return false;
        });
    }

    // The frames read so far, by tick.
    std::map<int64_t, swfbuild::Pixels> readFrames;
    // The ticks whose frames the program wrote.
    std::set<int64_t> ticksWritten;
};

} // namespace vyr::game::test
