// The main program plays the shaders demo movie headless from a bundle in
// debug mode. The player reads no shader byte code, so what the movie's
// steps show is the production outcome: each step's trace line, with the
// error and its id where the step raises one, and frames that cairo's
// drawing of the four squares without any shader effect equals within a
// level. On a stage of the test, a program supplied for the filter's use
// draws the filtered square through it, and one supplied for the filter and
// the job draws both squares as the tests' reference evaluator does; a
// program mixing the blend's two inputs blends the first square, and one
// supplied for fills draws the shader-filled square.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ios/MovieStage.h"
#include "platform/ios/ShadersDemo.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/render/raster/shader/ShaderService.h"
#include "player/swf/ScriptCoreTagHost.h"
#include "tests/platform/ios/DebugBundle.h"
#include "tests/platform/ios/ProgramFrames.h"
#include "tests/platform/ios/SceneJudgement.h"
#include "tests/platform/ios/StageTestSupport.h"
#include "tests/platform/ios/WrittenFrame.h"
#include "tests/player/render/raster/shader/ShaderProgramAssembler.h"
#include "tests/player/render/raster/shader/ShaderReference.h"
#include "tests/vm/core/StringConsole.h"
#include "tools/scene/Scene.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/core/TryFrame.h"

namespace vyr {
namespace {

constexpr int32_t kFrames = 3;

std::string hexColour(int32_t rgb)
{
    std::ostringstream out;
    out << "ff" << std::hex << std::setw(6) << std::setfill('0') << rgb;
    return out.str();
}

// The movie's stage: its first squares in the colours given, no shader's
// effect on them.
scene::Picture judgedStage(const int32_t (&colours)[4], int32_t squares = 4)
{
    std::ostringstream text;
    text << "size 210 60\nfactor 4\nformat opaque\nbackground ffffff\n";
    for (int32_t i = 0; i < squares; ++i) {
        const double x0 = kShadersDemoLefts[i], y0 = kShadersDemoTop;
        const double x1 = x0 + kShadersDemoSide, y1 = y0 + kShadersDemoSide;
        text << "fill " << hexColour(colours[i]) << "\nmove " << x0 << " " << y0 << "\nline " << x1 << " "
             << y0 << "\nline " << x1 << " " << y1 << "\nline " << x0 << " " << y1 << "\nclose\n";
    }
    scene::Scene described;
    std::string error;
    EXPECT_TRUE(scene::parseScene(text.str(), described, error)) << error;
    return scene::paintCairo(described);
}

int32_t largestDifference(uint32_t a, uint32_t b)
{
    int32_t largest = 0;
    for (int32_t shift = 0; shift < 24; shift += 8)
        largest = std::max(largest, std::abs(int32_t(a >> shift & 0xff) - int32_t(b >> shift & 0xff)));
    return largest;
}

class ShadersProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::path(testing::TempDir()) / ("shaders-program-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "png");
        stagetest::layOutDebugBundle(folder / "bundle", "shaders.swf", VYR_SHADERS_DEMO);
        log = (folder / "vyr.log").string();
        const std::string command = "SDL_VIDEODRIVER=dummy XDG_DATA_HOME=" + (folder / "data").string() + " " +
                                    std::string(VYR_PROGRAM) + " --headless --frames " + std::to_string(kFrames) +
                                    " --png " + (folder / "png").string() + " --bundle " +
                                    (folder / "bundle").string() + " app:/shaders.swf >" + log + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command << "; see " << log;
    }
    void TearDown() override
    {
        if (!HasFailure())
            std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;
    std::string log;
};

TEST_F(ShadersProgramTest, EveryUseOfTheShaderShowsTheProductionOutcome)
{
    // The shader is kept as a blend's without a program; a filter and a job
    // must have one, and refuse to go on without it; a shader fill does
    // nothing at all.
    EXPECT_EQ(stagetest::tracedLines(folder / "data"),
              "new Shader(byteCode): done\n"
              "blendShader: done\n"
              "filters = [new ShaderFilter(shader)]: ArgumentError: Error #2004: One of the parameters is invalid.\n"
              "beginShaderFill: done\n"
              "new ShaderJob(shader, bitmapData).start(true): ArgumentError: Error #2004: One of the parameters is "
              "invalid.\n")
        << "see " << log;

    const scene::Picture judge = judgedStage(kShadersDemoColours);
    const std::vector<std::filesystem::path> shown = stagetest::framesInOrder(folder / "png");
    ASSERT_FALSE(shown.empty()) << "see " << log;
    for (const std::filesystem::path& file : shown) {
        SCOPED_TRACE(file.filename().string());
        const std::optional<scene::Picture> ours = stagetest::readFramePng(file.string());
        ASSERT_TRUE(ours);
        ASSERT_EQ(ours->width, judge.width);
        ASSERT_EQ(ours->height, judge.height);
        int32_t wrong = 0;
        for (size_t at = 0; at < judge.pixels.size(); ++at) {
            if (largestDifference(ours->pixels[at], judge.pixels[at]) > 1 && wrong++ == 0)
                ADD_FAILURE() << "first at " << at % size_t(judge.width) << ", " << at / size_t(judge.width)
                              << ": ours " << std::hex << ours->pixels[at] << ", cairo's " << judge.pixels[at];
        }
        if (wrong)
            scene::writeFailureComparison(testing::TempDir(), "shaders-" + file.stem().string(), *ours, judge);
    }
}

// Copies the source pixel under each pixel, red and blue exchanged; for a
// filter's use only.
coreplayer::ShaderBuild swapRedAndBlue(std::span<const uint8_t>, coreplayer::ShaderUse use)
{
    if (use != coreplayer::ShaderUse::kFilterOrJob)
        return {};
    shaderasm::Assembler a(10);
    a.inputX(0, 0).inputY(1, 0).sample(2, 1, 0, 1);
    a.op(coreplayer::kShaderMov, 6, 4).op(coreplayer::kShaderMov, 7, 3).op(coreplayer::kShaderMov, 8, 2);
    a.op(coreplayer::kShaderMov, 9, 5).store(6).advance();
    return {coreplayer::ShaderProgram::make(a.bytes()), 4};
}

// Red the output's x over the square's side, green its y, blue 0, opaque.
std::shared_ptr<const coreplayer::ShaderProgram> gradientProgram()
{
    shaderasm::Assembler a(10);
    a.inputX(0, 0).inputY(1, 0).loadConstant(2, float(1 / kShadersDemoSide)).loadConstant(8, 0);
    a.op(coreplayer::kShaderMul, 6, 0, 2).op(coreplayer::kShaderMul, 7, 1, 2);
    a.op(coreplayer::kShaderMov, 9, a.constant(3)).store(6).advance();
    return coreplayer::ShaderProgram::make(a.bytes());
}

coreplayer::ShaderBuild gradientOfXAndY(std::span<const uint8_t>, coreplayer::ShaderUse use)
{
    if (use != coreplayer::ShaderUse::kFilterOrJob)
        return {};
    return {gradientProgram(), 4};
}

// The reference evaluator's square of the program, each pixel at its
// centre's place from the square's corner, as a colour.
std::vector<int32_t> referenceSquare(const coreplayer::ShaderProgram& program)
{
    const int32_t side = int32_t(kShadersDemoSide);
    shaderref::Coordinates at;
    at.x = {0.5, 1.5, 2.5, 3.5};
    at.y = {0.5, 0.5, 0.5, 0.5};
    at.dx = 1;
    at.rowDy = 1;
    shaderref::Evaluator evaluator(program, {}, 0, at);
    shaderref::Image output{coreplayer::ShaderInputDescriptor::kBytes, 4, side, side, {}};
    output.bytes.resize(size_t(output.stride()) * size_t(side));
    std::vector<bool> exact;
    evaluator.run(output, side, side, [](int32_t i) { return shaderref::LanePlace{i % 4, i / 4, 0}; }, exact);
    std::vector<int32_t> colours;
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            const uint8_t* p = output.pixel(x, y);
            colours.push_back(p[2] << 16 | p[1] << 8 | p[0]);
        }
    return colours;
}

// The demo on a stage of the test, its document class's compiled code
// bound as the main program binds it, with the program supplier set.
class ShadersDemoStageTest : public stagetest::StageFixture {
protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        player->shaderService().testProgramSupplier = supplier();
        records[0] = bindShadersDemo();
        razuvez::kCompiledAbcRecords = {records, 1};
        core = new coreplayer::PlayerVmCore(player, false);
        player->setVmCore(core);
        core->setConsoleStream(new (gc) razuvez::StringConsole(&console));
        razuvez::TryFrame frame;
        frame.enter(core);
        if (setjmp(frame.jmpbuf()) == 0) {
            core->initPlayerToplevel();
            frame.leave();
        } else {
            frame.resumeInCatch();
            frame.leave();
            FAIL() << "the player's toplevel did not start";
        }
        scriptHost.emplace(player);
        stage.emplace(*player, window, *scriptHost);
        std::string error;
        ASSERT_TRUE(stage->load(VYR_SHADERS_DEMO, error)) << error;
    }

    void TearDown() override
    {
        stage.reset();
        scriptHost.reset();
        core->setConsoleStream(nullptr);
        player->setVmCore(nullptr);
        delete core;
        razuvez::kCompiledAbcRecords = {};
        player->shaderService().testProgramSupplier = nullptr;
        StageFixture::TearDown();
    }

    virtual coreplayer::ShaderService::ProgramSupplier supplier() const { return &swapRedAndBlue; }

    const razuvez::CompiledAbcRecord* records[1] = {};
    coreplayer::PlayerVmCore* core = nullptr;
    std::string console;
    std::optional<coreplayer::ScriptCoreTagHost> scriptHost;
    std::optional<MovieStage> stage;
};

// The filtered square shows red and blue exchanged; the job's square is
// left to the job's own tests.
TEST_F(ShadersDemoStageTest, ASuppliedProgramDrawsTheFilteredSquare)
{
    stagetest::StageFramesObserver frames(*stage);
    ASSERT_EQ(runTicks(frames, 2), ShellLoop::Stop::Frames);
    EXPECT_EQ(frames.error, "");
    EXPECT_NE(console.find("filters = [new ShaderFilter(shader)]: done\n"), std::string::npos) << console;
    const int32_t swapped = (kShadersDemoColours[1] & 0xff) << 16 | (kShadersDemoColours[1] & 0xff00) |
                            (kShadersDemoColours[1] >> 16 & 0xff);
    const int32_t colours[4] = {kShadersDemoColours[0], swapped, kShadersDemoColours[2], kShadersDemoColours[3]};
    const scene::Picture judge = judgedStage(colours, 3);
    const scene::Picture ours = stagetest::windowPicture(window);
    ASSERT_EQ(ours.width, judge.width);
    ASSERT_EQ(ours.height, judge.height);
    int32_t wrong = 0;
    for (int32_t y = 0; y < judge.height; ++y)
        for (int32_t x = 0; x < int32_t(kShadersDemoLefts[3]); ++x) {
            const size_t at = size_t(y) * size_t(judge.width) + size_t(x);
            if (largestDifference(ours.pixels[at], judge.pixels[at]) > 1 && wrong++ == 0)
                ADD_FAILURE() << "first at " << x << ", " << y << ": ours " << std::hex << ours.pixels[at]
                              << ", cairo's " << judge.pixels[at];
        }
    if (wrong)
        scene::writeFailureComparison(testing::TempDir(), "shaders-stage", ours, judge);
}

class ShadersDemoGradientTest : public ShadersDemoStageTest {
protected:
    coreplayer::ShaderService::ProgramSupplier supplier() const override { return &gradientOfXAndY; }
};

// The filter and the job run the program over their squares, each pixel
// as the reference evaluator makes it from its place in the square.
TEST_F(ShadersDemoGradientTest, TheFilteredAndTheJobsSquaresShowTheGradient)
{
    stagetest::StageFramesObserver frames(*stage);
    ASSERT_EQ(runTicks(frames, 2), ShellLoop::Stop::Frames);
    EXPECT_EQ(frames.error, "");
    const std::vector<int32_t> reference = referenceSquare(*gradientProgram());
    const scene::Picture ours = stagetest::windowPicture(window);
    const int32_t side = int32_t(kShadersDemoSide), top = int32_t(kShadersDemoTop);
    const struct {
        const char* use;
        const char* traced;
        int32_t square;
    } cases[] = {
        {"filter", "filters = [new ShaderFilter(shader)]: done\n", 1},
        {"job", "new ShaderJob(shader, bitmapData).start(true): done\n", 3},
    };
    for (const auto& use : cases) {
        SCOPED_TRACE(use.use);
        EXPECT_NE(console.find(use.traced), std::string::npos) << console;
        const int32_t left = int32_t(kShadersDemoLefts[use.square]);
        int32_t wrong = 0;
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x) {
                const uint32_t shown = ours.pixels[size_t(top + y) * size_t(ours.width) + size_t(left + x)];
                const uint32_t expected = uint32_t(reference[size_t(y * side + x)]);
                if (largestDifference(shown, expected) > 1 && wrong++ == 0)
                    ADD_FAILURE() << "first at " << x << ", " << y << ": ours " << std::hex << shown
                                  << ", the reference's " << expected;
            }
    }
}

// Red the mean of the background's and the foreground's, green and blue
// the foreground's, alpha the larger: both inputs of a blend in one pixel.
std::shared_ptr<const coreplayer::ShaderProgram> mixProgram()
{
    shaderasm::Assembler a(12);
    a.sample(0, 1, 0, 0).sample(4, 2, 0, 0);
    a.op(coreplayer::kShaderAdd, 8, 0, 4).op(coreplayer::kShaderMul, 8, 8, a.constant(5));
    a.op(coreplayer::kShaderMov, 9, 5).op(coreplayer::kShaderMov, 10, 6).op(coreplayer::kShaderMax, 11, 3, 7);
    a.store(8).advance();
    return coreplayer::ShaderProgram::make(a.bytes());
}

// Red the place's x over 150, green its y over 50, blue a quarter, opaque.
std::shared_ptr<const coreplayer::ShaderProgram> fillProgram()
{
    shaderasm::Assembler a(10);
    a.inputX(0, 0).inputY(1, 0).loadConstant(2, float(1.0 / 150)).loadConstant(3, float(1.0 / 50));
    a.op(coreplayer::kShaderMul, 6, 0, 2).op(coreplayer::kShaderMul, 7, 1, 3).loadConstant(8, 0.25f);
    a.op(coreplayer::kShaderMov, 9, a.constant(3)).store(6).advance();
    return coreplayer::ShaderProgram::make(a.bytes());
}

coreplayer::ShaderBuild mixAndFill(std::span<const uint8_t>, coreplayer::ShaderUse use)
{
    if (use == coreplayer::ShaderUse::kBlend)
        return {mixProgram(), 4};
    if (use == coreplayer::ShaderUse::kFill)
        return {fillProgram(), 4};
    return {};
}

shaderref::Image widePixel(int32_t rgb)
{
    shaderref::Image image{coreplayer::ShaderInputDescriptor::kWide, 4, 1, 1, {}};
    image.bytes.resize(8);
    const uint16_t channels[4] = {uint16_t(rgb & 0xff), uint16_t(rgb >> 8 & 0xff), uint16_t(rgb >> 16 & 0xff), 255};
    std::memcpy(image.bytes.data(), channels, 8);
    return image;
}

// The colour the reference evaluator gives one pixel of the program, from
// the two images (or none) at the place.
int32_t referencePixel(const coreplayer::ShaderProgram& program, std::vector<shaderref::Input> inputs, double x,
                       double y)
{
    shaderref::Coordinates at;
    at.x = {x, x + 1, x + 2, x + 3};
    at.y = {y, y, y, y};
    at.dx = 1;
    at.rowDy = 1;
    shaderref::Evaluator evaluator(program, std::move(inputs), 0, at);
    shaderref::Image output{coreplayer::ShaderInputDescriptor::kWide, 4, 1, 1, {}};
    output.bytes.resize(8);
    std::vector<bool> exact;
    evaluator.run(output, 1, 1, [](int32_t) { return shaderref::LanePlace{0, 0, 0}; }, exact);
    uint16_t channels[4];
    std::memcpy(channels, output.bytes.data(), 8);
    return std::min<int32_t>(channels[2], 255) << 16 | std::min<int32_t>(channels[1], 255) << 8 |
           std::min<int32_t>(channels[0], 255);
}

class ShadersDemoMixAndFillTest : public ShadersDemoStageTest {
protected:
    coreplayer::ShaderService::ProgramSupplier supplier() const override { return &mixAndFill; }
};

// The blended square shows the program's mix of the white stage under it
// and its own colour; the shader-filled part of the third square shows the
// fill program at each pixel's centre; the filter and the job, given no
// program, refuse as without one.
TEST_F(ShadersDemoMixAndFillTest, TheBlendMixesBothInputsAndTheFillDrawsThroughItsProgram)
{
    stagetest::StageFramesObserver frames(*stage);
    ASSERT_EQ(runTicks(frames, 2), ShellLoop::Stop::Frames);
    EXPECT_EQ(frames.error, "");
    for (const char* traced : {"blendShader: done\n", "beginShaderFill: done\n",
                               "filters = [new ShaderFilter(shader)]: ArgumentError: Error #2004"})
        EXPECT_NE(console.find(traced), std::string::npos) << traced << " in " << console;
    const scene::Picture ours = stagetest::windowPicture(window);
    const int32_t mixed = referencePixel(
        *mixProgram(), {{1, widePixel(0xffffff), true, false}, {2, widePixel(kShadersDemoColours[0]), true, false}}, 0,
        0);
    EXPECT_EQ(mixed, 0xe82020) << "the mean of white and the square's red, ties to even";
    const struct {
        const char* part;
        double left, top, side;
        bool filled;
    } parts[] = {
        {"blended square", kShadersDemoLefts[0], kShadersDemoTop, kShadersDemoSide, false},
        {"shader fill", kShadersDemoLefts[2] + kShadersDemoFillInset, kShadersDemoTop + kShadersDemoFillInset,
         kShadersDemoSide - 2 * kShadersDemoFillInset, true},
    };
    for (const auto& part : parts) {
        SCOPED_TRACE(part.part);
        int32_t wrong = 0;
        for (int32_t y = int32_t(part.top); y < int32_t(part.top + part.side); ++y)
            for (int32_t x = int32_t(part.left); x < int32_t(part.left + part.side); ++x) {
                const uint32_t shown = ours.pixels[size_t(y) * size_t(ours.width) + size_t(x)];
                const int32_t expected = part.filled ? referencePixel(*fillProgram(), {}, x + 0.5, y + 0.5) : mixed;
                if (largestDifference(shown, uint32_t(expected)) > 1 && wrong++ == 0)
                    ADD_FAILURE() << "first at " << x << ", " << y << ": ours " << std::hex << shown
                                  << ", the reference's " << expected;
            }
    }
    // The grey around the shader fill is the square's own.
    const size_t grey = size_t(kShadersDemoTop + 2) * size_t(ours.width) + size_t(kShadersDemoLefts[2] + 2);
    EXPECT_LE(largestDifference(ours.pixels[grey], uint32_t(kShadersDemoColours[2])), 1);
}

} // namespace
} // namespace vyr
