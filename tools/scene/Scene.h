#pragma once

// A scene description for the rasterizer's pictures, one command a line
// ('#' starts a comment):
//   size W H                      picture size in pixels
//   factor F                      anti-aliasing factor: 1, 2, 4, 8 or 16
//   format premultiplied|opaque   the destination's pixels
//   background RRGGBB             an opaque background (else transparent)
//   fill AARRGGBB nonzero|evenodd starts a shape of that colour and rule
//   move X Y | line X Y | curve CX CY X Y | close   the shape's outline
//   group MODE ... end            the shapes between form a layer group,
//                                 blended onto what lies below: normal,
//                                 layer, multiply, screen, lighten, darken,
//                                 difference, add, alpha, erase, overlay,
//                                 hardlight; groups nest
// Both painters get the same pieces: the outline split into y-monotone
// pieces rounded to sub-pixels, each quadratic given to cairo as its exact
// cubic.

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/player/render/raster/TestEdgeLists.h"
#include "tools/scene/ScenePictures.h"

namespace scene {

struct GroupLevel {
    uint16_t id;
    uint8_t mode;
};

struct Shape {
    // The groups the shape lies in, outermost first.
    std::vector<GroupLevel> groups;
    uint32_t argb = 0;
    uint8_t rule = coreplayer::REdge::kNonZero;
    std::vector<coreplayer::TestSegment> path;
};

struct Scene {
    int32_t width = 0;
    int32_t height = 0;
    int32_t factor = 4;
    bool opaque = false;
    bool hasBackground = false;
    uint32_t background = 0xffffff;
    std::vector<Shape> shapes;
    // Parsing state: the groups not yet ended.
    std::vector<GroupLevel> openGroups;
    uint16_t groupsMade = 0;
};

// False with the line number and the reason.
bool parseScene(const std::string& text, Scene& scene, std::string& error);

// What the scan converter paints of the scene, and what cairo paints with
// its default anti-aliasing.
Picture paintOurs(const Scene& scene);
Picture paintCairo(const Scene& scene);

// Traces the pieces as one path, closing a contour where the next piece
// does not start at the last one's end: pieces closed one by one would add
// triangles that cancel out only under the even-odd rule.
void traceCairoPieces(cairo_t* cr, const std::vector<coreplayer::TestPiece>& pieces);

} // namespace scene
