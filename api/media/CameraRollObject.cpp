/*
 * Saves bitmaps to the photo library, lets the user choose from it, and turns the outcomes into
 * script events. Each request makes an operation through newOperation, which lists it and takes a
 * hold on m_hold. The operation reports through the cameraRoll callbacks, and
 * cameraRollOperationEnded then takes it off the list and gives up its hold. List entries and
 * holds must therefore stay in step.
 */
#include "api/media/CameraRollObject.h"

#include <algorithm>
#include <utility>

#include "api/ApiIndices.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "api/events/EventRaising.h"
#include "api/library/ApiScriptSupport.h"
#include "api/media/CameraRollBrowseOptionsObject.h"
#include "api/media/MediaPromiseObject.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/sensors/PermissionManager.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/media/picked/MediaBufferSource.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

CorePlayer* playerOf(razuvez::Toplevel* toplevel)
{
    return PlayerToplevel::from(toplevel)->playerCore()->player();
}

} // namespace

CameraRollObject::CameraRollObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

// Operations still listed may outlive this object. They are told to forget it, so that none calls
// back into freed memory.
CameraRollObject::~CameraRollObject()
{
    for (MediaManagerOperation* operation : m_operations)
        operation->forgetClient();
}

razuvez::VmObject* CameraRollObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::Toplevel* toplevel = classObject->toplevel();
    // The worker check comes first, so in a worker a script gets this error whatever its sandbox.
    // Both checks come before the allocation.
    if (playerOf(toplevel)->isWorkerPlayer())
        toplevel->core()->throwErrorWithClass(
            toplevel->builtinClass(razuvez::Toplevel::kIllegalOperationErrorClass), kErrNotInContext);
    requireDeviceSandbox(toplevel);
    return newNative<CameraRollObject>(classObject);
}

razuvez::String* CameraRollObject::intern(const char* text) const
{
    return toplevel()->core()->internCString(text);
}

// True everywhere but in a worker. It says nothing about the photo permission, which is checked
// when a member is called.
bool CameraRollObject::supportsAddBitmapData(razuvez::ClassClosure* classObject, razuvez::MethodEnv*)
{
    return !playerOf(classObject->toplevel())->isWorkerPlayer();
}

bool CameraRollObject::supportsBrowseForImage(razuvez::ClassClosure* classObject, razuvez::MethodEnv* env)
{
    return supportsAddBitmapData(classObject, env);
}

razuvez::String* CameraRollObject::permissionStatus(razuvez::ClassClosure* classObject, razuvez::MethodEnv*)
{
    return devicePermissionStatus(classObject->toplevel(), PermissionManager::kPhotoLibrary);
}

MediaManagerOperation* CameraRollObject::newOperation()
{
    CorePlayer& player = *playerOf(toplevel());
    ComponentFactory* factory = player.componentFactory();
    // With no factory, or one that makes nothing, a plain MediaManagerOperation takes its place,
    // so callers can use the result without a null test.
    MediaManagerOperation* operation = factory ? factory->createCameraRollOperation(player, this) : nullptr;
    if (!operation)
        operation = new MediaManagerOperation(player, this);
    // Listed and held before the caller starts it, so an operation that ends within its very first
    // call is still found and released.
    m_operations.push_back(operation);
    m_hold.hold();
    return operation;
}

void CameraRollObject::cameraRollOperationEnded(MediaManagerOperation& operation)
{
    const auto found = std::find(m_operations.begin(), m_operations.end(), &operation);
    // An operation not on the list is ignored, so a second report of the same end cannot release a
    // hold that belongs to another one.
    if (found == m_operations.end())
        return;
    m_operations.erase(found);
    m_hold.release();
}

// No permission is required first, as this is the request for it. The answer comes back through
// cameraRollPermission.
void CameraRollObject::requestPermission(CameraRollObject* self, razuvez::MethodEnv*)
{
    self->newOperation()->requestPermission();
}

// The permission is tested before the argument, so without it even a null bitmap gives the
// permission error.
void CameraRollObject::addBitmapData(CameraRollObject* self, BitmapDataObject* bitmapData, razuvez::MethodEnv* env)
{
    requireDevicePermission(self->toplevel(), PermissionManager::kPhotoLibrary, "CameraRoll");
    requireArgument(bitmapData, "bitmapData", env);
    BitmapDataCore& core = bitmapData->validCore(env);
    // Must come before the surface is taken, so that the platform bitmap has the latest pixels
    // when it is saved.
    core.syncToPlatformBitmap();
    PlatformBitmap* surface = core.surface();
    if (!surface)
        env->toplevel()->throwArgumentError(kErrInvalidParam);
    // The operation is made only after the last check that can throw. Made earlier, it would stay
    // listed and held with nothing to end it.
    self->newOperation()->save(*surface);
}

void CameraRollObject::browseForImage(CameraRollObject* self, CameraRollBrowseOptionsObject* options,
                                      razuvez::MethodEnv* env)
{
    requireDevicePermission(self->toplevel(), PermissionManager::kPhotoLibrary, "CameraRoll");
    MediaManagerOperation* operation = self->newOperation();
    // Null options and options that place no popover are treated alike. A width of 300 with a
    // height of 0 is already enough to use the options.
    if (options && options->placesPopover())
        operation->browseWithOptions(options->origin(), options->width(), options->height());
    else
        operation->browse();
}

void CameraRollObject::dispatchError(int32_t errorId)
{
    EventRaising::dispatchErrorEventById(this, intern("error"), false, false, errorId);
}

// An error number of 0 means success, so one call raises either a complete or an error event,
// never both.
void CameraRollObject::cameraRollSaved(int32_t errorId)
{
    if (errorId == 0)
        EventRaising::dispatchSimpleEvent(this, intern("complete"), false, false);
    else
        dispatchError(errorId);
}

// The error number is looked at first, so a failure is reported as an error whatever selected
// says. Only then does an unselected result count as a cancel, and each call raises a single
// event.
void CameraRollObject::cameraRollBrowsed(bool selected, int32_t errorId, const std::string& uri,
                                         const std::string& mediaType, const std::string& relativePath)
{
    if (errorId != 0) {
        dispatchError(errorId);
        return;
    }
    if (!selected) {
        EventRaising::dispatchSimpleEvent(this, intern("cancel"), false, false);
        return;
    }
    razuvez::VmCore* core = toplevel()->core();
    MediaPromiseObject* promise = MediaPromiseObject::ofFile(
        toplevel(), core->newStringFromUtf8CString(uri.c_str()), core->newStringFromUtf8CString(mediaType.c_str()),
        core->newStringFromUtf8CString(relativePath.c_str()));
    EventRaising::dispatchMediaEventWithPaths(this, intern("select"), false, false, promise->toAtom());
}

// The media is moved into the promise, so it is no longer available here afterwards. Scripts hear
// the same select event as for a file, sent through the stream form instead of the paths form.
void CameraRollObject::cameraRollPicked(std::unique_ptr<MediaBufferSource> media, const std::string& mediaType)
{
    MediaPromiseObject* promise = MediaPromiseObject::ofPicture(
        toplevel(), std::move(media), toplevel()->core()->newStringFromUtf8CString(mediaType.c_str()));
    EventRaising::dispatchMediaEventWithStream(this, intern("select"), false, false, promise->toAtom());
}

void CameraRollObject::cameraRollPermission(bool granted)
{
    EventRaising::dispatchPermissionEvent(this, intern("permissionStatus"), false, false,
                                          intern(granted ? "granted" : "denied"));
}

} // namespace coreplayer::api
