#pragma once

// The class object of SharedObject: getLocal, which finds an open object or
// opens one with its core in the player's store, the trusted-only domain
// walks deleteAll and getDiskUsage, the default encoding of new objects and
// the backup choice of the shared-object folders.

#include <cstdint>
#include <string>
#include <vector>

#include "vm/builtins/ClassClosure.h"
#include "vm/core/Atom.h"

namespace razuvez {
class MethodEnv;
class String;
class Toplevel;
} // namespace razuvez

namespace coreplayer {
class CorePlayer;
class FileManager;
class SecurityContext;
class SharedObjectStore;
struct SharedObjectPlaces;
} // namespace coreplayer

namespace coreplayer::api {

class SharedObjectObject;

class SharedObjectClass final : public razuvez::ClassClosure {
public:
    static constexpr int32_t kErrCreate = 2134;          // Error
    static constexpr int32_t kErrNetworkingNone = 2146;  // SecurityError
    static constexpr int32_t kErrNotAvailable = 2014;    // IllegalOperationError
    static constexpr int32_t kErrNullArgument = 2007;    // TypeError
    static constexpr int32_t kErrWrongType = 2005;       // ArgumentError
    // From this API version on the backup choice reaches the folders.
    static constexpr int32_t kBackupApiVersion = 29;

    explicit SharedObjectClass(razuvez::DispatchTable* classTable);

    static razuvez::ClassClosure* createClass(razuvez::DispatchTable* classTable);
    static SharedObjectClass* of(razuvez::Toplevel* toplevel);

    uint32_t defaultEncoding() const { return m_defaultObjectEncoding; }
    // What preventBackup reads now, and setting it to the folders.
    bool preventBackupNow(razuvez::MethodEnv* env);
    void applyPreventBackup(bool prevent, razuvez::MethodEnv* env);
    // A folder made since the choice was read takes it: the opening makes
    // the folders, the flush makes them again when they were deleted.
    void keepBackupChoice(bool chosen, razuvez::MethodEnv* env);

    // ---- Static natives ---------------------------------------------------------------

    static SharedObjectObject* getLocal(SharedObjectClass* self, razuvez::String* name, razuvez::String* localPath,
        bool secure, razuvez::MethodEnv* env);
    // Persistence: false or true (kept on the server), or a local path
    // (kept on the server and in a local file).
    static SharedObjectObject* getRemote(SharedObjectClass* self, razuvez::String* name, razuvez::String* remotePath,
        razuvez::Atom persistence, bool secure, razuvez::MethodEnv* env);
    // The bytes the domain still uses after its objects were deleted.
    static int32_t deleteAll(SharedObjectClass* self, razuvez::String* url, razuvez::MethodEnv* env);
    static int32_t getDiskUsage(SharedObjectClass* self, razuvez::String* url, razuvez::MethodEnv* env);
    static uint32_t defaultObjectEncodingGet(SharedObjectClass* self, razuvez::MethodEnv* env);
    static void defaultObjectEncodingSet(SharedObjectClass* self, uint32_t version, razuvez::MethodEnv* env);
    static bool preventBackupGet(SharedObjectClass* self, razuvez::MethodEnv* env);
    static void preventBackupSet(SharedObjectClass* self, bool prevent, razuvez::MethodEnv* env);

    // The player's store, made on first use; null without a file manager.
    SharedObjectStore* storeOf(CorePlayer& player);

private:
    // Null when the object cannot be stored.
    SharedObjectObject* openLocal(const std::string& name, const razuvez::String* localPath, bool secure,
        razuvez::MethodEnv* env);
    SharedObjectObject* openRemote(const std::string& name, const std::string& remotePath, razuvez::Atom persistence,
        bool secure, razuvez::MethodEnv* env);
    // A new script object with its core, put in the store and given its data.
    SharedObjectObject* createObject(CorePlayer& player, SharedObjectStore& store, FileManager& files);
    // The domain's folders under both roots; false when the URL names none.
    bool domainPlaces(const std::string& url, razuvez::MethodEnv* env, SharedObjectPlaces& places);
    // The bytes kept under the second root for the URLs' domains.
    uint64_t domainUsage(const std::vector<std::string>& urls, razuvez::MethodEnv* env);
    // The URLs a delete or a measure of the URL walks.
    static std::vector<std::string> domainUrls(std::string url);
    static std::vector<std::string> backupFolders(CorePlayer& player);
    static void checkTrustedCaller(razuvez::String* url, razuvez::MethodEnv* env);

    uint32_t m_defaultObjectEncoding = 3;
    bool m_preventBackup = false;
    SharedObjectStore* m_store = nullptr;
};

} // namespace coreplayer::api
