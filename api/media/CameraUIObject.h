#pragma once

// The native part of a script CameraUI: the platform's camera screen made
// through the player's factory, the permission of the camera interface
// (kind 50) it asks for, and what the screen tells, turned into events: a
// MediaEvent "complete" carrying a MediaPromise, an ErrorEvent "error"
// ("busy" 2041, "ioError" 2038, "unavailable" 2014) or an Event "cancel".
// While a picker is up the object pins itself, so that its events find it
// however script let go of it; the pin goes a turn after the outcome.

#include <cstdint>
#include <memory>

#include "api/events/EventDispatcherObject.h"
#include "player/media/picked/PlatformCameraUI.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
}

namespace coreplayer::api {

class ScriptObjectHold;

class CameraUIObject final : public EventDispatcherObject, public CameraUIOwner {
public:
    static constexpr int32_t kErrNotInContext = 3731;

    CameraUIObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~CameraUIObject() override;

    // IllegalOperationError 3731 on a worker's player, SecurityError 3205
    // outside the application and local-trusted sandboxes.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    bool pinned() const { return m_pin != nullptr; }

    // ---- Natives ----------------------------------------------------------------------
    static bool isSupported(razuvez::ClassClosure* classObject, razuvez::MethodEnv* env);
    // "unknown", "granted" or "denied"; a worker's "denied".
    static razuvez::String* permissionStatus(razuvez::ClassClosure* classObject, razuvez::MethodEnv* env);
    // The answer comes as a PermissionEvent "permissionStatus" while the
    // object lives.
    static void requestPermission(CameraUIObject* self, razuvez::MethodEnv* env);
    // PermissionError 3800 ("CameraUI") without the camera interface's
    // permission, then the platform's launch.
    static void internalLaunch(CameraUIObject* self, razuvez::String* mediaType, razuvez::MethodEnv* env);

    // ---- What the camera screen tells ----------------------------------------------
    void cameraUIPhoto(std::unique_ptr<MediaBufferSource> picture) override;
    void cameraUIVideo(const std::string& uri, const std::string& relativePath) override;
    void cameraUIError(ErrorKind kind) override;
    void cameraUICancelled() override;
    void cameraUIFinished() override;

    // A permission answer for the object, while it waits for one.
    void permissionAnswered(int32_t status);

private:
    class PermissionWait;

    razuvez::String* intern(const char* text) const;

    std::unique_ptr<PlatformCameraUI> m_platform;
    std::unique_ptr<ScriptObjectHold> m_pin;
    PermissionWait* m_wait = nullptr;
};

} // namespace coreplayer::api
