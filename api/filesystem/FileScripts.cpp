// The compiled half of File and FileReference: File's constructor, its path
// arithmetic (normalised paths, components resolved under a redline,
// relative paths), its URL forms, the special folders and the argument
// checks, over the natives of FileReferenceObject and FileClass.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/ApiIndices.h"
#include "api/filesystem/FileClass.h"
#include "api/filesystem/FilePathRules.h"
#include "api/filesystem/FileReferenceObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/core/GlobalFunctions.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf16View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::MethodEnv;
using razuvez::String;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Text = FilePathRules::Text;
using File = FileReferenceObject;

constexpr int32_t kErrNullReference = 1009;
constexpr int32_t kErrInvalidParam = 2004;
constexpr int32_t kErrNullArgument = 2007;
constexpr int32_t kErrInvalidCall = 2037;

// The constants in their declaration order.
constexpr struct {
    const char* name;
    uint32_t value;
} kFileConstants[] = {
    {"kInvalidCallError", 2037},
    {"kNullPointerError", 2007},
    {"kInvalidParamError", 2004},
    {"kFileBadPathName", 3000},
    {"kFileAccessDenied", 3001},
    {"kFileDoesNotExist", 3003},
    {"kFilePermissionUpload", File::kPermissionUpload},
    {"kFilePermissionProgrammatic", File::kPermissionProgrammatic},
    {"kFilePermissionLocalStore", File::kPermissionLocalStore},
    {"kFilePermissionTemp", File::kPermissionTemp},
    {"kFilePermissionAppResource", File::kPermissionAppResource},
};

Text textOf(String* text)
{
    const razuvez::StringUtf16View units(text);
    return Text(units.c_str(), size_t(units.length()));
}

String* stringOf(MethodEnv* env, const Text& text)
{
    return env->core()->newStringFromUtf16(text.data(), int32_t(text.size()));
}

String* stringOf(MethodEnv* env, const char* text)
{
    return env->core()->internCString(text);
}

String* concat(MethodEnv* env, String* first, String* second)
{
    return env->core()->concatStrings(first, second);
}

// ---- Texts --------------------------------------------------------------------
// Errors leave by long jump past destructors, so the C++ texts live only in
// these helpers, none of which raises.

// The path folded, then the components' parts (split at "/") when given.
String* normalized(MethodEnv* env, String* path, String* components = nullptr, bool bounded = false)
{
    const Text base = textOf(path);
    if (!components)
        return stringOf(env, FilePathRules::normalizePath(base));
    const std::vector<Text> parts = FilePathRules::splitParts(textOf(components));
    return stringOf(env, FilePathRules::normalizePath(base, &parts, bounded));
}

// Null for an empty or relative path.
String* normalizedAbsolute(MethodEnv* env, String* path)
{
    const Text text = textOf(path);
    if (text.empty() || FilePathRules::pathIsRelative(text))
        return nullptr;
    return stringOf(env, FilePathRules::normalizePath(text));
}

bool isRelative(String* path)
{
    return FilePathRules::pathIsRelative(textOf(path));
}

bool isUrlText(String* text)
{
    return FilePathRules::isUrlText(textOf(text));
}

// The first redline characters of the original.
String* rootOf(MethodEnv* env, String* original, uint32_t redline)
{
    return stringOf(env, textOf(original).substr(0, redline));
}

bool staysUnderRoot(String* path, String* original, uint32_t redline)
{
    return FilePathRules::pathHasPrefix(textOf(path), textOf(original).substr(0, redline));
}

bool samePath(String* first, String* second)
{
    return textOf(first) == textOf(second);
}

// Null when there is no way.
String* relativeText(MethodEnv* env, String* from, String* to, bool dotDot)
{
    const std::optional<Text> way = FilePathRules::relativePath(textOf(from), textOf(to), dotDot);
    return way ? stringOf(env, *way) : nullptr;
}

// The encoding of a whole relative path gives each of its parts' encodings
// joined by "%2F", which only a separator encodes to.
String* separatorsRestored(MethodEnv* env, String* encoded)
{
    Text text = textOf(encoded);
    for (size_t at = text.find(u"%2F"); at != Text::npos; at = text.find(u"%2F", at + 1))
        text.replace(at, 3, u"/");
    return stringOf(env, text);
}

// A file URL as scripts see it: "file:" alone is the root, and the local
// host is left out.
String* fileUrlForm(MethodEnv* env, String* url)
{
    Text text = textOf(url);
    constexpr std::u16string_view kLocalhost = u"file://localhost/";
    if (text == u"file:")
        text = u"file:///";
    else if (std::u16string_view(text).starts_with(kLocalhost))
        text = u"file:///" + text.substr(kLocalhost.size());
    return stringOf(env, text);
}

enum class UrlPlace { kInvalid, kFile, kStorage, kApplication };

// The place a URL names and its path part; invalid without a scheme, with
// an authority other than the local host or with a path not from the root.
UrlPlace placeOfUrl(MethodEnv* env, String* url, String*& path)
{
    const FilePathRules::UriParts parts = FilePathRules::splitUri(textOf(url));
    if (!parts.scheme || (parts.authority && !parts.authority->empty() && *parts.authority != u"localhost") ||
        parts.path.empty() || parts.path[0] != u'/')
        return UrlPlace::kInvalid;
    Text scheme = *parts.scheme;
    for (char16_t& c : scheme)
        c = c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
    path = stringOf(env, parts.path);
    if (scheme == u"file")
        return UrlPlace::kFile;
    if (scheme == u"app-storage")
        return UrlPlace::kStorage;
    return scheme == u"app" ? UrlPlace::kApplication : UrlPlace::kInvalid;
}

// ---- Files ----------------------------------------------------------------------

FileClass* fileClassOf(MethodEnv* env)
{
    return static_cast<FileClass*>(PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_filesystem_File));
}

File* newFile(MethodEnv* env, Atom path = razuvez::nullObjectAtom)
{
    razuvez::CompiledFrame frame(env);
    return static_cast<File*>(razuvez::atomObject(frame.construct(fileClassOf(env)->toAtom(), path)));
}

// The redline of a file in one of the bounded places defaults to its whole path.
void setFileInfo(File* file, String* path, uint32_t flags, uint32_t redline, MethodEnv* env)
{
    if (!path)
        env->toplevel()->throwTypeError(kErrNullReference);
    constexpr uint32_t kBounded = File::kPermissionAppResource | File::kPermissionLocalStore | File::kPermissionTemp;
    if (redline == 0 && (flags & kBounded))
        redline = uint32_t(path->length());
    file->setFileInfo(path, flags | File::kPermissionProgrammatic, redline);
}

File* getFile(MethodEnv* env, String* path, uint32_t flags, uint32_t redline)
{
    File* file = newFile(env);
    setFileInfo(file, path, flags, redline, env);
    return file;
}

using FolderNative = String* (*)(FileClass*, MethodEnv*);

String* folderPath(MethodEnv* env, FileClass::Folder folder, FolderNative ask)
{
    FileClass* fileClass = fileClassOf(env);
    if (!fileClass->folderPath(folder))
        fileClass->setFolderPath(folder, normalized(env, ask(fileClass, env)));
    return fileClass->folderPath(folder);
}

// The application-support folder + "/" + the application's id, with "." and
// the publisher's id when there is one.
String* appDataFolderPath(MethodEnv* env)
{
    FileClass* fileClass = fileClassOf(env);
    if (!fileClass->folderPath(FileClass::kAppDataFolder)) {
        String* path = concat(env, FileClass::initAppDataDirRoot(fileClass, env), stringOf(env, "/"));
        path = concat(env, path, FileClass::appId(fileClass, env));
        String* publisher = FileClass::publisherId(fileClass, env);
        if (publisher->length() != 0)
            path = concat(env, concat(env, path, stringOf(env, ".")), publisher);
        fileClass->setFolderPath(FileClass::kAppDataFolder, normalized(env, path));
    }
    return fileClass->folderPath(FileClass::kAppDataFolder);
}

String* appStorageFolderPath(MethodEnv* env)
{
    FileClass* fileClass = fileClassOf(env);
    if (!fileClass->folderPath(FileClass::kAppStorageFolder)) {
        String* path = concat(env, appDataFolderPath(env), stringOf(env, "/Local Store"));
        fileClass->setFolderPath(FileClass::kAppStorageFolder, normalized(env, path));
    }
    return fileClass->folderPath(FileClass::kAppStorageFolder);
}

String* appResourceFolderPath(MethodEnv* env)
{
    return folderPath(env, FileClass::kAppResourceFolder, &FileClass::initAppResourceDir);
}

File* applicationStorageDirectory(FileClass* self, MethodEnv* env)
{
    File* folder = getFile(env, appStorageFolderPath(env), File::kPermissionLocalStore, 0);
    if (self->storageFolderPending()) {
        File::createDirectory(folder, env);
        self->storageFolderMade();
    }
    return folder;
}

File* applicationDirectory(FileClass*, MethodEnv* env)
{
    return getFile(env, appResourceFolderPath(env), File::kPermissionAppResource, 0);
}

// Components (parts of a text split at "/") resolved from this file's path;
// a result that leaves a redlined root is the root itself for the
// application's folders, and loses its bound for others.
File* resolveComponents(File* self, String* components, File* target, bool bounded, MethodEnv* env)
{
    if (!target)
        target = newFile(env);
    String* path = self->nativePath();
    if (!path)
        env->toplevel()->throwIllegalOperationError(kErrInvalidCall);
    String* resolved = normalized(env, path, components, bounded);
    uint32_t flags = self->flags();
    uint32_t redline = self->redline();
    if (redline != 0 && !staysUnderRoot(resolved, path, redline)) {
        if (flags & (File::kPermissionLocalStore | File::kPermissionAppResource)) {
            resolved = rootOf(env, path, redline);
        } else {
            flags = File::kPermissionProgrammatic;
            redline = 0;
        }
    }
    setFileInfo(target, resolved, flags, redline, env);
    return target;
}

// Null when the two lie in different places or there is no way.
String* relativePath(File* self, File* ref, bool dotDot, MethodEnv* env)
{
    if (!ref)
        env->toplevel()->throwArgumentErrorCString(kErrNullArgument, "ref");
    self->checkRead(env);
    ref->checkRead(env);
    constexpr uint32_t kPlaces = File::kPermissionLocalStore | File::kPermissionAppResource;
    if ((self->flags() & kPlaces) != (ref->flags() & kPlaces))
        return nullptr;
    return relativeText(env, self->nativePath(), ref->nativePath(), dotDot);
}

// The scheme and each part of the way from the root, encoded.
String* placeUrl(File* self, File* root, const char* scheme, MethodEnv* env)
{
    String* relative = relativePath(root, self, false, env);
    if (!relative)
        env->toplevel()->throwIllegalOperationError(kErrInvalidCall);
    String* url = concat(env, stringOf(env, scheme), stringOf(env, "/"));
    if (relative->length() == 0)
        return url;
    String* encoded = razuvez::GlobalFunctions::encodeURIComponent(env->toplevel(), relative);
    return concat(env, url, separatorsRestored(env, encoded));
}

void setNativePath(File* self, String* value, MethodEnv* env)
{
    FileClass::checkAccessFor(nullptr, nullptr, env);
    if (!value)
        env->toplevel()->throwArgumentErrorCString(kErrNullArgument, "nativePath");
    String* path = normalizedAbsolute(env, value);
    if (!path)
        env->toplevel()->throwArgumentError(kErrInvalidParam);
    self->setFileInfo(path, File::kPermissionProgrammatic, 0);
}

// ---- Instance members ---------------------------------------------------------

Atom fileReferenceInstanceInit(razuvez::VmObject* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    return razuvez::undefinedAtom;
}

Atom fileInstanceInit(File* self, String* path, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    File::requirePrivilege("file", env);
    if (!path)
        return razuvez::undefinedAtom;
    if (isUrlText(path))
        frame.setProperty(frame.publicName("url"), self->toAtom(), path->toAtom());
    else
        frame.setProperty(frame.publicName("nativePath"), self->toAtom(), path->toAtom());
    return razuvez::undefinedAtom;
}

bool getExists(File* self, MethodEnv* env)
{
    return File::exists(self, env);
}

bool getIsHidden(File* self, MethodEnv* env)
{
    return File::isHidden(self, env);
}

bool getIsDirectory(File* self, MethodEnv* env)
{
    return File::isDirectory(self, env);
}

bool getIsPackage(File* self, MethodEnv* env)
{
    return File::isPackage(self, env);
}

bool getIsSymbolicLink(File* self, MethodEnv* env)
{
    return File::isSymbolicLink(self, env);
}

String* getNativePath(File* self, MethodEnv* env)
{
    self->checkPathAccess(env);
    return self->nativePath();
}

Atom setNativePathMember(File* self, String* value, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    setNativePath(self, value, env);
    return razuvez::undefinedAtom;
}

String* getUrl(File* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    self->checkRead(env);
    FileClass* fileClass = fileClassOf(env);
    if (self->flags() & File::kPermissionLocalStore)
        return placeUrl(self, applicationStorageDirectory(fileClass, env), "app-storage:", env);
    if (self->flags() & File::kPermissionAppResource)
        return placeUrl(self, applicationDirectory(fileClass, env), "app:", env);
    return fileUrlForm(env, FileClass::urlFromPath(fileClass, self->nativePath(), env));
}

Atom setUrl(File* self, String* value, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    razuvez::Toplevel* toplevel = env->toplevel();
    String* path = nullptr;
    const UrlPlace place = value ? placeOfUrl(env, value, path) : UrlPlace::kInvalid;
    FileClass* fileClass = fileClassOf(env);
    switch (place) {
    case UrlPlace::kInvalid:
        toplevel->throwArgumentError(kErrInvalidParam);
    case UrlPlace::kFile: {
        String* nativePath = FileClass::pathFromUrl(fileClass, concat(env, stringOf(env, "file://"), path), env);
        frame.setProperty(frame.publicName("nativePath"), self->toAtom(), nativePath->toAtom());
        break;
    }
    case UrlPlace::kStorage:
    case UrlPlace::kApplication: {
        File* root = place == UrlPlace::kStorage ? applicationStorageDirectory(fileClass, env)
                                                 : applicationDirectory(fileClass, env);
        String* decoded = razuvez::GlobalFunctions::decodeURIComponent(toplevel, path);
        resolveComponents(root, decoded, self, true, env);
        break;
    }
    }
    return razuvez::undefinedAtom;
}

Atom getParent(File* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    File* parent = resolveComponents(self, stringOf(env, ".."), nullptr, false, env);
    return samePath(parent->nativePath(), self->nativePath()) ? razuvez::nullObjectAtom : parent->toAtom();
}

Atom resolvePath(File* self, String* path, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (!path)
        env->toplevel()->throwArgumentErrorCString(kErrNullArgument, "path");
    if (isRelative(path))
        return resolveComponents(self, path, nullptr, false, env)->toAtom();
    return newFile(env, path->toAtom())->toAtom();
}

String* getRelativePath(File* self, File* ref, bool useDotDot, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return relativePath(self, ref, useDotDot, env);
}

// A canonical path that leaves the redlined root loses its bound.
Atom canonicalize(File* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    self->checkPathAccess(env);
    String* original = self->nativePath();
    String* path = normalized(env, File::canonicalPath(self, env));
    uint32_t redline = self->redline();
    uint32_t flags = self->flags();
    if (redline != 0 && !staysUnderRoot(path, original, redline)) {
        redline = 0;
        flags = File::kPermissionProgrammatic;
    }
    self->setFileInfo(path, flags, redline);
    return razuvez::undefinedAtom;
}

Atom cloneFile(File* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (!self->nativePath() || self->nativePath()->length() == 0)
        return newFile(env)->toAtom();
    return getFile(env, self->nativePath(), self->flags(), self->redline())->toAtom();
}

// ---- Static members -----------------------------------------------------------

Atom fileClassInit(FileClass* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    for (const auto& constant : kFileConstants)
        frame.initProperty(frame.publicName(constant.name), self->toAtom(),
                           razuvez::VmCore::atomFromUint32(constant.value));
    return razuvez::undefinedAtom;
}

String* getSeparator(FileClass* self, MethodEnv* env)
{
    return FileClass::initSeparator(self, env);
}

String* getLineEnding(FileClass*, MethodEnv* env)
{
    return env->core()->internCString("\n");
}

String* getSystemCharset(FileClass* self, MethodEnv* env)
{
    FileClass::checkAccessFor(self, nullptr, env);
    return FileClass::initSystemCharset(self, env);
}

Atom getUserDirectory(FileClass*, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return getFile(env, folderPath(env, FileClass::kUserFolder, &FileClass::initUserDir), 0, 0)->toAtom();
}

Atom getDocumentsDirectory(FileClass*, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return getFile(env, folderPath(env, FileClass::kDocumentsFolder, &FileClass::initDocumentsDir), 0, 0)->toAtom();
}

Atom getDesktopDirectory(FileClass*, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return getFile(env, folderPath(env, FileClass::kDesktopFolder, &FileClass::initDesktopDir), 0, 0)->toAtom();
}

Atom getCacheDirectory(FileClass*, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return getFile(env, folderPath(env, FileClass::kCacheFolder, &FileClass::initCacheDir), 0, 0)->toAtom();
}

Atom getApplicationDirectory(FileClass* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return applicationDirectory(self, env)->toAtom();
}

Atom getApplicationStorageDirectory(FileClass* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return applicationStorageDirectory(self, env)->toAtom();
}

Atom createTempFile(FileClass* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return newFile(env, FileClass::createTempFile(self, env)->toAtom())->toAtom();
}

Atom createTempDirectory(FileClass* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return newFile(env, FileClass::createTempDirectory(self, env)->toAtom())->toAtom();
}

razuvez::NativeClassBinding fileClassBinding()
{
    razuvez::NativeClassBinding binding = classBinding<&FileClass::createClass, FileClass, File>(classes::zephyl_filesystem_File);
    binding.classSize = uint16_t(binding.classSize + FileClass::kSlotAreaSize);
    return binding;
}
// The name's text after its last '.', null without one.
Atom getExtension(File* self, MethodEnv* env)
{
    const Text name = textOf(File::name(self, env));
    const size_t dot = name.rfind(u'.');
    return dot == Text::npos ? razuvez::nullStringAtom : stringOf(env, name.substr(dot + 1))->toAtom();
}

const ApiBindings kFileBindings{
    {
        native<&File::exists>(methods::zephyl_filesystem_File_private__exists),
        native<&File::isHidden>(methods::zephyl_filesystem_File_private__isHidden),
        native<&File::isDirectory>(methods::zephyl_filesystem_File_private__isDirectory),
        native<&File::isPackage>(methods::zephyl_filesystem_File_private__isPackage),
        native<&File::isSymbolicLink>(methods::zephyl_filesystem_File_private__isSymbolicLink),
        native<&File::canonicalPath>(methods::zephyl_filesystem_File_private__getCanonicalPath),
        native<&File::storeFileInfo>(methods::zephyl_filesystem_File_private__setFileInfo),
        native<&File::createDirectory>(methods::zephyl_filesystem_File_createDirectory),
        native<&File::preventBackup>(methods::zephyl_filesystem_File_preventBackup_get),
        native<&File::setPreventBackup>(methods::zephyl_filesystem_File_preventBackup_set),
        native<&File::name>(methods::zephyl_net_FileReference_name_get),
        native<&File::copyTo>(methods::zephyl_filesystem_File_copyTo),
        native<&File::moveTo>(methods::zephyl_filesystem_File_moveTo),
        native<&File::deleteFile>(methods::zephyl_filesystem_File_deleteFile),
        native<&File::deleteDirectory>(methods::zephyl_filesystem_File_deleteDirectory),
        native<&File::directoryListing>(methods::zephyl_filesystem_File_getDirectoryListing),
        native<&File::copyToAsync>(methods::zephyl_filesystem_File_copyToAsync),
        native<&File::moveToAsync>(methods::zephyl_filesystem_File_moveToAsync),
        native<&File::deleteFileAsync>(methods::zephyl_filesystem_File_deleteFileAsync),
        native<&File::deleteDirectoryAsync>(methods::zephyl_filesystem_File_deleteDirectoryAsync),
        native<&File::directoryListingAsync>(methods::zephyl_filesystem_File_getDirectoryListingAsync),
        native<&FileClass::initSeparator>(methods::zephyl_filesystem_File_static_private_initSeparator),
        native<&FileClass::initSystemCharset>(methods::zephyl_filesystem_File_static_private_initSystemCharset),
        native<&FileClass::initUserDir>(methods::zephyl_filesystem_File_static_private_initUserDir),
        native<&FileClass::initDocumentsDir>(methods::zephyl_filesystem_File_static_private_initDocumentsDir),
        native<&FileClass::initDesktopDir>(methods::zephyl_filesystem_File_static_private_initDesktopDir),
        native<&FileClass::initCacheDir>(methods::zephyl_filesystem_File_static_private_initCacheDir),
        native<&FileClass::initAppDataDirRoot>(methods::zephyl_filesystem_File_static_private_initAppDataDirRoot),
        native<&FileClass::initAppResourceDir>(methods::zephyl_filesystem_File_static_private_initAppResourceDir),
        native<&FileClass::createTempFile>(methods::zephyl_filesystem_File_static_private__createTempFile),
        native<&FileClass::createTempDirectory>(methods::zephyl_filesystem_File_static_private__createTempDirectory),
        native<&FileClass::appId>(methods::zephyl_filesystem_File_static_private__getAppId),
        native<&FileClass::publisherId>(methods::zephyl_filesystem_File_static_private__getPubId),
        native<&FileClass::urlFromPath>(methods::zephyl_filesystem_File_static_private_urlFromPath),
        native<&FileClass::pathFromUrl>(methods::zephyl_filesystem_File_static_private_pathFromUrl),
        native<&FileClass::nativePathFor>(methods::zephyl_filesystem_File_static_private__getNativePathFor),
        native<&FileClass::nativePathFor>(methods::zephyl_filesystem_File_static_private__getNativePath),
        native<&FileClass::flagsFor>(methods::zephyl_filesystem_File_static_private__getFlagsFor),
        native<&FileClass::redlineFor>(methods::zephyl_filesystem_File_static_private__getRedlineFor),
        native<&FileClass::checkAccessFor>(methods::zephyl_filesystem_File_static_private__checkAccessFor),
        native<&FileClass::checkPathAccessFor>(methods::zephyl_filesystem_File_static_private__checkPathAccessFor),
        native<&FileClass::checkUpdateFor>(methods::zephyl_filesystem_File_static_private__checkUpdateFor),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_net_FileReference>>(methods::FileReference_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_FileReference_cinit),
        compiled<&fileReferenceInstanceInit>(methods::zephyl_net_FileReference_iinit),
        compiled<&classesScriptInit<classes::zephyl_filesystem_File>>(methods::File_as_init),
        compiled<&fileClassInit>(methods::zephyl_filesystem_File_cinit),
        compiled<&fileInstanceInit>(methods::zephyl_filesystem_File_iinit),
        compiled<&getExtension>(methods::zephyl_net_FileReference_extension_get),
        compiled<&getExists>(methods::zephyl_filesystem_File_exists_get),
        compiled<&getIsHidden>(methods::zephyl_filesystem_File_isHidden_get),
        compiled<&getIsDirectory>(methods::zephyl_filesystem_File_isDirectory_get),
        compiled<&getIsPackage>(methods::zephyl_filesystem_File_isPackage_get),
        compiled<&getIsSymbolicLink>(methods::zephyl_filesystem_File_isSymbolicLink_get),
        compiled<&getNativePath>(methods::zephyl_filesystem_File_nativePath_get),
        compiled<&setNativePathMember>(methods::zephyl_filesystem_File_nativePath_set),
        compiled<&getUrl>(methods::zephyl_filesystem_File_url_get),
        compiled<&setUrl>(methods::zephyl_filesystem_File_url_set),
        compiled<&getParent>(methods::zephyl_filesystem_File_parent_get),
        compiled<&resolvePath>(methods::zephyl_filesystem_File_resolvePath),
        compiled<&getRelativePath>(methods::zephyl_filesystem_File_getRelativePath),
        compiled<&canonicalize>(methods::zephyl_filesystem_File_canonicalize),
        compiled<&cloneFile>(methods::zephyl_filesystem_File_clone),
        compiled<&getSeparator>(methods::zephyl_filesystem_File_static_separator_get),
        compiled<&getLineEnding>(methods::zephyl_filesystem_File_static_lineEnding_get),
        compiled<&getSystemCharset>(methods::zephyl_filesystem_File_static_systemCharset_get),
        compiled<&getUserDirectory>(methods::zephyl_filesystem_File_static_userDirectory_get),
        compiled<&getDocumentsDirectory>(methods::zephyl_filesystem_File_static_documentsDirectory_get),
        compiled<&getDesktopDirectory>(methods::zephyl_filesystem_File_static_desktopDirectory_get),
        compiled<&getCacheDirectory>(methods::zephyl_filesystem_File_static_cacheDirectory_get),
        compiled<&getApplicationDirectory>(methods::zephyl_filesystem_File_static_applicationDirectory_get),
        compiled<&getApplicationStorageDirectory>(
            methods::zephyl_filesystem_File_static_applicationStorageDirectory_get),
        compiled<&createTempFile>(methods::zephyl_filesystem_File_static_createTempFile),
        compiled<&createTempDirectory>(methods::zephyl_filesystem_File_static_createTempDirectory),
    },
    {
        classBinding<&createClassWithInstances<&File::createInstance>, razuvez::ClassClosure, File>(
            classes::zephyl_net_FileReference),
        fileClassBinding(),
    }};

} // namespace

} // namespace coreplayer::api
