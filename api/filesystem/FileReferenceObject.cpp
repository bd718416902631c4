/*
 * Backs a script FileReference or File with a native path, flags and redline, and guards access to
 * the file behind them. The checks first demand a path, then pick one sandbox privilege from the
 * flags; failures raise script errors rather than return, so the code after a check may use the
 * path. The natives then turn the path into UTF-8 and ask the player's file manager. A peer core,
 * made on first need, is kept in step by setFileInfo and can hand back a path chosen in a dialog.
 * The destructor unhooks the pending job and the core before the members go.
 */
#include "api/filesystem/FileReferenceObject.h"

#include <string>

#include "api/filesystem/FileAsyncJob.h"
#include "api/filesystem/FileSelectionReceiver.h"
#include "api/filesystem/ScriptFileReferenceOwner.h"
#include "host/container/ApplicationContainer.h"

#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/file/FileReferenceCore.h"
#include "player/net/file/FileReferenceManager.h"
#include "player/storage/FileError.h"
#include "player/storage/FileManager.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrFeatureUnavailable = 2014;
constexpr int32_t kErrInvalidCall = 2037;

using Test = bool (FileManager::*)(const std::string&);

// Shared body of the yes/no natives, which differ only in the FileManager member they pass.
// checkRead raises without a path, so nativePath() is not null below it.
bool testPath(FileReferenceObject* self, Test test, razuvez::MethodEnv* env)
{
    self->checkRead(env);
    FileManager& files = FileReferenceObject::filesOf(env);
    // The temporary UTF-8 view lives until the end of the full expression, so its characters stay
    // valid through the call.
    return (files.*test)(razuvez::StringUtf8View(self->nativePath()).c_str());
}

// The sandbox of the running code, null outside script: never raises.
SecurityContext* callingContext(razuvez::Toplevel* toplevel)
{
    razuvez::CodeContext* code = toplevel->core()->findCodeContext();
    return code ? PlayerCodeContext::from(code)->securityContext() : nullptr;
}

} // namespace

FileReferenceObject::FileReferenceObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

FileReferenceObject::~FileReferenceObject()
{
    // The job may outlast this object, so it is told first to let go of it.
    if (m_pendingJob)
        m_pendingJob->detach();
    if (m_core) {
        // A core whose player went first has no manager left to leave.
        if (CorePlayer* player = m_core->player()) {
            // Asks for an existing manager only: tearing down a reference must not create one.
            if (FileReferenceManager* manager = player->existingFileReferenceManager()) {
                manager->forget(m_core);
                manager->deactivate(m_core);
            }
        }
        // The core was made with a raw pointer to m_owner. Members are destroyed after this body,
        // so deleting the core here lets the owner outlive it.
        delete m_core;
    }
    // Gives up the counted reference that the write barriers took on the path.
    TVgc::GC::clearRCSlot(&m_nativePath);
}

FileReferenceCore& FileReferenceObject::core()
{
    // Core and owner are made once and kept until destruction. The owner comes first because
    // create() takes its address.
    if (!m_core) {
        m_owner = std::make_unique<ScriptFileReferenceOwner>(*this);
        CorePlayer* player = PlayerToplevel::from(toplevel())->playerCore()->player();
        m_core = player->fileReferenceManager()->create(m_owner.get());
    }
    return *m_core;
}

FileListReceiver& FileReferenceObject::selectionReceiver()
{
    if (!m_selectionReceiver)
        m_selectionReceiver = std::make_unique<FileSelectionReceiver>(*this);
    return *m_selectionReceiver;
}

void FileReferenceObject::adoptChosenPath()
{
    const std::string& path = core().path();
    // An empty path means the core has none to offer, and the object keeps what it had. Flags and
    // redline are untouched either way.
    if (path.empty())
        return;
    razuvez::String* text = toplevel()->core()->newStringFromUtf8(path.data(), int32_t(path.size()));
    TVgc::GC::writeBarrierRC(gc(), this, &m_nativePath, text);
}

razuvez::VmObject* FileReferenceObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra bytes hold the slots that the script class adds behind the C++ object. With a
    // total size of 200 and a native size of 120, 80 bytes are added.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        FileReferenceObject(table, classObject->prototype());
}

bool FileReferenceObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    // The path is a collected string held directly by this object, so it must be marked here; a
    // further collected member would need the same.
    gc->markReference(m_nativePath);
    return false;
}

// The core learns the file too: its flags say a File may be read, loaded,
// written and uploaded as its privileges allow.
void FileReferenceObject::setFileInfo(razuvez::String* path, uint32_t flags, uint32_t redline)
{
    // The barrier counts the new string and releases the old one; a plain assignment would upset
    // the counts. A null path is allowed and makes the later checks raise 2037.
    TVgc::GC::writeBarrierRC(gc(), this, &m_nativePath, path);
    m_flags = flags;
    m_redline = redline;
    FileReferenceCore& file = core();
    // The reset comes before the new context, path and flags, so it cannot wipe them.
    file.resetFileInfo();
    file.setSecurityContext(callingContext(toplevel()));
    if (path)
        file.setPath(razuvez::StringUtf8View(path).c_str());
    // The low four bits are always set for the core, while m_flags keeps the value as given. Flags
    // of 16 (0x10) reach the core as 0x1f; the cast drops bits above the eighth.
    file.setAccessFlags(uint8_t(flags | 0x0f));
    if (CorePlayer* player = file.player())
        player->fileReferenceManager()->activate(&file);
}

FileManager& FileReferenceObject::filesOf(razuvez::MethodEnv* env)
{
    FileManager* files = PlayerToplevel::from(env->toplevel())->playerCore()->player()->fileManager();
    if (!files)
        env->toplevel()->throwIllegalOperationError(kErrFeatureUnavailable);
    // The raise above does not return, so the dereference is reached only with a manager.
    return *files;
}

void FileReferenceObject::requirePrivilege(const char* privilege, razuvez::MethodEnv* env)
{
    PlayerVmCore* core = PlayerToplevel::from(env->toplevel())->playerCore();
    core->checkSandboxPermission(core->internCString(privilege));
}

void FileReferenceObject::requirePath(razuvez::MethodEnv* env) const
{
    if (!m_nativePath)
        env->toplevel()->throwIllegalOperationError(kErrInvalidCall);
}

void FileReferenceObject::checkRead(razuvez::MethodEnv* env) const
{
    requirePath(env);
    // The first matching flag decides, so flags of 48 (local store and temp) ask for
    // "fileAppstore". An application resource has no branch here and is read under "fileRead"
    // unless another flag matches.
    if (m_flags & kPermissionLocalStore)
        requirePrivilege("fileAppstore", env);
    else if (m_flags & kPermissionTemp)
        requirePrivilege("fileTemp", env);
    else
        requirePrivilege("fileRead", env);
}

void FileReferenceObject::checkUpdate(razuvez::MethodEnv* env) const
{
    requirePath(env);
    // The resource flag is tested before the others, so flags of 80 (resource and local store) ask
    // for "fileWriteResource", not "fileAppstore".
    if (m_flags & kPermissionAppResource)
        requirePrivilege("fileWriteResource", env);
    else if (m_flags & kPermissionLocalStore)
        requirePrivilege("fileAppstore", env);
    else if (m_flags & kPermissionTemp)
        requirePrivilege("fileTemp", env);
    else
        requirePrivilege("fileWrite", env);
}

void FileReferenceObject::checkPathAccess(razuvez::MethodEnv* env) const
{
    requirePath(env);
    requirePrivilege("filePathAccess", env);
}

bool FileReferenceObject::exists(FileReferenceObject* self, razuvez::MethodEnv* env)
{
    return testPath(self, &FileManager::exists, env);
}

bool FileReferenceObject::isHidden(FileReferenceObject* self, razuvez::MethodEnv* env)
{
    return testPath(self, &FileManager::isHidden, env);
}

bool FileReferenceObject::isDirectory(FileReferenceObject* self, razuvez::MethodEnv* env)
{
    return testPath(self, &FileManager::isDirectory, env);
}

bool FileReferenceObject::isPackage(FileReferenceObject* self, razuvez::MethodEnv* env)
{
    return testPath(self, &FileManager::isPackage, env);
}

bool FileReferenceObject::isSymbolicLink(FileReferenceObject* self, razuvez::MethodEnv* env)
{
    return testPath(self, &FileManager::isSymbolicLink, env);
}

// A path the file manager cannot resolve (a missing item) stays as it was.
razuvez::String* FileReferenceObject::canonicalPath(FileReferenceObject* self, razuvez::MethodEnv* env)
{
    self->requirePath(env);
    FileManager& files = filesOf(env);
    std::string path = razuvez::StringUtf8View(self->m_nativePath).c_str();
    razuvez::String* canonical = nullptr;
    // The path is rewritten in place and used only on success. A failed resolution or a null
    // string both fall back to the stored path.
    if (canonicalizeFully(files, path))
        canonical = env->core()->newStringFromUtf8(path.data(), int32_t(path.size()), true);
    return canonical ? canonical : self->m_nativePath;
}

void FileReferenceObject::storeFileInfo(FileReferenceObject* self, razuvez::String* path, uint32_t flags,
                                        uint32_t redline, razuvez::MethodEnv*)
{
    self->setFileInfo(path, flags, redline);
}

void FileReferenceObject::createDirectory(FileReferenceObject* self, razuvez::MethodEnv* env)
{
    self->checkUpdate(env);
    FileManager& files = filesOf(env);
    const razuvez::StringUtf8View path(self->m_nativePath);
    if (!files.createDirectories(path.c_str()))
        env->toplevel()->throwIOError(files.lastError());
    // Compares first, so the mark is written only when it differs. A folder that already existed
    // is covered too: if it is marked while m_preventBackup is false, the mark is taken off.
    if (host::isExcludedFromBackup(path.c_str()) != self->m_preventBackup)
        self->markItem(self->m_preventBackup, env);
}

bool FileReferenceObject::pathExists(razuvez::MethodEnv* env) const
{
    // The null test comes first, so a reference without a path answers false and filesOf is not
    // asked, which could raise.
    return m_nativePath && filesOf(env).exists(razuvez::StringUtf8View(m_nativePath).c_str());
}

void FileReferenceObject::markItem(bool prevent, razuvez::MethodEnv* env) const
{
    // The container's errno may be its fallback's, about a file the caller
    // never named: no more than that the mark failed is told.
    if (!host::setExcludedFromBackup(razuvez::StringUtf8View(m_nativePath).c_str(), prevent))
        env->toplevel()->throwIOError(kFileIOError);
}

bool FileReferenceObject::preventBackup(FileReferenceObject* self, razuvez::MethodEnv* env)
{
    // Without an item there is no mark to read, so the remembered wish is the answer.
    if (!self->pathExists(env))
        return self->m_preventBackup;
    return host::isExcludedFromBackup(razuvez::StringUtf8View(self->m_nativePath).c_str());
}

void FileReferenceObject::setPreventBackup(FileReferenceObject* self, bool prevent, razuvez::MethodEnv* env)
{
    // Stored before the item is touched: a folder made later by createDirectory picks it up, and
    // it stays set even if marking raises.
    self->m_preventBackup = prevent;
    if (self->pathExists(env))
        self->markItem(prevent, env);
}

} // namespace coreplayer::api
