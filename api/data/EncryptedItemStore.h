#pragma once

// The encrypted local store's items in the keychain: one generic-password
// item per name under the store's label, within the application's own
// items. The answers are the store's result codes: 0 success, 1 a failure
// of the keychain.

#include <cstdint>
#include <string>

namespace coreplayer::api {

class EncryptedItemStore {
public:
    static constexpr const char* kLabel = "Kelvane.APS";
    static constexpr const char* kAccessibility = "afterFirstUnlockThisDeviceOnly";

    explicit EncryptedItemStore(std::string applicationId) : m_applicationId(std::move(applicationId)) {}

    // An item set with a digest answers to that application build only.
    int32_t set(const std::string& name, const std::string& bytes, const std::string& digest);
    // A missing item answers 0 with found false.
    int32_t get(const std::string& name, std::string& bytes, std::string& digest, bool& found);
    // A missing item is removed already.
    int32_t remove(const std::string& name);
    // Every item of the store; never fails.
    int32_t reset();

private:
    std::string m_applicationId;
};

} // namespace coreplayer::api
