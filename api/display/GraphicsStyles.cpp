// The fill and line natives of Graphics: solid, gradient and bitmap fills,
// line styles, and the shader fills that this platform does not draw.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "api/display/GraphicsObject.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "api/filters/shader/ShaderObject.h"
#include "api/geom/MatrixObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/GraphicsCommandList.h"
#include "player/display/SObject.h"
#include "player/geom/Matrix.h"
#include "player/geom/SaturatingRound.h"
#include "player/render/raster/shader/ShaderRunContext.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrNotAcceptedValue = 2008;

// Interned constant strings the option names are compared with.
constexpr int32_t kNoneName = 222;
constexpr int32_t kSquareName = 223;
constexpr int32_t kBevelName = 225;
constexpr int32_t kMiterName = 226;
constexpr int32_t kReflectName = 228;
constexpr int32_t kRepeatName = 229;
constexpr int32_t kLinearName = 230;
constexpr int32_t kRadialName = 231;
constexpr int32_t kLinearRgbName = 232;
constexpr int32_t kHorizontalName = 293;
constexpr int32_t kVerticalName = 294;

// Line style flags.
constexpr uint32_t kPixelHinting = 0x1;
constexpr uint32_t kScaleVerticalOnly = 0x2;
constexpr uint32_t kScaleHorizontalOnly = 0x4;
constexpr uint32_t kScaleNone = 0x6;
constexpr uint32_t kBevelJoints = 0x10;
constexpr uint32_t kMiterJoints = 0x20;
constexpr uint32_t kNoCaps = 0x140;
constexpr uint32_t kSquareCaps = 0x280;
// The miter limit of joints other than miter: 3 in 8.8 fixed point.
constexpr int32_t kDefaultMiterLimit = 768;

// Gradient flags.
constexpr uint32_t kLinearRgb = 0x200;
constexpr uint32_t kReflect = 0x800;
constexpr uint32_t kRepeat = 0x1000;

constexpr uint32_t kNoFillColor = 0xffffffff;
constexpr double kTwipsPerPixel = 20;
// A gradient square of +-16384 units spans +-2000 twips without a matrix.
constexpr double kDefaultGradientScale = 0.1220703125;

// A script string against one of the player's interned names.
bool isName(razuvez::String* value, int32_t nameIndex, razuvez::MethodEnv* env)
{
    return value && env->core()->internStringObject(value) ==
                        PlayerToplevel::from(env->toplevel())->playerCore()->constantString(nameIndex);
}

// The list's alpha: the fraction as a percentage in single precision, NaN as 0.
double alphaPercent(double alpha) { return std::isnan(alpha) ? 0 : static_cast<float>(alpha * 100); }

uint32_t scaleModeBits(razuvez::String* scaleMode, razuvez::MethodEnv* env)
{
    if (isName(scaleMode, kVerticalName, env))
        return kScaleVerticalOnly;
    if (isName(scaleMode, kHorizontalName, env))
        return kScaleHorizontalOnly;
    return isName(scaleMode, kNoneName, env) ? kScaleNone : 0;
}

uint32_t capBits(razuvez::String* caps, razuvez::MethodEnv* env)
{
    if (isName(caps, kNoneName, env))
        return kNoCaps;
    return isName(caps, kSquareName, env) ? kSquareCaps : 0;
}

uint32_t jointBits(razuvez::String* joints, razuvez::MethodEnv* env)
{
    if (isName(joints, kBevelName, env))
        return kBevelJoints;
    return isName(joints, kMiterName, env) ? kMiterJoints : 0;
}

// 8.8 fixed point, truncated; the list holds it to its own range.
int32_t miterLimitFixed(double limit)
{
    if (std::isnan(limit))
        return 0;
    return static_cast<int32_t>(std::clamp(limit * 256, double(std::numeric_limits<int32_t>::min()),
                                           double(std::numeric_limits<int32_t>::max())));
}

// Twips of a translation, truncated toward zero and held to the 32-bit range.
int32_t truncatedTwips(double pixels)
{
    if (std::isnan(pixels))
        return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(pixels * 20), double(std::numeric_limits<int32_t>::min()),
                                           double(std::numeric_limits<int32_t>::max())));
}

uint32_t spreadBits(razuvez::String* spreadMethod, razuvez::MethodEnv* env)
{
    if (isName(spreadMethod, kReflectName, env))
        return kReflect;
    return isName(spreadMethod, kRepeatName, env) ? kRepeat : 0;
}

// Nine bits of two's complement: -255 is stored as 257.
uint32_t focalBits(double ratio)
{
    const double rounded = std::isnan(ratio) ? 0 : std::clamp(std::nearbyint(ratio * 255), -255.0, 255.0);
    return static_cast<uint32_t>(static_cast<int32_t>(rounded)) & GraphicsCommandList::kFocalBits;
}

// A given Matrix in the player's form, its translation in twips; without
// one the default scale in the form of the owner: the player's on a
// display list, fixed point off one.
MATRIX gradientMatrix(const MatrixObject* matrix, SObject* node)
{
    CorePlayer* player = node->player();
    MATRIX out;
    if (!matrix) {
        MATRIX::setIdentity(out, node->getTargetDisplayList() ? player : nullptr);
        MATRIX::setFromDoubles(out, 0, 0, kDefaultGradientScale, 0, 0, kDefaultGradientScale);
        return out;
    }
    const MatrixObject::Values given = matrix->values();
    MATRIX::setIdentity(out, player);
    MATRIX::setFromDoubles(out, truncatedTwips(given.tx), truncatedTwips(given.ty), given.a, given.b, given.c, given.d);
    return out;
}

// Bitmap pixels to twips, in the form of the owner as for gradients: a
// given Matrix scaled by 20, its translation truncated toward zero; without
// one, 20 twips a pixel.
MATRIX bitmapMatrix(const MatrixObject* matrix, SObject* node)
{
    MATRIX out;
    MATRIX::setIdentity(out, node->getTargetDisplayList() ? node->player() : nullptr);
    if (!matrix) {
        MATRIX::setFromDoubles(out, 0, 0, kTwipsPerPixel, 0, 0, kTwipsPerPixel);
        return out;
    }
    const MatrixObject::Values given = matrix->values();
    MATRIX::setFromDoubles(out, truncatedTwips(given.tx), truncatedTwips(given.ty), given.a * kTwipsPerPixel,
                           given.b * kTwipsPerPixel, given.c * kTwipsPerPixel, given.d * kTwipsPerPixel);
    return out;
}

// The stops as the list takes them; a ratio beyond 255 stays beyond it, so
// that the list drops the gradient.
struct GradientStops {
    int32_t count = 0;
    uint32_t colors[GradientRamp::kMaxStops] = {};
    double alphaPercents[GradientRamp::kMaxStops] = {};
    int32_t ratios[GradientRamp::kMaxStops] = {};
};

void readStops(GradientStops& stops, razuvez::ArrayObject* colors, razuvez::ArrayObject* alphas,
               razuvez::ArrayObject* ratios, razuvez::VmCore* core)
{
    stops.count = static_cast<int32_t>(std::min<uint32_t>(colors->getLength(), GradientRamp::kMaxStops));
    for (int32_t i = 0; i < stops.count; ++i) {
        const auto at = static_cast<uint32_t>(i);
        stops.colors[i] = core->convertToUint32(colors->getByIndex(at));
        stops.alphaPercents[i] = alphas ? static_cast<float>(core->convertToNumber(alphas->getByIndex(at)) * 100) : 100;
        stops.ratios[i] = ratios ? static_cast<int32_t>(std::min<uint32_t>(core->convertToUint32(ratios->getByIndex(at)), 256))
                                 : i * 255 / std::max(stops.count - 1, 1);
    }
}

} // namespace

void GraphicsObject::beginFill(GraphicsObject* self, uint32_t color, double alpha, razuvez::MethodEnv*)
{
    GraphicsCommandList* list = self->ensureDrawing();
    if (!list)
        return;
    const bool noFill = color == kNoFillColor;
    list->appendFill(self->ownerNode(), static_cast<int32_t>(noFill ? 0xffffff : color), noFill, alphaPercent(alpha));
}

void GraphicsObject::endFill(GraphicsObject* self, razuvez::MethodEnv*)
{
    if (GraphicsCommandList* list = self->ensureDrawing())
        list->appendEndFill(self->ownerNode());
}

void GraphicsObject::lineStyle(GraphicsObject* self, double thickness, uint32_t color, double alpha,
                               bool pixelHinting, razuvez::String* scaleMode, razuvez::String* caps,
                               razuvez::String* joints, double miterLimit, razuvez::MethodEnv* env)
{
    const bool noLine = std::isnan(thickness);
    const uint32_t joint = jointBits(joints, env);
    const uint32_t flags = (pixelHinting ? kPixelHinting : 0) | scaleModeBits(scaleMode, env) | capBits(caps, env) | joint;
    const int32_t miter = joint == kMiterJoints ? miterLimitFixed(miterLimit) : kDefaultMiterLimit;
    GraphicsCommandList* list = self->ensureDrawing();
    if (!list)
        return;
    // Whole pixels, ties to even: 0.5 draws a hairline.
    const double pixels = noLine ? 0 : std::nearbyint(thickness);
    list->appendLineStyle(self->ownerNode(), pixels, color, noLine, flags, miter, alphaPercent(alpha));
}

void GraphicsObject::beginGradientFill(GraphicsObject* self, razuvez::String* type, razuvez::ArrayObject* colors,
                                       razuvez::ArrayObject* alphas, razuvez::ArrayObject* ratios,
                                       MatrixObject* matrix, razuvez::String* spreadMethod,
                                       razuvez::String* interpolationMethod, double focalPointRatio,
                                       razuvez::MethodEnv* env)
{
    gradient(self, type, colors, alphas, ratios, matrix, spreadMethod, interpolationMethod, focalPointRatio, false, env);
}

void GraphicsObject::lineGradientStyle(GraphicsObject* self, razuvez::String* type, razuvez::ArrayObject* colors,
                                       razuvez::ArrayObject* alphas, razuvez::ArrayObject* ratios,
                                       MatrixObject* matrix, razuvez::String* spreadMethod,
                                       razuvez::String* interpolationMethod, double focalPointRatio,
                                       razuvez::MethodEnv* env)
{
    gradient(self, type, colors, alphas, ratios, matrix, spreadMethod, interpolationMethod, focalPointRatio, true, env);
}

// Arrays of unequal lengths append nothing and raise nothing.
void GraphicsObject::gradient(GraphicsObject* self, razuvez::String* type, razuvez::ArrayObject* colors,
                              razuvez::ArrayObject* alphas, razuvez::ArrayObject* ratios, MatrixObject* matrix,
                              razuvez::String* spreadMethod, razuvez::String* interpolationMethod,
                              double focalPointRatio, bool lineFill, razuvez::MethodEnv* env)
{
    requireArgument(type, "type", env);
    requireArgument(colors, "colors", env);
    uint32_t flags = spreadBits(spreadMethod, env) | (isName(interpolationMethod, kLinearRgbName, env) ? kLinearRgb : 0);
    const bool linear = isName(type, kLinearName, env);
    if (isName(type, kRadialName, env))
        flags |= focalBits(focalPointRatio);
    else if (!linear)
        env->toplevel()->throwArgumentErrorCString(kErrNotAcceptedValue, "type");
    const uint32_t count = colors->getLength();
    if ((alphas && alphas->getLength() != count) || (ratios && ratios->getLength() != count))
        return;
    SObject* node = self->ownerNode();
    if (!node)
        return;
    const MATRIX placed = gradientMatrix(matrix, node);
    GradientStops stops;
    readStops(stops, colors, alphas, ratios, env->core());
    // Reading the stops may have run script code that took the owner's node.
    if (GraphicsCommandList* list = self->ensureDrawing())
        list->appendGradientFill(self->ownerNode(), linear, stops.count, stops.colors, stops.alphaPercents,
                                 stops.ratios, placed, flags, lineFill);
}

void GraphicsObject::beginBitmapFill(GraphicsObject* self, BitmapDataObject* bitmap, MatrixObject* matrix,
                                     bool repeat, bool smooth, razuvez::MethodEnv* env)
{
    bitmapFill(self, bitmap, matrix, repeat, smooth, false, env);
}

void GraphicsObject::lineBitmapStyle(GraphicsObject* self, BitmapDataObject* bitmap, MatrixObject* matrix,
                                     bool repeat, bool smooth, razuvez::MethodEnv* env)
{
    bitmapFill(self, bitmap, matrix, repeat, smooth, true, env);
}

void GraphicsObject::bitmapFill(GraphicsObject* self, BitmapDataObject* bitmap, MatrixObject* matrix, bool repeat,
                                bool smooth, bool lineFill, razuvez::MethodEnv* env)
{
    requireArgument(bitmap, "bitmap", env);
    BitmapDataCore& pixels = bitmap->validCore(env);
    SObject* node = self->ownerNode();
    if (!node)
        return;
    const MATRIX placed = bitmapMatrix(matrix, node);
    if (GraphicsCommandList* list = self->ensureDrawing())
        list->appendBitmapFill(node, pixels, placed, !repeat, smooth, lineFill);
}

// This player reads no byte code, so no shader gives a fill program and the
// call does nothing, whatever its arguments; only a test's supplier gives
// one, and then the fill is drawn through it as a bitmap fill's pixels are.
void GraphicsObject::beginShaderFill(GraphicsObject* self, razuvez::Atom shader, MatrixObject* matrix,
                                     razuvez::MethodEnv* env)
{
    SObject* node = self->ownerNode();
    if (!node)
        return;
    std::unique_ptr<ShaderRunContext> program =
        ShaderRunContext::create(ShaderObject::buildProgramOf(shader, ShaderUse::kFill, env->toplevel()).program, true);
    if (!program)
        return;
    if (GraphicsCommandList* list = self->ensureDrawing())
        list->appendShaderFill(node, std::move(program), bitmapMatrix(matrix, node));
}

void GraphicsObject::lineShaderStyle(GraphicsObject*, razuvez::Atom, MatrixObject*, razuvez::MethodEnv*) {}

} // namespace coreplayer::api
