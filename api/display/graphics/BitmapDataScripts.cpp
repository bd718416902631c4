// The script half of BitmapData: the class, its constructor (Object's,
// then the native one with the four arguments), the compiled rect getter,
// and the registration of the natives.

#include "api/ApiIndices.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "api/geom/RectangleObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

Atom bitmapDataInstanceInit(razuvez::VmObject* self, int32_t width, int32_t height, bool transparent,
                            uint32_t fillColor, razuvez::MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    BitmapDataObject::ctor(static_cast<BitmapDataObject*>(self), width, height, transparent, fillColor, env);
    return razuvez::undefinedAtom;
}

// Through the getters of the object's own class, which a subclass may
// override.
Atom bitmapDataRect(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const double width = frame.toNumber(frame.getProperty(frame.publicName("width"), self->toAtom()));
    const double height = frame.toNumber(frame.getProperty(frame.publicName("height"), self->toAtom()));
    return RectangleObject::construct(frame, 0, 0, width, height);
}

const ApiBindings kBitmapDataBindings{
    {
        native<&BitmapDataObject::ctor>(methods::zephyl_display_BitmapData_private_ctor),
        native<&BitmapDataObject::clone>(methods::zephyl_display_BitmapData_clone),
        native<&BitmapDataObject::getWidth>(methods::zephyl_display_BitmapData_width_get),
        native<&BitmapDataObject::getHeight>(methods::zephyl_display_BitmapData_height_get),
        native<&BitmapDataObject::getTransparent>(methods::zephyl_display_BitmapData_transparent_get),
        native<&BitmapDataObject::getPixel>(methods::zephyl_display_BitmapData_getPixel),
        native<&BitmapDataObject::getPixel32>(methods::zephyl_display_BitmapData_getPixel32),
        native<&BitmapDataObject::setPixel>(methods::zephyl_display_BitmapData_setPixel),
        native<&BitmapDataObject::setPixel32>(methods::zephyl_display_BitmapData_setPixel32),
        native<&BitmapDataObject::getPixels>(methods::zephyl_display_BitmapData_getPixels),
        native<&BitmapDataObject::copyPixelsToByteArray>(methods::zephyl_display_BitmapData_copyPixelsToByteArray),
        native<&BitmapDataObject::setPixels>(methods::zephyl_display_BitmapData_setPixels),
        native<&BitmapDataObject::getVector>(methods::zephyl_display_BitmapData_getVector),
        native<&BitmapDataObject::setVector>(methods::zephyl_display_BitmapData_setVector),
        native<&BitmapDataObject::fillRect>(methods::zephyl_display_BitmapData_fillRect),
        native<&BitmapDataObject::floodFill>(methods::zephyl_display_BitmapData_floodFill),
        native<&BitmapDataObject::noise>(methods::zephyl_display_BitmapData_noise),
        native<&BitmapDataObject::perlinNoise>(methods::zephyl_display_BitmapData_perlinNoise),
        native<&BitmapDataObject::scroll>(methods::zephyl_display_BitmapData_scroll),
        native<&BitmapDataObject::colorTransform>(methods::zephyl_display_BitmapData_colorTransform),
        native<&BitmapDataObject::lock>(methods::zephyl_display_BitmapData_lock),
        native<&BitmapDataObject::unlock>(methods::zephyl_display_BitmapData_unlock),
        native<&BitmapDataObject::dispose>(methods::zephyl_display_BitmapData_dispose),
        native<&BitmapDataObject::copyPixels>(methods::zephyl_display_BitmapData_copyPixels),
        native<&BitmapDataObject::copyChannel>(methods::zephyl_display_BitmapData_copyChannel),
        native<&BitmapDataObject::merge>(methods::zephyl_display_BitmapData_merge),
        native<&BitmapDataObject::paletteMap>(methods::zephyl_display_BitmapData_paletteMap),
        native<&BitmapDataObject::pixelDissolve>(methods::zephyl_display_BitmapData_pixelDissolve),
        native<&BitmapDataObject::threshold>(methods::zephyl_display_BitmapData_threshold),
        native<&BitmapDataObject::applyFilter>(methods::zephyl_display_BitmapData_applyFilter),
        native<&BitmapDataObject::generateFilterRect>(methods::zephyl_display_BitmapData_generateFilterRect),
        native<&BitmapDataObject::hitTest>(methods::zephyl_display_BitmapData_hitTest),
        native<&BitmapDataObject::draw>(methods::zephyl_display_BitmapData_draw),
        native<&BitmapDataObject::drawWithQuality>(methods::zephyl_display_BitmapData_drawWithQuality),
        native<&BitmapDataObject::compare>(methods::zephyl_display_BitmapData_compare),
        native<&BitmapDataObject::getColorBoundsRect>(methods::zephyl_display_BitmapData_getColorBoundsRect),
        native<&BitmapDataObject::histogram>(methods::zephyl_display_BitmapData_histogram),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_display_BitmapData>>(methods::BitmapData_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_BitmapData_cinit),
        compiled<&bitmapDataInstanceInit>(methods::zephyl_display_BitmapData_iinit),
        compiled<&bitmapDataRect>(methods::zephyl_display_BitmapData_rect_get),
    },
    {
        classBinding<&createClassWithInstances<&BitmapDataObject::createInstance>, razuvez::ClassClosure,
                     BitmapDataObject>(classes::zephyl_display_BitmapData),
    }};

} // namespace

} // namespace coreplayer::api
