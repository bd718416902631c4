// BitmapData.draw and drawWithQuality: a bitmap's pixels or a display
// object's subtree painted over this bitmap, under a matrix, a colour
// transform and a clip, at the stage's anti-aliasing or a quality named by
// the caller. Drawing content of another origin is refused unless that
// origin lets the caller read it.

#include <cstring>
#include <iterator>

#include "api/ApiIndices.h"
#include "api/display/DisplayObjectObject.h"
#include "api/display/graphics/BitmapDataArgument.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "api/display/graphics/BitmapDataPixels.h"
#include "api/geom/ColorTransformObject.h"
#include "api/geom/MatrixObject.h"
#include "api/geom/RectangleObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/display/DisplayList.h"
#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"
#include "player/net/security/SecurityContext.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using namespace bitmap_pixels;

constexpr int32_t kErrInvalidParameter = 2004;
constexpr int32_t kErrWrongType = 2005;
constexpr int32_t kErrNotAcceptedValue = 2008;
// The blend mode code of "normal", which a draw without a mode uses.
constexpr int32_t kNormalBlend = 1;
// The display list's own anti-aliasing.
constexpr int32_t kListQuality = -1;
// Smoothing bits handed to the core: smooth bitmaps, and average them
// when drawn smaller ("best").
constexpr uint32_t kSmoothBits = 1;
constexpr uint32_t kBestBits = 4;

// One row of the quality table. The factor is the anti-aliasing passed to the core, linearLight
// counts only for display object sources, and best adds a smoothing bit.
struct NamedQuality {
    const char* name;
    int32_t factor;
    bool linearLight;
    bool best;
};

// "best" has the same factor as "high", 4, and differs only in the smoothing bit it adds. The
// linear rows repeat the factors 8 and 16 with linearLight set.
constexpr NamedQuality kQualities[] = {
    {"low", 1, false, false},        {"medium", 2, false, false},      {"high", 4, false, false},
    {"8x8", 8, false, false},        {"16x16", 16, false, false},      {"8x8linear", 8, true, false},
    {"16x16linear", 16, true, false}, {"best", 4, false, true},
};

// The defaults are what a draw without a named quality uses.
struct DrawSettings {
    int32_t quality = kListQuality;
    bool linearLight = false;
    uint32_t smoothing = 0;
};

// Both sides are interned, so comparing pointers compares the text. The match is exact, so "High"
// finds nothing and yields null.
const NamedQuality* qualityNamed(razuvez::String* name, razuvez::VmCore* core)
{
    razuvez::String* interned = core->internStringObject(name);
    for (const NamedQuality& quality : kQualities) {
        if (interned == core->internCString(quality.name))
            return &quality;
    }
    return nullptr;
}

[[noreturn]] void throwWrongType(razuvez::MethodEnv* env, const char* type)
{
    razuvez::VmCore* core = env->core();
    env->toplevel()->throwArgumentErrorArgs(kErrWrongType, core->internInt(0), core->newStringLatin1CString(type));
}

// Gives an empty string for a missing context or a missing text, so the error message gets a
// usable string in either case.
const char* urlOf(const SecurityContext* context)
{
    const char* text = context ? context->url().url().text() : nullptr;
    return text ? text : "";
}

// The shared body of draw and drawWithQuality. The target, the source type and the blend mode are
// all checked before the core is asked to draw, so a bad argument leaves the pixels as they were.
// The operation name is used only in the security error.
void drawInto(BitmapDataObject* self, razuvez::Atom source, MatrixObject* matrix, ColorTransformObject* colorTransform,
              razuvez::String* blendMode, RectangleObject* clipRect, DrawSettings settings, bool namedQuality,
              const char* operation, razuvez::MethodEnv* env)
{
    BitmapDataCore& core = self->writableCore(env);
    razuvez::Toplevel* toplevel = env->toplevel();
    BitmapDataCore* bitmap = nullptr;
    DisplayObjectObject* object = nullptr;
    // BitmapData is tested first and goes through bitmapDataArgument, which also insists on a
    // valid surface. A Bitmap is not a BitmapData, so it takes the display object path and is
    // drawn through its node.
    if (isApiInstance(source, classes::zephyl_display_BitmapData, toplevel))
        bitmap = bitmapDataArgument(toplevel, source);
    else if (isApiInstance(source, classes::zephyl_display_DisplayObject, toplevel))
        object = static_cast<DisplayObjectObject*>(razuvez::atomObject(source));
    else
        throwWrongType(env, "IBitmapDrawable");
    CorePlayer& player = playerOf(env);
    MATRIX placed;
    // Identity stands unless the caller passed a matrix, so a source without one is drawn unscaled
    // at the origin.
    MATRIX::setIdentity(placed, &player);
    if (matrix)
        placed = matrix->toNative(&player);
    const ColorTransform colour = colorTransform ? colorTransform->toNative() : ColorTransform{};
    const int32_t blend = blendMode ? DisplayObjectObject::blendModeCode(env->core(), blendMode) : kNormalBlend;
    // A negative code marks a name that is not a blend mode. A null name never gets here as an
    // error, because it already became kNormalBlend.
    if (blend < 0)
        toplevel->throwArgumentErrorCString(kErrNotAcceptedValue, "blendMode");
    // Without a clip rectangle the whole target is open to the drawing.
    const SRECT clip = clipRect ? clipRect->toIntegerRect() : wholeBitmap(core);
    if (bitmap) {
        // A bitmap source needs a real factor, so without a named quality the main display list is
        // asked for its own. The display object path hands on kListQuality instead and leaves that
        // choice to the core.
        const int32_t factor = namedQuality ? settings.quality
                                            : DisplayList::getAntialiasFactor(player.mainDisplayList(), &player);
        // Only the smoothing bit is let through: "best" with smoothing on arrives as 5 and is
        // passed as 1.
        core.drawBitmapData(*bitmap, placed, colour, blend, clip, settings.smoothing & kSmoothBits, factor);
        return;
    }
    SObject* node = object->displayNode();
    // A display object without a node has nothing to draw, and the call ends without an error.
    if (!node)
        return;
    SecurityContext* requester = PlayerToplevel::from(toplevel)->currentSecurityContext();
    BitmapDataCore::DrawRefusal refusal;
    // The core compares the caller's security context with the content and fills in refusal when
    // it declines. The script error is then raised from that record, with the caller's own URL
    // beside the refusing one.
    if (core.drawDisplayObject(requester, *node, placed, colour, blend, clip, refusal, settings.quality,
                               settings.smoothing, settings.linearLight) == BitmapDataCore::kDrawRefused)
        PlayerToplevel::from(toplevel)->throwSecurityError(refusal.code, operation, urlOf(requester),
                                                           refusal.url);
}

} // namespace

void BitmapDataObject::draw(BitmapDataObject* self, razuvez::Atom source, MatrixObject* matrix,
                            ColorTransformObject* colorTransform, razuvez::String* blendMode, RectangleObject* clipRect,
                            bool smoothing, razuvez::MethodEnv* env)
{
    DrawSettings settings;
    settings.smoothing = smoothing ? kSmoothBits : 0;
    // The quality stays at kListQuality, and false tells drawInto that no name was given.
    drawInto(self, source, matrix, colorTransform, blendMode, clipRect, settings, false, "BitmapData.draw", env);
}

void BitmapDataObject::drawWithQuality(BitmapDataObject* self, razuvez::Atom source, MatrixObject* matrix,
                                       ColorTransformObject* colorTransform, razuvez::String* blendMode,
                                       RectangleObject* clipRect, bool smoothing, razuvez::String* quality,
                                       razuvez::MethodEnv* env)
{
    DrawSettings settings;
    settings.smoothing = smoothing ? kSmoothBits : 0;
    // A null quality keeps the defaults, so the call draws just as draw does. Only a name that is
    // given but unknown is an error.
    if (quality) {
        const NamedQuality* named = qualityNamed(quality, env->core());
        if (!named)
            env->toplevel()->throwArgumentError(kErrInvalidParameter);
        settings.quality = named->factor;
        settings.linearLight = named->linearLight;
        // The bit is added to the caller's choice: "best" gives 5 with smoothing on and 4 with it
        // off.
        if (named->best)
            settings.smoothing |= kBestBits;
    }
    // namedQuality is passed separately from the settings because the bitmap path needs to know
    // whether a name was given.
    drawInto(self, source, matrix, colorTransform, blendMode, clipRect, settings, quality != nullptr,
             "BitmapData.drawWithQuality", env);
}

} // namespace coreplayer::api
