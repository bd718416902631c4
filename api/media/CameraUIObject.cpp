/*
 * Runs a script's camera screen through a platform object and sends its outcome back to the script
 * as events. createInstance makes the object and its platform part, internalLaunch puts the screen
 * up, and the platform then answers through the cameraUI callbacks. A launch that succeeds pins
 * the object, and cameraUIFinished lets the pin go. Permission questions take a separate path,
 * through a small wait object that the permission service holds and that deletes itself once
 * answered.
 */
#include "api/media/CameraUIObject.h"

#include <utility>

#include "api/ApiIndices.h"
#include "api/events/EventRaising.h"
#include "api/events/ScriptObjectHold.h"
#include "api/library/ApiScriptSupport.h"
#include "api/media/MediaPromiseObject.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/sensors/PermissionManager.h"
#include "player/core/sensors/PermissionRequest.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/media/picked/MediaBufferSource.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

// The player's constant string of the permission event's type.
constexpr int32_t kPermissionStatusType = 560;

CorePlayer* playerOf(razuvez::Toplevel* toplevel)
{
    return PlayerToplevel::from(toplevel)->playerCore()->player();
}

// Null when the player has no component factory, so callers test the result before using it.
std::unique_ptr<PlatformCameraUI> makePlatform(CorePlayer& player, CameraUIOwner* owner)
{
    ComponentFactory* factory = player.componentFactory();
    return factory ? factory->createCameraUI(player, owner) : nullptr;
}

} // namespace

// A request the permission service keeps until it answers; the object it
// answers for may go first, and then nobody hears.
class CameraUIObject::PermissionWait final : public PermissionRequest {
public:
    explicit PermissionWait(CameraUIObject* owner) : m_owner(owner) {}
    void forgetOwner() { m_owner = nullptr; }
    // The owner and the status are read from locals after the delete, because no member may be
    // touched once the wait is gone. The wait goes first, so whatever the owner does on the answer
    // can't reach it again.
    void onPermissionStatus(PermissionRequest*, int32_t, int32_t status) override
    {
        CameraUIObject* owner = std::exchange(m_owner, nullptr);
        delete this;
        if (owner)
            owner->permissionAnswered(status);
    }

private:
    // Not owned; null once the object has gone or has asked again.
    CameraUIObject* m_owner;
};

CameraUIObject::CameraUIObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

// The wait isn't deleted here, because the permission service still holds it and will call it; it
// only loses its owner. The platform is let go before the pin by hand, as members left to
// themselves would be destroyed in reverse order of declaration, the pin first.
CameraUIObject::~CameraUIObject()
{
    if (m_wait)
        m_wait->forgetOwner();
    m_platform.reset();
    m_pin.reset();
}

razuvez::VmObject* CameraUIObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::Toplevel* toplevel = classObject->toplevel();
    CorePlayer* player = playerOf(toplevel);
    if (player->isWorkerPlayer())
        toplevel->core()->throwErrorWithClass(
            toplevel->builtinClass(razuvez::Toplevel::kIllegalOperationErrorClass), kErrNotInContext);
    // Both refusals come before the object exists, so a refused construction leaves nothing to
    // undo.
    requireDeviceSandbox(toplevel);
    auto* made = newNative<CameraUIObject>(classObject);
    // Set after construction because the platform part needs the finished object as its owner. It
    // may stay null, and launches then do nothing.
    made->m_platform = makePlatform(*player, made);
    return made;
}

razuvez::String* CameraUIObject::intern(const char* text) const
{
    return toplevel()->core()->internCString(text);
}

bool CameraUIObject::isSupported(razuvez::ClassClosure* classObject, razuvez::MethodEnv*)
{
    CorePlayer* player = playerOf(classObject->toplevel());
    if (player->isWorkerPlayer())
        return false;
    // A throwaway platform part, made without an owner since it only answers this question and
    // dies on return.
    const std::unique_ptr<PlatformCameraUI> platform = makePlatform(*player, nullptr);
    return platform && platform->isSupported();
}

razuvez::String* CameraUIObject::permissionStatus(razuvez::ClassClosure* classObject, razuvez::MethodEnv*)
{
    return devicePermissionStatus(classObject->toplevel(), PermissionManager::kCameraUI);
}

void CameraUIObject::requestPermission(CameraUIObject* self, razuvez::MethodEnv*)
{
    razuvez::Toplevel* toplevel = self->toplevel();
    CorePlayer* player = playerOf(toplevel);
    if (player->isWorkerPlayer())
        toplevel->core()->throwErrorWithClass(
            toplevel->builtinClass(razuvez::Toplevel::kIllegalOperationErrorClass), kErrNotInContext);
    // Only the latest request is heard: two calls before any answer raise one event, for the
    // second. The earlier wait stays with the service and deletes itself when its own answer
    // comes.
    if (self->m_wait)
        self->m_wait->forgetOwner();
    // Stored before the request goes out, so that an answer given during the call finds m_wait set
    // and clears it. Stored afterwards, it would point to a wait already deleted.
    self->m_wait = new PermissionWait(self);
    player->permissions().requestAccess(PermissionManager::kCameraUI, self->m_wait);
}

void CameraUIObject::permissionAnswered(int32_t status)
{
    // The wait has deleted itself by now. The pointer is cleared before the event goes out,
    // because a listener may call requestPermission, which would otherwise use the dead wait.
    m_wait = nullptr;
    PlayerVmCore* core = PlayerToplevel::from(toplevel())->playerCore();
    // The status is itself the index of a player constant string, and that string becomes the
    // event's status.
    EventRaising::dispatchPermissionEvent(this, core->constantString(kPermissionStatusType), false, false,
                                          core->constantString(status));
}

void CameraUIObject::internalLaunch(CameraUIObject* self, razuvez::String* mediaType, razuvez::MethodEnv* env)
{
    // Checked first, so a missing permission raises its error even where there is no platform part
    // or the media type is null.
    requireDevicePermission(self->toplevel(), PermissionManager::kCameraUI, "CameraUI");
    if (!self->m_platform || !mediaType)
        return;
    const razuvez::StringUtf8View kind(mediaType);
    // A launch that returns false takes no pin, and a further launch while pinned keeps the one
    // already held.
    if (self->m_platform->launch(kind.c_str()) && !self->m_pin)
        self->m_pin = std::make_unique<ScriptObjectHold>(self);
}

// The promise takes over the picture's source. The pin stays until cameraUIFinished, here as in
// the other outcomes.
void CameraUIObject::cameraUIPhoto(std::unique_ptr<MediaBufferSource> picture)
{
    MediaPromiseObject* promise = MediaPromiseObject::ofPicture(toplevel(), std::move(picture), intern("image"));
    EventRaising::dispatchMediaEventWithStream(this, intern("complete"), false, false, promise->toAtom());
}

// A video comes as a file named by its URI and relative path, where a photo comes as a media
// source.
void CameraUIObject::cameraUIVideo(const std::string& uri, const std::string& relativePath)
{
    razuvez::VmCore* core = toplevel()->core();
    MediaPromiseObject* promise =
        MediaPromiseObject::ofFile(toplevel(), core->newStringFromUtf8CString(uri.c_str()), intern("video"),
                                   core->newStringFromUtf8CString(relativePath.c_str()));
    EventRaising::dispatchMediaEventWithPaths(this, intern("complete"), false, false, promise->toAtom());
}

void CameraUIObject::cameraUIError(ErrorKind kind)
{
    struct Error {
        const char* text;
        int32_t id;
    };
    // Any kind other than busy or I/O is reported as unavailable. The event's type is "error" in
    // each case; kIOError, for example, carries the text "ioError" and the id 2038.
    const Error error = kind == kBusy ? Error{"busy", 2041} : kind == kIOError ? Error{"ioError", 2038}
                                                                                : Error{"unavailable", 2014};
    EventRaising::dispatchErrorEvent(this, intern("error"), false, false, intern(error.text), error.id);
}

void CameraUIObject::cameraUICancelled()
{
    EventRaising::dispatchSimpleEvent(this, intern("cancel"), false, false);
}

void CameraUIObject::cameraUIFinished()
{
    m_pin.reset();
}

} // namespace coreplayer::api
