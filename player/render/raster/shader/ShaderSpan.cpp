/*
 * Maps a run of device pixels into fill space, feeds those points to the interpreter as slot 0's
 * lanes and lets the program write its colours straight into the output run. The run is split into
 * a part that is a multiple of four and a tail, and the colour transform table, if the record has
 * one, is applied last over both.
 */
#include "player/render/raster/shader/ShaderSpan.h"

#include <algorithm>

#include "player/render/raster/ColorTransformTable.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/shader/ShaderInterpreter.h"

namespace coreplayer {

namespace {

// Slot 0's lanes at pixel `first` of the span: the fill point of each
// pixel's centre, stepped by the matrix's x column.
void placeLanes(ShaderInterpreter& interpreter, double u, double v, double stepX, double stepY, int32_t first)
{
    std::array<float, 4> x, y;
    for (int32_t i = 0; i < 4; ++i) {
        // Each lane is computed from the span's start in double, so no rounding builds up along
        // the run. With u = 10, stepX = 1 and first = 4 the lanes get 14.5, 15.5, 16.5 and 17.5.
        x[size_t(i)] = float(u + 0.5 + (first + i) * stepX);
        y[size_t(i)] = float(v + 0.5 + (first + i) * stepY);
    }
    interpreter.setSlotLanes(0, ShaderInterpreter::kX, x);
    interpreter.setSlotLanes(0, ShaderInterpreter::kRowX, x);
    interpreter.setSlotLanes(0, ShaderInterpreter::kY, y);
    interpreter.setSlotLanes(0, ShaderInterpreter::kRowY, y);
}

} // namespace

void shaderSpan(const ShaderFill& record, ShaderInterpreter* interpreter, int32_t y, int32_t x0, int32_t x1,
                WidePixel* out)
{
    const int32_t n = x1 - x0;
    if (!interpreter) {
        std::fill_n(out, n, WidePixel{});
        return;
    }
    const MATRIX& m = record.deviceToFill;
    // The matrix and start offsets are 16.16 fixed point. The products are taken in 64 bits
    // because a scale of 1.0 is already 65536, which overflows 32 bits from x0 = 32768 on.
    const double u = (int64_t(m.a) * x0 + int64_t(m.c) * y + m.tx + record.startX) / 65536.0;
    const double v = (int64_t(m.b) * x0 + int64_t(m.d) * y + m.ty + record.startY) / 65536.0;
    const double stepX = m.a / 65536.0, stepY = m.b / 65536.0;
    interpreter->setSlotValue(0, ShaderInterpreter::kDx, float(stepX));
    interpreter->setSlotValue(0, ShaderInterpreter::kDy, float(stepY));
    interpreter->setSlotValue(0, ShaderInterpreter::kRowDx, 0);
    interpreter->setSlotValue(0, ShaderInterpreter::kRowDy, 1);
    interpreter->setSlotValue(0, ShaderInterpreter::kOffsetX, -0.5f);
    interpreter->setSlotValue(0, ShaderInterpreter::kOffsetY, -0.5f);
    // A span of 10 pixels gives whole = 8 and a tail of 2.
    const int32_t whole = n & ~3;
    if (whole) {
        placeLanes(*interpreter, u, v, stepX, stepY, 0);
        interpreter->descriptor(0).data = reinterpret_cast<uint8_t*>(out);
        runShaderProgram(*interpreter, whole, 1, 4);
    }
    if (n & 3) {
        // The lanes and the output address both have to move on to pixel `whole`, or the tail
        // would repeat the span's start.
        placeLanes(*interpreter, u, v, stepX, stepY, whole);
        interpreter->descriptor(0).data = reinterpret_cast<uint8_t*>(out + whole);
        runShaderProgram(*interpreter, n & 3, 1, n & 3);
    }
    if (record.table)
        applyColorTransformTable(*record.table, out, n);
}

} // namespace coreplayer
