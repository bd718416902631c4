/*
 * Lets a script pick several files in one dialog and keeps the result as an array of FileReference
 * objects. browse checks the caller, replaces the array and starts the dialog through the player's
 * file reference manager. The manager reports back through the nested Receiver, which fills that
 * array and then raises "select" or "cancel" on the list. The security context stored by browse is
 * the one given to the files created later, so it has to be set before the dialog starts.
 */
#include "api/filesystem/FileReferenceListObject.h"

#include "api/ApiIndices.h"
#include "api/events/EventRaising.h"
#include "api/events/ScriptObjectHold.h"
#include "api/filesystem/FileReferenceNatives.h"
#include "api/filesystem/FileReferenceObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/file/FileReferenceCore.h"
#include "player/net/file/FileReferenceManager.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

// The list as its dialog sees it: a FileReference for each chosen path, in
// the sandbox that asked.
class FileReferenceListObject::Receiver final : public FileListReceiver {
public:
    // Keeps a plain reference to the list that owns it; the counted hold is what can keep the
    // script object alive while a dialog still needs the receiver.
    explicit Receiver(FileReferenceListObject& list) : m_list(list), m_hold(&list) {}

    void holdList() override { m_hold.hold(); }
    void releaseList() override { m_hold.release(); }
    std::vector<FileReferenceCore*> receiveFiles(const std::vector<std::string>& paths) override
    {
        // The returned cores are in the order of the paths, as are the items pushed to the array.
        // The array's references keep the new script objects reachable after this returns.
        std::vector<FileReferenceCore*> cores;
        auto* referenceClass = static_cast<razuvez::ClassClosure*>(
            PlayerToplevel::from(m_list.toplevel())->apiClass(classes::zephyl_net_FileReference));
        for (const std::string& path : paths) {
            auto* file = static_cast<FileReferenceObject*>(referenceClass->constructObject());
            FileReferenceCore& core = file->core();
            // Taken from the list rather than from the current call, since no script method
            // environment is passed in here.
            core.setSecurityContext(m_list.m_securityContext);
            core.setPath(path);
            core.setAccessFlags(FileReferenceCore::kChosenToOpen | FileReferenceCore::kLoadable);
            file->adoptChosenPath();
            const razuvez::Atom item = file->toAtom();
            m_list.m_fileList->push(&item, 1);
            cores.push_back(&core);
        }
        return cores;
    }
    void listEnded(bool chosen) override
    {
        razuvez::VmCore* core = m_list.toplevel()->core();
        EventRaising::dispatchSimpleEvent(&m_list, core->internCString(chosen ? "select" : "cancel"), false, false);
    }

private:
    FileReferenceListObject& m_list;
    CountedScriptHold m_hold;
};

FileReferenceListObject::FileReferenceListObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

FileReferenceListObject::~FileReferenceListObject()
{
    TVgc::GC::clearRCSlot(&m_fileList);
}

razuvez::VmObject* FileReferenceListObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra bytes leave room behind the native part for what the class traits add to the
    // instance's total size.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        FileReferenceListObject(table, classObject->prototype());
}

bool FileReferenceListObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    // The base class traces its own references first; the array is the collected reference this
    // class adds.
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_fileList);
    return false;
}

void FileReferenceListObject::setFileList(razuvez::ArrayObject* list)
{
    // The slot is written through the barrier so that the collector and the reference counts learn
    // of the change; a plain assignment would bypass both.
    TVgc::GC::writeBarrierRC(gc(), this, &m_fileList, list);
}

razuvez::ArrayObject* FileReferenceListObject::fileList(FileReferenceListObject* self, razuvez::MethodEnv*)
{
    return self->m_fileList;
}

namespace {

// False when the filters are refused.
bool startListBrowse(FileListReceiver& receiver, SecurityContext* context, razuvez::ArrayObject* typeFilter,
                     bool& started, razuvez::MethodEnv* env)
{
    // The rows live only inside this helper, so they are already destroyed when browse throws for
    // a refusal. A null or empty filter array is accepted and gives a dialog without filters.
    std::vector<host::DialogFilter> filters;
    if (typeFilter && typeFilter->getLength() > 0 && !FileReferenceNatives::readFilters(typeFilter, filters, env))
        return false;
    CorePlayer* player = PlayerToplevel::from(env->toplevel())->playerCore()->player();
    started = player->fileReferenceManager()->browseList(receiver, context, std::move(filters));
    return true;
}

} // namespace

bool FileReferenceListObject::browse(FileReferenceListObject* self, razuvez::ArrayObject* typeFilter,
                                     razuvez::MethodEnv* env)
{
    if (!FileReferenceNatives::checkBrowse("FileReferenceList.browse", env))
        return false;
    // A new array for each browse leaves an array the script took earlier unchanged. It is
    // replaced before the filters are read, so refused filters still leave the list empty.
    self->setFileList(razuvez::ArrayClass::of(env->toplevel())->newArray(0));
    self->m_securityContext = PlayerToplevel::from(env->toplevel())->currentSecurityContext();
    // Made on the first browse and reused afterwards, which keeps its address the same across
    // dialogs.
    if (!self->m_receiver)
        self->m_receiver = std::make_unique<Receiver>(*self);
    bool started = false;
    if (!startListBrowse(*self->m_receiver, self->m_securityContext, typeFilter, started, env))
        env->toplevel()->throwArgumentError(FileReferenceNatives::kErrFilterFormat);
    return started;
}

} // namespace coreplayer::api
