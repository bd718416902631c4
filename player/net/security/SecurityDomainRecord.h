#pragma once

// What the content of one domain shares: its sandbox type, the grants made
// for it, below SWF 8 its exactSettings, and the script environment of its
// movies. A record is exact (it also tells http from https) or a
// superdomain record of content below SWF 7.

#include <cstdint>
#include <memory>

#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityGrantList.h"
#include "vm/gc/GCFinalizedObject.h"

namespace razuvez {
class VmObject;
}

namespace coreplayer {

class AccessRuleOverride;
class SandboxPolicy;
class ScriptObject;
class ScriptDomainSlots;
class SecurityContextTable;

enum SandboxType : int32_t {
    kSandboxRemote = 0,
    kSandboxLocalWithFile = 1,
    kSandboxLocalWithNetwork = 2,
    kSandboxLocalTrusted = 3,
    kSandboxRuntime = 4,
    kSandboxApplication = 5,
};

// Null above 5.
const char* sandboxTypeName(int32_t sandboxType);

class SecurityDomainRecord : public TVgc::GCFinalizedObject {
public:
    SecurityDomainRecord(SecurityContextTable* table, int32_t sandboxType, const UrlResolution& url, bool exact);
    ~SecurityDomainRecord() override;

    int32_t sandboxType() const { return m_sandboxType; }
    const char* sandboxTypeName() const { return coreplayer::sandboxTypeName(m_sandboxType); }
    bool isApplicationSandbox() const { return m_sandboxType == kSandboxApplication; }
    const UrlResolution& url() const { return m_url; }
    bool exact() const { return m_exact; }
    bool isPlayerSettings() const { return m_isPlayerSettings; }
    void markPlayerSettings() { m_isPlayerSettings = true; }

    bool matchesUrl(const char* url, bool exact) const;
    // May content of this domain script the target's; grant lists are the
    // target context's and, for old content, its record's.
    bool canAccess(const SecurityDomainRecord* target, const SecurityGrantList* const* grantLists, int32_t listCount, bool report) const;

    void addGrant(const UrlResolution& url, bool allowInsecure) { m_grants.addDomain(url, allowInsecure); }
    void addAnyGrant(bool allowInsecure) { m_grants.addAny(allowInsecure); }
    const SecurityGrantList& grants() const { return m_grants; }

    bool exactSettings() const { return m_exactSettings; }
    void setExactSettings(bool value);
    bool exactSettingsLocked() const { return m_exactSettingsLocked; }
    void lockExactSettings() { m_exactSettingsLocked = true; }

    // The toplevel and domain environment the script core keeps for the
    // domain's movies, and whether a player reset keeps them; made on first use.
    ScriptDomainSlots* scriptSlots();

    // The script SecurityDomain that stands for the domain: one at most,
    // kept by the record, made only while the record allows it.
    razuvez::VmObject* securityDomainObject() const { return m_securityDomainObject; }
    void setSecurityDomainObject(razuvez::VmObject* object);
    bool securityDomainCreationAllowed() const { return m_securityDomainCreationAllowed; }
    void setSecurityDomainCreationAllowed(bool allowed) { m_securityDomainCreationAllowed = allowed; }

    // The older engine's global object of the domain's movies; null until made.
    ScriptObject* legacyGlobal() const { return m_legacyGlobal; }
    void setLegacyGlobal(ScriptObject* global);
    // The older engine's classes registered for the domain's clip symbols,
    // an object from symbol name to class; null until the first registration.
    ScriptObject* registeredClasses() const { return m_registeredClasses; }
    void setRegisteredClasses(ScriptObject* table);

    // The domain's own access rules, owned by the record; null for none.
    AccessRuleOverride* accessOverride() const { return m_accessOverride; }
    void installAccessOverride(AccessRuleOverride* rules);
    // The sandbox's policy, which is the record's access rules as well.
    SandboxPolicy* policy() const { return m_policy; }
    void installPolicy(std::unique_ptr<SandboxPolicy> policy);

    // What the user said to the domain's reads that no policy file allowed.
    enum PermissionState : int32_t { kPermissionNeverAsked = 0, kPermissionAsking = 1, kPermissionRefused = 2, kPermissionAllowed = 3 };
    int32_t permissionState() const { return m_permissionState; }
    void setPermissionState(int32_t state) { m_permissionState = state; }

    SecurityContextTable* table() const { return m_table; }
    void detachFromTable() { m_table = nullptr; }

private:
    bool grantOpens(const SecurityGrant& grant, bool insecureAccessor) const;
    // 1 allowed, 0 the domains decide, otherwise refused.
    int32_t policiesDecide(const SecurityDomainRecord& target) const;
    void report(int32_t messageId, const char* firstUrl, const char* secondUrl, bool report) const;

    int32_t m_sandboxType;
    UrlResolution m_url;
    bool m_exact;
    bool m_isPlayerSettings = false;
    SecurityContextTable* m_table;
    SecurityGrantList m_grants;
    bool m_exactSettings;
    bool m_exactSettingsLocked = false;
    ScriptDomainSlots* m_scriptSlots = nullptr;
    razuvez::VmObject* m_securityDomainObject = nullptr;
    ScriptObject* m_legacyGlobal = nullptr;
    ScriptObject* m_registeredClasses = nullptr;
    bool m_securityDomainCreationAllowed = false;
    AccessRuleOverride* m_accessOverride = nullptr;
    SandboxPolicy* m_policy = nullptr;
    int32_t m_permissionState = kPermissionNeverAsked;
};

} // namespace coreplayer
