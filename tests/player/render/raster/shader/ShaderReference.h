/*
 * Runs a shader program one output pixel at a time in plain scalar code. A caller fills images,
 * describes the input slots and the coordinates of one slot, and passes them with the program to
 * the evaluator, which walks the rows. Each pixel starts with a fresh register file; instructions
 * are taken in order, read their operands from that file and put results back there, while samples
 * read the input images and stores write the output image. Between pixels nothing is carried over
 * but the output, the marks of integer words and the signal that ends a row.
 */
#pragma once

// The tests' reference evaluator of shader programs: each pixel on its own,
// in double precision, its conditionals real branches, with the rounding of
// the pixel stores (to nearest, ties to even) and the lane rule of
// coordinates (a lane group moves every lane by four pixel steps).

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "player/render/raster/shader/ShaderInterpreter.h"
#include "player/render/raster/shader/ShaderProgram.h"

namespace shaderref {

using coreplayer::ShaderInputDescriptor;
using coreplayer::ShaderInstruction;
using coreplayer::ShaderProgram;

// A test image with its own pixels.
struct Image {
    uint32_t format = ShaderInputDescriptor::kBytes;
    uint32_t floatChannels = 4;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> bytes;

    // Floats take 4 bytes a channel, wide pixels four 16-bit words, bytes one byte a channel: a
    // float image of 2 channels has 8 bytes a pixel, as many as a wide one.
    uint32_t pixelBytes() const
    {
        return format == ShaderInputDescriptor::kFloats ? 4 * floatChannels : format == ShaderInputDescriptor::kWide ? 8 : 4;
    }
    uint32_t stride() const { return pixelBytes() * uint32_t(width); }
    // Rows are packed without padding. Neither x nor y is checked, so callers clamp or bound them
    // first.
    uint8_t* pixel(int32_t x, int32_t y) { return bytes.data() + size_t(y) * stride() + size_t(x) * pixelBytes(); }
    const uint8_t* pixel(int32_t x, int32_t y) const
    {
        return bytes.data() + size_t(y) * stride() + size_t(x) * pixelBytes();
    }
    // The descriptor points into bytes and owns nothing: the image must outlive its use, and
    // resizing bytes afterwards leaves the pointer stale. Width and height are cut to 16 bits.
    ShaderInputDescriptor descriptor()
    {
        return {uint16_t(width), uint16_t(height), ShaderInputDescriptor::infoOf(format, floatChannels, stride()),
                bytes.data()};
    }
};

// Distinct premultiplied channels (each colour at most alpha) per pixel;
// float images distinct values in every channel.
inline Image patternImage(uint32_t format, int32_t width, int32_t height, uint32_t floatChannels = 4)
{
    Image image{format, floatChannels, width, height, {}};
    image.bytes.resize(size_t(image.stride()) * size_t(height));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = image.pixel(x, y);
            const int32_t k = y * width + x;
            if (format == ShaderInputDescriptor::kFloats) {
                for (uint32_t c = 0; c < floatChannels; ++c) {
                    // All terms are multiples of 1/32, so small images hold exact floats. Pixel 0
                    // starts at -0.25, which puts negative values into the pattern too.
                    const float value = 0.125f * float(k) + 0.03125f * float(c) - 0.25f;
                    std::memcpy(p + 4 * c, &value, 4);
                }
                continue;
            }
            // The remainder is taken of 13 * k, so alpha stays within 159 to 255. Taking the
            // colours modulo alpha + 1 keeps them at or under alpha: pixel 1 has alpha 242 and
            // colours 48, 58 and 100.
            const int32_t alpha = 255 - 13 * k % 97;
            const int32_t stored[4] = {(37 * k + 11) % (alpha + 1), (53 * k + 5) % (alpha + 1),
                                       (71 * k + 29) % (alpha + 1), alpha};
            for (int32_t c = 0; c < 4; ++c) {
                // Wide images hold the same 0 to 255 levels, merely in 16-bit words, so both
                // formats read back as the same colours.
                if (format == ShaderInputDescriptor::kWide) {
                    const uint16_t wide = uint16_t(stored[c]);
                    std::memcpy(p + 2 * c, &wide, 2);
                } else {
                    p[c] = uint8_t(stored[c]);
                }
            }
        }
    }
    return image;
}

// A register's content. A double holds any 32-bit integer exactly, so one field serves both kinds;
// the flag decides whether a select accepts the value as a condition and whether a float store
// writes integer bits.
struct Value {
    double v = 0;
    bool integer = false;
};

// What a run shows of one input slot.
struct Input {
    int32_t slot = 1;
    Image image;
    // A streamed input is read at the output pixel's own place, without coordinates.
    bool streamed = false;
    // Looked at for streamed inputs alone: the image's first pixel then serves the whole run.
    bool constant = false;
};

// Coordinates of one slot: lanes of x and y at row 0 and the steps.
struct Coordinates {
    std::array<double, 4> x = {}, y = {};
    bool integer = false;
    double dx = 0, dy = 0, rowDx = 0, rowDy = 0;
};

// Where pixel i of a row stands: its lane, its lane group, and how far
// its part of the row starts from the row's first pixel.
struct LanePlace {
    int32_t lane, group, partStart;
};

// Keeps a reference to the program, which must outlive it, but holds its own inputs. Registers are
// local to each pixel, so run may be called again with another output.
class Evaluator {
public:
    Evaluator(const ShaderProgram& program, std::vector<Input> inputs, int32_t coordinateSlot, Coordinates coords)
        : m_program(program)
        , m_inputs(std::move(inputs))
        , m_coordinateSlot(coordinateSlot)
        , m_coords(coords)
    {
    }

    // Writes the output image the program would write over its first
    // pixels x rows; exact[i] tells, for float outputs, which float words
    // hold integers (to be compared bit for bit).
    template <typename PlaceOf>
    void run(Image& output, int32_t pixels, int32_t rows, PlaceOf placeOf, std::vector<bool>& exact)
    {
        // One mark per 32-bit word of the output, all cleared here, so marks of an earlier run
        // don't linger.
        exact.assign(output.bytes.size() / 4, false);
        for (int32_t row = 0; row < rows; ++row) {
            bool rowEnded = false;
            // A pixel that returns false ends its row; pixels already stored stay, and the next
            // row starts again at pixel 0.
            for (int32_t i = 0; i < pixels && !rowEnded; ++i)
                rowEnded = !pixel(output, i, row, placeOf(i), exact);
        }
    }

private:
    bool pixel(Image& output, int32_t i, int32_t row, LanePlace place, std::vector<bool>& exact)
    {
        std::vector<Value> r(m_program.registerCount());
        const uint32_t constants = m_program.programRegisters() + ShaderProgram::kSlotRegisters;
        // Rounded to float before use, so the first constant has the float's value of 0.003921569
        // and not the double's.
        const double constantValues[8] = {0.003921569, 256, 255, 1, -1, 0.5, 3, 8388608};
        for (uint32_t k = 0; k < 8; ++k)
            r[constants + k] = {double(float(constantValues[k])), false};
        // Constants are loaded ahead of the run, even those inside a branch not taken. The main
        // loop then passes over the loads, so with two loads of one register the last holds from
        // the start.
        for (const ShaderInstruction& in : m_program.instructions()) {
            if (in.opcode() == coreplayer::kShaderLoadConstant)
                r[in.dst()] = {double(std::bit_cast<float>(in.c())), false};
        }
        // One entry per open if, true while its branch is skipped. An instruction runs when no
        // entry is true.
        std::vector<bool> inactive;
        for (const ShaderInstruction& in : m_program.instructions()) {
            const uint8_t op = in.opcode();
            if (op == coreplayer::kShaderIf) {
                // Pushed even inside a skipped branch, so each endif pops its own if. With a false
                // outer and a true inner condition the stack is {true, false}, and the outer entry
                // still blocks the inner body. A NaN condition counts as true.
                inactive.push_back(r[in.dst()].v == 0);
                continue;
            }
            if (op == coreplayer::kShaderElse) {
                // Flips the innermost if alone. Else and endif need an open if, as the stack is
                // not checked for being empty.
                inactive.back() = !inactive.back();
                continue;
            }
            if (op == coreplayer::kShaderEndif) {
                inactive.pop_back();
                continue;
            }
            if (std::find(inactive.begin(), inactive.end(), true) != inactive.end())
                continue;
            if (!execute(in, r, output, i, row, place, exact))
                return false;
        }
        return true;
    }

    bool execute(const ShaderInstruction& in, std::vector<Value>& r, Image& output, int32_t i, int32_t row,
                 LanePlace place, std::vector<bool>& exact)
    {
        using namespace coreplayer;
        const uint8_t op = in.opcode();
        // Operands are copied before the result is written, so a destination may also be a source.
        // A register number past the file reads as float 0.
        const Value a = in.a() < r.size() ? r[in.a()] : Value{};
        const Value b = in.b() < r.size() ? r[in.b()] : Value{};
        const double A = a.v, B = b.v;
        // Integer operands hold integers; a float one reads as 0.
        const auto whole = [](double v) { return std::isfinite(v) ? int64_t(v) : 0; };
        // Infinity and NaN become 0 here, which keeps them out of the integer conversion.
        const int64_t ia = whole(A), ib = whole(B);
        // The clamp keeps the reference inside the file even for opcodes whose dst is no single
        // result register.
        Value& d = r[std::min<size_t>(in.dst(), r.size() - 1)];
        const auto f = [](double v) { return Value{v, false}; };
        // Integer results wrap to 32 bits: 2147483647 + 1 gives -2147483648.
        const auto n = [](int64_t v) { return Value{double(int32_t(uint32_t(uint64_t(v)))), true}; };
        switch (op) {
        case kShaderMov: d = a; break;
        case kShaderAdd: d = f(B + A); break;
        // In two-operand instructions b stands on the left: with a = 3 and b = 5 this gives 2.
        case kShaderSub: d = f(B - A); break;
        case kShaderMul: d = f(B * A); break;
        case kShaderDiv: d = f(B / A); break;
        // Comparisons with NaN are false, so a NaN in either operand yields a, here and in the
        // maximum. std::min with its own argument order could pick the other operand.
        case kShaderMin: d = f(B < A ? B : A); break;
        case kShaderMax: d = f(B > A ? B : A); break;
        // The remainder follows the divisor's sign: b = -1 and a = 3 give -1 - 3 * -1 = 2, where
        // std::fmod would give -1.
        case kShaderMod: d = f(B - A * std::floor(B / A)); break;
        case kShaderPow: d = f(std::pow(B, A)); break;
        case kShaderStep: d = f(B < A ? 0 : 1); break;
        case kShaderAtan2: d = f(std::atan2(B, A)); break;
        case kShaderAbs: d = f(std::fabs(A)); break;
        case kShaderRcp: d = f(1 / A); break;
        case kShaderSin: d = f(std::sin(A)); break;
        case kShaderCos: d = f(std::cos(A)); break;
        case kShaderTan: d = f(std::tan(A)); break;
        case kShaderAsin: d = f(std::asin(A)); break;
        case kShaderAcos: d = f(std::acos(A)); break;
        case kShaderAtan: d = f(std::atan(A)); break;
        case kShaderSign: d = f(A > 0 ? 1 : A < 0 ? -1 : 0); break;
        case kShaderSqrt: d = f(std::sqrt(A)); break;
        case kShaderRsqrt: d = f(1 / std::sqrt(A)); break;
        case kShaderExp: d = f(std::exp(A)); break;
        case kShaderExp2: d = f(std::exp2(A)); break;
        case kShaderLog: d = f(std::log(A)); break;
        case kShaderLog2: d = f(std::log2(A)); break;
        case kShaderFloor: d = f(std::floor(A)); break;
        case kShaderCeil: d = f(std::ceil(A)); break;
        case kShaderFract: d = f(A - std::floor(A)); break;
        case kShaderEqual: d = n(B == A); break;
        case kShaderNotEqual: d = n(B != A); break;
        case kShaderLessThan: d = n(B < A); break;
        case kShaderLessThanEqual: d = n(B <= A); break;
        // Rounds instead of truncating; in the default rounding mode 2.5 becomes 2 and 3.5 becomes
        // 4.
        case kShaderFloatToInt: d = n(whole(std::nearbyint(A))); break;
        case kShaderIntAdd: d = n(ib + ia); break;
        case kShaderIntSub: d = n(ib - ia); break;
        case kShaderIntMul: d = n(ib * ia); break;
        // A zero divisor gives 0. Dividing in 64 bits lets -2147483648 / -1 reach 2147483648,
        // which then wraps.
        case kShaderIntDiv: d = n(ia == 0 ? 0 : ib / ia); break;
        case kShaderNot: d = n(~ia); break;
        case kShaderOr: d = n(ib | ia); break;
        case kShaderAnd: d = n(ib & ia); break;
        case kShaderXor: d = n(ib ^ ia); break;
        case kShaderIntEqual: d = n(ib == ia); break;
        case kShaderIntNotEqual: d = n(ib != ia); break;
        case kShaderIntLessThan: d = n(ib < ia); break;
        case kShaderIntLessThanEqual: d = n(ib <= ia); break;
        case kShaderIntToFloat: d = f(double(ia)); break;
        // Where a is not zero the destination keeps its former value.
        case kShaderClearWhereZero:
            if (A == 0)
                d = n(0);
            break;
        // Takes b for the integer 1 and nothing else: a float 1.0 picks c, and so does -1, which
        // kShaderNot makes of 0.
        case kShaderSelect: d = (a.integer && ia == 1) ? b : r[in.c()]; break;
        case kShaderInputX:
        case kShaderInputY: d = coordinate(in.inputSlot(), op == kShaderInputX, row, place); break;
        // The one instruction that can end the row.
        case kShaderSample: return sample(in, r, i, row, place);
        case kShaderStoreOutput: store(in, r, output, i, row, exact); break;
        default: break;
        }
        return true;
    }

    // Steps are multiplied out from the row's start, not added up, so no rounding error gathers.
    // On row 0 with dx = 0.5, lane 1 of group 2 in a part starting at 0 stands at x[1] + 4. Slots
    // other than the coordinate slot read as float 0.
    Value coordinate(int32_t slot, bool isX, int32_t row, LanePlace place) const
    {
        if (slot != m_coordinateSlot)
            return {};
        const Coordinates& c = m_coords;
        if (isX)
            return {c.x[size_t(place.lane)] + 4 * c.rowDx * row + 4 * c.dx * place.group + c.dx * place.partStart,
                    c.integer};
        return {c.y[size_t(place.lane)] + c.rowDy * row + 4 * c.dy * place.group + c.dy * place.partStart, c.integer};
    }

    // The first input with the slot number wins; a null result makes sample end the row.
    const Input* inputAt(int32_t slot) const
    {
        for (const Input& input : m_inputs) {
            if (input.slot == slot)
                return &input;
        }
        return nullptr;
    }

    static double channelOf(const Image& image, const uint8_t* p, int32_t storedChannel)
    {
        if (image.format == ShaderInputDescriptor::kWide) {
            uint16_t v;
            std::memcpy(&v, p + 2 * storedChannel, 2);
            return v;
        }
        return p[storedChannel];
    }

    static double floatOf(const uint8_t* p, uint32_t channel)
    {
        float v;
        std::memcpy(&v, p + 4 * channel, 4);
        return v;
    }

    // Red, green, blue, alpha into the masked registers of dst .. dst + 3.
    static void putColour(const ShaderInstruction& in, std::vector<Value>& r, const double rgba[4])
    {
        for (uint32_t c = 0; c < 4; ++c) {
            // The mask's highest bit is red: mask 9 writes dst and dst + 3, and the two registers
            // between keep their values.
            if (in.channelMask() & (8u >> c))
                r[in.dst() + c] = {rgba[c], false};
        }
    }

    // Unlike putColour, packs the values: mask 10 puts the first value into dst and the second
    // into dst + 2, leaving no value out for the gap.
    static void putFloats(const ShaderInstruction& in, std::vector<Value>& r, const double* values, uint32_t count)
    {
        uint32_t next = 0;
        for (uint32_t c = 0; c < 4 && next < count; ++c) {
            if (in.channelMask() & (8u >> c))
                r[in.dst() + c] = {values[next++], false};
        }
    }

    bool sample(const ShaderInstruction& in, std::vector<Value>& r, int32_t i, int32_t row, LanePlace place)
    {
        const Input* input = inputAt(in.inputSlot());
        if (!input)
            return false;
        const Image& image = input->image;
        const bool floats = image.format == ShaderInputDescriptor::kFloats;
        if (input->streamed) {
            const uint8_t* p = input->constant ? image.bytes.data() : image.pixel(i, row);
            double rgba[4] = {0, 0, 0, 0};
            for (uint32_t c = 0; c < 4; ++c) {
                if (floats)
                    rgba[c] = c < image.floatChannels ? floatOf(p, c) : 0;
                else
                    rgba[c] = channelOf(image, p, c < 3 ? int32_t(2 - c) : 3) / 255;
            }
            putColour(in, r, rgba);
            return true;
        }
        // Coordinates with the sampling offset of -0.5.
        const double x = r[in.a()].v - 0.5, y = r[in.b()].v - 0.5;
        // Counts the masked registers, capped at the channels a float pixel has, so putFloats
        // stops before values that were not read.
        const uint32_t selected = std::min<uint32_t>(std::popcount(in.channelMask() & 15u),
                                                     floats ? image.floatChannels : 4);
        // Without the filter's low bit the nearest pixel is taken. Adding 0.5 undoes the offset,
        // and rounding to 1/256 before the shift can move up a column: 1.999 * 256 rounds to 512,
        // which is column 2.
        if (!(in.filter() & 1)) {
            const int32_t column = std::clamp(int32_t(std::nearbyint((x + 0.5) * 256)) >> 8, 0, image.width - 1);
            const int32_t line = std::clamp(int32_t(std::nearbyint((y + 0.5) * 256)) >> 8, 0, image.height - 1);
            const uint8_t* p = image.pixel(column, line);
            if (floats) {
                double values[15];
                for (uint32_t c = 0; c < selected; ++c)
                    values[c] = floatOf(p, c);
                putFloats(in, r, values, selected);
            } else {
                const double rgba[4] = {channelOf(image, p, 2) / 255, channelOf(image, p, 1) / 255,
                                        channelOf(image, p, 0) / 255, channelOf(image, p, 3) / 255};
                putColour(in, r, rgba);
            }
            return true;
        }
        // A filtered read of a wide image changes no register, and the program goes on.
        if (image.format == ShaderInputDescriptor::kWide)
            return true;
        // Clamped before the split into pixel and fraction, so left of the first centre the
        // fraction is 0 too. A coordinate of 2.0 is 1.5 after the offset, so X = 384: column 1
        // with fx = 128, halfway to column 2.
        const int32_t X = std::max(int32_t(std::nearbyint(x * 256)), 0);
        const int32_t Y = std::max(int32_t(std::nearbyint(y * 256)), 0);
        const int32_t left = std::min(X >> 8, image.width - 1), top = std::min(Y >> 8, image.height - 1);
        // At the last column or row both neighbours are the same pixel, so the fraction has no
        // effect there.
        const int32_t right = std::min(left + 1, image.width - 1), bottom = std::min(top + 1, image.height - 1);
        const int32_t fx = X & 0xff, fy = Y & 0xff;
        const uint8_t* p[4] = {image.pixel(left, top), image.pixel(right, top), image.pixel(left, bottom),
                               image.pixel(right, bottom)};
        if (floats) {
            // Every channel is mixed before the mask is applied, so floatChannels must not exceed
            // 15.
            double values[15];
            for (uint32_t c = 0; c < image.floatChannels; ++c) {
                const double upper = floatOf(p[0], c) + (floatOf(p[1], c) - floatOf(p[0], c)) * fx / 256;
                const double lower = floatOf(p[2], c) + (floatOf(p[3], c) - floatOf(p[2], c)) * fx / 256;
                values[c] = upper + (lower - upper) * fy / 256;
            }
            putFloats(in, r, values, selected);
            return true;
        }
        // 8.8 fixed point, each step's fraction dropped towards minus
        // infinity.
        double mixed[4];
        for (int32_t stored = 0; stored < 4; ++stored) {
            const auto at = [&](int32_t k) { return int32_t(channelOf(image, p[k], stored)); };
            // From 10 to 9 at fx = 128 the step is -0.5, which drops to -1 and gives 9; cutting
            // towards zero would give 10.
            const int32_t upper = at(0) + int32_t(std::floor((at(1) - at(0)) * fx / 256.0));
            const int32_t lower = at(2) + int32_t(std::floor((at(3) - at(2)) * fx / 256.0));
            mixed[stored] = upper + std::floor((lower - upper) * fy / 256.0);
        }
        // Mixed in stored order, blue first, so red and blue change places here.
        const double rgba[4] = {mixed[2] / 255, mixed[1] / 255, mixed[0] / 255, mixed[3] / 255};
        putColour(in, r, rgba);
        return true;
    }

    static void store(const ShaderInstruction& in, std::vector<Value>& r, Image& output, int32_t i, int32_t row,
                      std::vector<bool>& exact)
    {
        uint8_t* p = output.pixel(i, row);
        const uint8_t mask = in.channelMask();
        if (output.format == ShaderInputDescriptor::kFloats) {
            for (uint32_t j = 0; j < output.floatChannels; ++j) {
                const bool masked = j < 4 && (mask & (8u >> j));
                // Unmasked channels, and those past the fourth, are written as 0.0 and not left
                // alone.
                const Value v = masked ? r[in.dst() + j] : Value{};
                // An integer goes out as its bits: 1 is stored as the word 1, not as the float
                // 1.0.
                const uint32_t bits = v.integer ? uint32_t(int32_t(v.v)) : std::bit_cast<uint32_t>(float(v.v));
                std::memcpy(p + 4 * j, &bits, 4);
                exact[size_t(p + 4 * j - output.bytes.data()) / 4] = v.integer;
            }
            return;
        }
        // NaN fails the comparison and becomes 0.
        const auto clampTo = [](double v, double high) { return v > 0 ? std::min(v, high) : 0.0; };
        double alpha = 1;
        // Alpha comes first because it is the colours' upper limit. Without the alpha bit the
        // pixel is opaque, and the register itself is set to 1, which later instructions see.
        if (mask & 1)
            alpha = clampTo(r[in.dst() + 3].v, 1);
        else
            r[in.dst() + 3] = {1, false};
        const double stored[4] = {(mask & 2) ? clampTo(r[in.dst() + 2].v, alpha) : 0,
                                  (mask & 4) ? clampTo(r[in.dst() + 1].v, alpha) : 0,
                                  (mask & 8) ? clampTo(r[in.dst()].v, alpha) : 0, alpha};
        for (int32_t c = 0; c < 4; ++c) {
            // With alpha 0.5 a red of 0.8 is cut to 0.5; 127.5 then rounds to the even 128.
            const uint32_t level = uint32_t(std::nearbyint(stored[c] * 255));
            if (output.format == ShaderInputDescriptor::kWide) {
                const uint16_t wide = uint16_t(level);
                std::memcpy(p + 2 * c, &wide, 2);
            } else {
                p[c] = uint8_t(level);
            }
        }
    }

    const ShaderProgram& m_program;
    std::vector<Input> m_inputs;
    int32_t m_coordinateSlot;
    Coordinates m_coords;
};

} // namespace shaderref
