// Arbitrary bytes as a shader program: checked, and when accepted run over
// small images. Byte 0 picks the lanes (1 + bits 0-1), whether the rows go
// to band instances (bit 2) and the output format (bits 3-4); byte 1 which
// inputs are streamed (bits 0-2 for slots 1-3), the float input's channel
// count (1 + bits 3-4) and the output width in lane groups (1 + bit 5).
// The program is the rest.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "player/render/raster/shader/ShaderInterpreter.h"
#include "player/render/raster/shader/ShaderRunContext.h"

namespace {

using namespace coreplayer;

constexpr int32_t kRows = 3;

struct Image {
    ShaderInputDescriptor descriptor;
    std::vector<uint8_t> bytes;
};

Image makeImage(uint32_t format, uint32_t floatChannels, int32_t width, int32_t height)
{
    ShaderInputDescriptor d;
    d.width = uint16_t(width);
    d.height = uint16_t(height);
    d.info = ShaderInputDescriptor::infoOf(format, floatChannels, 0);
    d.info = ShaderInputDescriptor::infoOf(format, floatChannels, d.pixelBytes() * uint32_t(width));
    Image image{d, std::vector<uint8_t>(size_t(d.stride()) * size_t(height))};
    for (size_t k = 0; k < image.bytes.size(); ++k)
        image.bytes[k] = uint8_t(k * 37 + 11);
    image.descriptor.data = image.bytes.data();
    return image;
}

// Pixel centres of the row, lanes columns apart.
void placeCoordinates(ShaderInterpreter& interpreter, int32_t slot, int32_t row, int32_t lanes)
{
    const std::array<float, 4> x = {0.5f, 1.5f, 2.5f, 3.5f};
    const std::array<float, 4> y = {row + 0.5f, row + 0.5f, row + 0.5f, row + 0.5f};
    interpreter.setSlotLanes(slot, ShaderInterpreter::kX, x);
    interpreter.setSlotLanes(slot, ShaderInterpreter::kRowX, x);
    interpreter.setSlotLanes(slot, ShaderInterpreter::kY, y);
    interpreter.setSlotLanes(slot, ShaderInterpreter::kRowY, y);
    interpreter.setSlotValue(slot, ShaderInterpreter::kDx, float(lanes) / 4);
    interpreter.setSlotValue(slot, ShaderInterpreter::kRowDy, 1);
}

// Points the interpreter at row `row` of every image (all of them from there
// on) and sets the slots' coordinates there.
void place(ShaderInterpreter& interpreter, std::array<Image, 4>& images, const bool streamed[4], int32_t row,
           int32_t lanes)
{
    for (int32_t slot = 0; slot < 4; ++slot) {
        ShaderInputDescriptor d = images[size_t(slot)].descriptor;
        if (slot == 0 || streamed[slot]) {
            d.data += size_t(row) * d.stride();
            d.height = uint16_t(d.height - row);
        }
        interpreter.descriptor(slot) = d;
        interpreter.setSlotFlags(slot, streamed[slot] ? ShaderInterpreter::kStreamed : 0);
        placeCoordinates(interpreter, slot, row, lanes);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const std::shared_ptr<const ShaderProgram> program =
        ShaderProgram::make(std::span<const uint8_t>(data + 2, size - 2));
    if (!program)
        return 0;
    const int32_t lanes = 1 + (data[0] & 3);
    const bool banded = data[0] & 4;
    const uint32_t outputFormat = (data[0] >> 3) & 3;
    const bool streamed[4] = {false, bool(data[1] & 1), bool(data[1] & 2), bool(data[1] & 4)};
    const uint32_t floatChannels = 1 + ((data[1] >> 3) & 3);
    const int32_t width = lanes * (1 + ((data[1] >> 5) & 1));

    std::array<Image, 4> images = {makeImage(outputFormat, 4, width, kRows),
                                   makeImage(ShaderInputDescriptor::kBytes, 4, width, kRows),
                                   makeImage(ShaderInputDescriptor::kWide, 4, width, kRows),
                                   makeImage(ShaderInputDescriptor::kFloats, floatChannels, width, kRows)};
    std::unique_ptr<ShaderRunContext> context = ShaderRunContext::create(program, banded);
    ShaderInterpreter& main = context->interpreter();
    if (!banded) {
        place(main, images, streamed, 0, lanes);
        runShaderProgram(main, width, kRows, lanes);
        return 0;
    }
    for (int32_t row = 0; row < kRows; ++row) {
        place(main, images, streamed, row, lanes);
        ShaderInterpreter* band = main.forBand(row + 1);
        if (band)
            runShaderProgram(*band, width, 1, lanes);
    }
    return 0;
}
