/*
 * Decides whether a URL belongs to a security domain and whether one domain may reach another. The
 * access check goes from identity through the player-settings marks, the installed policies and
 * URL matching to the grants, and the first step with an answer ends it. The context table creates
 * the records, installs their policies and receives their violation reports. A record owns its
 * access rules and unlinks itself from the table when it is destroyed.
 */
#include "player/net/security/SecurityDomainRecord.h"

#include <cstring>

#include "player/core/util/CStrings.h"
#include "player/core/vm/ScriptDomainSlots.h"
#include "player/net/security/AccessRuleOverride.h"
#include "player/net/security/SandboxPolicy.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityUrls.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

const char* sandboxTypeName(int32_t sandboxType)
{
    // The sandbox type is the index, so the order must follow the enum's values; a type outside
    // the range gives null.
    static const char* const kNames[] = {"remote", "localWithFile", "localWithNetwork", "localTrusted", "runtime", "application"};
    return sandboxType >= 0 && sandboxType <= kSandboxApplication ? kNames[sandboxType] : nullptr;
}

SecurityDomainRecord::SecurityDomainRecord(SecurityContextTable* table, int32_t sandboxType, const UrlResolution& url, bool exact)
    : m_sandboxType(sandboxType), m_url(url), m_exact(exact), m_table(table), m_exactSettings(exact)
{
}

SecurityDomainRecord::~SecurityDomainRecord()
{
    if (m_table)
        m_table->forgetRecord(this);
    delete m_accessOverride;
    // The setters counted these; a record freed by a sweep still lets them go.
    TVgc::GC::clearRCSlot(&m_securityDomainObject);
    TVgc::GC::clearRCSlot(&m_legacyGlobal);
    TVgc::GC::clearRCSlot(&m_registeredClasses);
}

// Takes ownership of the rules and deletes the previous ones. m_policy may point at the object
// just deleted, so it has to be cleared as well.
void SecurityDomainRecord::installAccessOverride(AccessRuleOverride* rules)
{
    delete m_accessOverride;
    m_accessOverride = rules;
    m_policy = nullptr;
}

void SecurityDomainRecord::installPolicy(std::unique_ptr<SandboxPolicy> policy)
{
    // m_accessOverride owns the policy and m_policy is a second, non-owning pointer to it. It can
    // be set only after the install call, which clears it.
    SandboxPolicy* installed = policy.get();
    installAccessOverride(policy.release());
    m_policy = installed;
}

ScriptDomainSlots* SecurityDomainRecord::scriptSlots()
{
    if (!m_scriptSlots) {
        TVgc::GC* gc = TVgc::GC::collectorOf(this);
        // The slots are made on first use. The store goes through the write barrier so the
        // collector learns of the new reference from this record.
        TVgc::GC::writeBarrier(gc, this, &m_scriptSlots, ScriptDomainSlots::create(gc));
    }
    return m_scriptSlots;
}

void SecurityDomainRecord::setSecurityDomainObject(razuvez::VmObject* object)
{
    // Script objects are counted: a plain store would leave it to the zero-count reap.
    TVgc::GC::writeBarrierRC(TVgc::GC::collectorOf(this), this, &m_securityDomainObject, object);
}

void SecurityDomainRecord::setLegacyGlobal(ScriptObject* global)
{
    TVgc::GC::writeBarrierRC(TVgc::GC::collectorOf(this), this, &m_legacyGlobal, global);
}

void SecurityDomainRecord::setRegisteredClasses(ScriptObject* table)
{
    TVgc::GC::writeBarrierRC(TVgc::GC::collectorOf(this), this, &m_registeredClasses, table);
}

void SecurityDomainRecord::setExactSettings(bool value)
{
    // The value starts out equal to the record's exactness; once locked, later calls are ignored
    // without notice.
    if (!m_exactSettingsLocked)
        m_exactSettings = value;
}

bool SecurityDomainRecord::matchesUrl(const char* url, bool exact) const
{
    const char* settingsUrl = SecurityContextTable::kSettingsManagerUrl;
    const bool isSettingsUrl = url && std::strcmp(url, settingsUrl) == 0;
    // The settings URL and the settings mark only match each other: if just one side has it, the
    // answer is no, before any policy is asked.
    if (isSettingsUrl || m_isPlayerSettings)
        return isSettingsUrl && m_isPlayerSettings;
    if (m_policy) {
        // Only 0 and 1 are final answers; any other value leaves the decision to the rules below.
        const int32_t answer = m_policy->matchesUrl(*this, url, exact);
        if (answer == 0 || answer == 1)
            return answer == 1;
    }
    const UrlResolution other = UrlResolution::fromString(url, nullptr);
    // All local URLs count as one domain, whatever their paths.
    if (m_url.kind() == kUrlLocal)
        return other.kind() == kUrlLocal;
    static const char* const kNetworkPrefixes[] = {"http://", "https://", "ftp://", "rtmp://"};
    // Past this point only a share URL or one of the four prefixes can match; any other scheme is
    // refused.
    bool networkUrl = other.kind() == kUrlShare;
    for (const char* prefix : kNetworkPrefixes)
        networkUrl = networkUrl || skipSpacesThenStartsWithNoCase(url, prefix);
    if (!networkUrl)
        return false;
    return equalsNoCase(urlSecurityDomain(m_url.url().text(), exact).text(), urlSecurityDomain(url, exact).text());
}

bool SecurityDomainRecord::canAccess(const SecurityDomainRecord* target, const SecurityGrantList* const* grantLists, int32_t listCount,
    bool report) const
{
    if (target == this)
        return true;
    if (!target) {
        this->report(SecurityContextTable::kMessageSecurityNull, m_url.url().text(), nullptr, report);
        return false;
    }
    // This comes before the test of the target's mark, so a settings record may reach everything
    // while ordinary records may not reach it.
    if (m_isPlayerSettings)
        return true;
    if (target->m_isPlayerSettings) {
        this->report(SecurityContextTable::kMessageSecurityPlayer, m_url.url().text(), target->m_url.url().text(), report);
        return false;
    }
    // Zero means undecided, 1 allows and any other value denies. A denial by policy returns
    // without a report.
    if (const int32_t decided = policiesDecide(*target))
        return decided == 1;
    const char* targetUrl = target->m_url.url().text();
    // Both flags stay false for a non-exact record, so the scheme makes no difference to it.
    const bool accessorHttps = m_exact && isHttpsUrl(m_url.url().text());
    const bool targetHttps = m_exact && isHttpsUrl(targetUrl);
    if (accessorHttps && matchesUrl(targetUrl, m_exact))
        return true;
    if (accessorHttps == targetHttps && matchesUrl(targetUrl, true))
        return true;
    // A secure grant does not open an https target to an http accessor.
    const bool insecureAccessor = targetHttps && !accessorHttps;
    for (int32_t i = 0; i < listCount; ++i) {
        for (const SecurityGrant* grant = grantLists[i]->first(); grant; grant = grant->next) {
            if (grantOpens(*grant, insecureAccessor))
                return true;
        }
    }
    this->report(SecurityContextTable::kMessageSecurityContext, m_url.url().text(), targetUrl, report);
    return false;
}

// A refusal by the target's policy (2 or more) always wins, then any decision of the accessor's
// policy, then the target's consent. With admits 1 and trusts 2 the result is 2, a denial; with 0
// and 1 access is allowed.
int32_t SecurityDomainRecord::policiesDecide(const SecurityDomainRecord& target) const
{
    const int32_t admits = target.m_policy ? target.m_policy->admitsAccessor(*this, target) : 0;
    const int32_t trusts = m_policy ? m_policy->trustsAnyTarget(*this, target) : 0;
    if (admits >= 2)
        return admits;
    if (trusts != 0)
        return trusts;
    return admits;
}

bool SecurityDomainRecord::grantOpens(const SecurityGrant& grant, bool insecureAccessor) const
{
    if (insecureAccessor && !grant.allowInsecure)
        return false;
    if (grant.kind == SecurityGrant::kAnyDomain)
        return true;
    // A grant naming a domain helps remote accessors only; other sandboxes need the wildcard
    // above.
    return m_sandboxType == kSandboxRemote && matchesUrl(grant.url.url().text(), m_exact);
}

// The flag parameter hides the method's name, here and in canAccess(), which is why the calls
// there are written with this->.
void SecurityDomainRecord::report(int32_t messageId, const char* firstUrl, const char* secondUrl, bool report) const
{
    if (report && m_table)
        m_table->reportViolation(messageId, firstUrl, secondUrl);
}

} // namespace coreplayer
