#pragma once

// The native part of a script Camera: a link to the older engine's Camera
// object of the player's camera instance, through which every member finds
// its instance and device, and the script object that instance tells its
// events to. A Camera not made by getCamera, or whose instance went,
// answers 0, false or null and ignores its setters.

#include <cstdint>
#include <vector>

#include "api/events/EventDispatcherObject.h"
#include "player/media/camera/CameraInstance.h"

namespace razuvez {
class ArrayObject;
class ByteArrayObject;
class ClassClosure;
class MethodEnv;
class String;
class UIntVectorObject;
} // namespace razuvez

namespace coreplayer {
class CoreCamera;
class ScriptObject;
} // namespace coreplayer

namespace coreplayer::api {

class BitmapDataObject;
class RectangleObject;

class CameraObject final : public EventDispatcherObject, public CameraScriptEvents {
public:
    CameraObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~CameraObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // The instance behind the link, found with the player's current movie;
    // null for a Camera no instance stands behind.
    CameraInstance* instance();
    // Videos show the instance's frames.
    VideoFeed* videoFeed() override { return instance(); }

    // CameraScriptEvents.
    bool hearsActivity() override;
    void dispatchActivity(bool activating) override;
    void dispatchVideoFrame() override;
    void dispatchPermissionStatus(int32_t status) override;

    // ---- Static members -------------------------------------------------------------------
    static razuvez::VmObject* getCamera(razuvez::ClassClosure* self, razuvez::String* name, razuvez::MethodEnv* env);
    static razuvez::ArrayObject* names(razuvez::ClassClosure* self, razuvez::MethodEnv* env);
    // False on the first tablet, which has no camera.
    static bool isSupported(razuvez::ClassClosure* self, razuvez::MethodEnv* env);
    static razuvez::String* permissionStatus(razuvez::ClassClosure* self, razuvez::MethodEnv* env);
    static void scanHardware(razuvez::ClassClosure* self, razuvez::MethodEnv* env);

    // ---- Instance members: PermissionError 3800 without the camera permission,
    // except index, muted and requestPermission --------------------------------------------
    static double activityLevel(CameraObject* self, razuvez::MethodEnv* env);
    static int32_t bandwidth(CameraObject* self, razuvez::MethodEnv* env);
    static double currentFPS(CameraObject* self, razuvez::MethodEnv* env);
    static double fps(CameraObject* self, razuvez::MethodEnv* env);
    static int32_t height(CameraObject* self, razuvez::MethodEnv* env);
    static int32_t index(CameraObject* self, razuvez::MethodEnv* env);
    static int32_t keyFrameInterval(CameraObject* self, razuvez::MethodEnv* env);
    static bool loopback(CameraObject* self, razuvez::MethodEnv* env);
    static int32_t motionLevel(CameraObject* self, razuvez::MethodEnv* env);
    static int32_t motionTimeout(CameraObject* self, razuvez::MethodEnv* env);
    static bool muted(CameraObject* self, razuvez::MethodEnv* env);
    static razuvez::String* name(CameraObject* self, razuvez::MethodEnv* env);
    static razuvez::String* position(CameraObject* self, razuvez::MethodEnv* env);
    static int32_t quality(CameraObject* self, razuvez::MethodEnv* env);
    static int32_t width(CameraObject* self, razuvez::MethodEnv* env);
    static void setCursor(CameraObject* self, bool value, razuvez::MethodEnv* env);
    static void setKeyFrameInterval(CameraObject* self, int32_t interval, razuvez::MethodEnv* env);
    static void setLoopback(CameraObject* self, bool compress, razuvez::MethodEnv* env);
    // A rate that is not a number asks for none.
    static void setMode(CameraObject* self, int32_t width, int32_t height, double fps, bool favorArea,
                        razuvez::MethodEnv* env);
    static void setMotionLevel(CameraObject* self, int32_t level, int32_t timeout, razuvez::MethodEnv* env);
    static void setQuality(CameraObject* self, int32_t bandwidth, int32_t quality, razuvez::MethodEnv* env);
    // The copies do nothing while the camera captures nothing; TypeError
    // 2007 for a null argument, ArgumentError 2015 for a disposed bitmap.
    static void drawToBitmapData(CameraObject* self, BitmapDataObject* destination, razuvez::MethodEnv* env);
    static void copyToByteArray(CameraObject* self, RectangleObject* rect, razuvez::ByteArrayObject* destination,
                                razuvez::MethodEnv* env);
    static void copyToVector(CameraObject* self, RectangleObject* rect, razuvez::UIntVectorObject* destination,
                             razuvez::MethodEnv* env);
    static void requestPermission(CameraObject* self, razuvez::MethodEnv* env);

private:
    void link(ScriptObject* object);
    // The camera's device, after the permission check; null without one.
    static CoreCamera* checkedCore(CameraObject* self, razuvez::MethodEnv* env);
    // The words of the region of the newest frame a copy member's rectangle
    // gives, after its checks; false while the camera captures nothing.
    static bool copyRegion(CameraObject* self, RectangleObject* rect, const void* destination,
                           razuvez::MethodEnv* env, std::vector<uint32_t>& words);

    // The older object, counted.
    ScriptObject* m_link = nullptr;
};

} // namespace coreplayer::api
