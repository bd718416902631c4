// The bindings of zephyl.display::Bitmap: its script defines the class, and
// its constructor runs DisplayObject's, then shows the bitmap its node or
// class stands for, then the native ctor with the script's arguments.

#include "api/ApiIndices.h"
#include "api/display/BitmapObject.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;
using razuvez::builtin::native;

// The order of the three steps matters. The base constructor runs before the bitmap part, and
// bindBitmapNode runs before ctor because ctor looks at the field it fills. For a class linked to
// a bitmap symbol and constructed with a null bitmapData, bindBitmapNode shows the symbol, and
// ctor then keeps it and sets only snapping and smoothing.
razuvez::Atom bitmapInstanceInit(razuvez::VmObject* self, BitmapDataObject* bitmapData, razuvez::String* pixelSnapping,
                                 bool smoothing, razuvez::MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    // The cast holds because the class binding below makes instances through
    // BitmapObject::createInstance.
    auto* bitmap = static_cast<BitmapObject*>(self);
    bitmap->bindBitmapNode(env);
    BitmapObject::ctor(bitmap, bitmapData, pixelSnapping, smoothing, env);
    return razuvez::undefinedAtom;
}

// Three lists: native methods, compiled script methods and the class with its instance factory.
// The private ctor is listed as a native although bitmapInstanceInit calls it directly.
const ApiBindings kBitmapBindings{
    {
        native<&BitmapObject::ctor>(methods::zephyl_display_Bitmap_private_ctor),
        native<&BitmapObject::getBitmapData>(methods::zephyl_display_Bitmap_bitmapData_get),
        native<&BitmapObject::setBitmapDataProperty>(methods::zephyl_display_Bitmap_bitmapData_set),
        native<&BitmapObject::getPixelSnapping>(methods::zephyl_display_Bitmap_pixelSnapping_get),
        native<&BitmapObject::setPixelSnapping>(methods::zephyl_display_Bitmap_pixelSnapping_set),
        native<&BitmapObject::getSmoothing>(methods::zephyl_display_Bitmap_smoothing_get),
        native<&BitmapObject::setSmoothing>(methods::zephyl_display_Bitmap_smoothing_set),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_display_Bitmap>>(methods::Bitmap_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_Bitmap_cinit),
        compiled<&bitmapInstanceInit>(methods::zephyl_display_Bitmap_iinit),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&BitmapObject::createInstance>,
                                       razuvez::ClassClosure, BitmapObject>(classes::zephyl_display_Bitmap),
    }};

} // namespace

} // namespace coreplayer::api
