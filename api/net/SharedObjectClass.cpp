#include "api/net/SharedObjectClass.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "api/ApiIndices.h"
#include "api/net/RequestErrors.h"
#include "api/net/ScriptSharedObjectCore.h"
#include "api/net/SharedObjectObject.h"
#include "host/container/ApplicationContainer.h"
#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/net/PlayerSandboxPolicyHost.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/CStrings.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "player/storage/FileManager.h"
#include "player/storage/settings/LocalStoragePermission.h"
#include "player/storage/shared/SharedObjectFolders.h"
#include "player/storage/shared/SharedObjectNames.h"
#include "player/storage/shared/SharedObjectRoots.h"
#include "player/storage/shared/SharedObjectStore.h"
#include "vm/abc/Traits.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kNetworkingNone = 2;

std::string utf8Of(const razuvez::String* text)
{
    if (!text)
        return std::string();
    const razuvez::StringUtf8View view(const_cast<razuvez::String*>(text));
    return std::string(view.c_str(), size_t(view.length()));
}

CorePlayer& playerOf(razuvez::MethodEnv* env)
{
    return *PlayerToplevel::from(env->toplevel())->playerCore()->player();
}

SecurityContext* callerOf(razuvez::MethodEnv* env)
{
    return PlayerToplevel::from(env->toplevel())->currentSecurityContext();
}

std::string urlOf(const SecurityContext* context)
{
    const char* url = context ? context->url().url().text() : nullptr;
    return url ? url : "";
}

// The player keeps the store from its first shared object to its teardown.
class PlayerSharedObjectStore final : public SharedObjectStore {
public:
    explicit PlayerSharedObjectStore(CorePlayer& player)
        : SharedObjectStore(*player.fileManager(), std::make_unique<PlayerSandboxPolicyHost>(player))
    {
    }
    void release() override { delete this; }
};

// The texts become script strings here, before the caller raises.
RequestErrors::Refusal networkingRefusal(razuvez::MethodEnv* env, const char* operation)
{
    return RequestErrors::refusal(env, SharedObjectClass::kErrNetworkingNone, {urlOf(callerOf(env)), operation, "none"});
}

// A refused creation: the older engine's System object of the caller
// hears "SharedObject.Failed" before script gets its error.
[[noreturn]] void raiseCreationRefused(razuvez::MethodEnv* env)
{
    LegacyGlobalObject::tellSystemStatus(playerOf(env), callerOf(env), "SharedObject.Failed", "error",
                                         "Could not create shared object.");
    env->toplevel()->throwError(SharedObjectClass::kErrCreate);
}

} // namespace

SharedObjectClass::SharedObjectClass(razuvez::DispatchTable* classTable) : ClassClosure(classTable) {}

razuvez::ClassClosure* SharedObjectClass::createClass(razuvez::DispatchTable* classTable)
{
    classTable->instanceTable()->setInstanceFactory(&SharedObjectObject::createInstance);
    const razuvez::Traits* classTraits = classTable->traits();
    auto* classObject = new (TVgc::GC::collectorOf(classTable), classTraits->totalSize() - sizeof(SharedObjectClass))
        SharedObjectClass(classTable);
    classObject->createPrototype();
    return classObject;
}

SharedObjectClass* SharedObjectClass::of(razuvez::Toplevel* toplevel)
{
    return static_cast<SharedObjectClass*>(PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_net_SharedObject));
}

SharedObjectStore* SharedObjectClass::storeOf(CorePlayer& player)
{
    if (player.sharedObjects() && player.sharedObjects() == m_store)
        return m_store;
    if (player.sharedObjects() || !player.fileManager())
        return nullptr;
    m_store = new PlayerSharedObjectStore(player);
    player.setSharedObjects(m_store);
    return m_store;
}

SharedObjectObject* SharedObjectClass::openLocal(const std::string& name, const razuvez::String* localPath, bool secure,
    razuvez::MethodEnv* env)
{
    CorePlayer& player = playerOf(env);
    SharedObjectStore* store = storeOf(player);
    SecurityContext* context = callerOf(env);
    if (!store || !context || !localStorageAllowed(player, context))
        return nullptr;
    const std::string url = urlOf(context);
    if (secure && !startsWith(url.c_str(), "https:"))
        return nullptr;
    SharedObjectRequest request;
    request.context = context;
    request.name = name;
    if (localPath)
        request.localPath = utf8Of(localPath);
    request.secure = secure;
    request.withRoots = false;
    SharedObjectPlaces places;
    if (!store->paths().build(request, places))
        return nullptr;
    if (SharedObjectCore* open = store->find(places.key, nullptr, false, secure))
        return static_cast<ScriptSharedObjectCore*>(open)->owner();
    request.withRoots = true;
    if (!store->paths().build(request, places))
        return nullptr;
    const int32_t sandbox = context->sandboxType();
    FileManager* files = sandbox == kSandboxRuntime || sandbox == kSandboxApplication ? player.fileManager2()
                                                                                      : player.fileManager();
    if (!files)
        return nullptr;
    SharedObjectObject* object = createObject(player, *store, *files);
    ScriptSharedObjectCore* core = object->core();
    uint16_t flags = SharedObjectCore::kPersistedLocally | SharedObjectCore::kLocal;
    if (secure)
        flags |= SharedObjectCore::kSecure;
    core->open(name, places, flags, context->isTrustedDomain(), url);
    store->add(core);
    object->replaceData();
    core->readFile(places.olderLayoutPath);
    return object;
}

SharedObjectObject* SharedObjectClass::createObject(CorePlayer& player, SharedObjectStore& store, FileManager& files)
{
    razuvez::Atom argv[1] = {toAtom()};
    auto* object = static_cast<SharedObjectObject*>(razuvez::atomObject(construct(0, argv)));
    auto* core = new ScriptSharedObjectCore(store, files, object, player);
    object->attachCore(core);
    core->setSendInterval(player.frameTimer().frameInterval);
    return object;
}

SharedObjectObject* SharedObjectClass::openRemote(const std::string& name, const std::string& remotePath,
    razuvez::Atom persistence, bool secure, razuvez::MethodEnv* env)
{
    CorePlayer& player = playerOf(env);
    SharedObjectStore* store = storeOf(player);
    SecurityContext* context = callerOf(env);
    if (!store || !context)
        return nullptr;
    const std::string url = urlOf(context);
    // Both the lookup and the creation read the secure flag, so that a
    // second request finds the object the first one opened.
    if (secure && !startsWith(url.c_str(), "https:"))
        return nullptr;
    const bool localCopy = razuvez::isStringAtom(persistence);
    if (localCopy && !localStorageAllowed(player, context))
        return nullptr;
    const bool onServer = localCopy || persistence == razuvez::trueAtom;
    SharedObjectRequest request;
    request.context = context;
    request.name = name;
    request.remoteUri = stripStreamingPrefix(remotePath);
    if (localCopy)
        request.localPath = utf8Of(razuvez::atomString(persistence));
    request.secure = secure;
    request.withRoots = false;
    SharedObjectPlaces places;
    if (!store->paths().build(request, places))
        return nullptr;
    if (SharedObjectCore* open = store->find(places.key, &*request.remoteUri, onServer, secure)) {
        if (((open->flags() & SharedObjectCore::kPersistedLocally) != 0) != localCopy)
            open->dispatchBadPersistence();
        return static_cast<ScriptSharedObjectCore*>(open)->owner();
    }
    request.withRoots = localCopy;
    if (localCopy && !store->paths().build(request, places))
        return nullptr;
    const int32_t sandbox = context->sandboxType();
    FileManager* files = sandbox == kSandboxRuntime || sandbox == kSandboxApplication ? player.fileManager2()
                                                                                      : player.fileManager();
    if (!files)
        return nullptr;
    SharedObjectObject* object = createObject(player, *store, *files);
    ScriptSharedObjectCore* core = object->core();
    uint16_t flags = 0;
    if (secure)
        flags |= SharedObjectCore::kSecure;
    if (localCopy)
        flags |= SharedObjectCore::kPersistedLocally | SharedObjectCore::kPersistedOnServer;
    else if (onServer)
        flags |= SharedObjectCore::kPersistedOnServer;
    core->open(name, places, flags, context->isTrustedDomain(), url);
    const char* rootUrl = context->rootUrlRecord().url().text();
    core->openRemote(*request.remoteUri, rootUrl ? rootUrl : url);
    store->add(core);
    object->replaceData();
    if (localCopy)
        core->readFile(places.olderLayoutPath);
    return object;
}

SharedObjectObject* SharedObjectClass::getRemote(SharedObjectClass* self, razuvez::String* name,
    razuvez::String* remotePath, razuvez::Atom persistence, bool secure, razuvez::MethodEnv* env)
{
    if (!name)
        env->toplevel()->throwTypeErrorName(kErrNullArgument, "name");
    if (!razuvez::isBooleanAtom(persistence) && !(razuvez::isStringAtom(persistence)))
        env->toplevel()->throwArgumentErrorArgs(kErrWrongType, env->core()->internCString("2"),
            env->core()->internCString("String or Boolean"));
    if (playerOf(env).security().allowNetworking == kNetworkingNone)
        RequestErrors::raise(env, networkingRefusal(env, "SharedObject.getRemote"));
    const bool preventBackup = self->preventBackupNow(env);
    SharedObjectObject* object =
        self->openRemote(utf8Of(name), remotePath ? utf8Of(remotePath) : std::string(), persistence, secure, env);
    self->keepBackupChoice(preventBackup, env);
    if (!object)
        raiseCreationRefused(env);
    return object;
}

SharedObjectObject* SharedObjectClass::getLocal(SharedObjectClass* self, razuvez::String* name, razuvez::String* localPath,
    bool secure, razuvez::MethodEnv* env)
{
    if (!name)
        env->toplevel()->throwTypeErrorName(kErrNullArgument, "name");
    if (playerOf(env).security().allowNetworking == kNetworkingNone)
        RequestErrors::raise(env, networkingRefusal(env, "SharedObject.getLocal"));
    const bool preventBackup = self->preventBackupNow(env);
    SharedObjectObject* object = self->openLocal(utf8Of(name), localPath, secure, env);
    self->keepBackupChoice(preventBackup, env);
    if (!object)
        raiseCreationRefused(env);
    return object;
}

void SharedObjectClass::checkTrustedCaller(razuvez::String* url, razuvez::MethodEnv* env)
{
    if (!url)
        env->toplevel()->throwTypeErrorName(kErrNullArgument, "url");
    const SecurityContext* caller = callerOf(env);
    if (!caller || !caller->isTrustedDomain())
        env->toplevel()->throwIllegalOperationError(kErrNotAvailable);
}

std::vector<std::string> SharedObjectClass::domainUrls(std::string url)
{
    // Every local file lives in one of the two local partitions.
    if (url == "file:///")
        return {"file:///local", "file:///localWithNet"};
    if (startsWith(url.c_str(), "http://a."))
        url.erase(std::strlen("http://"), 2);
    return {url};
}

bool SharedObjectClass::domainPlaces(const std::string& url, razuvez::MethodEnv* env, SharedObjectPlaces& places)
{
    SharedObjectStore* store = storeOf(playerOf(env));
    if (!store)
        return false;
    SharedObjectRequest request;
    request.context = callerOf(env);
    request.urlOverride = url;
    request.name = "dummy";
    return store->paths().build(request, places);
}

uint64_t SharedObjectClass::domainUsage(const std::vector<std::string>& urls, razuvez::MethodEnv* env)
{
    uint64_t used = 0;
    for (const std::string& url : urls) {
        SharedObjectPlaces places;
        if (!domainPlaces(url, env, places))
            continue;
        SharedObjectFolders walks(m_store->paths(), m_store->roots(), nullptr);
        used += walks.folderTreeSize(places.secondDomainFolder, "", true);
    }
    return std::min<uint64_t>(used, SharedObjectFolders::kLargestSize);
}

int32_t SharedObjectClass::deleteAll(SharedObjectClass* self, razuvez::String* url, razuvez::MethodEnv* env)
{
    checkTrustedCaller(url, env);
    const std::vector<std::string> urls = domainUrls(utf8Of(url));
    for (const std::string& domainUrl : urls) {
        SharedObjectPlaces places;
        if (!self->domainPlaces(domainUrl, env, places))
            continue;
        SharedObjectFolders walks(self->m_store->paths(), self->m_store->roots(), nullptr);
        walks.deleteFolderTree(places.firstDomainFolder, true);
        walks.deleteFolderTree(places.secondDomainFolder, true);
        self->m_store->markDirtyUnder(places.secondDomainFolder);
    }
    return static_cast<int32_t>(self->domainUsage(urls, env));
}

int32_t SharedObjectClass::getDiskUsage(SharedObjectClass* self, razuvez::String* url, razuvez::MethodEnv* env)
{
    checkTrustedCaller(url, env);
    return static_cast<int32_t>(self->domainUsage(domainUrls(utf8Of(url)), env));
}

uint32_t SharedObjectClass::defaultObjectEncodingGet(SharedObjectClass* self, razuvez::MethodEnv*)
{
    return self->m_defaultObjectEncoding;
}

void SharedObjectClass::defaultObjectEncodingSet(SharedObjectClass* self, uint32_t version, razuvez::MethodEnv* env)
{
    if (version != 0 && version != 3)
        env->toplevel()->throwArgumentErrorCString(SharedObjectObject::kErrBadValue, "defaultObjectEncoding");
    self->m_defaultObjectEncoding = version;
}

std::vector<std::string> SharedObjectClass::backupFolders(CorePlayer& player)
{
    std::vector<std::string> folders;
    PlayerSandboxPolicyHost host(player);
    const std::string storage = host.applicationStorageFolder();
    if (!storage.empty())
        folders.push_back(storage + "/" + SharedObjectRoots::kSharedObjectsFolder);
    std::string documents;
    if (player.fileManager() && player.fileManager()->documentsFolder(documents))
        folders.push_back(documents + "/" + SharedObjectRoots::kSharedObjectsFolder);
    return folders;
}

bool SharedObjectClass::preventBackupNow(razuvez::MethodEnv* env)
{
    CorePlayer& player = playerOf(env);
    if (player.versions().apiVersion < kBackupApiVersion)
        return false;
    for (const std::string& folder : backupFolders(player)) {
        const bool excluded = player.fileManager()->isDirectory(folder) ? host::isExcludedFromBackup(folder) : m_preventBackup;
        if (!excluded)
            return false;
    }
    return true;
}

void SharedObjectClass::keepBackupChoice(bool chosen, razuvez::MethodEnv* env)
{
    if (preventBackupNow(env) != chosen)
        applyPreventBackup(chosen, env);
}

void SharedObjectClass::applyPreventBackup(bool prevent, razuvez::MethodEnv* env)
{
    m_preventBackup = prevent;
    CorePlayer& player = playerOf(env);
    if (player.versions().apiVersion < kBackupApiVersion)
        return;
    for (const std::string& folder : backupFolders(player)) {
        // The setter answers nothing: a folder that refuses the mark reads
        // back as not excluded.
        if (player.fileManager()->isDirectory(folder))
            static_cast<void>(host::setExcludedFromBackup(folder, prevent));
    }
}

bool SharedObjectClass::preventBackupGet(SharedObjectClass* self, razuvez::MethodEnv* env)
{
    return self->preventBackupNow(env);
}

void SharedObjectClass::preventBackupSet(SharedObjectClass* self, bool prevent, razuvez::MethodEnv* env)
{
    self->applyPreventBackup(prevent, env);
}

} // namespace coreplayer::api
