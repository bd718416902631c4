/*
 * Cuts a run into one part of whole groups of four pixels and one of the last 1 to 3, and runs the
 * program over each as a one-row image. Slot flags are set once for both parts; the descriptors
 * are renewed for each, because the pointers and the width differ.
 */
#include "player/render/raster/shader/ShaderBlend.h"

#include "player/render/raster/shader/ShaderInterpreter.h"

namespace coreplayer {

namespace {

constexpr int32_t kBackground = 1;
constexpr int32_t kForeground = 2;

void describeRun(ShaderInterpreter& shader, int32_t slot, const WidePixel* run, int32_t count)
{
    ShaderInputDescriptor& d = shader.descriptor(slot);
    d.width = uint16_t(count);
    d.height = 1;
    d.info = ShaderInputDescriptor::infoOf(ShaderInputDescriptor::kWide, 4, uint32_t(count) * sizeof(WidePixel));
    // The interpreter only reads an input.
    d.data = reinterpret_cast<uint8_t*>(const_cast<WidePixel*>(run));
}

// Runs `count` pixels (1 .. 4 of them, or whole groups of four) from the
// given positions.
void runPart(ShaderInterpreter& shader, const WidePixel* source, WidePixel* destination, int32_t count,
             int32_t lanes, bool constantSource)
{
    // Slot 0 and the background share memory and step together, so they stand at the same pixels.
    describeRun(shader, 0, destination, count);
    describeRun(shader, kBackground, destination, count);
    describeRun(shader, kForeground, source, constantSource ? 1 : count);
    runShaderProgram(shader, count, 1, lanes);
}

} // namespace

void runShaderBlend(ShaderInterpreter& shader, const WidePixel* source, WidePixel* destination, int32_t count,
                    bool constantSource)
{
    // The descriptor's width has 16 bits, so a longer run would be cut short.
    if (count > 0xffff)
        return;
    shader.setSlotFlags(kBackground, (shader.slotFlags(kBackground) | ShaderInterpreter::kStreamed) &
                                         ~ShaderInterpreter::kConstant);
    uint32_t foreground = shader.slotFlags(kForeground) | ShaderInterpreter::kStreamed;
    foreground = constantSource ? foreground | ShaderInterpreter::kConstant : foreground & ~ShaderInterpreter::kConstant;
    shader.setSlotFlags(kForeground, foreground);
    const int32_t whole = count & ~3;
    if (whole)
        runPart(shader, source, destination, whole, 4, constantSource);
    // Seven pixels run as 4 in four lanes, then 3 in three, since the interpreter refuses a count
    // its lanes do not divide.
    if (count & 3)
        runPart(shader, constantSource ? source : source + whole, destination + whole, count & 3, count & 3,
                constantSource);
}

} // namespace coreplayer
