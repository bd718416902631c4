#pragma once

// The sandbox of one piece of content: its URL, the SWF version of the
// content, and the exact-domain and (below SWF 7) superdomain records. The
// record in force, the effective record, answers every per-domain question.

#include <cstdint>

#include "player/core/player/ObjectAccess.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityGrantList.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCFinalizedObject.h"

namespace coreplayer {

class DisplayList;
class SecurityContextTable;
class SecurityDomainRecord;

class SecurityContext : public TVgc::GCFinalizedObject, public AccessContext {
public:
    enum AccessLevel : int32_t {
        kAccessAllowed = 1,
        kAccessDenied = 2,
        kAccessRefusedByPolicy = 4,
        kAccessLocalWithNetworkToLocal = 5,
    };
    enum RecordChoice : int32_t { kEffectiveRecord = 0, kSuperRecord = 1, kExactRecord = 2 };
    static constexpr uint32_t kAllocFlags = TVgc::GC::Zero | TVgc::GC::ContainsPointers;

    SecurityContext(SecurityContextTable* table, const UrlResolution& url, int32_t swfVersion, bool scriptVersion3, bool provisional,
        SecurityDomainRecord* exactRecord, SecurityDomainRecord* superRecord);
    ~SecurityContext() override;

    const UrlResolution& url() const { return m_url; }
    int32_t swfVersion() const { return m_swfVersion; }
    void raiseVersion(int32_t swfVersion);
    bool isScriptVersion3() const { return m_isScriptVersion3; }
    void setScriptVersion3(bool value) { m_isScriptVersion3 = value; }
    bool provisional() const { return m_provisional; }
    void completeProvisional() { m_provisional = false; }
    bool urlOnly() const { return m_urlOnly; }
    void markUrlOnly() { m_urlOnly = true; }
    bool hidden() const { return m_hidden; }
    // No lookup by URL finds the context again.
    void markHidden() { m_hidden = true; }
    // A clone shares its source's records and is never found by URL.
    void makeCloneOf(SecurityContext* source);
    SecurityContext* cloneSource() const { return m_cloneSource; }
    // Import contexts name the content by the imported URL.
    void setAlternateUrl(const UrlResolution& url);
    // Content made at run time answers to its parent's root URL.
    void setParent(SecurityContext* parent);
    SecurityContext* parent() const { return m_hasParent ? m_parent : nullptr; }
    const UrlResolution& rootUrlRecord() const;
    bool mayScriptApplication() const { return m_mayScriptApplication; }
    void setMayScriptApplication(bool value) { m_mayScriptApplication = value; }
    int32_t forcedAccessLevel() const { return m_forcedAccessLevel; }
    void setForcedAccessLevel(int32_t level) { m_forcedAccessLevel = level; }

    SecurityDomainRecord* exactRecord() const { return m_exactRecord; }
    SecurityDomainRecord* superRecord() const { return m_superRecord; }
    void setRecords(SecurityDomainRecord* exactRecord, SecurityDomainRecord* superRecord);
    SecurityDomainRecord* domainFor(RecordChoice choice) const;
    SecurityDomainRecord* effectiveRecord() const { return domainFor(kEffectiveRecord); }
    int32_t sandboxType() const;
    const char* sandboxTypeName() const;
    bool usesExactDomain() const;
    bool isTrustedDomain() const;

    bool canAccess(const SecurityContext* target, bool report) const;
    int32_t accessLevel(const SecurityContext* target) const;
    // The core's probes (event flows, render broadcasts) ask often and
    // report nothing; a target of no security context is refused.
    bool mayAccess(const AccessContext* target) const override;
    const SecurityContext* asSecurityContext() const override { return this; }

    bool exactSettings() const;
    void setExactSettings(bool value);
    bool exactSettingsLocked() const;
    void lockExactSettings();

    void addGrant(const UrlResolution& url, bool allowInsecure) { m_grants.addDomain(url, allowInsecure); }
    void addAnyGrant(bool allowInsecure) { m_grants.addAny(allowInsecure); }

    SecurityContextTable* table() const { return m_table; }
    void detachFromTable() { m_table = nullptr; }

    // The display list the context's content belongs to, registered by the
    // first movie of the context that is shown; null once the list went.
    DisplayList* displayList() const;
    void setDisplayList(DisplayList* list);

private:
    bool usesExactRecordsWith(const SecurityContext* target) const;
    // Reports the pair, and offers the local-security dialog when asked.
    bool refuse(const SecurityContext* first, const SecurityContext* second, bool offerDialog, bool report) const;
    bool accessBetweenSandboxes(const SecurityContext* target, const SecurityDomainRecord* accessor, const SecurityDomainRecord* owner,
        bool report) const;

    UrlResolution m_url;
    TVgc::GCWeakRef* m_displayList = nullptr;
    bool m_urlOnly = false;
    bool m_hidden = false;
    bool m_usesAlternateUrl = false;
    bool m_hasParent = false;
    SecurityContext* m_parent = nullptr;
    SecurityContext* m_cloneSource = nullptr;
    UrlResolution m_alternateUrl;
    bool m_provisional;
    int32_t m_swfVersion = 0;
    bool m_isScriptVersion3;
    bool m_mayScriptApplication = false;
    int32_t m_forcedAccessLevel = 0;
    SecurityDomainRecord* m_exactRecord = nullptr;
    SecurityDomainRecord* m_superRecord = nullptr;
    SecurityContextTable* m_table;
    SecurityGrantList m_grants;
    bool m_exactSettings = false;
    bool m_exactSettingsLocked = false;
};

} // namespace coreplayer
