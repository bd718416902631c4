/*
 * Decides whether one piece of content may reach another, and keeps the version, records, grants
 * and links that the decision rests on. canAccess() settles identity, forced levels and shared
 * records first, then hands differing domains to accessBetweenSandboxes(), where sandbox types
 * come before grants. accessLevel() wraps this in a result code and sends URL-only targets to the
 * table's policy check instead. Pointers to collected objects are stored through write barriers,
 * and the table pointer may be null once the context is detached.
 */
#include "player/net/security/SecurityContext.h"

#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "vm/gc/GCWeakRef.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

SecurityContext::SecurityContext(SecurityContextTable* table, const UrlResolution& url, int32_t swfVersion, bool scriptVersion3,
    bool provisional, SecurityDomainRecord* exactRecord, SecurityDomainRecord* superRecord)
    : m_url(url), m_provisional(provisional), m_isScriptVersion3(scriptVersion3), m_table(table)
{
    setRecords(exactRecord, superRecord);
    // A context starts as its own clone source; makeCloneOf() replaces the link.
    TVgc::GC::writeBarrierAtSlot(&m_cloneSource, this);
    // Content of a player-settings record at version 6 or below keeps version 0 and exact settings
    // off. It still uses its exact record, because isTrustedDomain() does not look at the version.
    // Version 8 in the same record is stored as 8, with exact settings on.
    if (swfVersion > 6 || !exactRecord || !exactRecord->isPlayerSettings()) {
        m_swfVersion = swfVersion;
        m_exactSettings = swfVersion > 7;
    }
}

SecurityContext::~SecurityContext()
{
    m_cloneSource = nullptr;
    // After detachFromTable() there is no table left to tell.
    if (m_table)
        m_table->forgetContext(this);
}

void SecurityContext::setRecords(SecurityDomainRecord* exactRecord, SecurityDomainRecord* superRecord)
{
    TVgc::GC::writeBarrierAtSlot(&m_exactRecord, exactRecord);
    TVgc::GC::writeBarrierAtSlot(&m_superRecord, superRecord);
}

void SecurityContext::makeCloneOf(SecurityContext* source)
{
    // Sets the link and flags alone; the records are not copied here. Clearing the URL-only flag
    // keeps canAccess() from taking its shortcut for such targets.
    TVgc::GC::writeBarrierAtSlot(&m_cloneSource, source);
    m_hidden = true;
    m_urlOnly = false;
}

void SecurityContext::setAlternateUrl(const UrlResolution& url)
{
    m_alternateUrl = url;
    m_usesAlternateUrl = true;
}

void SecurityContext::setParent(SecurityContext* parent)
{
    TVgc::GC::writeBarrierAtSlot(&m_parent, parent);
    m_hasParent = parent != nullptr;
}

const UrlResolution& SecurityContext::rootUrlRecord() const
{
    // Climbs to the topmost parent and prefers that context's alternate URL, so content made at
    // run time under an import context answers with the imported URL. The parent chain must not
    // loop, and the returned reference lives no longer than the root context.
    const SecurityContext* root = this;
    while (root->m_hasParent && root->m_parent)
        root = root->m_parent;
    return root->m_usesAlternateUrl ? root->m_alternateUrl : root->m_url;
}

void SecurityContext::raiseVersion(int32_t swfVersion)
{
    // Stored without the constructor's exception for player settings. The context's own
    // exact-settings value is recomputed too, replacing an earlier one: 7 gives false, 8 gives
    // true.
    m_swfVersion = swfVersion;
    m_exactSettings = swfVersion > 7;
}

SecurityDomainRecord* SecurityContext::domainFor(RecordChoice choice) const
{
    switch (choice) {
    case kSuperRecord:
        return m_superRecord;
    case kExactRecord:
        return m_exactRecord;
    case kEffectiveRecord:
        break;
    }
    return usesExactDomain() ? m_exactRecord : m_superRecord;
}

bool SecurityContext::usesExactDomain() const
{
    return isTrustedDomain() || m_swfVersion > 6;
}

bool SecurityContext::isTrustedDomain() const
{
    return m_exactRecord && m_exactRecord->isPlayerSettings();
}

int32_t SecurityContext::sandboxType() const
{
    const SecurityDomainRecord* record = effectiveRecord();
    return record ? record->sandboxType() : kSandboxRemote;
}

const char* SecurityContext::sandboxTypeName() const
{
    return coreplayer::sandboxTypeName(sandboxType());
}

bool SecurityContext::usesExactRecordsWith(const SecurityContext* target) const
{
    // One side at version 7 or in a trusted domain is enough to put both on exact records.
    // Versions 6 and 7 compare exact records; 6 and 6, neither trusted, compare superdomains. Both
    // sides must use the same kind, or equal domains would not be recognised by pointer.
    return isTrustedDomain() || m_swfVersion > 6 || target->isTrustedDomain() || target->m_swfVersion >= 7;
}

DisplayList* SecurityContext::displayList() const
{
    return m_displayList ? static_cast<DisplayList*>(m_displayList->get()) : nullptr;
}

void SecurityContext::setDisplayList(DisplayList* list)
{
    // Held weakly, so the context does not keep the display list alive; a null list clears the
    // reference.
    TVgc::GCWeakRef* ref = list ? collector()->weakRefFor(list) : nullptr;
    TVgc::GC::writeBarrier(collector(), this, &m_displayList, ref);
}

bool SecurityContext::canAccess(const SecurityContext* target, bool report) const
{
    if (target == this)
        return true;
    if (!target)
        return false;
    // A forced level overrides records, grants and sandbox types, but not a context's access to
    // itself, which was settled above.
    if (target->m_forcedAccessLevel != 0)
        return target->m_forcedAccessLevel == kAccessAllowed;
    const bool exact = usesExactRecordsWith(target);
    const SecurityDomainRecord* accessor = exact ? m_exactRecord : m_superRecord;
    const SecurityDomainRecord* owner = exact ? target->m_exactRecord : target->m_superRecord;
    if (!accessor || !owner)
        return false;
    if (accessor == owner) {
        // Provisional local-with-file content may not yet claim its own domain.
        if (accessor->sandboxType() == kSandboxLocalWithFile && m_provisional)
            return refuse(this, target, true, report);
        return true;
    }
    // This test precedes the next one, so player-settings content reaches other domains while they
    // cannot reach it.
    if (accessor->isPlayerSettings())
        return true;
    if (owner->isPlayerSettings()) {
        if (report && m_table)
            m_table->reportViolation(SecurityContextTable::kMessageSecurityPlayer, m_url.url().text(), target->m_url.url().text());
        return false;
    }
    if (target->m_urlOnly)
        return true;
    return accessBetweenSandboxes(target, accessor, owner, report);
}

bool SecurityContext::accessBetweenSandboxes(const SecurityContext* target, const SecurityDomainRecord* accessor,
    const SecurityDomainRecord* owner, bool report) const
{
    const int32_t a = accessor->sandboxType();
    const int32_t b = owner->sandboxType();
    // Trusted local content is settled here without consulting grants; only application content
    // needs the extra permission.
    if (a == kSandboxLocalTrusted) {
        if (b != kSandboxApplication || m_mayScriptApplication)
            return true;
        return refuse(this, target, false, report);
    }
    // These refusals come before the grant lists are read, so no grant by the target can open
    // them.
    if (a == kSandboxLocalWithFile && b == kSandboxRemote)
        return refuse(this, target, true, report);
    if ((a == kSandboxLocalWithNetwork && b == kSandboxLocalWithFile) || (a == kSandboxLocalWithFile && b == kSandboxLocalWithNetwork))
        return refuse(this, target, false, report);
    const SecurityGrantList* lists[2] = {&target->m_grants, &owner->grants()};
    // Up to version 7 the grants of the target's whole domain count beside its own; from version 8
    // its own alone do. The target's list must stay first, since a count of 1 passes just that
    // one.
    const int32_t listCount = target->m_swfVersion <= 7 ? 2 : 1;
    const bool allowed = accessor->canAccess(owner, lists, listCount, report);
    if (a == kSandboxRemote && b == kSandboxLocalWithFile) {
        // Remote content never scripts local-with-file content, whatever it
        // granted: the report names the local content first.
        return allowed ? refuse(target, this, true, report) : false;
    }
    return allowed;
}

bool SecurityContext::refuse(const SecurityContext* first, const SecurityContext* second, bool offerDialog, bool report) const
{
    if (!m_table)
        return false;
    if (report)
        m_table->reportViolation(SecurityContextTable::kMessageSecurityContext, first->m_url.url().text(), second->m_url.url().text());
    if (offerDialog)
        m_table->offerLocalSecurityDialog(first, second);
    // The result is false on every path, so callers can return it directly as their refusal.
    return false;
}

bool SecurityContext::mayAccess(const AccessContext* target) const
{
    return canAccess(target ? target->asSecurityContext() : nullptr, false);
}

int32_t SecurityContext::accessLevel(const SecurityContext* target) const
{
    if (!target)
        return kAccessDenied;
    // Returned unchanged, so the caller sees which refusal was forced, where canAccess() would
    // reduce it to no.
    if (target->m_forcedAccessLevel != 0)
        return target->m_forcedAccessLevel;
    // canAccess() lets most URL-only targets through, so they are decided below by sandbox type
    // and policy.
    if (!target->m_urlOnly)
        return canAccess(target, true) ? kAccessAllowed : kAccessDenied;
    if (sandboxType() == kSandboxLocalWithNetwork && target->sandboxType() != kSandboxRemote)
        return kAccessLocalWithNetworkToLocal;
    if (!m_table)
        return kAccessRefusedByPolicy;
    // A check that decided nothing is a refusal, never a silent pass.
    return m_table->authorizePolicyNow(this, target) == SecurityHost::kPolicyAllowed ? kAccessAllowed : kAccessRefusedByPolicy;
}

bool SecurityContext::exactSettings() const
{
    // From version 8 the setting and its lock belong to the context; below that they live in the
    // effective record, shared by the contexts that use it. The setters split at the same version,
    // so reads and writes meet in one place.
    if (m_swfVersion >= 8)
        return m_exactSettings;
    const SecurityDomainRecord* record = effectiveRecord();
    return record && record->exactSettings();
}

void SecurityContext::setExactSettings(bool value)
{
    if (m_swfVersion >= 8) {
        // A locked value ignores the write silently; below version 8, a context without a record
        // does the same.
        if (!m_exactSettingsLocked)
            m_exactSettings = value;
    } else if (SecurityDomainRecord* record = effectiveRecord()) {
        record->setExactSettings(value);
    }
}

bool SecurityContext::exactSettingsLocked() const
{
    if (m_swfVersion >= 8)
        return m_exactSettingsLocked;
    const SecurityDomainRecord* record = effectiveRecord();
    return record && record->exactSettingsLocked();
}

void SecurityContext::lockExactSettings()
{
    if (m_swfVersion >= 8)
        m_exactSettingsLocked = true;
    else if (SecurityDomainRecord* record = effectiveRecord())
        record->lockExactSettings();
}

} // namespace coreplayer
