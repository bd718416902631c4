// The interpreter's image operations: sampling the input slots' images,
// reading streamed inputs pixel by pixel and storing the output.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "player/render/raster/shader/ShaderInterpreter.h"

namespace coreplayer {

namespace {

// Registers hold bare 32-bit words; the instruction using a lane decides whether it is a float.
// Both helpers reinterpret the bits without converting a number: the word 0x3f800000 reads as 1.0.
float asFloat(uint32_t bits) { return std::bit_cast<float>(bits); }
uint32_t asBits(float value) { return std::bit_cast<uint32_t>(value); }

// Blue, green, red, alpha as stored, 8 or 16 bits each.
void readChannels(const uint8_t* pixel, uint32_t format, int32_t out[4])
{
    // Only kWide takes two bytes a channel; any other format is read as bytes, so callers send
    // float images to readFloats instead. The copy through memcpy keeps a 16-bit read valid at an
    // odd address.
    for (int32_t c = 0; c < 4; ++c) {
        if (format == ShaderInputDescriptor::kWide) {
            uint16_t value;
            std::memcpy(&value, pixel + 2 * c, 2);
            out[c] = value;
        } else {
            out[c] = pixel[c];
        }
    }
}

// The caller must bound count by its own buffer and by the channels the image has, or the copy
// runs on into the next pixel.
void readFloats(const uint8_t* pixel, uint32_t count, float* out)
{
    std::memcpy(out, pixel, count * sizeof(float));
}

// Column and row must already be clamped to the image, since a negative one would turn into a huge
// size_t. With a stride of 64 and 4-byte pixels, column 3 of row 2 lies 2 * 64 + 3 * 4 = 140 bytes
// past data.
const uint8_t* pixelAt(const ShaderInputDescriptor& image, long column, long row)
{
    return image.data + size_t(row) * image.stride() + size_t(column) * image.pixelBytes();
}

// Red, green, blue, alpha from stored blue, green, red, alpha over 255.
void colourOf(const int32_t stored[4], float rgba[4])
{
    // 16-bit channels share this divisor: 255 is full intensity there too, and a stored 510 reads
    // as 2.0.
    rgba[0] = float(stored[2]) / 255.0f;
    rgba[1] = float(stored[1]) / 255.0f;
    rgba[2] = float(stored[0]) / 255.0f;
    rgba[3] = float(stored[3]) / 255.0f;
}

// A level 0 .. 255 rounded to nearest, ties to even, as lrintf rounds it:
// adding 2^23 leaves no fraction bits, so the addition itself rounds.
uint32_t roundLevel(float level) { return uint32_t((level + 0x1p23f) - 0x1p23f); }

// Clamped to [0, high]; NaN reads as 0.
float clampChannel(float value, float high) { return value > 0.0f ? std::min(value, high) : 0.0f; }

} // namespace

// A channel keeps its place whatever the mask: mask 0101 writes green to dst + 1 and alpha to dst
// + 3, and leaves the other two registers as they were.
void ShaderInterpreter::putColour(const ShaderInstruction& instruction, int32_t lane, const float rgba[4])
{
    for (uint32_t c = 0; c < 4; ++c) {
        if (instruction.channelMask() & (8u >> c))
            reg(instruction.dst() + c).lane[lane] = asBits(rgba[c]);
    }
}

// The i-th channel into the register of the i-th set mask bit, from bit 3
// down.
void ShaderInterpreter::putFloats(const ShaderInstruction& instruction, int32_t lane, const float* channels,
                                  uint32_t count)
{
    // Counts the channels placed so far, apart from the register position c. With mask 1010 and
    // two channels, the first goes to dst and the second to dst + 2.
    uint32_t next = 0;
    for (uint32_t c = 0; c < 4 && next < count; ++c) {
        if (instruction.channelMask() & (8u >> c))
            reg(instruction.dst() + c).lane[lane] = asBits(channels[next++]);
    }
}

// Returns false, with no register written, when the slot has no input or its image is empty. The
// empty case must stop here: the samplers clamp to width - 1 and height - 1, which would be -1.
bool ShaderInterpreter::sample(const ShaderInstruction& instruction)
{
    const int32_t slot = instruction.inputSlot();
    if (slot >= m_inputCount)
        return false;
    const ShaderInputDescriptor& image = m_descriptors[size_t(slot)];
    if (image.width == 0 || image.height == 0)
        return false;
    // A streamed slot wins over the filter bit, and its sampler never looks at the coordinate
    // registers a and b.
    if (m_streams[size_t(slot)].flags & kStreamed)
        sampleStreamed(instruction, image, slot);
    else if (instruction.filter() & 1)
        sampleBilinear(instruction, image, slot);
    else
        sampleNearest(instruction, image, slot);
    return true;
}

void ShaderInterpreter::sampleNearest(const ShaderInstruction& instruction, const ShaderInputDescriptor& image,
                                      int32_t slot)
{
    // Read once before the loop: the destination may overlay this very slot record, and a write
    // for one lane must not shift the lanes after it.
    const float offsetX = slotValue(slot, kOffsetX), offsetY = slotValue(slot, kOffsetY);
    for (int32_t l = m_firstLane; l < m_endLane; ++l) {
        const float x = asFloat(reg(instruction.a()).lane[l]) + offsetX;
        const float y = asFloat(reg(instruction.b()).lane[l]) + offsetY;
        // Whole coordinates are pixel centres, hence the half added before rounding down in 1/256
        // steps: 2.4 becomes 742 >> 8 = 2, and 2.5 becomes 768 >> 8 = 3. The shift rounds negative
        // values down as well, and the clamp then brings them to 0.
        const long column = std::clamp(std::lrintf((x + 0.5f) * 256.0f) >> 8, 0L, long(image.width) - 1);
        const long row = std::clamp(std::lrintf((y + 0.5f) * 256.0f) >> 8, 0L, long(image.height) - 1);
        const uint8_t* pixel = pixelAt(image, column, row);
        if (image.format() == ShaderInputDescriptor::kFloats) {
            float channels[15];
            // Never more than the mask has registers for or the image has channels: two mask bits
            // on a three-channel image read two floats.
            const uint32_t count = std::min<uint32_t>(std::popcount(instruction.channelMask() & 15u), image.channels());
            readFloats(pixel, count, channels);
            putFloats(instruction, l, channels, count);
            continue;
        }
        int32_t stored[4];
        float rgba[4];
        readChannels(pixel, image.format(), stored);
        colourOf(stored, rgba);
        putColour(instruction, l, rgba);
    }
}

// The right and lower neighbours of the last column and row are that
// column and row again. 16-bit images are not sampled bilinearly.
void ShaderInterpreter::sampleBilinear(const ShaderInstruction& instruction, const ShaderInputDescriptor& image,
                                       int32_t slot)
{
    // The destination registers keep their values, and sample still returns true.
    if (image.format() == ShaderInputDescriptor::kWide)
        return;
    const float offsetX = slotValue(slot, kOffsetX), offsetY = slotValue(slot, kOffsetY);
    const bool floats = image.format() == ShaderInputDescriptor::kFloats;
    const uint32_t count = floats ? image.channels() : 4;
    for (int32_t l = m_firstLane; l < m_endLane; ++l) {
        // Fixed point with 8 fraction bits and no half added, unlike nearest sampling. Position
        // 1.25 becomes 320: left column 1, fx 64. Clamping to 0 before the split also clears the
        // fraction of a negative position.
        const long x = std::max(std::lrintf((asFloat(reg(instruction.a()).lane[l]) + offsetX) * 256.0f), 0L);
        const long y = std::max(std::lrintf((asFloat(reg(instruction.b()).lane[l]) + offsetY) * 256.0f), 0L);
        const long left = std::min(x >> 8, long(image.width) - 1);
        const long top = std::min(y >> 8, long(image.height) - 1);
        // Past the edge both neighbours are the same pixel, so whatever fraction is left over has
        // no effect.
        const long right = std::min(left + 1, long(image.width) - 1);
        const long bottom = std::min(top + 1, long(image.height) - 1);
        const int32_t fx = int32_t(x & 0xff), fy = int32_t(y & 0xff);
        const uint8_t* corners[4] = {pixelAt(image, left, top), pixelAt(image, right, top),
                                     pixelAt(image, left, bottom), pixelAt(image, right, bottom)};
        if (floats) {
            // The channel count of a float image is a 4-bit field, so 15 entries hold any of them.
            float p[4][15];
            float mixed[15];
            for (int32_t k = 0; k < 4; ++k)
                readFloats(corners[k], count, p[k]);
            for (uint32_t c = 0; c < count; ++c) {
                // fx is at most 255, so the weight stays below 1; a position right on the next
                // pixel already has that pixel as its left one.
                const float upper = p[0][c] + (p[1][c] - p[0][c]) * (float(fx) / 256.0f);
                const float lower = p[2][c] + (p[3][c] - p[2][c]) * (float(fx) / 256.0f);
                mixed[c] = upper + (lower - upper) * (float(fy) / 256.0f);
            }
            putFloats(instruction, l, mixed, std::min<uint32_t>(std::popcount(instruction.channelMask() & 15u), count));
            continue;
        }
        int32_t p[4][4];
        int32_t mixed[4];
        float rgba[4];
        for (int32_t k = 0; k < 4; ++k)
            readChannels(corners[k], image.format(), p[k]);
        for (int32_t c = 0; c < 4; ++c) {
            // Integer mix whose shift rounds down, also for falling values: from 100 to 200 with
            // fx 64 gives 100 + 25 = 125, and from 10 to 9 gives 10 - 1 = 9. The result stays
            // between its two ends.
            const int32_t upper = p[0][c] + ((p[1][c] - p[0][c]) * fx >> 8);
            const int32_t lower = p[2][c] + ((p[3][c] - p[2][c]) * fx >> 8);
            mixed[c] = upper + ((lower - upper) * fy >> 8);
        }
        colourOf(mixed, rgba);
        putColour(instruction, l, rgba);
    }
}

// Each lane reads the pixel its own step past the slot's position. A float
// image gives the channels it has, at most four; those it lacks read 0.
void ShaderInterpreter::sampleStreamed(const ShaderInstruction& instruction, const ShaderInputDescriptor& image,
                                       int32_t slot)
{
    const SlotStream& stream = m_streams[size_t(slot)];
    for (int32_t l = m_firstLane; l < m_endLane; ++l) {
        // A pixel step of 0 gives every lane the same pixel.
        const uint8_t* pixel = stream.data + ptrdiff_t(l) * stream.pixelStep;
        float rgba[4] = {0, 0, 0, 0};
        if (image.format() == ShaderInputDescriptor::kFloats) {
            // Capped at four because rgba holds no more, while a float image may have up to 15
            // channels.
            readFloats(pixel, std::min<uint32_t>(image.channels(), 4), rgba);
        } else {
            int32_t stored[4];
            readChannels(pixel, image.format(), stored);
            colourOf(stored, rgba);
        }
        // Float channels are placed by position here, not packed as in the other samplers: with
        // mask 0001, dst + 3 gets the fourth channel, not the first.
        putColour(instruction, l, rgba);
    }
}

// Here dst names the registers to read from. The stream position is not moved, so storing twice
// before it moves overwrites the same pixels.
void ShaderInterpreter::storeOutput(const ShaderInstruction& instruction)
{
    const ShaderInputDescriptor& image = m_descriptors[0];
    const SlotStream& stream = m_streams[0];
    for (int32_t l = m_firstLane; l < m_endLane; ++l) {
        uint8_t* pixel = stream.data + ptrdiff_t(l) * stream.pixelStep;
        if (image.format() == ShaderInputDescriptor::kFloats)
            storeFloats(instruction, l, pixel, image.channels());
        else
            storeChannels(instruction, l, pixel, image.format() == ShaderInputDescriptor::kWide);
    }
}

// Channel j from register dst + j when mask bit 3 - j is set, else 0.
void ShaderInterpreter::storeFloats(const ShaderInstruction& instruction, int32_t lane, uint8_t* pixel,
                                    uint32_t channels)
{
    // Every channel of the pixel is written, so nothing of its old content survives. Values go out
    // as they are, with no clamp and no limit by alpha.
    for (uint32_t j = 0; j < channels; ++j) {
        const bool masked = j < 4 && (instruction.channelMask() & (8u >> j));
        const float value = masked ? asFloat(reg(instruction.dst() + j).lane[lane]) : 0.0f;
        std::memcpy(pixel + 4 * j, &value, sizeof value);
    }
}

// Alpha first, then the colour channels premultiplied: each at most alpha.
// Without alpha in the mask the pixel is opaque and register dst + 3 says
// so.
void ShaderInterpreter::storeChannels(const ShaderInstruction& instruction, int32_t lane, uint8_t* pixel, bool wide)
{
    // Alpha has to be settled first because it is the upper limit for the three colours. With
    // alpha 0.5, a red of 0.8 is cut to 0.5 and both are stored as 128, since 127.5 rounds to the
    // even level.
    const uint8_t mask = instruction.channelMask();
    ShaderRegister& alphaRegister = reg(instruction.dst() + 3);
    float alpha = 1.0f;
    if (mask & 1)
        alpha = clampChannel(asFloat(alphaRegister.lane[lane]), 1.0f);
    else
        alphaRegister.lane[lane] = asBits(1.0f);
    // Stored blue, green, red, alpha: registers dst + 2, + 1, + 0, + 3.
    uint32_t stored[4];
    stored[3] = roundLevel(alpha * 255.0f);
    for (uint32_t c = 0; c < 3; ++c) {
        const uint32_t registerOffset = 2 - c;
        const bool masked = mask & (8u >> registerOffset);
        const float value = masked ? clampChannel(asFloat(reg(instruction.dst() + registerOffset).lane[lane]), alpha)
                                   : 0.0f;
        stored[c] = roundLevel(value * 255.0f);
    }
    // A wide image gets the same levels 0 .. 255, only in 16-bit units, which matches the divisor
    // used when reading.
    for (uint32_t c = 0; c < 4; ++c) {
        if (wide) {
            const uint16_t value = uint16_t(stored[c]);
            std::memcpy(pixel + 2 * c, &value, 2);
        } else {
            pixel[c] = uint8_t(stored[c]);
        }
    }
}

// The word passed in is the first of four consecutive lane words: starting from kY (4), lane 2
// copies word 6. The bits are copied unconverted.
void ShaderInterpreter::inputCoordinate(const ShaderInstruction& instruction, uint32_t word)
{
    const int32_t slot = instruction.inputSlot();
    // Added to the flags with an or, so the slot's other flags stay set.
    m_streams[size_t(slot)].flags |= kCoordinatesInUse;
    for (int32_t l = m_firstLane; l < m_endLane; ++l)
        reg(instruction.dst()).lane[l] = slotWord(slot, word + uint32_t(l));
}

} // namespace coreplayer
