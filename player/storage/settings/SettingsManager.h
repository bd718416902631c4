#pragma once

// A player's privacy and user settings, grouped per domain with a global
// entry "*", kept in memory for the life of the player: nothing reaches the
// disk, and what a settings dialog would answer elsewhere has a fixed
// answer here. The defaults are written into "*" before the first read,
// never over a value already written; the player's reset lets every value go.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "player/core/player/PlayerSettingsStore.h"
#include "player/storage/settings/SettingValue.h"

namespace coreplayer {

class CorePlayer;
class SandboxPolicyHost;
class SecurityContext;

class SettingsManager final : public PlayerSettingsStore {
public:
    static constexpr const char* kGlobalDomain = "*";
    // The storage limit that means no limit.
    static constexpr int32_t kUnlimited = -2;

    // The debugger's keys get defaults only when the player runs with it.
    SettingsManager(SandboxPolicyHost& policyHost, bool debuggerEnabled);
    // The store keeps the host.
    SettingsManager(std::unique_ptr<SandboxPolicyHost> policyHost, bool debuggerEnabled);
    ~SettingsManager() override;

    // The player's store, made on first use.
    static SettingsManager& of(CorePlayer& player);

    // With a context its sandbox's policy answers first; without one the
    // global entry is meant. A read makes the defaults first.
    SettingValue get(const SecurityContext* context, const std::string& name);
    void set(const SecurityContext* context, const std::string& name, const SettingValue& value, bool overwrite);

    // The global entry; setters overwrite.
    std::string getString(const std::string& name);
    int32_t getInt(const std::string& name);
    bool getBool(const std::string& name);
    void setValue(const std::string& name, const SettingValue& value);
    void setNumber(const std::string& name, double value);
    void setInt(const std::string& name, int32_t value);
    void setBool(const std::string& name, bool value);

    // Per domain; no limit on this platform.
    int32_t storageLimit(const SecurityContext* context) const { return kUnlimited; }

    // What no settings dialog asks the user here.
    static constexpr int32_t settingsPanelChildren() { return 0; }
    static constexpr bool settingsPanelVisible() { return false; }
    static constexpr bool deviceDeniedByPrivacy() { return false; }
    // 3 would mean trusted.
    static constexpr int32_t userLocalTrust() { return 0; }
    static constexpr int32_t defaultLocalTrust() { return 0; }
    static constexpr bool peerUplinkRefused() { return false; }

    void releaseValues() override;

private:
    using Domain = std::map<std::string, SettingValue>;

    void ensureRoot();
    void ensureDefaults();
    std::string domainKeyOf(const SecurityContext* context) const;
    // Answers whether the context's policy handled the read.
    static bool policyRead(const SecurityContext* context, const std::string& name, SandboxPolicyHost& host,
        SettingValue& value);
    static bool policyWrite(const SecurityContext* context, const std::string& name, const SettingValue& value,
        bool overwrite);
    void store(const std::string& domainKey, const std::string& name, const SettingValue& value, bool overwrite);

    std::unique_ptr<SandboxPolicyHost> m_ownedPolicyHost;
    SandboxPolicyHost& m_policyHost;
    bool m_debuggerEnabled;
    // Made by the first read; the reset drops it.
    std::unique_ptr<std::map<std::string, Domain>> m_root;
    bool m_defaultsMade = false;
};

} // namespace coreplayer
