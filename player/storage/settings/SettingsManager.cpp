/*
 * Keeps settings in memory as a map from domain key to named values, and asks the sandbox policy
 * of a context before the map on both reads and writes. Values pass through get() and set(); the
 * typed getters and setters wrap them with a null context, which skips the policy and means the
 * global entry. The map is made on demand: set() makes it without defaults, the first get() that
 * reaches it fills them in, and releaseValues() returns the store to its starting state.
 */
#include "player/storage/settings/SettingsManager.h"

#include "player/core/net/PlayerSandboxPolicyHost.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/net/security/SandboxPolicy.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "player/storage/shared/SharedObjectPaths.h"

namespace coreplayer {

namespace {

const SandboxPolicy* policyOf(const SecurityContext* context)
{
    const SecurityDomainRecord* record = context ? context->effectiveRecord() : nullptr;
    return record ? record->policy() : nullptr;
}

SettingValue valueOfPolicy(const PolicySetting& setting)
{
    switch (setting.kind) {
    case PolicySetting::kBoolean:
        return SettingValue::of(setting.boolean);
    case PolicySetting::kNumber:
        return SettingValue::of(setting.number);
    case PolicySetting::kNull:
        break;
    }
    return SettingValue::null();
}

// The policies hold Booleans and numbers; anything else reaches them as null.
PolicySetting policyOfValue(const SettingValue& value)
{
    if (value.kind == SettingValue::kBoolean)
        return PolicySetting::of(value.boolean);
    if (value.kind == SettingValue::kNumber)
        return PolicySetting::of(value.number);
    return {};
}

} // namespace

SettingsManager::SettingsManager(SandboxPolicyHost& policyHost, bool debuggerEnabled)
    : m_policyHost(policyHost), m_debuggerEnabled(debuggerEnabled)
{
}

// m_ownedPolicyHost must stay declared before m_policyHost: members are initialised in that order,
// and the reference is taken from the pointer just moved in. The host must not be null.
SettingsManager::SettingsManager(std::unique_ptr<SandboxPolicyHost> policyHost, bool debuggerEnabled)
    : m_ownedPolicyHost(std::move(policyHost)), m_policyHost(*m_ownedPolicyHost), m_debuggerEnabled(debuggerEnabled)
{
}

// Defined here because the header only forward-declares SandboxPolicyHost, and unique_ptr needs
// the full type to delete it.
SettingsManager::~SettingsManager() = default;

SettingsManager& SettingsManager::of(CorePlayer& player)
{
    // The player holds no other settings store.
    if (!player.settingsStore()) {
        // Debugger mode is read once, when the store is made; a later change does not add or
        // remove the debugger's defaults.
        const bool debugger = player.globals() && player.globals()->debuggerMode;
        player.setSettingsStore(std::make_unique<SettingsManager>(std::make_unique<PlayerSandboxPolicyHost>(player), debugger));
    }
    return static_cast<SettingsManager&>(*player.settingsStore());
}

void SettingsManager::releaseValues()
{
    // Both go together: with the flag left set, the next get() would make no new map and search a
    // null one.
    m_root.reset();
    m_defaultsMade = false;
}

void SettingsManager::ensureRoot()
{
    if (!m_root)
        m_root = std::make_unique<std::map<std::string, Domain>>();
}

void SettingsManager::ensureDefaults()
{
    if (m_defaultsMade)
        return;
    ensureRoot();
    m_defaultsMade = true;
    // Each filling makes a fresh trustedPaths object, so a copy still held from before a reset
    // shares nothing with the new one.
    const std::pair<const char*, SettingValue> defaults[] = {
        {"gain", SettingValue::of(50.0)},
        {"echosuppression", SettingValue::of(false)},
        {"defaultmicrophone", SettingValue::of("")},
        {"defaultcamera", SettingValue::of("")},
        {"defaultklimit", SettingValue::of(100.0)},
        {"defaultalways", SettingValue::of(false)},
        {"crossdomainAllow", SettingValue::of(false)},
        {"crossdomainAlways", SettingValue::of(false)},
        {"secureCrossDomainCacheSize", SettingValue::of(-1.0)},
        {"allowThirdPartyLSOAccess", SettingValue::of(true)},
        {"trustedPaths", SettingValue::newObject()},
        {"safefullscreen", SettingValue::of(false)},
        {"disallowP2PUplink", SettingValue::of(false)},
        {"disableOpenGLES2", SettingValue::of(false)},
    };
    // Without overwrite, a gain of 80 set before the first read stays 80, while names not yet
    // written get their defaults.
    for (const auto& [name, value] : defaults)
        store(kGlobalDomain, name, value, false);
    if (m_debuggerEnabled) {
        store(kGlobalDomain, "debuggerLocalhost", SettingValue::of(true), false);
        store(kGlobalDomain, "debuggerMachine", SettingValue::of(""), false);
        store(kGlobalDomain, "debuggerDontShow", SettingValue::of(true), false);
    }
}

std::string SettingsManager::domainKeyOf(const SecurityContext* context) const
{
    if (!context)
        return kGlobalDomain;
    const char* url = context->url().url().text();
    return SharedObjectPaths::urlDomainForStorage(url ? url : "", context, false);
}

bool SettingsManager::policyRead(const SecurityContext* context, const std::string& name, SandboxPolicyHost& host,
    SettingValue& value)
{
    const SandboxPolicy* policy = policyOf(context);
    PolicySetting setting;
    // 0 means the policy left the name to the store. A setting it handles as null still counts as
    // answered, so get() returns null and not undefined.
    if (!policy || policy->readSetting(*context, name.c_str(), setting, host) == 0)
        return false;
    value = valueOfPolicy(setting);
    return true;
}

bool SettingsManager::policyWrite(const SecurityContext* context, const std::string& name, const SettingValue& value,
    bool overwrite)
{
    const SandboxPolicy* policy = policyOf(context);
    return policy && policy->writeSetting(*context, name.c_str(), policyOfValue(value), overwrite) != 0;
}

SettingValue SettingsManager::get(const SecurityContext* context, const std::string& name)
{
    SettingValue answer;
    if (policyRead(context, name, m_policyHost, answer))
        return answer;
    ensureDefaults();
    // find() rather than operator[] keeps reads from creating empty domains. A name absent from a
    // domain's own entry gives undefined; it is not looked up again under the global key.
    const auto domain = m_root->find(domainKeyOf(context));
    if (domain == m_root->end())
        return SettingValue::undefined();
    const auto found = domain->second.find(name);
    return found == domain->second.end() ? SettingValue::undefined() : found->second;
}

void SettingsManager::set(const SecurityContext* context, const std::string& name, const SettingValue& value,
    bool overwrite)
{
    if (policyWrite(context, name, value, overwrite))
        return;
    // The defaults come with the first read: a value written before it stays.
    ensureRoot();
    store(domainKeyOf(context), name, value, overwrite);
}

void SettingsManager::store(const std::string& domainKey, const std::string& name, const SettingValue& value,
    bool overwrite)
{
    // Callers run ensureRoot() first, since m_root must exist here. A domain not seen before is
    // created by this line.
    Domain& domain = (*m_root)[domainKey];
    if (overwrite || domain.find(name) == domain.end())
        domain[name] = value;
}

std::string SettingsManager::getString(const std::string& name)
{
    // A name without a value reads as the text "undefined", not as empty text.
    return get(nullptr, name).toText();
}

int32_t SettingsManager::getInt(const std::string& name)
{
    return get(nullptr, name).toInt();
}

bool SettingsManager::getBool(const std::string& name)
{
    return get(nullptr, name).toBool();
}

void SettingsManager::setValue(const std::string& name, const SettingValue& value)
{
    set(nullptr, name, value, true);
}

void SettingsManager::setNumber(const std::string& name, double value)
{
    setValue(name, SettingValue::of(value));
}

void SettingsManager::setInt(const std::string& name, int32_t value)
{
    // The cast picks the double overload, since an int32_t would be ambiguous between bool and
    // double; a double holds each int32_t exactly.
    setValue(name, SettingValue::of(static_cast<double>(value)));
}

void SettingsManager::setBool(const std::string& name, bool value)
{
    setValue(name, SettingValue::of(value));
}

} // namespace coreplayer
