#pragma once

// What an older-engine FileReference object hears from its file reference
// core: the listener calls ("onSelect", "onOpen", "onProgress", ...) with
// the object first, each inside the sandbox of the operation. The object
// keeps the core as its native data (kind 45); when the core goes first,
// the object's native data is cleared, so a later native call finds no
// core.

#include <cstdint>
#include <initializer_list>

#include "player/core/player/ScriptAtom.h"
#include "player/net/file/FileReferenceOwner.h"

namespace coreplayer {

class CorePlayer;
class FileReferenceCore;
class FileReferenceManager;
class ScriptObject;

class OlderFileReferenceOwner final : public FileReferenceOwner {
public:
    static constexpr uint8_t kFileReferenceKind = 45;

    // The object becomes a FileReference with a new core of the manager.
    static FileReferenceCore* attachNewCore(FileReferenceManager& manager, ScriptObject& object);
    // The object's core; null for any other object, or once the core went.
    static FileReferenceCore* coreOf(const ScriptObject* object);

    void hold() override;
    void release() override;
    void notify(const FileReferenceNotice& notice) override;
    void progress(double loaded, double total) override;
    void uploadEnded(const UploadResponse& response, const std::string& url) override;
    // The object forgets its core (kind and native data) before the
    // manager deletes it, and this owner goes.
    bool leaveCoreToManager() override;

private:
    explicit OlderFileReferenceOwner(ScriptObject& object) : m_object(&object) {}
    ~OlderFileReferenceOwner() override;

    // The object's listener, called with the object and the values.
    void callListener(const char* name, std::initializer_list<ScriptAtom> values);
    // The object's teardown: its core leaves the manager and goes.
    static void objectGone(ScriptObject* object, void* core);

    // Cleared when the object goes; the object outlives no hold.
    ScriptObject* m_object;
    FileReferenceCore* m_core = nullptr;
    int32_t m_holds = 0;
    ScriptAtom m_held = ScriptAtom::undefined();
};

} // namespace coreplayer
