// The bindings of zephyl.media::Video: its script defines the class, and its
// constructor runs DisplayObject's, then the native ctor with the size.

#include "api/ApiIndices.h"
#include "api/display/VideoObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;
using razuvez::builtin::native;

// The script constructor of Video. Width and height reach the native ctor unchanged, so the zeros
// that mean a default size are dealt with there.
razuvez::Atom videoInstanceInit(razuvez::VmObject* self, int32_t width, int32_t height, razuvez::MethodEnv* env)
{
    // The base constructor has to run before the native ctor, which asks for the display node and
    // creates one only if there is none.
    constructSuper(env, self->toAtom(), {});
    VideoObject::ctor(static_cast<VideoObject*>(self), width, height, env);
    return razuvez::undefinedAtom;
}

// Natives and compiled bodies are keyed by method index, and the class by class index. The
// functions are static members that take the object first and the method environment last. The
// class row makes VideoObject::createInstance the factory, and that is what makes the cast in
// videoInstanceInit hold. A native added to VideoObject is reached from script only through a row
// with its own index.
const ApiBindings kVideoBindings{
    {
        native<&VideoObject::ctor>(methods::zephyl_media_Video_private_ctor),
        native<&VideoObject::getDeblocking>(methods::zephyl_media_Video_deblocking_get),
        native<&VideoObject::setDeblocking>(methods::zephyl_media_Video_deblocking_set),
        native<&VideoObject::getSmoothing>(methods::zephyl_media_Video_smoothing_get),
        native<&VideoObject::setSmoothing>(methods::zephyl_media_Video_smoothing_set),
        native<&VideoObject::getVideoWidth>(methods::zephyl_media_Video_videoWidth_get),
        native<&VideoObject::getVideoHeight>(methods::zephyl_media_Video_videoHeight_get),
        native<&VideoObject::clear>(methods::zephyl_media_Video_clear),
        native<&VideoObject::attachNetStream>(methods::zephyl_media_Video_attachNetStream),
        native<&VideoObject::attachCamera>(methods::zephyl_media_Video_attachCamera),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_media_Video>>(methods::Video_as_init),
        compiled<&emptyClassInit>(methods::zephyl_media_Video_cinit),
        compiled<&videoInstanceInit>(methods::zephyl_media_Video_iinit),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&VideoObject::createInstance>, razuvez::ClassClosure,
                                       VideoObject>(classes::zephyl_media_Video),
    }};

} // namespace

} // namespace coreplayer::api
