// What a run of the shader interpreter does around the program: the runs
// it refuses, the cancel flag and rows-done counter a job shares with it,
// the band instances of a run context and a conditional stack that fills.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <type_traits>

#include "player/render/raster/shader/ShaderInterpreter.h"
#include "player/render/raster/shader/ShaderRunContext.h"
#include "tests/player/render/raster/shader/ShaderProgramAssembler.h"
#include "tests/player/render/raster/shader/ShaderReference.h"

namespace coreplayer {
namespace {

using shaderasm::Assembler;
using shaderref::Image;
using Format = ShaderInputDescriptor::Format;

// Stores red 1, green 0.5, blue 0, alpha 1 to every pixel: bytes 0, 128,
// 255, 255.
std::shared_ptr<const ShaderProgram> paintProgram()
{
    Assembler source(4);
    source.loadConstant(0, 1.0f).loadConstant(1, 0.5f).loadConstant(2, 0.0f).loadConstant(3, 1.0f);
    // The store takes registers 0 to 3 as red, green, blue and alpha; the bytes come out blue
    // first.
    source.store(0).advance();
    return ShaderProgram::make(source.bytes());
}

Image blankBytes(int32_t width, int32_t height)
{
    Image image{Format::kBytes, 4, width, height, {}};
    // Zero alpha everywhere, so that any pixel with alpha 255 must have come from a run.
    image.bytes.assign(size_t(image.stride()) * size_t(height), 0);
    return image;
}

// Steps by 4 bytes and so fits byte images only. A pixel written with a lower alpha is not
// counted.
size_t paintedPixels(const Image& image)
{
    size_t painted = 0;
    for (size_t k = 0; k < image.bytes.size(); k += 4)
        painted += image.bytes[k + 3] == 255;
    return painted;
}

TEST(ShaderRunTest, RunsNothingItCannotRunWhole)
{
    struct Case {
        const char* name;
        int32_t width, height, pixels, rows, lanes;
    };
    // Each case differs in one value from a run of 8 pixels by 2 rows with 4 lanes on an 8 x 2
    // image, so a failure points at that value.
    const Case cases[] = {
        {"no lanes", 8, 2, 8, 2, 0},
        {"five lanes", 8, 2, 8, 2, 5},
        {"6 pixels with 4 lanes", 8, 2, 6, 2, 4},
        {"a row wider than the output", 8, 2, 12, 2, 4},
        {"more rows than the output", 8, 2, 8, 3, 4},
        {"no pixels", 8, 2, 0, 2, 4},
        {"negative rows", 8, 2, 8, -1, 4},
    };
    for (const Case& c : cases) {
        // A fresh interpreter and output per case keep one case's state from reaching the next.
        ShaderInterpreter interpreter(paintProgram());
        Image output = blankBytes(c.width, c.height);
        interpreter.descriptor(0) = output.descriptor();
        runShaderProgram(interpreter, c.pixels, c.rows, c.lanes);
        EXPECT_EQ(paintedPixels(output), 0u) << c.name;
    }
    // Without an output image nothing is written anywhere.
    ShaderInterpreter interpreter(paintProgram());
    // No descriptor was set; the check is that the call returns at all.
    runShaderProgram(interpreter, 4, 1, 4);
}

TEST(ShaderRunTest, StreamedInputMustHoldTheArea)
{
    Assembler source(8);
    source.sample(0, 1, 0, 0).store(0).advance();
    ShaderInterpreter interpreter(ShaderProgram::make(source.bytes()));
    Image output = blankBytes(8, 2);
    Image narrow = shaderref::patternImage(Format::kBytes, 4, 2);
    interpreter.descriptor(0) = output.descriptor();
    interpreter.descriptor(1) = narrow.descriptor();
    // Streamed pixels are read by position, so the input has to be as large as the run.
    interpreter.setSlotFlags(1, ShaderInterpreter::kStreamed);
    // Eight pixels from a 4-pixel-wide input. The pattern's first pixel has alpha 255, so even a
    // run that copied just the first group would be counted.
    runShaderProgram(interpreter, 8, 2, 4);
    EXPECT_EQ(paintedPixels(output), 0u);
    // The same interpreter accepts a fitting area after the refusal.
    runShaderProgram(interpreter, 4, 2, 4);
    // Four columns of two rows, whatever the streamed pixels' alpha.
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(output.pixel(x, y)[3] != 0, x < 4) << x << ", " << y;
    }
}

TEST(ShaderRunTest, CountsRowsAndStopsWhenCancelled)
{
    // Pins the sharing contract in the types: the flag is taken as const, for the interpreter to
    // read, while the counter is taken as writable. Both are atomics because another thread may
    // hold the other end.
    static_assert(std::is_same_v<decltype(&ShaderInterpreter::setCancelFlag),
                                 void (ShaderInterpreter::*)(const std::atomic<bool>*)>);
    static_assert(std::is_same_v<decltype(&ShaderInterpreter::setRowsDone),
                                 void (ShaderInterpreter::*)(std::atomic<int32_t>*)>);
    ShaderInterpreter interpreter(paintProgram());
    Image output = blankBytes(4, 5);
    std::atomic<bool> cancel = false;
    std::atomic<int32_t> rowsDone = 0;
    interpreter.setCancelFlag(&cancel);
    interpreter.setRowsDone(&rowsDone);
    interpreter.descriptor(0) = output.descriptor();
    runShaderProgram(interpreter, 4, 5, 4);
    EXPECT_EQ(rowsDone.load(), 5);
    EXPECT_EQ(paintedPixels(output), 20u);

    // A second image, since the first is already painted and could not show whether the cancelled
    // run wrote.
    Image untouched = blankBytes(4, 5);
    interpreter.descriptor(0) = untouched.descriptor();
    cancel = true;
    runShaderProgram(interpreter, 4, 5, 4);
    // Still the first run's 5: a cancelled run neither adds rows nor sets the counter back to 0.
    EXPECT_EQ(rowsDone.load(), 5);
    EXPECT_EQ(paintedPixels(untouched), 0u);
}

TEST(ShaderRunTest, BandInstancesTakeTheMainSlotsAndImages)
{
    std::unique_ptr<ShaderRunContext> banded = ShaderRunContext::create(paintProgram(), true);
    ASSERT_NE(banded, nullptr);
    ShaderInterpreter& main = banded->interpreter();
    // Band 0 is the main interpreter itself, and bands 1 to 16 are separate instances; numbers
    // outside 0 to 16 give null.
    EXPECT_EQ(main.forBand(0), &main);
    EXPECT_EQ(main.forBand(17), nullptr);
    EXPECT_EQ(main.forBand(-1), nullptr);
    Image output = blankBytes(4, 1);
    // Slots are set on the main interpreter before the bands are asked for, and the loop expects
    // each band to show them.
    main.descriptor(0) = output.descriptor();
    main.setSlotValue(3, ShaderInterpreter::kDx, 0.75f);
    main.setSlotFlags(3, ShaderInterpreter::kStreamed);
    for (int32_t band = 1; band <= 16; ++band) {
        ShaderInterpreter* instance = main.forBand(band);
        ASSERT_NE(instance, nullptr) << band;
        EXPECT_NE(instance, &main);
        // The same address, so the bands write into the one output and not into copies.
        EXPECT_EQ(instance->descriptor(0).data, output.bytes.data());
        // 0.75 is exact in a float, so plain equality holds.
        EXPECT_EQ(instance->slotValue(3, ShaderInterpreter::kDx), 0.75f);
        EXPECT_EQ(instance->slotFlags(3), ShaderInterpreter::kStreamed);
    }

    std::unique_ptr<ShaderRunContext> single = ShaderRunContext::create(paintProgram(), false);
    EXPECT_EQ(single->instanceCount(), 1u);
    EXPECT_EQ(single->interpreter().forBand(0), &single->interpreter());
    // Without bands even band 1 is null, so a caller has to check the result before using it.
    EXPECT_EQ(single->interpreter().forBand(1), nullptr);
    // A missing program gives no context instead of an empty one.
    EXPECT_EQ(ShaderRunContext::create(nullptr, true), nullptr);
}

// A nested if past the stack's capacity ends the row: what the row stored
// before stays, the rest of it is not written, and the next row runs anew.
TEST(ShaderRunTest, FullConditionalStackEndsTheRow)
{
    Assembler source(8);
    source.loadConstant(0, 1.0f).loadConstant(1, 0.5f).loadConstant(2, 0.0f).loadConstant(3, 1.0f);
    // An integer 1 as the condition, so the first if is entered and the second one is reached.
    source.loadInteger(4, 1);
    // Placed before the ifs, so the first group is already in the output when the row ends.
    source.store(0, 15);
    // Capacity 1: the second if finds the stack full.
    source.beginIf(4, 1).beginIf(4, 1).endIf().endIf();
    source.advance();
    ShaderInterpreter interpreter(ShaderProgram::make(source.bytes()));
    Image output = blankBytes(8, 2);
    interpreter.descriptor(0) = output.descriptor();
    runShaderProgram(interpreter, 8, 2, 4);
    // In each row the first group of four is stored and the second is not begun. Painted pixels in
    // row 1 show that the failure in row 0 ended that row and not the run.
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(output.pixel(x, y)[3], x < 4 ? 255 : 0) << x << ", " << y;
    }
}

// Instructions after an advance act on the next lane group; past the row's
// last group the row ends instead, so they never reach outside the output.
TEST(ShaderRunTest, InstructionsPastTheLastAdvanceStayInsideTheRow)
{
    struct Case {
        const char* name;
        std::function<void(Assembler&)> body;
        // One entry per column, 1 where alpha must be 255; both rows are held to it.
        std::vector<int32_t> painted;
    };
    // Eight pixels with 4 lanes make two groups. In the first case the advance moves to columns 4
    // to 7 and the store paints them; the program then starts over, its advance passes the last
    // group and the row ends before the store, so columns 0 to 3 stay blank. In the second case
    // one pass of the program covers both groups.
    const Case cases[] = {
        {"store after the advance", [](Assembler& s) { s.advance().store(0); }, {0, 0, 0, 0, 1, 1, 1, 1}},
        {"two stores and two advances", [](Assembler& s) { s.store(0).advance().store(0).advance(); },
         {1, 1, 1, 1, 1, 1, 1, 1}},
        {"streamed read after the advance",
         [](Assembler& s) { s.advance().sample(4, 1, 0, 0, 1).op(kShaderMov, 3, 7).store(0); }, {0, 0, 0, 0, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        Assembler source(8);
        source.loadConstant(0, 1.0f).loadConstant(1, 0.5f).loadConstant(2, 0.0f).loadConstant(3, 1.0f);
        c.body(source);
        ShaderInterpreter interpreter(ShaderProgram::make(source.bytes()));
        Image output = blankBytes(8, 2);
        Image input = blankBytes(8, 2);
        // Full alpha in every input pixel, so the third case's streamed alpha, moved from register
        // 7 to 3, still counts as painted.
        std::fill(input.bytes.begin(), input.bytes.end(), 0xff);
        interpreter.descriptor(0) = output.descriptor();
        interpreter.descriptor(1) = input.descriptor();
        // Set in all cases, though only the third one reads slot 1.
        interpreter.setSlotFlags(1, ShaderInterpreter::kStreamed);
        runShaderProgram(interpreter, 8, 2, 4);
        for (int32_t y = 0; y < 2; ++y) {
            for (int32_t x = 0; x < 8; ++x)
                EXPECT_EQ(output.pixel(x, y)[3] == 255, c.painted[size_t(x)] == 1) << c.name << " " << x << ", " << y;
        }
    }
}

} // namespace
} // namespace coreplayer
