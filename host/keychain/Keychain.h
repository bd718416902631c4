#pragma once

#include <cstdint>
#include <string>

namespace host {

// One generic-password item. The label and account find it; the digest,
// when not empty, names the application build the value is bound to.
struct KeychainItem {
    std::string label;
    std::string account;
    std::string value;
    std::string accessibility;
    std::string digest;
};

// The device's keychain as one application sees it: the items of another
// application are out of its reach. The answers are the platform's status
// codes.
class Keychain {
public:
    enum Status : int32_t {
        kSuccess = 0,
        kIoFailure = -36,
        kBadParameter = -50,
        kDuplicateItem = -25299,
        kItemNotFound = -25300,
        kDecodeFailed = -26275,
    };

    virtual ~Keychain() = default;

    // The item with its value; kItemNotFound when there is none.
    virtual Status find(const std::string& applicationId, const std::string& label, const std::string& account,
        KeychainItem& item) = 0;
    virtual Status add(const std::string& applicationId, const KeychainItem& item) = 0;
    // The value and digest of an existing item.
    virtual Status update(const std::string& applicationId, const KeychainItem& item) = 0;
    virtual Status remove(const std::string& applicationId, const std::string& label, const std::string& account) = 0;
    // Every item of the label; kItemNotFound when there was none.
    virtual Status removeAll(const std::string& applicationId, const std::string& label) = 0;

    static Keychain& current();
    // A keychain that outlives its use; null brings the process's own back.
    static void install(Keychain* keychain);
};

} // namespace host
