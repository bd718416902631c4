/*
 * Ties a script object, its file reference core and the core's owner to one another, and turns the
 * core's notices into listener calls on the object. Attaching stores the core as the object's
 * native data; the tie then ends from either side, through objectGone when the object dies or
 * leaveCoreToManager when the core is left to the manager. Each path cuts the object's link before
 * deleting the owner. In between, counted holds keep the object alive while an operation needs it.
 */
#include "player/net/file/OlderFileReferenceOwner.h"

#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/net/ActiveMovieScope.h"
#include "player/core/player/CorePlayer.h"
#include "player/net/file/FileReferenceCore.h"
#include "player/net/file/FileReferenceManager.h"
#include "player/net/file/PlatformFileTransfer.h"

namespace coreplayer {

FileReferenceCore* OlderFileReferenceOwner::attachNewCore(FileReferenceManager& manager, ScriptObject& object)
{
    // The owner is made before its core because create takes it; m_core stays null until create
    // returns.
    auto* owner = new OlderFileReferenceOwner(object);
    owner->m_core = manager.create(owner);
    object.setKind(kFileReferenceKind);
    object.setNativeData(owner->m_core);
    object.setNativeDataDestructor(objectGone);
    return owner->m_core;
}

FileReferenceCore* OlderFileReferenceOwner::coreOf(const ScriptObject* object)
{
    // The kind is compared before the cast, since native data of another kind need not be a
    // FileReferenceCore.
    if (!object || object->kind() != kFileReferenceKind)
        return nullptr;
    return static_cast<FileReferenceCore*>(object->nativeData());
}

OlderFileReferenceOwner::~OlderFileReferenceOwner()
{
    m_held.clear();
}

void OlderFileReferenceOwner::objectGone(ScriptObject*, void* data)
{
    auto* core = static_cast<FileReferenceCore*>(data);
    auto* owner = static_cast<OlderFileReferenceOwner*>(core->owner());
    // With m_object cleared first, callListener returns early and hold takes no reference, should
    // the steps below still call this owner.
    owner->m_object = nullptr;
    if (CorePlayer* player = core->player()) {
        if (FileReferenceManager* manager = player->existingFileReferenceManager()) {
            manager->forget(core);
            manager->deactivate(core);
        }
    }
    core->forgetOwner();
    delete core;
    delete owner;
}

bool OlderFileReferenceOwner::leaveCoreToManager()
{
    if (m_object) {
        // Without the destructor the object's own end no longer runs objectGone, which would
        // delete a core that is now the manager's.
        m_object->setNativeDataDestructor(nullptr);
        m_object->setNativeData(nullptr);
        m_object->setKind(ScriptObject::kObjectKind);
    }
    // No member may be touched after this.
    delete this;
    return true;
}

void OlderFileReferenceOwner::hold()
{
    // Only the first hold takes the reference and only the last release drops it: two holds and
    // one release leave the count at 1 and the object kept.
    if (m_holds++ == 0 && m_object)
        m_held.setObject(m_object);
}

void OlderFileReferenceOwner::release()
{
    if (m_holds > 0 && --m_holds == 0)
        m_held.clear();
}

void OlderFileReferenceOwner::callListener(const char* name, std::initializer_list<ScriptAtom> values)
{
    CorePlayer* player = m_core->player();
    if (!m_object || !player)
        return;
    // The listener may let go of the object: it stays until the call ends.
    ScriptAtom self = ScriptAtom::undefined();
    self.setObject(m_object);
    {
        ActiveMovieScope scope(*player, m_core->securityContext());
        ScriptValueStack& stack = player->actionLists().contexts.values();
        // Values are pushed last to first with the object on top. For "onProgress" that is total,
        // loaded, self, and the argument count is 2 + 1 = 3.
        const ScriptAtom* last = values.end();
        while (last != values.begin())
            stack.push(*--last);
        stack.push(self);
        LegacyCalls::callMethodByName(*player, m_object, name, int32_t(values.size()) + 1);
        stack.pop();
        player->debuggerSafePoint(CorePlayer::kSafePointAfterOlderEngineCall);
    }
    self.clear();
}

void OlderFileReferenceOwner::notify(const FileReferenceNotice& notice)
{
    if (!notice.listener)
        return;
    if (notice.listenerText && m_core->player())
        callListener(notice.listener, {ScriptAtom::fromUtf8(*m_core->player(), notice.listenerText,
                                                             m_core->player()->currentSwfVersion())});
    else
        callListener(notice.listener, {});
}

void OlderFileReferenceOwner::progress(double loaded, double total)
{
    if (CorePlayer* player = m_core->player())
        callListener("onProgress", {ScriptAtom::fromDouble(*player, loaded), ScriptAtom::fromDouble(*player, total)});
}

void OlderFileReferenceOwner::uploadEnded(const UploadResponse& response, const std::string&)
{
    CorePlayer* player = m_core->player();
    for (const OlderUploadCall& call : olderUploadCalls(response)) {
        // "onHTTPError" hears the status, "onUploadCompleteData" the answer.
        if (!player || !call.withArgument)
            callListener(call.name, {});
        else if (response.failed)
            callListener(call.name, {ScriptAtom::fromInt(response.status)});
        else
            callListener(call.name,
                         {ScriptAtom::fromUtf8(*player, response.text.c_str(), player->currentSwfVersion())});
    }
}

} // namespace coreplayer
