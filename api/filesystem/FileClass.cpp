#include "api/filesystem/FileClass.h"

#include <string>

#include "api/filesystem/FileReferenceObject.h"
#include "host/codepage/CodePage.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/storage/FileManager.h"
#include "vm/abc/Traits.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrNullArgument = 2007;
constexpr int32_t kErrFeatureUnavailable = 2014;
constexpr int32_t kErrInvalidCall = 2037;

using FolderQuery = bool (FileManager::*)(std::string&);
using Conversion = bool (FileManager::*)(const std::string&, std::string&);

// Null for text that is not strict UTF-8.
razuvez::String* pathString(razuvez::MethodEnv* env, const std::string& text)
{
    return env->core()->newStringFromUtf8(text.data(), int32_t(text.size()), true);
}

// Errors leave by long jump past destructors: the C++ texts live only in
// the helpers below, which answer null rather than raise.
razuvez::String* folderOf(FileManager& files, FolderQuery query, razuvez::MethodEnv* env)
{
    std::string path;
    return (files.*query)(path) ? pathString(env, path) : nullptr;
}

razuvez::String* converted(FileManager& files, Conversion conversion, razuvez::String* text, razuvez::MethodEnv* env)
{
    std::string result;
    return (files.*conversion)(razuvez::StringUtf8View(text).c_str(), result) ? pathString(env, result) : nullptr;
}

// What the file manager answers, or IllegalOperationError 2014.
razuvez::String* askFiles(razuvez::MethodEnv* env, FolderQuery query)
{
    razuvez::String* path = folderOf(FileReferenceObject::filesOf(env), query, env);
    if (!path)
        env->toplevel()->throwIllegalOperationError(kErrFeatureUnavailable);
    return path;
}

RuntimeHost* hostOf(razuvez::MethodEnv* env)
{
    return PlayerToplevel::from(env->toplevel())->playerCore()->appHost();
}

razuvez::String* textOf(razuvez::MethodEnv* env, const std::string& text)
{
    return env->core()->newStringFromUtf8(text.data(), int32_t(text.size()));
}

FileReferenceObject* requireReference(FileReferenceObject* ref, razuvez::MethodEnv* env)
{
    if (!ref)
        env->toplevel()->throwArgumentErrorCString(kErrNullArgument, "fileReference");
    return ref;
}

// IllegalOperationError 2037 when the file manager cannot convert.
razuvez::String* convert(razuvez::MethodEnv* env, razuvez::String* text, Conversion conversion)
{
    FileManager& files = FileReferenceObject::filesOf(env);
    razuvez::String* result = text ? converted(files, conversion, text, env) : nullptr;
    if (!result)
        env->toplevel()->throwIllegalOperationError(kErrInvalidCall);
    return result;
}

} // namespace

FileClass::FileClass(razuvez::DispatchTable* classTable) : ClassClosure(classTable) {}

FileClass::~FileClass()
{
    for (razuvez::String*& path : m_folders)
        TVgc::GC::clearRCSlot(&path);
}

razuvez::ClassClosure* FileClass::createClass(razuvez::DispatchTable* classTable)
{
    classTable->instanceTable()->setInstanceFactory(&FileReferenceObject::createInstance);
    const razuvez::Traits* classTraits = classTable->traits();
    auto* classObject = new (TVgc::GC::collectorOf(classTable), classTraits->totalSize() - sizeof(FileClass))
        FileClass(classTable);
    classObject->createPrototype();
    return classObject;
}

bool FileClass::gcTrace(TVgc::GC* gc, size_t cursor)
{
    ClassClosure::gcTrace(gc, cursor);
    for (razuvez::String* path : m_folders)
        gc->markReference(path);
    return false;
}

void FileClass::setFolderPath(Folder folder, razuvez::String* path)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_folders[folder], path);
}

razuvez::String* FileClass::initSeparator(FileClass*, razuvez::MethodEnv* env)
{
    return env->core()->internCString("/");
}

razuvez::String* FileClass::initSystemCharset(FileClass*, razuvez::MethodEnv* env)
{
    const char* name = host::systemCodePageName();
    if (!name || !*name)
        env->toplevel()->throwIllegalOperationError(kErrFeatureUnavailable);
    return env->core()->newStringLatin1CString(name);
}

razuvez::String* FileClass::initUserDir(FileClass*, razuvez::MethodEnv* env)
{
    return askFiles(env, &FileManager::userFolder);
}

razuvez::String* FileClass::initDocumentsDir(FileClass*, razuvez::MethodEnv* env)
{
    return askFiles(env, &FileManager::documentsFolder);
}

razuvez::String* FileClass::initDesktopDir(FileClass*, razuvez::MethodEnv* env)
{
    return askFiles(env, &FileManager::desktopFolder);
}

razuvez::String* FileClass::initCacheDir(FileClass*, razuvez::MethodEnv* env)
{
    return askFiles(env, &FileManager::cachesFolder);
}

razuvez::String* FileClass::initAppDataDirRoot(FileClass*, razuvez::MethodEnv* env)
{
    return askFiles(env, &FileManager::applicationSupportFolder);
}

razuvez::String* FileClass::initAppResourceDir(FileClass*, razuvez::MethodEnv* env)
{
    FileReferenceObject::requirePrivilege("file", env);
    razuvez::String* folder = folderOf(FileReferenceObject::filesOf(env), &FileManager::applicationResourceFolder, env);
    const RuntimeHost* host = hostOf(env);
    if (!folder && host && !host->applicationFolder().empty())
        folder = pathString(env, host->applicationFolder());
    if (!folder)
        env->toplevel()->throwIllegalOperationError(kErrFeatureUnavailable);
    return folder;
}

razuvez::String* FileClass::createTempFile(FileClass*, razuvez::MethodEnv* env)
{
    FileReferenceObject::requirePrivilege("fileWrite", env);
    return askFiles(env, &FileManager::createTempFile);
}

razuvez::String* FileClass::createTempDirectory(FileClass*, razuvez::MethodEnv* env)
{
    FileReferenceObject::requirePrivilege("fileWrite", env);
    return askFiles(env, &FileManager::createTempFolder);
}

razuvez::String* FileClass::appId(FileClass*, razuvez::MethodEnv* env)
{
    RuntimeHost* host = hostOf(env);
    return textOf(env, host ? host->applicationId() : std::string());
}

razuvez::String* FileClass::publisherId(FileClass*, razuvez::MethodEnv* env)
{
    RuntimeHost* host = hostOf(env);
    return textOf(env, host ? host->publisherId() : std::string());
}

razuvez::String* FileClass::urlFromPath(FileClass*, razuvez::String* path, razuvez::MethodEnv* env)
{
    return convert(env, path, &FileManager::pathToUrl);
}

razuvez::String* FileClass::pathFromUrl(FileClass*, razuvez::String* url, razuvez::MethodEnv* env)
{
    return convert(env, url, &FileManager::urlToPath);
}

razuvez::String* FileClass::nativePathFor(FileClass*, FileReferenceObject* ref, razuvez::MethodEnv*)
{
    return ref ? ref->nativePath() : nullptr;
}

uint32_t FileClass::flagsFor(FileClass*, FileReferenceObject* ref, razuvez::MethodEnv* env)
{
    return requireReference(ref, env)->flags();
}

uint32_t FileClass::redlineFor(FileClass*, FileReferenceObject* ref, razuvez::MethodEnv* env)
{
    return requireReference(ref, env)->redline();
}

void FileClass::checkAccessFor(FileClass*, FileReferenceObject* ref, razuvez::MethodEnv* env)
{
    if (ref)
        ref->checkRead(env);
    else
        FileReferenceObject::requirePrivilege("fileRead", env);
}

void FileClass::checkPathAccessFor(FileClass*, FileReferenceObject* ref, razuvez::MethodEnv* env)
{
    requireReference(ref, env)->checkPathAccess(env);
}

void FileClass::checkUpdateFor(FileClass*, FileReferenceObject* ref, razuvez::MethodEnv* env)
{
    requireReference(ref, env)->checkUpdate(env);
}

} // namespace coreplayer::api
