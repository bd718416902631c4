/*
 * Owns the memory that the interpreter sees through raw pointers and wires it into the global
 * state once, in the constructor. A test may then change points, CVT values, scales or settings
 * before it calls run, which sets up the local graphics state, pushes the starting cells and
 * executes the bytes. Points, storage, CVT and definitions persist from one run to the next on the
 * same harness, while the stack and result flags start afresh.
 */
#pragma once

// Runs instruction byte streams on a small glyph zone and twilight zone,
// with storage, a CVT and definitions, and shows the stack, points and
// error afterwards.

#include <cstdint>
#include <vector>

#include "player/text/fontengine/scaler/truetype/GlobalGraphicsState.h"
#include "player/text/fontengine/scaler/truetype/LocalGraphicsState.h"
#include "player/text/fontengine/scaler/truetype/PointZone.h"
#include "player/text/fontengine/scaler/truetype/ProgramSetUp.h"
#include "player/text/fontengine/scaler/truetype/ScalerKey.h"
#include "player/text/fontengine/scaler/truetype/TrueTypeInterpreter.h"
#include "player/text/fontengine/scaler/truetype/UnitScaler.h"

namespace fontengine::test {

// A zone whose arrays live in vectors; points given in 26.6, current and
// original alike, and in font units as the 26.6 value / 64.
class HarnessZone {
public:
    // Starts with one contour over all points, each on the curve and untouched. The zone holds
    // pointers into this object's own vectors, so a copied HarnessZone would still point at the
    // source's data; use it in place.
    explicit HarnessZone(int32_t points)
        : x(size_t(points)), y(size_t(points)), originalX(size_t(points)), originalY(size_t(points)),
          unscaledX(size_t(points)), unscaledY(size_t(points)), onCurve(size_t(points), 1), touched(size_t(points)),
          starts(1, 0), ends(1, int16_t(points - 1)), contourFlags(1)
    {
        attach();
    }

    void setPoint(int32_t p, int32_t px, int32_t py)
    {
        x[size_t(p)] = originalX[size_t(p)] = px;
        y[size_t(p)] = originalY[size_t(p)] = py;
        // Integer division drops fractions toward zero, so 64 becomes 1 and 40 becomes 0. These
        // units do not follow the harness's scale of 12 / 1024; a test that depends on real font
        // units sets unscaledX itself.
        unscaledX[size_t(p)] = px / 64;
        unscaledY[size_t(p)] = py / 64;
    }

    // Takes the last point of each contour, in rising order, and derives the starts: {3, 7} gives
    // {0, 4}. Assigning the vectors can move their memory, hence the new attach.
    void setContours(std::vector<int16_t> contourEnds)
    {
        ends = std::move(contourEnds);
        starts.assign(ends.size(), 0);
        for (size_t c = 1; c < ends.size(); ++c)
            starts[c] = int16_t(ends[c - 1] + 1);
        contourFlags.assign(ends.size(), 0);
        attach();
    }

    PointZone zone{};
    // Elements may be written freely, but resizing one of these vectors leaves zone with stale
    // pointers and counts.
    std::vector<int32_t> x, y, originalX, originalY, unscaledX, unscaledY;
    std::vector<uint8_t> onCurve, touched;
    std::vector<int16_t> starts, ends;
    std::vector<uint8_t> contourFlags;

private:
    void attach()
    {
        zone.x = x.data();
        zone.y = y.data();
        zone.originalX = originalX.data();
        zone.originalY = originalY.data();
        zone.unscaledX = unscaledX.data();
        zone.unscaledY = unscaledY.data();
        zone.onCurve = onCurve.data();
        zone.touched = touched.data();
        zone.contourStarts = starts.data();
        zone.contourEnds = ends.data();
        zone.contourFlags = contourFlags.data();
        zone.contourCount = int16_t(ends.size());
        zone.pointCount = uint16_t(x.size());
    }
};

class InterpreterHarness {
public:
    static constexpr int32_t kPpem = 12;
    static constexpr int32_t kUnitsPerEm = 1024;

    // The CVT vector has 256 cells whatever cvtEntries says, so reads past the entries but below
    // 256 stay inside it. The other vector sizes match the maxp limits set below and have to
    // change together with them.
    explicit InterpreterHarness(int32_t cvtEntries = 10, int32_t glyphPoints = 8, int32_t twilightPoints = 4)
        : glyph(glyphPoints), twilight(twilightPoints), storage(32), cvt(256), functions(16), instructionDefs(8),
          stack(64)
    {
        maxp.maxStorage = 32;
        maxp.maxFunctionDefs = 16;
        maxp.maxInstructionDefs = 8;
        maxp.maxStackElements = 64;
        maxp.maxContours = 4;
        maxp.maxTwilightPoints = uint16_t(twilightPoints);
        for (auto& f : functions)
            f.programId = 2;
        global.stackBase = stack.data();
        global.stackEnd = stack.data() + stack.size();
        global.storage = storage.data();
        global.scaledCvt = cvt.data();
        global.functionDefinitions = functions.data();
        global.instructionDefinitions = instructionDefs.data();
        global.maxp = &maxp;
        global.cvtEntries = uint16_t(cvtEntries);
        global.pixelsPerEm = kPpem;
        global.pointSize = kPpem;
        global.defaults = global.live = defaultGraphicsParameters();
        setScales(kPpem << 16, kPpem << 16);
        global.jumpBudget = 10000;
        global.callDepthBudget = 100;
        global.instructionBudget = 10000000;
    }

    // Pixels per em along x and y (16.16); the CVT is kept in the units of
    // the larger axis.
    void setScales(int32_t sx, int32_t sy)
    {
        global.scale[0] = global.unroundedScale[0] = sx;
        global.scale[1] = global.unroundedScale[1] = sy;
        global.unitScaler[0] = makeUnitScaler(sx, kUnitsPerEm);
        global.unitScaler[1] = makeUnitScaler(sy, kUnitsPerEm);
        global.square = sx == sy;
        const bool xLarger = sx >= sy;
        global.cvtUnitScaler = xLarger ? global.unitScaler[0] : global.unitScaler[1];
        // The larger axis has factor 1 and the other their ratio in 16.16: scales of 20 and 10
        // give 0x10000 and 0x8000. The shift is done in 64 bits because a 16.16 value shifted by
        // 16 more overflows 32.
        global.cvtAxisFactor[0] = xLarger ? 0x10000 : int32_t((int64_t(sx) << 16) / sy);
        global.cvtAxisFactor[1] = xLarger ? int32_t((int64_t(sy) << 16) / sx) : 0x10000;
    }

    // Runs the bytes as a program of the kind; cells given are on the
    // stack first, deepest first.
    uint16_t run(const std::vector<uint8_t>& program, uint8_t kind = kGlyphProgram,
                 const std::vector<int32_t>& cells = {})
    {
        // Kept in a member because the globals and the graphics state may point into the bytes
        // after this call; the next run replaces them.
        code = program;
        global.programKind = kind;
        global.instructControlWritable = kind != kGlyphProgram;
        if (kind != kGlyphProgram)
            global.programs[kind] = code.data();
        // Has to come before the push loop, as it resets the stack pointer. The loop does not
        // check for room, so cells must fit the 64-cell stack.
        initLocalGraphicsState(gs, &global, &twilight.zone, &glyph.zone, settings);
        for (int32_t v : cells)
            *gs.stackPointer++ = v;
        return runProgram(gs, code.data(), code.data() + code.size());
    }

    // Copies from the deepest cell to the top, also after a failed run. The two pointers act as an
    // iterator range; call this after run has set up the stack pointer.
    std::vector<int32_t> stackCells() const { return {global.stackBase, gs.stackPointer}; }

    MaxpCopy maxp{};
    GlobalGraphicsState global{};
    ProgramRunSettings settings;
    HarnessZone glyph, twilight;
    std::vector<int32_t> storage, cvt;
    std::vector<FunctionDefinition> functions, instructionDefs;
    std::vector<int32_t> stack;
    std::vector<uint8_t> code;
    LocalGraphicsState gs;
};

} // namespace fontengine::test
