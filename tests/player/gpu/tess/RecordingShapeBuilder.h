/*
 * Appends a text line to calls in each override and then forwards to GpuShapeBuilder, so a test
 * can check the command log while a real mesh is still built. The wording is a format that tests
 * compare literally, so changing a space or a word here breaks their expectations. Builder
 * settings without an override here, such as setImmediate, leave no line.
 */
#pragma once

// A shape builder that writes down the commands it is given, one line each,
// for tests of what drives a builder: shape records, morph replays, paths.

#include <cstdint>
#include <string>
#include <vector>

#include "player/gpu/tess/GpuShapeBuilder.h"

namespace coreplayer::tess_test {

class RecordingShapeBuilder : public GpuShapeBuilder {
public:
    void begin(uint32_t fillCount, uint32_t lineCount) override
    {
        log("begin " + std::to_string(fillCount) + " " + std::to_string(lineCount));
        GpuShapeBuilder::begin(fillCount, lineCount);
    }
    std::unique_ptr<GpuShapeMesh> finish() override
    {
        // Logged before forwarding, like the rest, so the entry is there even when the base
        // returns null.
        log("finish");
        return GpuShapeBuilder::finish();
    }
    void setFill0(uint32_t index, bool evenOdd) override
    {
        log("fill0 " + std::to_string(index) + (evenOdd ? " evenodd" : " nonzero"));
        GpuShapeBuilder::setFill0(index, evenOdd);
    }
    void setFill1(uint32_t index, bool evenOdd) override
    {
        log("fill1 " + std::to_string(index) + (evenOdd ? " evenodd" : " nonzero"));
        GpuShapeBuilder::setFill1(index, evenOdd);
    }
    void setLine(uint32_t index) override
    {
        log("line " + std::to_string(index));
        GpuShapeBuilder::setLine(index);
    }
    void moveTo(int32_t x, int32_t y) override
    {
        log("move " + point(x, y));
        GpuShapeBuilder::moveTo(x, y);
    }
    void lineTo(int32_t x, int32_t y) override
    {
        log("lineto " + point(x, y));
        GpuShapeBuilder::lineTo(x, y);
    }
    void curveTo(int32_t cx, int32_t cy, int32_t x, int32_t y) override
    {
        // The control point comes first, then the end point, as in "curveto 150,50 200,0".
        log("curveto " + point(cx, cy) + " " + point(x, y));
        GpuShapeBuilder::curveTo(cx, cy, x, y);
    }
    void setWide(bool wide) override
    {
        log(wide ? "wide" : "narrow");
        GpuShapeBuilder::setWide(wide);
    }

    // Grows across shapes: neither begin nor finish clears it.
    std::vector<std::string> calls;

private:
    static std::string point(int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); }
    void log(std::string line) { calls.push_back(std::move(line)); }
};

} // namespace coreplayer::tess_test
