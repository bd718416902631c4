#pragma once

// The native part of a script CameraRoll: each save, browse and permission
// question is a MediaManagerOperation the player's component factory makes
// (its base class where the platform has no photo library), whose result
// comes back here on the player's thread and goes out as an event:
// "complete" or "error" for a save, "select" with a MediaPromise, "cancel"
// or "error" for a browse, "permissionStatus" for a question. While an
// operation runs the object holds itself, so that its event finds it
// however script let go of it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/events/EventDispatcherObject.h"
#include "api/events/ScriptObjectHold.h"
#include "player/media/picked/MediaManagerOperation.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
}

namespace coreplayer::api {

class BitmapDataObject;
class CameraRollBrowseOptionsObject;

class CameraRollObject final : public EventDispatcherObject, public CameraRollClient {
public:
    static constexpr int32_t kErrNotInContext = 3731;
    static constexpr int32_t kErrInvalidParam = 2004;

    CameraRollObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~CameraRollObject() override;

    // IllegalOperationError 3731 on a worker's player, SecurityError 3205
    // outside the application and local-trusted sandboxes.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    size_t pendingOperations() const { return m_operations.size(); }

    // ---- Natives ----------------------------------------------------------------------
    // Both true but on a worker's player.
    static bool supportsAddBitmapData(razuvez::ClassClosure* classObject, razuvez::MethodEnv* env);
    static bool supportsBrowseForImage(razuvez::ClassClosure* classObject, razuvez::MethodEnv* env);
    // The photo library's status; a worker's "denied".
    static razuvez::String* permissionStatus(razuvez::ClassClosure* classObject, razuvez::MethodEnv* env);
    static void requestPermission(CameraRollObject* self, razuvez::MethodEnv* env);
    // PermissionError 3800 ("CameraRoll") without the photo library's
    // permission; TypeError 2007 for null, ArgumentError 2015 for a
    // disposed bitmap and 2004 for one without pixels of its own.
    static void addBitmapData(CameraRollObject* self, BitmapDataObject* bitmapData, razuvez::MethodEnv* env);
    // The same permission; options that place the popover (a size or an
    // origin) browse with them.
    static void browseForImage(CameraRollObject* self, CameraRollBrowseOptionsObject* options,
                               razuvez::MethodEnv* env);

    // ---- What the operations tell ------------------------------------------------------
    void cameraRollSaved(int32_t errorId) override;
    void cameraRollBrowsed(bool selected, int32_t errorId, const std::string& uri, const std::string& mediaType,
                           const std::string& relativePath) override;
    void cameraRollPicked(std::unique_ptr<MediaBufferSource> media, const std::string& mediaType) override;
    void cameraRollPermission(bool granted) override;
    void cameraRollOperationEnded(MediaManagerOperation& operation) override;

private:
    MediaManagerOperation* newOperation();
    razuvez::String* intern(const char* text) const;
    void dispatchError(int32_t errorId);

    std::vector<MediaManagerOperation*> m_operations;
    CountedScriptHold m_hold{this};
};

} // namespace coreplayer::api
