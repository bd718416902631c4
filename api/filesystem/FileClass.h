#pragma once

// The class object of File: the special folders' paths, each found once,
// and the class's static natives, which answer the file manager's folders,
// temporary items and URL forms, the application's ids and a reference's
// native state and checks.

#include <cstddef>
#include <cstdint>

#include "vm/builtins/ClassClosure.h"

namespace razuvez {
class MethodEnv;
class String;
} // namespace razuvez

namespace coreplayer::api {

class FileReferenceObject;

class FileClass final : public razuvez::ClassClosure {
public:
    // The special folders whose paths the class keeps once found.
    enum Folder : uint32_t {
        kUserFolder,
        kDocumentsFolder,
        kDesktopFolder,
        kCacheFolder,
        kAppResourceFolder,
        kAppDataFolder,
        kAppStorageFolder,
        kFolderCount,
    };

    // The declared constants (nine uints and two atoms, as the slot layout
    // places them) follow the native part, so the binding's size covers them.
    static constexpr size_t kSlotAreaSize = 56;

    explicit FileClass(razuvez::DispatchTable* classTable);
    ~FileClass() override;

    // The class factory; File's instances carry a FileReferenceObject.
    static razuvez::ClassClosure* createClass(razuvez::DispatchTable* classTable);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // Null until first stored.
    razuvez::String* folderPath(Folder folder) const { return m_folders[folder]; }
    void setFolderPath(Folder folder, razuvez::String* path);
    // True until the storage folder was made once.
    bool storageFolderPending() const { return m_storageFolderPending; }
    void storageFolderMade() { m_storageFolderPending = false; }

    // ---- Static natives ------------------------------------------------------------

    static razuvez::String* initSeparator(FileClass* self, razuvez::MethodEnv* env);
    // IllegalOperationError 2014 when the system has no code page.
    static razuvez::String* initSystemCharset(FileClass* self, razuvez::MethodEnv* env);
    // The file manager's folders; IllegalOperationError 2014 when it has none.
    static razuvez::String* initUserDir(FileClass* self, razuvez::MethodEnv* env);
    static razuvez::String* initDocumentsDir(FileClass* self, razuvez::MethodEnv* env);
    static razuvez::String* initDesktopDir(FileClass* self, razuvez::MethodEnv* env);
    static razuvez::String* initCacheDir(FileClass* self, razuvez::MethodEnv* env);
    static razuvez::String* initAppDataDirRoot(FileClass* self, razuvez::MethodEnv* env);
    // The file manager's application folder, else the runtime's.
    static razuvez::String* initAppResourceDir(FileClass* self, razuvez::MethodEnv* env);
    static razuvez::String* createTempFile(FileClass* self, razuvez::MethodEnv* env);
    static razuvez::String* createTempDirectory(FileClass* self, razuvez::MethodEnv* env);
    // Empty texts before the application is known.
    static razuvez::String* appId(FileClass* self, razuvez::MethodEnv* env);
    static razuvez::String* publisherId(FileClass* self, razuvez::MethodEnv* env);
    // IllegalOperationError 2037 when the file manager cannot convert.
    static razuvez::String* urlFromPath(FileClass* self, razuvez::String* path, razuvez::MethodEnv* env);
    static razuvez::String* pathFromUrl(FileClass* self, razuvez::String* url, razuvez::MethodEnv* env);
    // Null for a reference without a path; paths are kept in the platform's
    // own form, so scripts see them as they are.
    static razuvez::String* nativePathFor(FileClass* self, FileReferenceObject* ref, razuvez::MethodEnv* env);
    // ArgumentError 2007 naming "fileReference" for a null reference.
    static uint32_t flagsFor(FileClass* self, FileReferenceObject* ref, razuvez::MethodEnv* env);
    static uint32_t redlineFor(FileClass* self, FileReferenceObject* ref, razuvez::MethodEnv* env);
    // A null reference asks for reading files at all.
    static void checkAccessFor(FileClass* self, FileReferenceObject* ref, razuvez::MethodEnv* env);
    static void checkPathAccessFor(FileClass* self, FileReferenceObject* ref, razuvez::MethodEnv* env);
    static void checkUpdateFor(FileClass* self, FileReferenceObject* ref, razuvez::MethodEnv* env);

private:
    // Counted: the zero-count reap would free a path only the class holds.
    razuvez::String* m_folders[kFolderCount] = {};
    bool m_storageFolderPending = true;
};

} // namespace coreplayer::api
