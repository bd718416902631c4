// The main program plays the effects demo headless. Its scene of every
// filter class, a multiply blend, a scroll rectangle over an opaque
// background and a cached sprite that its transform moves, drawn by script
// into the bitmap beside it each frame, shows in that bitmap as the stage
// shows it; the three panels below hold the drawn bitmap through
// threshold, paletteMap and copyChannel as numpy's references of those
// operations give them (tests/api/bitmap_operations_reference.py); and the
// GPU's frame shows the filters as the software's within their bounds.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/ios/EffectsDemo.h"
#include "tests/platform/ios/GpuFrameComparison.h"
#include "tests/platform/ios/ProgramFrames.h"
#include "tests/platform/ios/WrittenFrame.h"
#include "tools/scene/ScenePictures.h"

namespace vyr {
namespace {

constexpr int32_t kStageWidth = 320;
constexpr int32_t kStageHeight = 240;
// Frames played: the moving sprite and the glow go through most of their
// steps first.
constexpr int32_t kFrames = 12;
// The reference's operation numbers.
constexpr uint32_t kThreshold = 3;
constexpr uint32_t kPaletteMap = 2;
constexpr uint32_t kCopyChannel = 1;
// Below the scene's second row of filters, in stage pixels.
constexpr int32_t kFilterRowsBottom = 82;
// The cached sprite's height in rows.
constexpr int32_t kCachedSpriteRows = 30;

class EffectsProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::path(testing::TempDir()) / ("effects-frames-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The last frame the main program writes in the mode.
    std::optional<scene::Picture> lastFrame(const std::string& mode)
    {
        const std::filesystem::path frames = folder / mode;
        const std::string log = (folder / (mode + ".log")).string();
        const std::string command = std::string(VYR_PROGRAM) + " --headless --frames " + std::to_string(kFrames)
                                    + " --render-mode " + mode + " --png " + frames.string() + " "
                                    + VYR_EFFECTS_DEMO + " >" + log + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command << "; see " << log;
        const std::vector<std::filesystem::path> files = stagetest::framesInOrder(frames);
        if (files.empty())
            return std::nullopt;
        return stagetest::readFramePng(files.back().string());
    }

    // The reference's words for the operation over a side x side source
    // (the destination starting as the source), with the palette's tables.
    std::vector<uint32_t> reference(uint32_t operation, const std::vector<uint32_t>& parameters,
                                    const std::vector<uint32_t>& source, const std::vector<uint32_t>& tables = {})
    {
        const auto side = uint32_t(kEffectsPanelSide);
        std::vector<uint32_t> request = {operation, side, side};
        request.insert(request.end(), parameters.begin(), parameters.end());
        request.resize(11, 0);
        request.insert(request.end(), source.begin(), source.end());
        request.insert(request.end(), source.begin(), source.end());
        request.insert(request.end(), tables.begin(), tables.end());
        std::ofstream(folder / "request.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(request.data()), std::streamsize(request.size() * 4));
        const std::string command = std::string(VYR_FILTER_PYTHON) + " " + VYR_BITMAP_REFERENCES
                                    + "/bitmap_operations_reference.py " + (folder / "request.bin").string() + " "
                                    + (folder / "answer.bin").string();
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::vector<uint32_t> answer(source.size());
        std::ifstream(folder / "answer.bin", std::ios::binary)
            .read(reinterpret_cast<char*>(answer.data()), std::streamsize(answer.size() * 4));
        return answer;
    }

    std::filesystem::path folder;
};

std::vector<uint32_t> crop(const scene::Picture& picture, int32_t x0, int32_t y0, int32_t width, int32_t height)
{
    std::vector<uint32_t> words;
    for (int32_t y = y0; y < y0 + height; ++y)
        for (int32_t x = x0; x < x0 + width; ++x)
            words.push_back(picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)]);
    return words;
}

// The largest difference of a colour channel between two runs of words,
// and where it is.
struct Difference {
    int32_t largest = 0;
    size_t at = 0;
};

Difference largestDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    Difference found;
    for (size_t i = 0; i < a.size(); ++i) {
        const int32_t d = gpu_comparison::largestChannelDifference(a[i], b[i]);
        if (d > found.largest)
            found = {d, i};
    }
    return found;
}

TEST_F(EffectsProgramTest, TheDrawnSceneAndTheOperationsOnItShowAsTheirJudgesGiveThem)
{
    const std::optional<scene::Picture> frame = lastFrame("cpu");
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->width, kStageWidth);
    ASSERT_EQ(frame->height, kStageHeight);

    // The scene on the stage and its drawing beside it, drawn at identity.
    const std::vector<uint32_t> scene = crop(*frame, 0, 0, kEffectsSceneWidth, kEffectsSceneHeight);
    const std::vector<uint32_t> drawn = crop(*frame, kEffectsSceneWidth, 0, kEffectsSceneWidth, kEffectsSceneHeight);
    // The one known difference: the draw composites the moving cached
    // sprite's surface as a bitmap fill, which leaves out its last column
    // (a pixel a row over its 30 rows at most) where the stage copies it.
    size_t differing = 0;
    for (size_t i = 0; i < scene.size(); ++i)
        differing += drawn[i] != scene[i];
    EXPECT_LE(differing, size_t(kCachedSpriteRows)) << "pixels of the drawing differ from the stage's";
    size_t inked = 0;
    for (uint32_t word : scene)
        inked += word != 0xffffffff;
    EXPECT_GT(inked, scene.size() / 4) << "the scene shows its pieces";

    const std::vector<uint32_t> corner = crop(*frame, kEffectsSceneWidth, 0, kEffectsPanelSide, kEffectsPanelSide);
    std::vector<uint32_t> tables(1024, 0);
    for (uint32_t i = 0; i < 256; ++i) {
        tables[i] = i;
        tables[256 + i] = i << 8;
        tables[512 + i] = i << 16;
    }
    struct Panel {
        const char* name;
        std::vector<uint32_t> expected;
    } const panels[] = {
        {"threshold",
         reference(kThreshold, {0, kEffectsThresholdRed, kEffectsThresholdColor, kEffectsThresholdMask, 1}, corner)},
        {"paletteMap", reference(kPaletteMap, {}, corner, tables)},
        {"copyChannel", reference(kCopyChannel, {1, 4}, corner)},
    };
    for (size_t i = 0; i < std::size(panels); ++i) {
        SCOPED_TRACE(panels[i].name);
        const std::vector<uint32_t> shown = crop(*frame, int32_t(i) * kEffectsPanelStep, kEffectsPanelTop,
                                                 kEffectsPanelSide, kEffectsPanelSide);
        const Difference d = largestDifference(shown, panels[i].expected);
        EXPECT_EQ(d.largest, 0) << "at " << d.at % kEffectsPanelSide << "," << d.at / kEffectsPanelSide;
    }
    EXPECT_NE(crop(*frame, 0, kEffectsPanelTop, kEffectsPanelSide, kEffectsPanelSide), corner)
        << "the threshold changed something";
}

// The scene's two rows of filters only: on the GPU the third row's scroll
// rectangle and opaque background are not applied yet, and the bitmaps
// that script draws and copies into show white.
TEST_F(EffectsProgramTest, TheGpuFrameShowsTheFiltersAsTheSoftwareDraws)
{
    const std::optional<scene::Picture> software = lastFrame("cpu");
    const std::optional<scene::Picture> gpu = lastFrame("gpu");
    ASSERT_TRUE(software && gpu);
    const gpu_comparison::FrameBounds bounds = gpu_comparison::kFilterBounds;
    const gpu_comparison::PixelArea area{0, 0, kEffectsSceneWidth, kFilterRowsBottom};
    const gpu_comparison::FrameMeasure m = gpu_comparison::measureFrame(*gpu, *software, *software, area, bounds);
    EXPECT_TRUE(gpu_comparison::withinBounds(m, bounds))
        << "interior " << m.interiorMax << " at " << m.interiorX << "," << m.interiorY << "; edge " << m.edgeMax
        << " at " << m.edgeX << "," << m.edgeY << ", mean " << m.edgeMean << "; sums " << m.channelSumMax;
}

} // namespace
} // namespace vyr
