// The bindings of zephyl.media::Camera: its script defines the class, whose
// members are all its native part's.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/media/CameraObject.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Camera = CameraObject;

// Three lists tie the script class to this code. The first pairs a method id with a static
// function of CameraObject, so a script that reads width runs Camera::width through the id ending
// in width_get. No entry is a property setter: mode, quality, motion level, loopback and key frame
// interval change through set methods. The second list gives the script, class and instance
// initialisers, which need no function of CameraObject. The last makes new objects through
// Camera::createInstance. A new native needs its own entry here, with the id and the function
// matched by hand, as the ids ending in _get show.
const ApiBindings kCameraBindings{
    {
        native<&Camera::getCamera>(methods::zephyl_media_Camera_static_getCamera),
        native<&Camera::names>(methods::zephyl_media_Camera_static_names_get),
        native<&Camera::isSupported>(methods::zephyl_media_Camera_static_isSupported_get),
        native<&Camera::permissionStatus>(methods::zephyl_media_Camera_static_permissionStatus_get),
        native<&Camera::scanHardware>(methods::zephyl_media_Camera_static__scanHardware),
        native<&Camera::activityLevel>(methods::zephyl_media_Camera_activityLevel_get),
        native<&Camera::bandwidth>(methods::zephyl_media_Camera_bandwidth_get),
        native<&Camera::currentFPS>(methods::zephyl_media_Camera_currentFPS_get),
        native<&Camera::fps>(methods::zephyl_media_Camera_fps_get),
        native<&Camera::height>(methods::zephyl_media_Camera_height_get),
        native<&Camera::index>(methods::zephyl_media_Camera_index_get),
        native<&Camera::keyFrameInterval>(methods::zephyl_media_Camera_keyFrameInterval_get),
        native<&Camera::loopback>(methods::zephyl_media_Camera_loopback_get),
        native<&Camera::motionLevel>(methods::zephyl_media_Camera_motionLevel_get),
        native<&Camera::motionTimeout>(methods::zephyl_media_Camera_motionTimeout_get),
        native<&Camera::muted>(methods::zephyl_media_Camera_muted_get),
        native<&Camera::name>(methods::zephyl_media_Camera_name_get),
        native<&Camera::position>(methods::zephyl_media_Camera_position_get),
        native<&Camera::quality>(methods::zephyl_media_Camera_quality_get),
        native<&Camera::width>(methods::zephyl_media_Camera_width_get),
        native<&Camera::setCursor>(methods::zephyl_media_Camera_setCursor),
        native<&Camera::setKeyFrameInterval>(methods::zephyl_media_Camera_setKeyFrameInterval),
        native<&Camera::setLoopback>(methods::zephyl_media_Camera_setLoopback),
        native<&Camera::setMode>(methods::zephyl_media_Camera_setMode),
        native<&Camera::setMotionLevel>(methods::zephyl_media_Camera_setMotionLevel),
        native<&Camera::setQuality>(methods::zephyl_media_Camera_setQuality),
        native<&Camera::drawToBitmapData>(methods::zephyl_media_Camera_drawToBitmapData),
        native<&Camera::copyToByteArray>(methods::zephyl_media_Camera_copyToByteArray),
        native<&Camera::copyToVector>(methods::zephyl_media_Camera_copyToVector),
        native<&Camera::requestPermission>(methods::zephyl_media_Camera_requestPermission),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_media_Camera>>(methods::Camera_as_init),
        compiled<&emptyClassInit>(methods::zephyl_media_Camera_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_media_Camera_iinit),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&Camera::createInstance>, razuvez::ClassClosure,
                                       Camera>(classes::zephyl_media_Camera),
    }};

} // namespace

} // namespace coreplayer::api
