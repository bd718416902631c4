// Finds or creates the security context for a URL: a lookup walks the context list in creation
// order, and when no context answers, the URL is classified into a sandbox, its domain records are
// found or created, and a new context is appended. The contextFor entry points divert the settings
// manager's URL to its own context before any search. Import, dynamic and clone contexts skip
// classification and reuse the exact record of the context they come from, which keeps them in its
// domain. Grants end up on the acting context or its records, and violations and dialogs go to the
// host.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "player/net/security/SecurityContextTable.h"

#include <pcre2.h>

#include <algorithm>
#include <cstring>

#include "player/core/util/CStrings.h"
#include "player/net/security/LocalSecurityEnforcement.h"
#include "player/net/security/SandboxPolicy.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "player/net/security/SecurityUrls.h"
#include "vm/gc/GC.h"

namespace coreplayer {

namespace {

const char* violationMessageName(int32_t messageId)
{
    // kMessageSandbox has no case of its own; it shares the default with unknown ids.
    switch (messageId) {
    case SecurityContextTable::kMessageSecurityContext:
        return "IDS_CONSOLE_SECURITY_CONTEXT";
    case SecurityContextTable::kMessageSecurityNull:
        return "IDS_CONSOLE_SECURITY_NULL";
    case SecurityContextTable::kMessageSecurityPlayer:
        return "IDS_CONSOLE_SECURITY_PLAYER";
    default:
        return "IDS_CONSOLE_SANDBOX";
    }
}

// A text that does not start with a scheme names a web host.
ZephylString withUrlScheme(const char* text)
{
    const char* colon = std::strchr(text, ':');
    const char* bracket = std::strchr(text, '[');
    if (colon && (!bracket || bracket > colon))
        return ZephylString(text);
    ZephylString out("http://");
    out.appendCString(text);
    return out;
}

bool isLocalFileKind(const UrlResolution& url)
{
    return url.kind() == kUrlLocal || url.kind() == kUrlAppStorage;
}

} // namespace

// Adding at the tail keeps the list in creation order, and the searches below depend on that
// because they take the first match.
template <typename T>
void SecurityContextTable::List<T>::append(T* item)
{
    ListElt<T>* elt = new ListElt<T>{item, tail, nullptr};
    if (tail)
        tail->next = elt;
    else
        head = elt;
    tail = elt;
}

// Unlinks the item's element and does nothing when the item is not listed. At either end of the
// list there is no neighbour to patch, so head or tail takes the link instead. Only the element is
// deleted; the item belongs to the collector.
template <typename T>
void SecurityContextTable::List<T>::remove(T* item)
{
    for (ListElt<T>* elt = head; elt; elt = elt->next) {
        if (elt->item != item)
            continue;
        (elt->previous ? elt->previous->next : head) = elt->next;
        (elt->next ? elt->next->previous : tail) = elt->previous;
        delete elt;
        return;
    }
}

// Empties the list without deleting the items, which can outlive the table in the collector's
// heap. Each one is told to detach before its element goes, and the next pointer is read first
// because the element holding it is deleted.
template <typename T>
void SecurityContextTable::List<T>::detachAll()
{
    while (head) {
        ListElt<T>* next = head->next;
        head->item->detachFromTable();
        delete head;
        head = next;
    }
    tail = nullptr;
}

SecurityContextTable::SecurityContextTable(TVgc::GC* gc, SecurityHost* host) : m_gc(gc), m_host(host) {}

SecurityContextTable::~SecurityContextTable()
{
    m_contexts.detachAll();
    m_records.detachAll();
}

void SecurityContextTable::forgetContext(SecurityContext* context)
{
    // The two cached pointers do not keep their contexts alive, so they must be cleared here.
    // Otherwise settingsContext() or defaultContext() would return a dead object instead of making
    // a new one.
    if (m_settingsContext == context)
        m_settingsContext = nullptr;
    if (m_defaultContext == context)
        m_defaultContext = nullptr;
    m_contexts.remove(context);
}

void SecurityContextTable::forgetRecord(SecurityDomainRecord* record)
{
    m_records.remove(record);
}

DisplayList* SecurityContextTable::displayListForRecord(const SecurityDomainRecord* record) const
{
    // A null record is tested in the loop condition, so it ends the walk at once and cannot match
    // a context whose effective record is null too.
    for (ListElt<SecurityContext>* elt = m_contexts.head; record && elt; elt = elt->next) {
        const SecurityContext* context = elt->item;
        if (context->effectiveRecord() != record || context->hidden() || context->isScriptVersion3())
            continue;
        // A matching context without a display list does not end the search, since a later context
        // of the same domain may have one.
        if (DisplayList* list = context->displayList())
            return list;
    }
    return nullptr;
}

std::vector<SecurityContextTable::LegacyGlobal> SecurityContextTable::legacyGlobals() const
{
    std::vector<LegacyGlobal> globals;
    for (ListElt<SecurityContext>* elt = m_contexts.head; elt; elt = elt->next) {
        const SecurityDomainRecord* record = elt->item->effectiveRecord();
        ScriptObject* global = record ? record->legacyGlobal() : nullptr;
        // Several contexts can share one record and so one global; comparing the pointers lists
        // each global once, with the context that was met first.
        const bool listed = std::any_of(globals.begin(), globals.end(),
                                        [global](const LegacyGlobal& entry) { return entry.global == global; });
        if (global && !listed)
            globals.push_back({global, elt->item});
    }
    return globals;
}

SecurityContext* SecurityContextTable::contextOfLegacyGlobal(const ScriptObject* global) const
{
    for (ListElt<SecurityContext>* elt = m_contexts.head; elt; elt = elt->next) {
        const SecurityDomainRecord* record = elt->item->effectiveRecord();
        // The null test on global matters because a record without a legacy global would otherwise
        // match a null argument.
        if (global && record && record->legacyGlobal() == global)
            return elt->item;
    }
    return nullptr;
}

SecurityContext* SecurityContextTable::settingsContext()
{
    if (m_settingsContext)
        return m_settingsContext;
    const UrlResolution url = UrlResolution::fromString(kSettingsManagerUrl, nullptr);
    // The record is made directly and not through domainRecordFor(), so it gets no SandboxPolicy
    // and is not an ordinary record that happened to match. It must carry the player-settings
    // mark, because matchesUrl() and canAccess() decide by that mark.
    SecurityDomainRecord* record = new (m_gc, SecurityContext::kAllocFlags) SecurityDomainRecord(this, kSandboxRemote, url, true);
    record->markPlayerSettings();
    m_records.append(record);
    m_settingsContext = newContext(url, kSettingsContextVersion, false, false, record, nullptr);
    return m_settingsContext;
}

SecurityContext* SecurityContextTable::defaultContext(const UrlResolution& rootUrl)
{
    // rootUrl counts only while no default context exists; later calls return the cached one
    // whatever URL they pass.
    if (m_defaultContext)
        return m_defaultContext;
    // A player-settings record is trusted and answers no URL but the
    // settings manager's, so no other lookup finds it either.
    SecurityDomainRecord* record = new (m_gc, SecurityContext::kAllocFlags) SecurityDomainRecord(this, kSandboxRemote, rootUrl, true);
    record->markPlayerSettings();
    m_records.append(record);
    m_defaultContext = newContext(rootUrl, kDefaultContextVersion, false, false, record, nullptr);
    // The record's mark does not keep URL searches away from this context, because they compare
    // context URLs and not records. The hidden flag is what makes them skip it.
    m_defaultContext->markHidden();
    return m_defaultContext;
}

SecurityContext* SecurityContextTable::contextForUrl(const UrlResolution& url, int32_t swfVersion)
{
    if (isSettingsManagerUrl(url.url().text(), kSettingsManagerUrl))
        return settingsContext();
    // Any visible context with this URL will do here, whatever its version, script version or
    // sandbox; swfVersion matters only when a context has to be made.
    for (ListElt<SecurityContext>* elt = m_contexts.head; elt; elt = elt->next) {
        if (!elt->item->hidden() && elt->item->url().url().equals(url.url()))
            return elt->item;
    }
    // Version 0 would forbid creation in findOrCreateContext(), so it is replaced by 5. Only a
    // context made here is marked URL-only; one found by the walk above keeps its state.
    SecurityContext* context = findOrCreateContext(url, swfVersion ? swfVersion : 5, false, false, kLocalWithFile, false);
    if (context)
        context->markUrlOnly();
    return context;
}

SecurityContext* SecurityContextTable::contextForMovie(const UrlResolution& url, int32_t swfVersion, bool scriptVersion3,
    int32_t localKind, bool forceNew)
{
    // This test comes first, so even forceNew yields the shared settings context for the settings
    // manager's URL.
    if (isSettingsManagerUrl(url.url().text(), kSettingsManagerUrl))
        return settingsContext();
    return findOrCreateContext(url, swfVersion, scriptVersion3, false, localKind, forceNew);
}

SecurityContext* SecurityContextTable::contextForLoadUrl(const UrlResolution& url)
{
    return contextForMovie(url, 5, false, kLocalWithFile, false);
}

SecurityContext* SecurityContextTable::contextForHostPage(const UrlResolution& url)
{
    if (isSettingsManagerUrl(url.url().text(), kSettingsManagerUrl))
        return settingsContext();
    // The lookup is provisional: a finished context of the same URL is returned as it is, and
    // otherwise a provisional one stands in until a movie lookup for that URL completes it.
    return findOrCreateContext(url, 5, false, true, kLocalWithFile, false);
}

SecurityContext* SecurityContextTable::findOrCreateContext(const UrlResolution& url, int32_t swfVersion, bool scriptVersion3,
    bool provisional, int32_t localKind, bool forceNew)
{
    // Version 0 or kLookupOnly turns the call into a pure search that returns null when nothing is
    // found. With forceNew as well, the list is not even searched.
    const bool mayCreate = swfVersion != 0 && localKind != kLookupOnly;
    if (!forceNew) {
        for (ListElt<SecurityContext>* elt = m_contexts.head; elt; elt = elt->next) {
            SecurityContext* candidate = elt->item;
            if (candidate->hidden() || !candidate->url().url().equals(url.url()))
                continue;
            // candidateAnswers() either accepts a candidate or sets refused, so the first visible
            // context with this URL settles the lookup. A refusal returns null and does not fall
            // through to creating a second context for the URL.
            bool refused = false;
            if (candidateAnswers(candidate, url, swfVersion, scriptVersion3, provisional, localKind, refused))
                return candidate;
            if (refused)
                return nullptr;
        }
    }
    if (!mayCreate)
        return nullptr;
    return createContext(url, classifyUrl(url, swfVersion, localKind), swfVersion, scriptVersion3, provisional);
}

// The tests run in order and the first that applies decides. Some of them change the candidate on
// the way, by completing it or raising its version, so this is not a pure query.
bool SecurityContextTable::candidateAnswers(SecurityContext* candidate, const UrlResolution& url, int32_t swfVersion,
    bool scriptVersion3, bool provisional, int32_t localKind, bool& refused)
{
    const bool mayCreate = swfVersion != 0 && localKind != kLookupOnly;
    if (provisional && !candidate->provisional())
        return true;
    // A real movie has arrived for a context that was only provisional. The same object is
    // completed in place, so holders of the pointer keep a valid context.
    if (!provisional && mayCreate && candidate->provisional()) {
        completeProvisional(candidate, url, swfVersion, scriptVersion3, localKind);
        return true;
    }
    if (swfVersion != 0 && candidate->swfVersion() != swfVersion) {
        raiseCandidateVersion(candidate, swfVersion);
        return true;
    }
    if (mayCreate && candidate->isScriptVersion3() != scriptVersion3) {
        refused = true;
        return false;
    }
    // A local URL cannot sit in the file sandbox and the network sandbox at once. If its context
    // is localWithFile and a movie now asks for kLocalWithNetwork, the lookup is refused; a
    // localTrusted context answers both requests.
    if (isLocalFileKind(url) && localKind != kLookupOnly) {
        const int32_t type = candidate->sandboxType();
        if ((localKind == kLocalWithFile && type == kSandboxLocalWithNetwork) || (localKind == kLocalWithNetwork && type == kSandboxLocalWithFile)) {
            refused = true;
            return false;
        }
    }
    return true;
}

// Versions only go up: a context at 8 asked for 6 stays at 8. A trusted context is also left alone
// when the requested version is 6 or less, so one at 5 asked for 6 stays at 5, but a request for 7
// goes through.
void SecurityContextTable::raiseCandidateVersion(SecurityContext* context, int32_t swfVersion)
{
    if (swfVersion == 0 || context->swfVersion() >= swfVersion)
        return;
    if (swfVersion <= 6 && context->isTrustedDomain())
        return;
    context->raiseVersion(swfVersion);
}

void SecurityContextTable::completeProvisional(SecurityContext* context, const UrlResolution& url, int32_t swfVersion,
    bool scriptVersion3, int32_t localKind)
{
    raiseCandidateVersion(context, swfVersion);
    context->completeProvisional();
    context->setScriptVersion3(scriptVersion3);
    // contextForHostPage() always asks with kLocalWithFile, before the movie's own wish is known.
    // A movie that wants the network therefore has to be moved to records of the network sandbox,
    // with a non-exact one only up to version 6.
    if (localKind == kLocalWithNetwork && context->sandboxType() == kSandboxLocalWithFile) {
        SecurityDomainRecord* exact = domainRecordFor(url, kSandboxLocalWithNetwork, true);
        SecurityDomainRecord* super = swfVersion <= 6 ? domainRecordFor(url, kSandboxLocalWithNetwork, false) : nullptr;
        context->setRecords(exact, super);
    }
    // A provisional context may have been classified as version 5, where the host's legacy action
    // can make a local file trusted. For version 9 and up that answer may no longer hold, so the
    // URL is classified again: with enforcement on and no trust from the host, a localTrusted
    // context moves to localWithFile.
    if (swfVersion >= 9 && context->sandboxType() == kSandboxLocalTrusted) {
        const int32_t type = classifyUrl(url, swfVersion, localKind);
        if (type != kSandboxLocalTrusted)
            context->setRecords(domainRecordFor(url, type, true), nullptr);
    }
}

SecurityContext* SecurityContextTable::createContext(const UrlResolution& url, int32_t sandboxType, int32_t swfVersion,
    bool scriptVersion3, bool provisional)
{
    SecurityDomainRecord* exact = domainRecordFor(url, sandboxType, true);
    // Content below version 7 also gets a record matched with exact off, which is a separate
    // object from the exact one; from 7 on this is null.
    SecurityDomainRecord* super = swfVersion < 7 ? domainRecordFor(url, sandboxType, false) : nullptr;
    return newContext(url, swfVersion, scriptVersion3, provisional, exact, super);
}

// Contexts are allocated and listed only here. One made elsewhere would be missed by every search
// and would not be detached when the table goes.
SecurityContext* SecurityContextTable::newContext(const UrlResolution& url, int32_t swfVersion, bool scriptVersion3, bool provisional,
    SecurityDomainRecord* exactRecord, SecurityDomainRecord* superRecord)
{
    SecurityContext* context = new (m_gc, SecurityContext::kAllocFlags)
        SecurityContext(this, url, swfVersion, scriptVersion3, provisional, exactRecord, superRecord);
    m_contexts.append(context);
    return context;
}

int32_t SecurityContextTable::matchImportPrefix(const char* url, bool schemeEnd)
{
    // The pattern is compiled on first use and kept for later calls. PCRE2_EXTENDED makes the
    // blanks in it insignificant.
    if (!m_importPattern.code) {
        static const char kPattern[] = "^ ( [A-Za-z0-9]+ : /* ) [^/]+ /";
        int error = 0;
        PCRE2_SIZE offset = 0;
        m_importPattern.code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kPattern), PCRE2_ZERO_TERMINATED, PCRE2_EXTENDED, &error,
            &offset, m_importPattern.compileContext());
        if (!m_importPattern.code)
            return -1;
        m_importPattern.matchData = pcre2_match_data_create_from_pattern(m_importPattern.code, m_importPattern.general());
    }
    // On success pcre2_match returns one more than the highest group that matched, which is 2
    // here; no match and errors are negative.
    if (pcre2_match(m_importPattern.code, reinterpret_cast<PCRE2_SPTR>(url), std::strlen(url), 0, 0, m_importPattern.matchData,
            m_importPattern.matchContext())
        < 2)
        return -1;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(m_importPattern.matchData);
    return static_cast<int32_t>(schemeEnd ? ovector[3] : ovector[1]);
}

SecurityContext* SecurityContextTable::importContext(SecurityContext* importer, const UrlResolution& imported, bool urlOnly)
{
    const char* importerUrl = importer->url().url().text();
    const char* importedUrl = imported.url().text();
    const int32_t hostEnd = matchImportPrefix(importerUrl, false);
    // The -1 of a failed match is below the limit too, so one test covers both cases.
    if (hostEnd < 5)
        return nullptr;
    const int32_t schemeEnd = matchImportPrefix(importedUrl, true);
    if (schemeEnd < 5)
        return nullptr;
    ZephylString name;
    name.assign(importerUrl, hostEnd);
    name.appendCString("[[IMPORT]]/");
    name.appendCString(importedUrl + schemeEnd);
    for (ListElt<SecurityContext>* elt = m_contexts.head; elt; elt = elt->next) {
        if (!elt->item->hidden() && elt->item->url().url().equals(name))
            return elt->item;
    }
    // The new context takes the importer's version and exact record. Sharing the record is what
    // puts both in one domain, since canAccess() allows a record to reach itself before it tests
    // anything else.
    SecurityContext* context = newContext(UrlResolution::fromString(name.text(), nullptr), importer->swfVersion(), true, false,
        importer->exactRecord(), nullptr);
    // The context's own URL is the composed name, so the real address has to be stored separately.
    context->setAlternateUrl(imported);
    if (urlOnly)
        context->markUrlOnly();
    return context;
}

SecurityContext* SecurityContextTable::dynamicContext(SecurityContext* parent, bool urlOnly, bool scriptVersion3)
{
    ZephylString name(parent->url().url());
    name.appendCString("/[[DYNAMIC]]/");
    // The counter belongs to the table and not to the parent, so names differ even between
    // parents, and no search for an existing context is needed before creating one.
    name.appendInteger(m_nextDynamicId++, 10);
    SecurityContext* context = newContext(UrlResolution::fromString(name.text(), nullptr), parent->swfVersion(), scriptVersion3, false,
        parent->exactRecord(), nullptr);
    context->setParent(parent);
    if (urlOnly)
        context->markUrlOnly();
    return context;
}

SecurityContext* SecurityContextTable::cloneContext(SecurityContext* source)
{
    // The clone is listed under the same URL but behind its source, so a URL search meets the
    // source first while that is listed and visible.
    SecurityContext* clone = newContext(source->url(), source->swfVersion(), source->isScriptVersion3(), source->provisional(),
        source->exactRecord(), source->superRecord());
    clone->makeCloneOf(source);
    return clone;
}

SecurityDomainRecord* SecurityContextTable::policyRecordFor(const char* url)
{
    const UrlResolution record = UrlResolution::fromString(withUrlScheme(url ? url : "").text(), nullptr);
    if (record.kind() != kUrlHttp && record.kind() != kUrlFtp)
        return nullptr;
    // Sandbox type and exactness are the ones a remote context uses for its exact record, so
    // policy data stored here reaches the contexts of that domain.
    return domainRecordFor(record, kSandboxRemote, true);
}

// Finds the record for a domain or makes it. Reuse is essential: canAccess() treats equal pointers
// as the same domain, and grants are stored on the record, so a duplicate would split a domain in
// two. Sandbox type and exactness are part of the key along with the URL.
SecurityDomainRecord* SecurityContextTable::domainRecordFor(const UrlResolution& url, int32_t sandboxType, bool exact)
{
    const char* text = url.url().text();
    const bool https = isHttpsUrl(text);
    for (ListElt<SecurityDomainRecord>* elt = m_records.head; elt; elt = elt->next) {
        SecurityDomainRecord* record = elt->item;
        if (record->sandboxType() != sandboxType || record->exact() != exact || !record->matchesUrl(text, exact))
            continue;
        if (exact && isHttpsUrl(record->url().url().text()) != https)
            continue;
        return record;
    }
    SecurityDomainRecord* record = new (m_gc, SecurityContext::kAllocFlags) SecurityDomainRecord(this, sandboxType, url, exact);
    record->installPolicy(SandboxPolicy::forSandbox(sandboxType));
    m_records.append(record);
    return record;
}

int32_t SecurityContextTable::classifyUrl(const UrlResolution& url, int32_t swfVersion, int32_t localKind)
{
    LocalSecurityEnforcement& enforcement = m_host->localSecurityEnforcement();
    // This runs before the switch, so even a remote URL triggers it.
    enforcement.freeze();
    // Only local and app-storage URLs can leave the switch undecided. The host's trust list is
    // asked for local files alone, never for app storage.
    switch (url.kind()) {
    case kUrlLocal:
        if (!enforcement.isEnforced() || m_host->isTrustedLocalUrl(url.url().text()))
            return kSandboxLocalTrusted;
        break;
    case kUrlAppStorage:
        if (!enforcement.isEnforced())
            return kSandboxLocalTrusted;
        break;
    case kUrlApp:
        return kSandboxApplication;
    default:
        return kSandboxRemote;
    }
    // A request for network access wins over the version rules below. Without it, version 8 and up
    // always get localWithFile, while version 7 and below get localTrusted if the host's legacy
    // action says so.
    if (localKind == kLocalWithNetwork)
        return kSandboxLocalWithNetwork;
    if (swfVersion > 7)
        return kSandboxLocalWithFile;
    return m_host->localFileLegacyAction() == kSandboxLocalTrusted ? kSandboxLocalTrusted : kSandboxLocalWithFile;
}

bool SecurityContextTable::securityCall(SecurityContext* acting, int32_t call, const char* const* arguments, int32_t argumentCount)
{
    // Policy files are handled before the test for an acting context, so this call works without
    // one and hands the null on to the host.
    if (call == kLoadPolicyFile) {
        if (argumentCount < 1 || !arguments[0] || !*arguments[0])
            return false;
        m_host->loadPolicyFile(withUrlScheme(arguments[0]).text(), acting);
        return true;
    }
    if (!acting)
        return false;
    return grantDomains(acting, call == kAllowInsecureDomain, arguments, argumentCount);
}

bool SecurityContextTable::grantDomains(SecurityContext* acting, bool allowInsecureCall, const char* const* arguments,
    int32_t argumentCount)
{
    // Content below SWF 7 could not tell http from https: its grants open both.
    const bool allowInsecure = allowInsecureCall || (!acting->isTrustedDomain() && acting->swfVersion() < 7);
    // The result tells whether any argument had a text, not whether a grant was new.
    bool used = false;
    for (int32_t i = 0; i < argumentCount; ++i) {
        const char* text = arguments[i];
        if (!text)
            continue;
        used = true;
        if (std::strcmp(text, "*") == 0) {
            // A wildcard is stored on the context itself at every version, unlike the named
            // domains below.
            acting->addAnyGrant(allowInsecure);
            continue;
        }
        const UrlResolution url = UrlResolution::fromString(withUrlScheme(text).text(), nullptr);
        // From version 8 a grant belongs to the acting context alone. Below that it goes on the
        // domain records, so every context sharing those records is opened by it.
        if (acting->swfVersion() >= 8) {
            acting->addGrant(url, allowInsecure);
            continue;
        }
        if (SecurityDomainRecord* exact = acting->exactRecord())
            exact->addGrant(url, allowInsecure);
        if (SecurityDomainRecord* super = acting->superRecord())
            super->addGrant(url, allowInsecure);
    }
    return used;
}

void SecurityContextTable::reportViolation(int32_t messageId, const char* firstUrl, const char* secondUrl)
{
    if (!m_host->reportsViolations())
        return;
    // The general sandbox line is traced first, without URLs, and the specific message follows
    // with both of them.
    m_host->traceViolation(violationMessageName(kMessageSandbox), nullptr, nullptr);
    m_host->traceViolation(violationMessageName(messageId), firstUrl, secondUrl);
}

void SecurityContextTable::offerLocalSecurityDialog(const SecurityContext* accessor, const SecurityContext* target)
{
    // Every sandbox type but remote counts as local here, and the target is then named by its path
    // instead of its domain.
    const bool targetIsLocal = target->sandboxType() != kSandboxRemote;
    const UrlResolution& targetUrl = target->rootUrlRecord();
    const char* otherText = targetIsLocal ? targetUrl.path().text() : targetUrl.domain().text();
    m_host->offerLocalSecurityDialog(accessor->rootUrlRecord().url().text(), otherText, targetIsLocal, accessor->swfVersion(), target->swfVersion());
}

void SecurityContextTable::recordSandboxViolation(const SecurityContext* requester, const char* otherUrl, bool otherIsLocal)
{
    if (m_violationRecorded)
        return;
    // The flag is set before the host is called and is never reset. offerLocalSecurityDialog()
    // neither reads nor sets it.
    m_violationRecorded = true;
    // There is no target context in this case, so 0 is passed as its version.
    m_host->offerLocalSecurityDialog(requester->rootUrlRecord().url().text(), otherUrl ? otherUrl : "<unknown>", otherIsLocal,
        requester->swfVersion(), 0);
}

SecurityHost::PolicyAnswer SecurityContextTable::authorizePolicyNow(const SecurityContext* accessor, const SecurityContext* target)
{
    return m_host->authorizePolicyNow(accessor, target->url().url().text());
}

} // namespace coreplayer
