#pragma once

#include <string>

#include "host/keychain/Keychain.h"

namespace host {

// The keychain of this machine: in the container's Library/Keychains
// folder (owner-only), one SQLite database per application id and the
// sealing key in a file of its own, both readable by the owner only. A
// value is sealed with AES-256-GCM under that key, bound to its application
// and account, so that a row copied elsewhere does not open. Each change is
// one transaction that reaches the disk before it answers.
class SqliteKeychain : public Keychain {
public:
    static constexpr const char* kFolder = "Library/Keychains";
    static constexpr const char* kKeyFile = "sealing.key";

    SqliteKeychain() = default;
    // Items in the given folder rather than the container's.
    explicit SqliteKeychain(std::string folder) : m_folder(std::move(folder)) {}

    Status find(const std::string& applicationId, const std::string& label, const std::string& account,
        KeychainItem& item) override;
    Status add(const std::string& applicationId, const KeychainItem& item) override;
    Status update(const std::string& applicationId, const KeychainItem& item) override;
    Status remove(const std::string& applicationId, const std::string& label, const std::string& account) override;
    Status removeAll(const std::string& applicationId, const std::string& label) override;

private:
    class Database;

    bool folder(std::string& path) const;
    // The key, drawn and stored on first use; false when it cannot be read
    // or its file is open to others.
    bool sealingKey(std::string& key) const;
    Status open(const std::string& applicationId, Database& database) const;

    std::string m_folder;
};

} // namespace host
