#pragma once

// The native part of a script FileReference and of its subclass File: the
// native path, the permission flags and the redline (the length of the root
// prefix that path arithmetic must not leave), with the checks a caller
// passes before a file is touched and File's instance natives over the
// player's file manager.

#include <cstdint>

#include "api/events/EventDispatcherObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
} // namespace razuvez

namespace coreplayer {
class FileManager;
}

namespace coreplayer::api {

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

private:
    void requirePath(razuvez::MethodEnv* env) const;
    // True when the item exists; only then does it carry a mark.
    bool pathExists(razuvez::MethodEnv* env) const;
    void markItem(bool prevent, razuvez::MethodEnv* env) const;

    // Counted: the zero-count reap would free a path only the object holds.
    razuvez::String* m_nativePath = nullptr;
    uint32_t m_flags = 0;
    uint32_t m_redline = 0;
    bool m_preventBackup = false;
};

} // namespace coreplayer::api
