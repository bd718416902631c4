/*
 * Turns a loosely typed script argument into bitmap pixels in two steps: a Bitmap is first
 * replaced by the BitmapData it shows, then the result must be a BitmapData whose core has a valid
 * surface. Failures in either step raise the same error, so a caller that gets a pointer back need
 * not test it for null.
 */
#include "api/display/graphics/BitmapDataArgument.h"

#include "api/ApiIndices.h"
#include "api/display/BitmapObject.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrIncorrectType = 2005;

[[noreturn]] void throwNotBitmapData(razuvez::Toplevel* toplevel)
{
    razuvez::VmCore* core = toplevel->core();
    toplevel->throwArgumentErrorArgs(kErrIncorrectType, core->internInt(0),
                                     core->newStringLatin1CString("BitmapData"));
}

} // namespace

BitmapDataCore* bitmapDataArgument(razuvez::Toplevel* toplevel, razuvez::Atom value)
{
    if (isApiInstance(value, classes::zephyl_display_Bitmap, toplevel)) {
        BitmapDataObject* shown = static_cast<BitmapObject*>(razuvez::atomObject(value))->bitmapData();
        // A Bitmap that shows nothing becomes null and is refused by the type test below.
        value = shown ? shown->toAtom() : razuvez::nullObjectAtom;
    }
    if (!isApiInstance(value, classes::zephyl_display_BitmapData, toplevel))
        throwNotBitmapData(toplevel);
    BitmapDataCore* core = static_cast<BitmapDataObject*>(razuvez::atomObject(value))->core();
    // The type alone is not enough, since a BitmapData can be without a core or have one with no
    // valid surface.
    if (!core || !core->hasValidSurface())
        throwNotBitmapData(toplevel);
    return core;
}

} // namespace coreplayer::api
