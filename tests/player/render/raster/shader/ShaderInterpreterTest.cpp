// The shader interpreter against the tests' reference evaluator: one table
// of programs, each run through the interpreter (four pixels a lane group,
// conditionals replayed lane by lane) and through the reference (pixel by
// pixel in double precision), whose output images must agree; where the
// expected value is known outright the case says it too.

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "player/render/raster/shader/ShaderInterpreter.h"
#include "player/render/raster/shader/ShaderRunContext.h"
#include "tests/player/render/raster/shader/ShaderProgramAssembler.h"
#include "tests/player/render/raster/shader/ShaderReference.h"

namespace coreplayer {
namespace {

using shaderasm::Assembler;
using shaderref::Coordinates;
using shaderref::Image;
using shaderref::Input;
using shaderref::LanePlace;
using Format = ShaderInputDescriptor::Format;

// Every program reads its operands from the x and y lanes of slot 2, which
// holds no image: A = register 4 (x), B = register 5 (y). Results go to
// registers 0 .. 3, which are stored unless the case stores itself.
constexpr uint32_t kA = 4;
constexpr uint32_t kB = 5;
// Holds a condition between the comparison that makes it and the select or branch that reads it.
// The nested case uses the register after it too.
constexpr uint32_t kT = 6;
constexpr int32_t kCoordinateSlot = 2;
// Covers the results, the operands and the conditions. The slot records begin right after these
// registers, which is where placeCoordinates writes.
constexpr uint32_t kProgramRegisters = 16;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

enum class RunMode {
    kOnce,
    // A row of 6 as a span runs it: 4 pixels with 4 lanes, then 2 with 2.
    kFourThenTwo,
    // Each row by its own instance of a run context made for bands.
    kBandInstances,
};

// A value known without the reference, at a pixel of row 0. The channel counts in storage order:
// red first in a float image, but blue, green, red, alpha in an 8- or 16-bit one. With integer
// set, the stored float's bits are read as an int32_t.
struct Expect {
    int32_t pixel;
    uint32_t channel;
    double value;
    bool integer = false;
};

// The cases fill this by position, so a new field belongs after expect; anywhere earlier it would
// shift the values of the existing lists.
struct OpcodeCase {
    std::string name;
    std::function<void(Assembler&)> body;
    Coordinates coords;
    std::vector<Input> inputs = {};
    uint32_t outputFormat = Format::kFloats;
    uint32_t outputChannels = 4;
    // Bit 8 is red, 4 green, 2 blue and 1 alpha: a mask of 12 stores red and green.
    uint8_t storeMask = 15;
    bool storesItself = false;
    // pixels is the length of one row, not the total, and lanes is how many of them a group runs
    // at once.
    int32_t pixels = 4, rows = 1, lanes = 4;
    RunMode mode = RunMode::kOnce;
    std::vector<Expect> expect = {};
};

// One operand pair per lane: lane l computes on a[l] and b[l], so a case of four pixels checks
// four pairs at once. Elements left out are zero.
Coordinates operands(std::array<double, 4> a, std::array<double, 4> b, bool integer = false)
{
    Coordinates c;
    c.x = a;
    c.y = b;
    c.integer = integer;
    return c;
}

// x = pixel column + 0.5, y = row + 0.5: pixel centres, one column per
// lane; lanes 1 .. 4 share the column step of 1.
Coordinates centres(int32_t lanes)
{
    Coordinates c;
    for (int32_t l = 0; l < 4; ++l) {
        c.x[size_t(l)] = l + 0.5;
        c.y[size_t(l)] = 0.5;
    }
    // Four times dx is the width of one lane group: 3 lanes give 0.75, and 4 * 0.75 = 3 columns.
    c.dx = double(lanes) / 4;
    c.rowDy = 1;
    return c;
}

Image blankImage(uint32_t format, int32_t width, int32_t height, uint32_t channels)
{
    Image image{format, channels, width, height, {}};
    // The interpreter's image and the reference's start from this same non-zero fill, so a byte
    // that only one of them writes, even as zero, shows as a difference.
    image.bytes.assign(size_t(image.stride()) * size_t(height), 0xcd);
    return image;
}

// The 32 bits a register lane holds for a value: 1 becomes 0x00000001 as an integer and 0x3f800000
// as a float. An integer value must fit int32_t, which double represents exactly down to INT_MIN.
uint32_t laneBits(double value, bool integer)
{
    return integer ? uint32_t(int32_t(value)) : std::bit_cast<uint32_t>(float(value));
}

// Slot 2's coordinates as the reference reads them, from the first pixel
// of row `row` and part `partStart`.
void placeCoordinates(ShaderInterpreter& interpreter, const Coordinates& c, int32_t row, int32_t partStart)
{
    // The slot records follow the program's own registers. A register is four lanes of 4 bytes, so
    // byte 240 is register 240 / 16 = 15; the fixed offsets below hold for slot 2 alone and must
    // change with kCoordinateSlot.
    const uint32_t base = interpreter.program().programRegisters();
    std::span<ShaderRegister> registers = interpreter.registers();
    for (uint32_t l = 0; l < 4; ++l) {
        // Moves the start by whole rows and by the columns already run. With centres(4), part 4
        // puts lane 1 at 1.5 + 4 = 5.5, and row 3 puts y at 0.5 + 3 = 3.5.
        const double x = c.x[l] + 4 * c.rowDx * row + c.dx * partStart;
        const double y = c.y[l] + c.rowDy * row + c.dy * partStart;
        // Slot 2 starts at byte 240 of the slot records: register base + 15.
        registers[base + 15].lane[l] = registers[base + 17].lane[l] = laneBits(x, c.integer);
        registers[base + 16].lane[l] = registers[base + 18].lane[l] = laneBits(y, c.integer);
    }
    // The steps are stored as floats even when the coordinates themselves are integers.
    interpreter.setSlotValue(kCoordinateSlot, ShaderInterpreter::kDx, float(c.dx));
    interpreter.setSlotValue(kCoordinateSlot, ShaderInterpreter::kDy, float(c.dy));
    interpreter.setSlotValue(kCoordinateSlot, ShaderInterpreter::kRowDx, float(c.rowDx));
    interpreter.setSlotValue(kCoordinateSlot, ShaderInterpreter::kRowDy, float(c.rowDy));
}

// The images of a run, their first pixel moved to (column, row) for the
// output and every streamed input.
void placeImages(ShaderInterpreter& interpreter, Image& output, std::vector<Input>& inputs, int32_t column,
                 int32_t row)
{
    // Slot 0 is the output. The whole descriptor is copied first and only then is its data moved,
    // since the copy would put the data back at the image's start.
    interpreter.descriptor(0) = output.descriptor();
    interpreter.descriptor(0).data = output.pixel(column, row);
    for (Input& input : inputs) {
        ShaderInputDescriptor& d = interpreter.descriptor(input.slot);
        d = input.image.descriptor();
        // Both flags are cleared before either is set, because this runs again for each part or
        // row; the slot's other flags are kept.
        uint32_t flags = interpreter.slotFlags(input.slot) & ~(ShaderInterpreter::kStreamed | ShaderInterpreter::kConstant);
        if (input.streamed) {
            flags |= ShaderInterpreter::kStreamed;
            if (input.constant) {
                // A constant input keeps its data at the image's one pixel for each part and row,
                // and only the low byte of its info is kept.
                flags |= ShaderInterpreter::kConstant;
                d.info &= 0xff;
            } else {
                // A streamed input is read pixel for pixel beside the output, so it must start at
                // the same column and row. An input that is not streamed is addressed by
                // coordinates and keeps its start.
                d.data = input.image.pixel(column, row);
            }
        }
        interpreter.setSlotFlags(input.slot, flags);
    }
}

void runInterpreter(const OpcodeCase& c, const std::shared_ptr<const ShaderProgram>& program, Image& output)
{
    // The descriptors point into these copies, so they are declared before the context and outlive
    // it.
    std::vector<Input> inputs = c.inputs;
    std::unique_ptr<ShaderRunContext> context = ShaderRunContext::create(program, c.mode == RunMode::kBandInstances);
    ShaderInterpreter& main = context->interpreter();
    switch (c.mode) {
    case RunMode::kOnce:
        placeImages(main, output, inputs, 0, 0);
        placeCoordinates(main, c.coords, 0, 0);
        runShaderProgram(main, c.pixels, c.rows, c.lanes);
        break;
    case RunMode::kFourThenTwo:
        placeImages(main, output, inputs, 0, 0);
        placeCoordinates(main, c.coords, 0, 0);
        runShaderProgram(main, 4, 1, 4);
        // The second part starts at column 4 with two lanes, so images and coordinates are both
        // placed again; otherwise it would paint columns 0 and 1 over.
        placeImages(main, output, inputs, 4, 0);
        placeCoordinates(main, c.coords, 0, 4);
        runShaderProgram(main, 2, 1, 2);
        break;
    case RunMode::kBandInstances:
        ASSERT_EQ(context->instanceCount(), 17u);
        for (int32_t row = 0; row < c.rows; ++row) {
            // The row is set up on the main interpreter, and only then is the band's instance
            // asked for: the instance gets no placement of its own, so it has to take up what the
            // main one holds.
            placeImages(main, output, inputs, 0, row);
            placeCoordinates(main, c.coords, row, 0);
            ShaderInterpreter* band = main.forBand(row % ShaderInterpreter::kInstances);
            ASSERT_NE(band, nullptr);
            runShaderProgram(*band, c.pixels, 1, c.lanes);
        }
        break;
    }
}

// Tells the reference which lane computes pixel i, in which group, and at which column the part
// began. With 3 lanes pixel 4 is lane 1 of group 1; as four then two, pixel 5 is lane 1 of group 0
// in the part from column 4.
LanePlace placeOf(const OpcodeCase& c, int32_t i)
{
    if (c.mode == RunMode::kFourThenTwo && i >= 4)
        return {(i - 4) % 2, (i - 4) / 2, 4};
    return {i % c.lanes, i / c.lanes, 0};
}

// Exact values must match bit for bit, so 0 and -0 differ there. Otherwise a NaN is met by any
// NaN, whatever its payload.
bool floatsAgree(uint32_t got, uint32_t want, bool exact)
{
    if (exact || got == want)
        return got == want;
    const float g = std::bit_cast<float>(got), w = std::bit_cast<float>(want);
    if (std::isnan(w))
        return std::isnan(g);
    // The tolerance is absolute up to 1 and relative above it: 2e-6 around 0.5, 2e-4 around 100. A
    // NaN where a number is wanted fails the comparison.
    return std::fabs(double(g) - double(w)) <= 2e-6 * std::max(1.0, std::fabs(double(w)));
}

void compareImages(const Image& got, const Image& want, const std::vector<bool>& exact, const std::string& name)
{
    // Stored 8- and 16-bit levels leave no room for rounding, so they are compared whole and exact
    // is not consulted.
    if (want.format != Format::kFloats) {
        EXPECT_EQ(got.bytes, want.bytes) << name;
        return;
    }
    for (size_t k = 0; k < got.bytes.size() / 4; ++k) {
        uint32_t g, w;
        std::memcpy(&g, got.bytes.data() + 4 * k, 4);
        std::memcpy(&w, want.bytes.data() + 4 * k, 4);
        EXPECT_TRUE(floatsAgree(g, w, exact[k]))
            << name << ": float " << k << " is " << std::bit_cast<float>(g) << " (" << std::hex << g
            << "), the reference " << std::bit_cast<float>(w) << " (" << w << ")" << std::dec;
    }
}

// Checks the interpreter's image against values written out by hand, which catches a mistake that
// the interpreter and the reference share.
void checkExpected(const OpcodeCase& c, const Image& got)
{
    for (const Expect& e : c.expect) {
        const uint8_t* p = got.pixel(e.pixel, 0);
        if (got.format == Format::kFloats) {
            uint32_t bits;
            std::memcpy(&bits, p + 4 * e.channel, 4);
            if (e.integer)
                EXPECT_EQ(int32_t(bits), int32_t(e.value)) << c.name << " pixel " << e.pixel;
            else
                EXPECT_TRUE(floatsAgree(bits, std::bit_cast<uint32_t>(float(e.value)), false))
                    << c.name << " pixel " << e.pixel << " channel " << e.channel << ": "
                    << std::bit_cast<float>(bits) << " not " << e.value;
        } else if (got.format == Format::kWide) {
            // Channels lie 2 bytes apart here, 4 in a float image and 1 in an 8-bit one; memcpy
            // reads them without asking for alignment.
            uint16_t level;
            std::memcpy(&level, p + 2 * e.channel, 2);
            EXPECT_EQ(level, e.value) << c.name << " pixel " << e.pixel << " channel " << e.channel;
        } else {
            EXPECT_EQ(p[e.channel], e.value) << c.name << " pixel " << e.pixel << " channel " << e.channel;
        }
    }
}

// Builds the program around the case's body: load A and B, run the body, store registers 0 .. 3,
// advance. The same program then goes through the reference and the interpreter on images of equal
// size.
void runCase(const OpcodeCase& c)
{
    Assembler source(kProgramRegisters);
    source.inputX(kA, kCoordinateSlot).inputY(kB, kCoordinateSlot);
    c.body(source);
    if (!c.storesItself)
        source.store(0, c.storeMask);
    source.advance();
    const std::shared_ptr<const ShaderProgram> program = ShaderProgram::make(source.bytes());
    // A program that does not assemble ends this case only; the test's loop goes on to the next.
    ASSERT_NE(program, nullptr) << c.name;

    Image output = blankImage(c.outputFormat, c.pixels, c.rows, c.outputChannels);
    // Copied before either side runs, so both start from the same fill.
    Image want = output;
    std::vector<bool> exact;
    shaderref::Evaluator reference(*program, c.inputs, kCoordinateSlot, c.coords);
    // The reference also fills exact, one entry per float of the output, saying which of them must
    // match to the bit.
    reference.run(want, c.pixels, c.rows, [&](int32_t i) { return placeOf(c, i); }, exact);
    runInterpreter(c, program, output);
    compareImages(output, want, exact, c.name);
    checkExpected(c, output);
}

// Colour c (red 0 .. alpha 3) of an 8- or 16-bit pattern pixel over 255.
double colourAt(const Image& image, int32_t x, int32_t y, uint32_t c)
{
    // Storage order is blue, green, red, alpha, so red 0 reads channel 2, blue 2 reads channel 0,
    // and green and alpha stay in place.
    const uint32_t stored = c < 3 ? 2 - c : 3;
    const uint8_t* p = image.pixel(x, y);
    if (image.format == Format::kWide) {
        uint16_t v;
        std::memcpy(&v, p + 2 * stored, 2);
        return v / 255.0;
    }
    return p[stored] / 255.0;
}

std::vector<OpcodeCase> opcodeCases()
{
    std::vector<OpcodeCase> cases;
    // The opcode is captured by value, since the returned body runs long after this call has
    // ended.
    const auto binary = [](uint8_t opcode) {
        return [opcode](Assembler& s) { s.op(opcode, 0, kA, kB); };
    };
    const auto unary = [](uint8_t opcode) {
        return [opcode](Assembler& s) { s.op(opcode, 0, kA); };
    };

    // The second source is the left operand: lane 0 has A = 1 and B = 3 and gives 3 - 1 = 2.
    cases.push_back({"sub is B - A", binary(kShaderSub), operands({1, 0.5, -2, 3}, {3, 0.25, 1, 3}), {},
                     Format::kFloats, 1, 8, false, 4, 1, 4, RunMode::kOnce, {{0, 0, 2.0}}});
    // The result takes the sign of the divisor A: -1 mod 3 is 2, where C's fmod gives -1, and 7
    // mod -3 is 7 - 9 = -2.
    cases.push_back({"mod floors", binary(kShaderMod), operands({3, 3, -3, 2.5}, {-1, 7, 7, -6}), {},
                     Format::kFloats, 1, 8, false, 4, 1, 4, RunMode::kOnce, {{0, 0, 2.0}, {2, 0, -2.0}}});
    // Judged by the reference alone. The lanes mix signs and fractions, and the last has equal
    // operands, the tie for min, max and step.
    for (uint8_t opcode : {kShaderAdd, kShaderMul, kShaderDiv, kShaderMin, kShaderMax, kShaderPow, kShaderStep,
                           kShaderAtan2}) {
        cases.push_back({"float opcode " + std::to_string(opcode), binary(opcode),
                         operands({1, 3, -0.5, 2}, {3, -1, 2.25, 2}), {}, Format::kFloats, 1, 8});
    }
    // Relies on the opcodes from abs to fract being one unbroken range that takes a single
    // operand.
    for (uint8_t opcode = kShaderAbs; opcode <= kShaderFract; ++opcode) {
        cases.push_back({"float opcode " + std::to_string(opcode), unary(opcode),
                         operands({0.25, 2.5, -1.75, 0.5}, {}), {}, Format::kFloats, 1, 8});
    }
    // The lanes hold an equal pair, a smaller A, a larger A and a NaN. The loop needs the
    // comparison opcodes to stay next to each other.
    for (uint8_t opcode = kShaderEqual; opcode <= kShaderLessThanEqual; ++opcode) {
        cases.push_back({"compare " + std::to_string(opcode), binary(opcode), operands({1, 2, 3, kNaN}, {1, 3, 2, 2}),
                         {}, Format::kFloats, 1, 8});
    }
    // B is divided by A, truncating: -7 / 3 is -2. Dividing by 0 gives 0, and INT_MIN / -1, whose
    // true quotient does not fit, gives INT_MIN.
    cases.push_back({"int division by 0 and -1", binary(kShaderIntDiv),
                     operands({0, -1, 3, -1}, {7, 7, -7, double(INT_MIN)}, true), {}, Format::kFloats, 1, 8, false, 4,
                     1, 4, RunMode::kOnce,
                     {{0, 0, 0, true}, {1, 0, -7, true}, {2, 0, -2, true}, {3, 0, double(INT_MIN), true}}});
    // The pair INT_MAX and 2 takes the sum and the product past 32 bits, where both sides must
    // still agree.
    for (uint8_t opcode : {kShaderIntAdd, kShaderIntSub, kShaderIntMul, kShaderOr, kShaderAnd, kShaderXor,
                           kShaderIntEqual, kShaderIntNotEqual, kShaderIntLessThan, kShaderIntLessThanEqual}) {
        cases.push_back({"int opcode " + std::to_string(opcode), binary(opcode),
                         operands({5, -1, INT_MAX, 12}, {5, 7, 2, -12}, true), {}, Format::kFloats, 1, 8});
    }
    cases.push_back({"int not", unary(kShaderNot), operands({0, -1, 5, INT_MIN}, {}, true), {}, Format::kFloats, 1, 8});
    cases.push_back({"float to int rounds half to even, and back",
                     [](Assembler& s) { s.op(kShaderFloatToInt, 0, kA).op(kShaderIntToFloat, 1, 0); },
                     operands({2.5, 3.5, -2.5, 1.49}, {}), {}, Format::kFloats, 2, 12, false, 4, 1, 4,
                     RunMode::kOnce, {{0, 0, 2, true}, {1, 0, 4, true}, {2, 0, -2, true}, {1, 1, 4.0}}});
    // The comparison also has its second source on the left, so kT is A < B. Lane 0 has 1 < 2 and
    // takes A = 1; lane 1 has 5 < 4 false and takes B = 4.
    cases.push_back({"select takes B where A is integer 1",
                     [](Assembler& s) {
                         s.op(kShaderLessThan, kT, kB, kA).op(kShaderSelect, 0, kT, kA, kB);
                         // A float 1.0 is not the integer 1: C.
                         s.op(kShaderSelect, 1, s.constant(3), kA, kB);
                     },
                     operands({1, 5, -2, 0}, {2, 4, -3, 0}), {}, Format::kFloats, 2, 12, false, 4, 1, 4,
                     RunMode::kOnce, {{0, 0, 1}, {1, 0, 4}, {0, 1, 2}}});
    // The mov comes first because lanes with a non-zero A keep what register 0 already held, here
    // 9.
    cases.push_back({"clear where zero", [](Assembler& s) { s.op(kShaderMov, 0, kB).op(kShaderClearWhereZero, 0, kA); },
                     operands({0, 5, 0, -1}, {9, 9, 9, 9}, true), {}, Format::kFloats, 1, 8, false, 4, 1, 4,
                     RunMode::kOnce, {{0, 0, 0, true}, {1, 0, 9, true}}});
    // A pixel shows four registers, so the eight constants are checked in two groups, each read at
    // pixel 3, the last lane.
    for (uint32_t first : {0u, 4u}) {
        std::vector<Expect> expect;
        const double values[8] = {0.003921569, 256, 255, 1, -1, 0.5, 3, 8388608};
        for (uint32_t k = 0; k < 4; ++k)
            expect.push_back({3, k, values[first + k]});
        cases.push_back({"constant registers " + std::to_string(first) + "..",
                         [first](Assembler& s) {
                             for (uint32_t k = 0; k < 4; ++k)
                                 s.op(kShaderMov, k, s.constant(first + k));
                         },
                         operands({}, {}), {}, Format::kFloats, 4, 15, false, 4, 1, 4, RunMode::kOnce, expect});
    }
    // Registers 0, 1 and 3 are stored without having been loaded, so both sides must also start
    // their registers alike.
    cases.push_back({"load constant fills every lane", [](Assembler& s) { s.loadConstant(2, 0.375f); },
                     operands({}, {}), {}, Format::kFloats, 4, 15, false, 4, 1, 4, RunMode::kOnce, {{3, 2, 0.375}}});

    // Sampling slot 1 at (A, B).
    const Image bytes = shaderref::patternImage(Format::kBytes, 3, 2);
    const Image wide = shaderref::patternImage(Format::kWide, 3, 2);
    const auto sampleAt = [](uint8_t mask, bool bilinear) {
        return [mask, bilinear](Assembler& s) { s.sample(0, 1, kA, kB, mask, bilinear); };
    };
    // x = -3.2 reads column 0 and x = 8 reads column 2, the last of three; y = -1 reads row 0.
    cases.push_back({"nearest clamps to the first and last column", sampleAt(15, false),
                     operands({-3.2, 0.7, 1.5, 3 + 5}, {0.2, 1.9, 5, -1}), {{1, bytes}}, Format::kFloats, 4, 15,
                     false, 4, 1, 4, RunMode::kOnce,
                     {{0, 0, colourAt(bytes, 0, 0, 0)}, {0, 3, colourAt(bytes, 0, 0, 3)},
                      {3, 0, colourAt(bytes, 2, 0, 0)}, {3, 2, colourAt(bytes, 2, 0, 2)}}});
    cases.push_back({"nearest of 16-bit channels by the mask", sampleAt(10, false),
                     operands({0.5, 1.5, 2.5, 1.5}, {0.5, 0.5, 1.5, 1.5}), {{1, wide}}, Format::kFloats, 4, 15});
    // Images with fewer channels than the mask asks for are included, and the last lane lies
    // outside the image on both axes.
    for (uint32_t channels = 1; channels <= 4; ++channels) {
        for (uint8_t mask : {uint8_t(15), uint8_t(5)}) {
            cases.push_back({"nearest of " + std::to_string(channels) + " floats, mask " + std::to_string(mask),
                             sampleAt(mask, false), operands({0.5, 2.5, 1.1, 9}, {0.5, 0.5, 1.7, -4}),
                             {{1, shaderref::patternImage(Format::kFloats, 3, 2, channels)}}, Format::kFloats, 4, 15});
        }
    }
    // x = 40 finds column 2 on both sides of the blend and y = 0.5 is the centre of row 0, so the
    // result is that pixel itself.
    cases.push_back({"bilinear at the last column repeats it", sampleAt(15, true),
                     operands({0.75, 2.5, 2.9, 40}, {0.5, 1.2, 0.6, 0.5}), {{1, bytes}}, Format::kFloats, 4, 15,
                     false, 4, 1, 4, RunMode::kOnce,
                     {{3, 0, colourAt(bytes, 2, 0, 0)}, {3, 1, colourAt(bytes, 2, 0, 1)},
                      {3, 3, colourAt(bytes, 2, 0, 3)}}});
    cases.push_back({"bilinear of three colour registers", sampleAt(14, true),
                     operands({1.25, 0.1, 2.2, 1.5}, {0.9, 1.4, 0.2, 1.5}), {{1, bytes}}, Format::kFloats, 4, 15});
    cases.push_back({"bilinear of 3 floats", sampleAt(15, true), operands({1.25, 0.1, 2.8, 1.5}, {0.9, 1.4, 0.2, 9}),
                     {{1, shaderref::patternImage(Format::kFloats, 3, 2, 3)}}, Format::kFloats, 4, 15});
    // The registers are loaded with 0.375 first, so a sample that leaves them alone can be told
    // from one that writes zeros.
    cases.push_back({"bilinear leaves 16-bit images unsampled",
                     [](Assembler& s) {
                         for (uint32_t k = 0; k < 4; ++k)
                             s.loadConstant(k, 0.375f);
                         s.sample(0, 1, kA, kB, 15, true);
                     },
                     operands({0.75, 1, 1, 1}, {0.75, 1, 1, 1}), {{1, wide}}, Format::kFloats, 4, 15, false, 4, 1, 4,
                     RunMode::kOnce, {{0, 0, 0.375}, {0, 3, 0.375}}});
    const auto streamed = [](Image image) { return Input{1, std::move(image), true, false}; };
    // The images match the run's 4 by 2 pixels because each pixel reads its own. The coordinates
    // are all zero, so a sample that followed them would give the first pixel everywhere.
    for (const auto& [name, image] : std::vector<std::pair<std::string, Image>>{
             {"8-bit", shaderref::patternImage(Format::kBytes, 4, 2)},
             {"16-bit", shaderref::patternImage(Format::kWide, 4, 2)},
             {"1 float", shaderref::patternImage(Format::kFloats, 4, 2, 1)},
             {"2 floats", shaderref::patternImage(Format::kFloats, 4, 2, 2)},
             {"3 floats", shaderref::patternImage(Format::kFloats, 4, 2, 3)},
             {"4 floats", shaderref::patternImage(Format::kFloats, 4, 2, 4)}}) {
        cases.push_back({"streamed " + name, sampleAt(15, false), operands({}, {}), {streamed(image)}, Format::kFloats,
                         4, 15, false, 4, 2, 4});
    }
    // One stored pixel serves all 4 by 2 pixels of the run.
    cases.push_back({"streamed constant pixel", sampleAt(13, false), operands({}, {}),
                     {{1, shaderref::patternImage(Format::kBytes, 1, 1), true, true}}, Format::kFloats, 4, 15, false, 4,
                     2, 4});
    // Slot 3 is given no image. What the run leaves unwritten keeps the fill of blankImage, in the
    // reference's image too.
    cases.push_back({"sampling a missing input ends the row", [](Assembler& s) { s.sample(0, 3, kA, kB); },
                     operands({}, {}), {{1, bytes}}, Format::kFloats, 4, 15});

    // Stores: red 0.8, green 0.25, blue -0.5, alpha 0.5 unless the case
    // says otherwise.
    const auto colour = [](float red, float green, float blue, float alpha) {
        return [=](Assembler& s) {
            s.loadConstant(0, red).loadConstant(1, green).loadConstant(2, blue).loadConstant(3, alpha);
        };
    };
    // Colours are held to alpha, not multiplied by it: red 0.8 becomes 0.5, and 127.5 rounds to
    // the even 128, where a product would give 102. Green is 63.75, rounded to 64, and negative
    // blue is 0. The list is in blue, green, red, alpha order.
    cases.push_back({"8-bit store premultiplies and rounds half to even", colour(0.8f, 0.25f, -0.5f, 0.5f),
                     operands({}, {}), {}, Format::kBytes, 4, 15, false, 4, 1, 4, RunMode::kOnce,
                     {{0, 0, 0}, {0, 1, 64}, {0, 2, 128}, {0, 3, 128}}});
    cases.push_back({"16-bit store", colour(0.8f, 0.25f, -0.5f, 0.5f), operands({}, {}), {}, Format::kWide, 4, 15,
                     false, 4, 1, 4, RunMode::kOnce, {{1, 0, 0}, {1, 1, 64}, {1, 2, 128}, {1, 3, 128}}});
    // Without the alpha bit the register's 0.5 limits nothing: red is 0.8 * 255 = 204 and blue 2.0
    // clamps to 255.
    cases.push_back({"store without alpha is opaque", colour(0.8f, 0.25f, 2.0f, 0.5f), operands({}, {}), {},
                     Format::kBytes, 4, 14, false, 4, 1, 4, RunMode::kOnce,
                     {{0, 0, 255}, {0, 1, 64}, {0, 2, 204}, {0, 3, 255}}});
    // Channels outside the mask are written as 0, and the NaN in the unselected alpha register has
    // no effect.
    cases.push_back({"store of red alone", colour(0.8f, 0.25f, 0.5f, kNaN), operands({}, {}), {}, Format::kWide, 4, 8,
                     false, 4, 1, 4, RunMode::kOnce, {{0, 0, 0}, {0, 1, 0}, {0, 2, 204}, {0, 3, 255}}});
    // A NaN colour is stored as 0, while 1.5 clamps to 255 in colour and alpha alike.
    cases.push_back({"store clamps alpha above 1 and NaN", colour(kNaN, 1.5f, 0.5f, 1.5f), operands({}, {}), {},
                     Format::kBytes, 4, 15, false, 4, 1, 4, RunMode::kOnce,
                     {{0, 0, 128}, {0, 1, 255}, {0, 2, 0}, {0, 3, 255}}});
    cases.push_back({"float store of 2 channels by the mask", colour(0.8f, 0.25f, -0.5f, 0.5f), operands({}, {}), {},
                     Format::kFloats, 2, 4, false, 4, 1, 4, RunMode::kOnce, {{0, 0, 0}, {0, 1, 0.25}}});
    // An empty mask still writes: the fill of blankImage has to be replaced by zeros.
    cases.push_back({"float store with mask 0 writes zeros", colour(0.8f, 0.25f, -0.5f, 0.5f), operands({}, {}), {},
                     Format::kFloats, 3, 0, false, 4, 1, 4, RunMode::kOnce, {{2, 0, 0}, {2, 2, 0}}});

    // Conditionals run lane by lane.
    cases.push_back({"if with a condition per lane",
                     [](Assembler& s) {
                         // The condition is A < 2: lanes 0 and 1 take constant 3, which is 1, and
                         // lanes 2 and 3 take constant 4, which is -1.
                         s.op(kShaderLessThan, kT, kB, kA).beginIf(kT);
                         s.op(kShaderMov, 0, s.constant(3)).elseBranch().op(kShaderMov, 0, s.constant(4)).endIf();
                     },
                     operands({0, 1, 2, 3}, {2, 2, 2, 2}), {}, Format::kFloats, 1, 8, false, 4, 1, 4, RunMode::kOnce,
                     {{0, 0, 1}, {1, 0, 1}, {2, 0, -1}, {3, 0, -1}}});
    // Only lanes with A equal to B store: lane 1 gives 1 - 0.5 = 0.5 and lane 3 gives 3 - 0.5 =
    // 2.5. Lane 0 computes in the first branch and lane 2 enters neither, so both leave their
    // pixels unwritten.
    cases.push_back({"nested ifs and a store in one branch",
                     [](Assembler& s) {
                         s.op(kShaderLessThan, kT, kB, kA).op(kShaderEqual, kT + 1, kB, kA);
                         s.op(kShaderMov, 0, kA).beginIf(kT, 2);
                         s.op(kShaderAdd, 0, 0, s.constant(3)).beginIf(kT, 2).op(kShaderMul, 0, 0, 0).endIf();
                         s.elseBranch().beginIf(kT + 1).op(kShaderSub, 0, s.constant(5), 0).store(0, 8).endIf();
                         s.endIf();
                     },
                     operands({0, 1, 2, 3}, {1, 1, 1, 3}), {}, Format::kFloats, 1, 8, true, 4, 1, 4, RunMode::kOnce,
                     {{1, 0, 0.5}, {3, 0, 2.5}}});
    // Two groups of three make the six pixels; the fourth operand pair belongs to a lane that does
    // not run.
    cases.push_back({"if per lane with 3 lanes", [](Assembler& s) {
                         s.op(kShaderLessThan, kT, kB, kA).beginIf(kT).op(kShaderMov, 0, kA).elseBranch();
                         s.op(kShaderMov, 0, kB).endIf();
                     },
                     operands({0, 5, 2, 7}, {3, 3, 3, 3}), {}, Format::kFloats, 1, 8, false, 6, 1, 3});

    // Lanes and runs over pixel centres: x, y and a nearest sample there.
    const auto gradient = [](Assembler& s) {
        // The movs come before the sample because a sample of all four channels into register 2
        // would reach registers 4 and 5, which hold A and B.
        s.op(kShaderMov, 0, kA).op(kShaderMov, 1, kB).sample(2, 1, kA, kB, 2);
    };
    const Image large = shaderref::patternImage(Format::kBytes, 8, 17);
    // Four groups a row for each lane count. With 3 or 4 lanes the row is wider than the 8-column
    // image, so its end also samples past the last column.
    for (int32_t lanes = 1; lanes <= 4; ++lanes) {
        cases.push_back({"coordinates with " + std::to_string(lanes) + " lanes", gradient, centres(lanes),
                         {{1, large}}, Format::kFloats, 3, 15, false, 4 * lanes, 3, lanes});
    }
    // Pixel 5 is lane 1 of the second part, whose x is 1.5 + 4 = 5.5; a second part that restarted
    // at column 0 would give 1.5.
    cases.push_back({"6 pixels as 4 + 2 lanes", [](Assembler& s) {
                         s.op(kShaderMov, 0, kA).op(kShaderMov, 1, kB).sample(2, 1, kA, kB, 15);
                     },
                     centres(4), {streamed(shaderref::patternImage(Format::kBytes, 6, 1))}, Format::kFloats, 4, 15,
                     false, 6, 1, 4, RunMode::kFourThenTwo, {{5, 0, 5.5}}});
    // Seventeen rows, each run alone by a band's instance, while the reference evaluates the 8 by
    // 17 image as a whole. The output is 8-bit, so the bytes must be equal.
    cases.push_back({"17 band instances give the single-instance result", gradient, centres(4), {{1, large}},
                     Format::kBytes, 4, 14, false, 8, 17, 4, RunMode::kBandInstances});
    return cases;
}

TEST(ShaderInterpreterTest, OpcodesAgreeWithTheReference)
{
    for (const OpcodeCase& c : opcodeCases())
        runCase(c);
}

} // namespace
} // namespace coreplayer
