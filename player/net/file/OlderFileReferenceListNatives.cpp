/*
 * Lets the older engine's script browse for several files at once. The dispatcher checks the
 * settings, then browse gives the list object a fresh "fileList" array and hands the manager a
 * receiver. When the dialog ends, the receiver builds one script object per chosen path, fills the
 * array and calls the list's onSelect or onCancel.
 */
#include "player/net/file/OlderFileReferenceListNatives.h"

#include <string>
#include <vector>

#include "player/core/legacy/LegacyCallbacks.h"
#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerSecurityState.h"
#include "player/net/file/FileListReceiver.h"
#include "player/net/file/FileReferenceCore.h"
#include "player/net/file/FileReferenceManager.h"
#include "player/net/file/FileTransferRules.h"
#include "player/net/file/OlderFileReferenceNatives.h"
#include "player/net/file/OlderFileReferenceOwner.h"
#include "player/swf/ScriptValueStack.h"
#include "vm/gc/GCRoot.h"

namespace coreplayer {

namespace {

using Natives = OlderFileReferenceListNatives;

constexpr const char* kFileList = "fileList";

// The list as its dialog sees it, held counted and in a root from the
// dialog's start to its end; it goes with the dialog's last release.
class OlderFileListReceiver final : public FileListReceiver {
public:
    // The root is given the address of m_held, so the receiver must stay where it was built; that
    // is why copying is deleted.
    OlderFileListReceiver(CorePlayer& player, ScriptObject& list)
        : m_player(player), m_list(&list), m_root(player.gc(), &m_held, sizeof(m_held))
    {
    }
    OlderFileListReceiver(const OlderFileListReceiver&) = delete;
    OlderFileListReceiver& operator=(const OlderFileListReceiver&) = delete;
    ~OlderFileListReceiver() override { m_held.clear(); }

    void holdList() override
    {
        if (m_holds++ == 0)
            m_held.setObject(m_list);
    }
    // The last release deletes the receiver, so the caller must not touch it afterwards. A release
    // without a hold does nothing.
    void releaseList() override
    {
        if (m_holds == 0 || --m_holds > 0)
            return;
        delete this;
    }

    // Each new object stays on the value stack, where the collector sees
    // it, until the list's array holds it.
    std::vector<FileReferenceCore*> receiveFiles(const std::vector<std::string>& paths) override
    {
        std::vector<FileReferenceCore*> cores;
        ScriptValueStack& stack = m_player.actionLists().contexts.values();
        for (const std::string& path : paths) {
            // Looked up again for each path, since the constructor call runs script that can
            // replace the variable. When it is no longer an object, or the player is aborting, the
            // loop stops and the cores made so far are returned.
            ScriptObject* files = fileList();
            if (!files || m_player.life().aborting)
                break;
            const int32_t below = stack.used();
            LegacyCalls::callFunction(m_player, nullptr, m_player.internAtom(Natives::kFileConstructor), 0, true,
                                      nullptr);
            // The constructor's result counts only if the stack grew; otherwise the top value
            // belongs to someone else.
            ScriptObject* file = stack.used() > below ? stack.fromTop(0).asObject() : nullptr;
            // An object without a core is skipped: its path gets no entry in the array or in the
            // result.
            if (FileReferenceCore* core = OlderFileReferenceOwner::coreOf(file)) {
                files->push(file->toAtom(), 0);
                LegacyGlobalObject::makeInstanceOf(m_player, file, "FileReference", true);
                core->setPath(path);
                core->setAccessFlags(FileReferenceCore::kChosenToOpen | FileReferenceCore::kLoadable);
                cores.push_back(core);
            }
            // Takes the stack back to its height before the call, whatever was left: from 5 values
            // to 6, one is released. It comes after the push, so the array already holds the
            // object.
            stack.release(stack.used() - below);
        }
        return cores;
    }

    void listEnded(bool chosen) override
    {
        LegacyCallbacks::callByName(m_player, *m_list, chosen ? "onSelect" : "onCancel", {m_list->toAtom()});
    }

private:
    // Null when the variable is missing or its value is not an object.
    ScriptObject* fileList() const
    {
        ScriptVariable* record = m_list->findVariableByMovie(m_player.internAtom(kFileList));
        return record ? record->value.seen().asObject() : nullptr;
    }

    CorePlayer& m_player;
    ScriptObject* m_list;
    ScriptAtom m_held = ScriptAtom::undefined();
    // Declared after m_held, so the value it is given exists first and outlives it.
    TVgc::GCRoot m_root;
    int32_t m_holds = 0;
};

bool browse(CorePlayer& player, NativeCallInfo& call, ScriptObject& list, SecurityContext* context)
{
    if (player.security().allowNetworking == FileTransferRules::kNetworkingNone || !player.isContextTrusted(context))
        return false;
    std::vector<host::DialogFilter> filters;
    // Filters are optional, but unreadable ones refuse the call before the list's old array is
    // replaced.
    if (call.argc > 0 && !OlderFileReferenceNatives::readFilters(player, call.args[0], filters))
        return false;
    FileReferenceManager* manager = player.fileReferenceManager();
    if (!manager)
        return false;
    // Set before the dialog starts, because receiveFiles adds to whatever array it finds under
    // this name.
    list.setVariable(player.internAtom(kFileList), ScriptAtom::newArray(player), 0);
    auto* receiver = new OlderFileListReceiver(player, list);
    // A dialog that starts holds the receiver until its end; one that
    // never started never held it.
    const bool started = manager->browseList(*receiver, context, std::move(filters));
    if (!started)
        delete receiver;
    return started;
}

} // namespace

bool OlderFileReferenceListNatives::install()
{
    return NativeClassIdTable::installDispatcher(kClassId, dispatch);
}

// A refusal by the settings answers false for any method index, as it is tested before the index.
// A this value that is no object, or an index other than kBrowse once the settings allow, leaves
// the result untouched.
void OlderFileReferenceListNatives::dispatch(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    ScriptObject* self = call->thisValue.toObject();
    if (!self)
        return;
    SecurityContext* context = player.security().currentContext;
    if (FileTransferRules::readingRefused(player, context) || FileTransferRules::uploadRefused(player, context)) {
        call->result = ScriptAtom::fromBool(false);
        return;
    }
    if (call->methodIndex != kBrowse)
        return;
    call->result = ScriptAtom::fromBool(browse(player, *call, *self, context));
}

} // namespace coreplayer
