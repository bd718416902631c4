/*
 * Turns the store's set, get, remove and reset into keychain calls addressed by application ID,
 * label and name, and folds the keychain's status into 0 or 1. The object holds no state but the
 * application ID, so each method asks for the current keychain afresh. A missing item is not a
 * failure here: get reports it through its found flag and remove counts it as done.
 */
#include "api/data/EncryptedItemStore.h"

#include "host/keychain/Keychain.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kSuccess = 0;
constexpr int32_t kFailure = 1;

} // namespace

int32_t EncryptedItemStore::set(const std::string& name, const std::string& bytes, const std::string& digest)
{
    host::Keychain& keychain = host::Keychain::current();
    const host::KeychainItem item{kLabel, name, bytes, kAccessibility, digest};
    host::KeychainItem existing;
    // The lookup picks the call: a missing item is added, a present one updated, and any other
    // status fails before a write is tried.
    switch (keychain.find(m_applicationId, kLabel, name, existing)) {
    case host::Keychain::kItemNotFound:
        return keychain.add(m_applicationId, item) == host::Keychain::kSuccess ? kSuccess : kFailure;
    // An item whose value no longer opens is replaced like any other.
    case host::Keychain::kSuccess:
    case host::Keychain::kDecodeFailed:
        return keychain.update(m_applicationId, item) == host::Keychain::kSuccess ? kSuccess : kFailure;
    default:
        return kFailure;
    }
}

int32_t EncryptedItemStore::get(const std::string& name, std::string& bytes, std::string& digest, bool& found)
{
    host::KeychainItem item;
    const host::Keychain::Status status = host::Keychain::current().find(m_applicationId, kLabel, name, item);
    // Settled before the early returns, so the caller can rely on it after a failure too. bytes
    // and digest are written on success alone, and a value that no longer opens answers 1 here,
    // although set would replace it.
    found = status == host::Keychain::kSuccess;
    if (status == host::Keychain::kItemNotFound)
        return kSuccess;
    if (!found)
        return kFailure;
    bytes = std::move(item.value);
    digest = std::move(item.digest);
    return kSuccess;
}

int32_t EncryptedItemStore::remove(const std::string& name)
{
    const host::Keychain::Status status = host::Keychain::current().remove(m_applicationId, kLabel, name);
    return status == host::Keychain::kSuccess || status == host::Keychain::kItemNotFound ? kSuccess : kFailure;
}

int32_t EncryptedItemStore::reset()
{
    // The store answers success whatever the keychain said.
    static_cast<void>(host::Keychain::current().removeAll(m_applicationId, kLabel));
    return kSuccess;
}

} // namespace coreplayer::api
