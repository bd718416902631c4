// The bindings of zephyl.media::StageVideo: its script defines the class,
// whose constructor only runs EventDispatcher's; the members are native.

#include "api/ApiIndices.h"
#include "api/display/StageVideoObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;
using razuvez::builtin::native;

const ApiBindings kStageVideoBindings{
    {
        native<&StageVideoObject::attachNetStream>(methods::zephyl_media_StageVideo_attachNetStream),
        native<&StageVideoObject::attachCamera>(methods::zephyl_media_StageVideo_attachCamera),
        native<&StageVideoObject::getViewPort>(methods::zephyl_media_StageVideo_viewPort_get),
        native<&StageVideoObject::setViewPort>(methods::zephyl_media_StageVideo_viewPort_set),
        native<&StageVideoObject::getPan>(methods::zephyl_media_StageVideo_pan_get),
        native<&StageVideoObject::setPan>(methods::zephyl_media_StageVideo_pan_set),
        native<&StageVideoObject::getZoom>(methods::zephyl_media_StageVideo_zoom_get),
        native<&StageVideoObject::setZoom>(methods::zephyl_media_StageVideo_zoom_set),
        native<&StageVideoObject::getDepth>(methods::zephyl_media_StageVideo_depth_get),
        native<&StageVideoObject::setDepth>(methods::zephyl_media_StageVideo_depth_set),
        native<&StageVideoObject::getVideoWidth>(methods::zephyl_media_StageVideo_videoWidth_get),
        native<&StageVideoObject::getVideoHeight>(methods::zephyl_media_StageVideo_videoHeight_get),
        native<&StageVideoObject::getColorSpaces>(methods::zephyl_media_StageVideo_colorSpaces_get),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_media_StageVideo>>(methods::StageVideo_as_init),
        compiled<&emptyClassInit>(methods::zephyl_media_StageVideo_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_media_StageVideo_iinit),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&StageVideoObject::createInstance>,
                                       razuvez::ClassClosure, StageVideoObject>(classes::zephyl_media_StageVideo),
    }};

} // namespace

} // namespace coreplayer::api
