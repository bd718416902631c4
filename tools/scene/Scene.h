#pragma once

// A scene description for the rasterizer's pictures, one command a line
// ('#' starts a comment), coordinates in pixels:
//   size W H                      picture size in pixels
//   factor F                      anti-aliasing factor: 1, 2, 4, 8 or 16
//   format premultiplied|opaque   the destination's pixels
//   background RRGGBB             an opaque background (else transparent)
//   bitmap ID checker W H CELL AARRGGBB AARRGGBB
//                                 a bitmap of two colours alternating in
//                                 square cells, for bitmap paints
//   fill PAINT [nonzero|evenodd]  starts a shape filled with the paint
//   stroke WIDTH [cap round|none|square] [join round|bevel|miter]
//          [miter LIMIT] [hinting] PAINT
//                                 starts a shape whose outline is stroked;
//                                 widths below a pixel draw a pixel wide
//   move X Y | line X Y | curve CX CY X Y | close   the shape's outline
//   group MODE ... end            the shapes between form a layer group,
//                                 blended onto what lies below: normal,
//                                 layer, multiply, screen, lighten, darken,
//                                 difference, add, alpha, erase, overlay,
//                                 hardlight; groups nest
// A paint is a colour AARRGGBB, a gradient
//   linear|radial|focal [focus F] [pad|reflect|repeat] [linearrgb]
//     matrix A B C D TX TY stop RATIO AARRGGBB ...
// whose matrix maps the gradient square -1..1 onto the picture (x' = A x +
// C y + TX, y' = B x + D y + TY; a focal gradient's focus lies at F on the
// square's x axis, -1..1), or a bitmap
//   bitmap ID [clipped] [smooth] matrix A B C D TX TY
// whose matrix maps the bitmap's pixels onto the picture; any paint may end
// with cxform MR MG MB MA AR AG AB AA, a colour transform whose multipliers
// are 8.8 (256 keeps the channel) applied to its colours, stops or pixels.
// Both painters get the same fill outlines: split into y-monotone pieces
// rounded to sub-pixels, each quadratic given to cairo as its exact cubic.
// Strokes are drawn by cairo from the outline as described, a cut miter
// corner filled as the rasterizer cuts it, a hinted line's points and width
// moved onto the pixel grid as hinting moves them. cairo reads gradients at
// the pixel's top-left corner, as the rasterizer does, and bitmaps at its
// centre.

#include <cairo.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/player/render/raster/TestEdgeLists.h"
#include "tools/scene/ScenePictures.h"

namespace scene {

struct GroupLevel {
    uint16_t id;
    uint8_t mode;
};

// x' = a x + c y + tx, y' = b x + d y + ty.
struct Mapping {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

struct ColourTransform {
    // Red, green, blue, alpha.
    int32_t multipliers[4] = {256, 256, 256, 256};
    int32_t offsets[4] = {};
};

struct GradientStop {
    uint8_t ratio;
    uint32_t argb;
};

struct Paint {
    enum Kind : uint8_t { kColour, kGradient, kBitmap };
    enum GradientKind : uint8_t { kLinear, kRadial, kFocal };
    enum Spread : uint8_t { kPad, kReflect, kRepeat };

    Kind kind = kColour;
    // Straight colour of a colour paint.
    uint32_t argb = 0;
    GradientKind gradient = kLinear;
    Spread spread = kPad;
    bool linearRgb = false;
    double focus = 0;
    std::vector<GradientStop> stops;
    Mapping matrix;
    // Index into the scene's bitmaps.
    size_t bitmap = 0;
    bool clipped = false;
    bool smooth = false;
    std::optional<ColourTransform> transform;
};

struct StrokeStyle {
    enum Cap : uint8_t { kRoundCap, kNoCap, kSquareCap };
    enum Join : uint8_t { kRoundJoin, kBevelJoin, kMiterJoin };

    double width = 0;
    Cap cap = kRoundCap;
    Join join = kRoundJoin;
    double miterLimit = 3;
    bool hinting = false;
};

struct PathCommand {
    enum Op : uint8_t { kMove, kLine, kCurve, kClose };
    Op op;
    // Line and move: the point in 0, 1; curve: control then end point.
    double v[4];
};

struct Shape {
    // The groups the shape lies in, outermost first.
    std::vector<GroupLevel> groups;
    Paint paint;
    uint8_t rule = coreplayer::REdge::kNonZero;
    // Absent for a filled shape.
    std::optional<StrokeStyle> stroke;
    // The filled outline's segments, and the outline as described.
    std::vector<coreplayer::TestSegment> path;
    std::vector<PathCommand> commands;
};

struct Bitmap {
    int32_t id = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Straight ARGB words, rows from the top.
    std::vector<uint32_t> argb;
};

struct Scene {
    int32_t width = 0;
    int32_t height = 0;
    int32_t factor = 4;
    bool opaque = false;
    bool hasBackground = false;
    uint32_t background = 0xffffff;
    std::vector<Bitmap> bitmaps;
    std::vector<Shape> shapes;
    // Parsing state: the groups not yet ended.
    std::vector<GroupLevel> openGroups;
    uint16_t groupsMade = 0;
};

// The pixels a shape may touch: from x0, y0 up to, not including, x1, y1.
struct PixelBox {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// False with the line number and the reason.
bool parseScene(const std::string& text, Scene& scene, std::string& error);

// How cairo covers the pixels its shapes cross: with its own
// anti-aliasing, or as the rasterizer samples, unaliased at the factor times
// the size, half a sub-pixel lower, each pixel the average of its factor x
// factor samples, so that a thin line reaches the coverage the rasterizer's
// samples give it.
enum class CairoCoverage { kAntialiased, kSampledAtFactor };

// What the scan converter paints of the scene (strokes through the
// rasterizer's stroker, on a player of their own), and what cairo paints.
Picture paintOurs(const Scene& scene);
Picture paintCairo(const Scene& scene, CairoCoverage coverage = CairoCoverage::kAntialiased);

// cairo's operator for a group's blend mode.
cairo_operator_t judgedOperator(uint8_t mode);
// A straight ARGB word premultiplied, each colour channel rounded.
uint32_t premultiplied(uint32_t argb);

// Traces the pieces as one path, closing a contour where the next piece
// does not start at the last one's end: pieces closed one by one would add
// triangles that cancel out only under the even-odd rule.
void traceCairoPieces(cairo_t* cr, const std::vector<coreplayer::TestPiece>& pieces);

// The colour, after the paint's transform, of each of a gradient's 257
// ramp steps (ratio 0 to 256), as straight 0..255 channels red, green,
// blue, alpha; linear-RGB gradients interpolate in linear light.
std::vector<std::vector<double>> gradientSteps(const Paint& paint);
// The largest change of a channel from one ramp step to the next,
// premultiplied, rounded up: how far a pixel may sit from cairo's colour
// when it reads the ramp one step over. 0 for other paints.
int32_t rampStep(const Paint& paint);
// The pixels the shape's outline or stroke may touch, within the scene.
PixelBox shapeBox(const Scene& scene, const Shape& shape);

} // namespace scene
