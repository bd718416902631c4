/*
 * Turns each typed uniform call into setVec4Array, which a derived program supplies, by padding or
 * counting out registers of four floats. The pointer versions for one to three floats go through
 * the virtual scalar ones, so overriding setFloat1 changes setFloat1v too.
 */
#include "player/gpu/renderer/GlProgramBase.h"

#include <cstdio>

namespace coreplayer {

namespace {

// A colour byte over 255, as the shaders expect it.
constexpr float kByteScale = 0.003921569f;

} // namespace

void GlProgramBase::setFloat1v(const char* name, const float* values)
{
    setFloat1(name, values[0]);
}

void GlProgramBase::setFloat2v(const char* name, const float* values)
{
    setFloat2(name, values[0], values[1]);
}

void GlProgramBase::setFloat3v(const char* name, const float* values)
{
    setFloat3(name, values[0], values[1], values[2]);
}

void GlProgramBase::setColorBytes(const char* name, const uint8_t* bytes)
{
    // A byte of 255 becomes 1 and 128 about 0.502.
    const float colour[4] = {bytes[0] * kByteScale, bytes[1] * kByteScale, bytes[2] * kByteScale,
                             bytes[3] * kByteScale};
    setVec4Array(name, colour, 1);
}

void GlProgramBase::setVec4x3(const char* name, const float* floats)
{
    setVec4Array(name, floats, 3);
}

void GlProgramBase::setMatrices4(const char* name, const float* floats, int32_t count)
{
    // Each matrix takes four registers, so a count of 2 sends 8 and reads 32 floats.
    setVec4Array(name, floats, 4 * count);
}

void GlProgramBase::setFloat1(const char* name, float x)
{
    // setVec4Array takes whole registers, so the unused components are sent as 0.
    const float v[4] = {x, 0, 0, 0};
    setVec4Array(name, v, 1);
}

void GlProgramBase::setFloat2(const char* name, float x, float y)
{
    const float v[4] = {x, y, 0, 0};
    setVec4Array(name, v, 1);
}

void GlProgramBase::setFloat3(const char* name, float x, float y, float z)
{
    const float v[4] = {x, y, z, 0};
    setVec4Array(name, v, 1);
}

const GlProgramBase::RegisterName& GlProgramBase::constantRegisterName(int32_t stage, int32_t index)
{
    // The next call overwrites the record, so two results held at once both show the later name.
    // For a fragment register, index 123456 is cut to "fc12345".
    static RegisterName record;
    std::snprintf(record.name, sizeof record.name, "%s%d", stage == 0 ? "vc" : "fc", index);
    record.stage = stage;
    record.index = index;
    return record;
}

} // namespace coreplayer
