#pragma once

// The native part of a script FileReference and of its subclass File: the
// native path, the permission flags and the redline (the length of the root
// prefix that path arithmetic must not leave), with the checks a caller
// passes before a file is touched and File's instance natives over the
// player's file manager.

#include <cstdint>
#include <memory>
#include <string>

#include "api/events/EventDispatcherObject.h"

namespace razuvez {
class ArrayObject;
class ClassClosure;
class MethodEnv;
class String;
class Toplevel;
} // namespace razuvez

namespace coreplayer {
class FileListReceiver;
class FileManager;
class FileReferenceCore;
}

namespace coreplayer::api {

class FileAsyncJob;
class ScriptFileReferenceOwner;

class FileReferenceObject final : public EventDispatcherObject {
public:
    enum Permission : uint32_t {
        kPermissionUpload = 1,
        kPermissionProgrammatic = 8,
        kPermissionLocalStore = 16,
        kPermissionTemp = 32,
        kPermissionAppResource = 64,
    };

    FileReferenceObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~FileReferenceObject() override;

    // The instance factory of FileReference and File.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // Null when the reference has no path.
    razuvez::String* nativePath() const { return m_nativePath; }
    uint32_t flags() const { return m_flags; }
    uint32_t redline() const { return m_redline; }
    void setFileInfo(razuvez::String* path, uint32_t flags, uint32_t redline);

    // The native peer that carries the object's dialogs, transfers, loads
    // and saves; made with the player's manager on first use.
    FileReferenceCore& core();
    // The path a dialog gave the core becomes the object's.
    void adoptChosenPath();
    // What a browse for several files reports to.
    FileListReceiver& selectionReceiver();

    // The player's file manager; IllegalOperationError 2014 when the
    // platform gives none.
    static FileManager& filesOf(razuvez::MethodEnv* env);
    // The calling code's sandbox must allow the privilege (SecurityError).
    static void requirePrivilege(const char* privilege, razuvez::MethodEnv* env);

    // Checks: a path is needed (IllegalOperationError 2037), then the
    // privilege its place asks for reading, for writing (never into the
    // application's folder) or for seeing the path.
    void checkRead(razuvez::MethodEnv* env) const;
    void checkUpdate(razuvez::MethodEnv* env) const;
    void checkPathAccess(razuvez::MethodEnv* env) const;

    // ---- Instance natives of File ------------------------------------------------

    static bool exists(FileReferenceObject* self, razuvez::MethodEnv* env);
    static bool isHidden(FileReferenceObject* self, razuvez::MethodEnv* env);
    static bool isDirectory(FileReferenceObject* self, razuvez::MethodEnv* env);
    static bool isPackage(FileReferenceObject* self, razuvez::MethodEnv* env);
    static bool isSymbolicLink(FileReferenceObject* self, razuvez::MethodEnv* env);
    // The path with every link resolved and each name spelt as on disk.
    static razuvez::String* canonicalPath(FileReferenceObject* self, razuvez::MethodEnv* env);
    static void storeFileInfo(FileReferenceObject* self, razuvez::String* path, uint32_t flags, uint32_t redline,
                              razuvez::MethodEnv* env);
    // The folder with its missing parents; IOError with the file error id on
    // failure. A folder made while the mark against backups is asked for
    // gets it.
    static void createDirectory(FileReferenceObject* self, razuvez::MethodEnv* env);
    // The mark against device backups: the item's own while it exists,
    // else the value last set.
    static bool preventBackup(FileReferenceObject* self, razuvez::MethodEnv* env);
    // Kept, and given to the item when it exists; IOError 2038 when the
    // item cannot be marked.
    static void setPreventBackup(FileReferenceObject* self, bool prevent, razuvez::MethodEnv* env);

    // ---- File operations (FileReferenceOperations.cpp) --------------------------
    // The text after the path's last '/' or ':'; IllegalOperationError 2037
    // without a path.
    static razuvez::String* name(FileReferenceObject* self, razuvez::MethodEnv* env);
    // IOError 3014 when the destination is the source, holds it or lies
    // inside it; else the file manager's error.
    static void copyTo(FileReferenceObject* self, FileReferenceObject* destination, bool overwrite,
                       razuvez::MethodEnv* env);
    static void moveTo(FileReferenceObject* self, FileReferenceObject* destination, bool overwrite,
                       razuvez::MethodEnv* env);
    static void deleteFile(FileReferenceObject* self, razuvez::MethodEnv* env);
    static void deleteDirectory(FileReferenceObject* self, bool deleteContents, razuvez::MethodEnv* env);
    // IOError 3003 for a missing path, 3007 for a file; the entries as Files
    // with this folder's flags and redline.
    static razuvez::ArrayObject* directoryListing(FileReferenceObject* self, razuvez::MethodEnv* env);
    // The same work on the player's background manager, ended by "complete"
    // (or "directoryListing") or "ioError"; IllegalOperationError 2037 while
    // a job of the file's is pending.
    static void copyToAsync(FileReferenceObject* self, FileReferenceObject* destination, bool overwrite,
                            razuvez::MethodEnv* env);
    static void moveToAsync(FileReferenceObject* self, FileReferenceObject* destination, bool overwrite,
                            razuvez::MethodEnv* env);
    static void deleteFileAsync(FileReferenceObject* self, razuvez::MethodEnv* env);
    static void deleteDirectoryAsync(FileReferenceObject* self, bool deleteContents, razuvez::MethodEnv* env);
    static void directoryListingAsync(FileReferenceObject* self, razuvez::MethodEnv* env);

    // A new File of the toplevel for the path, with the flags and redline.
    static FileReferenceObject* newFileFor(razuvez::Toplevel* toplevel, razuvez::String* path, uint32_t flags,
                                           uint32_t redline);
    // The job ends, or is let go: the file forgets it.
    void detachJob(FileAsyncJob* job);

private:
    void checkDestination(FileReferenceObject* destination, bool move, razuvez::MethodEnv* env) const;
    void submitJob(FileAsyncJob* job, razuvez::MethodEnv* env);
    void requirePath(razuvez::MethodEnv* env) const;
    // True when the item exists; only then does it carry a mark.
    bool pathExists(razuvez::MethodEnv* env) const;
    void markItem(bool prevent, razuvez::MethodEnv* env) const;

    // Counted: the zero-count reap would free a path only the object holds.
    razuvez::String* m_nativePath = nullptr;
    uint32_t m_flags = 0;
    uint32_t m_redline = 0;
    bool m_preventBackup = false;
    // At most one, deleted by the background manager after its completion.
    FileAsyncJob* m_pendingJob = nullptr;
    FileReferenceCore* m_core = nullptr;
    std::unique_ptr<ScriptFileReferenceOwner> m_owner;
    std::unique_ptr<FileListReceiver> m_selectionReceiver;
};

// A File for each path (taken from the array), with the folder's flags and redline.
razuvez::ArrayObject* filesOfPaths(razuvez::ArrayObject* paths, const FileReferenceObject* folder);

} // namespace coreplayer::api
