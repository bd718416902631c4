/*
 * Carries script's store calls to the keychain-backed EncryptedItemStore. The item operations
 * check the privilege first, then the API version, and then build a short-lived store for the
 * running application's ID, whose 0 or 1 passes through as kSuccess or kDatabaseAccessError.
 * Strong binding is split over two methods: setItemNative saves the application's digest with the
 * item, and getItemNative compares it with the current one before handing out any bytes.
 */
#include "api/data/EncryptedLocalStoreClass.h"

#include <cstring>
#include <string>

#include "api/data/EncryptedItemStore.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {

namespace {

constexpr const char* kAppStorePrivilege = "fileAppstore";

PlayerVmCore* vmCoreOf(razuvez::MethodEnv* env)
{
    return PlayerToplevel::from(env->toplevel())->playerCore();
}

// Throws the refusal when the caller's sandbox lacks the privilege.
void checkPrivilege(razuvez::MethodEnv* env)
{
    PlayerVmCore* core = vmCoreOf(env);
    core->checkSandboxPermission(core->internCString(kAppStorePrivilege));
}

bool supported(razuvez::MethodEnv* env)
{
    // The comparison is strict: version 14 is still refused and 15 is the first accepted.
    return vmCoreOf(env)->player()->versions().apiVersion > EncryptedLocalStoreClass::kLastUnsupportedApiVersion;
}

std::string utf8Of(razuvez::String* text)
{
    // Null text and empty text give the same empty string, so a caller that must tell them apart
    // has to test before this.
    if (!text)
        return std::string();
    const razuvez::StringUtf8View view(text);
    return std::string(view.c_str(), size_t(view.length()));
}

// Empty before the application is known: the keychain then refuses.
std::string applicationIdOf(razuvez::MethodEnv* env)
{
    const RuntimeHost* host = vmCoreOf(env)->appHost();
    return host ? host->applicationId() : std::string();
}

std::string applicationDigestOf(razuvez::MethodEnv* env)
{
    const RuntimeHost* host = vmCoreOf(env)->appHost();
    return host ? host->applicationDigest() : std::string();
}

} // namespace

bool EncryptedLocalStoreClass::isSupported(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    return supported(env);
}

int32_t EncryptedLocalStoreClass::setItemNative(razuvez::ClassClosure*, razuvez::String* name,
    razuvez::ByteArrayObject* data, bool stronglyBound, razuvez::MethodEnv* env)
{
    checkPrivilege(env);
    // The write is the one operation that reports kNotSupported. The others answer kSuccess, so
    // older content sees a store without items rather than an error.
    if (!supported(env))
        return kNotSupported;
    std::string digest;
    if (stronglyBound) {
        digest = applicationDigestOf(env);
        // An empty digest marks an item as unbound when it is read back, so storing one here would
        // silently drop the binding that was asked for.
        if (digest.empty())
            return kDigestComputationError;
    }
    std::string bytes;
    if (data) {
        razuvez::ByteArray& array = data->byteArray();
        // Null data and an empty array both store an empty value.
        if (array.length() > 0)
            bytes.assign(reinterpret_cast<const char*>(array.dataPointer()), array.length());
    }
    return EncryptedItemStore(applicationIdOf(env)).set(utf8Of(name), bytes, digest);
}

int32_t EncryptedLocalStoreClass::getItemNative(razuvez::ClassClosure*, razuvez::String* name,
    razuvez::ByteArrayObject* data, razuvez::MethodEnv* env)
{
    checkPrivilege(env);
    if (!supported(env))
        return kSuccess;
    std::string bytes;
    std::string itemDigest;
    bool found = false;
    const int32_t result = EncryptedItemStore(applicationIdOf(env)).get(utf8Of(name), bytes, itemDigest, found);
    // A missing item leaves with kSuccess and the caller's array untouched.
    if (result != kSuccess || !found)
        return result;
    // A strongly bound item opens only for the build that stored it.
    if (!itemDigest.empty()) {
        const std::string digest = applicationDigestOf(env);
        if (digest.empty())
            return kDigestComputationError;
        if (digest != itemDigest)
            return kDigestCheckError;
    }
    if (data) {
        razuvez::ByteArray& array = data->byteArray();
        array.setLength(0);
        // The array has to reach its full size before the copy, because memcpy writes straight
        // into its buffer. Position 0 afterwards lets script read from the first byte.
        array.setLength(static_cast<uint32_t>(bytes.size()));
        if (!bytes.empty())
            std::memcpy(array.dataPointer(), bytes.data(), bytes.size());
        array.setPosition(0);
    }
    return kSuccess;
}

int32_t EncryptedLocalStoreClass::removeItemNative(razuvez::ClassClosure*, razuvez::String* name, razuvez::MethodEnv* env)
{
    checkPrivilege(env);
    if (!supported(env))
        return kSuccess;
    return EncryptedItemStore(applicationIdOf(env)).remove(utf8Of(name));
}

int32_t EncryptedLocalStoreClass::resetNative(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    checkPrivilege(env);
    if (!supported(env))
        return kSuccess;
    return EncryptedItemStore(applicationIdOf(env)).reset();
}

} // namespace coreplayer::api
