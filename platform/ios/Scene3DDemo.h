#pragma once

#include <cstdint>

// The compiled code of the 3D demo movie (tools/swf/demo/scene3d.swfd),
// whose DoABC stub names this block: its document class Scene3D, a Sprite
// that asks the stage's first Dudud3A for a context and draws the scene
// below each frame under a label of its own, or paints a marker when the
// context cannot be had. Its tests paint the same scene on the CPU.

namespace razuvez {
struct CompiledAbcRecord;
}

namespace vyr {

// The stage, in pixels; the back buffer covers it.
inline constexpr int32_t kScene3DWidth = 128;
inline constexpr int32_t kScene3DHeight = 96;
// The back buffer's clear colour, 0xRRGGBB.
inline constexpr int32_t kScene3DClearColor = 0x203040;

// A flat quad's corners in stage pixels (y down), its depth and colour;
// a reversed one turns its back to the viewer.
struct Scene3DQuad {
    int32_t x0, y0, x1, y1;
    double z;
    int32_t color;
    bool reversed;
};

// In drawing order: the farther quad comes after the nearer one and stays
// behind it; the reversed one is culled.
inline constexpr Scene3DQuad kScene3DQuads[] = {
    {16, 16, 72, 56, 0.25, 0x20c040, false},
    {48, 32, 112, 80, 0.5, 0xe08020, false},
    {88, 4, 120, 24, 0.0, 0xe0e020, true},
};

// A flat triangle in front of everything, its vertices on eighths of a
// pixel so that no pixel centre lies on its edges; clockwise on the stage.
struct Scene3DTriangle {
    double x[3], y[3];
    int32_t color;
};
inline constexpr Scene3DTriangle kScene3DTriangle = {{4.25, 36.25, 4.25}, {66.125, 66.125, 90.625}, 0xc020c0};

// The stage's label over the scene, and the marker painted when the
// request ends in an error event: x, y, width, height and colour.
struct Scene3DRect {
    int32_t x, y, width, height, color;
};
inline constexpr Scene3DRect kScene3DLabel = {8, 44, 40, 16, 0xd02020};
inline constexpr Scene3DRect kScene3DUnavailableMarker = {112, 80, 16, 16, 0x808080};
// The error the marker answers: no context on this stage.
inline constexpr int32_t kScene3DUnavailableError = 3702;

// The block's methods bound to their code; the record goes into the
// program's list of compiled blocks before a movie loads.
const razuvez::CompiledAbcRecord* bindScene3DDemo();

} // namespace vyr
