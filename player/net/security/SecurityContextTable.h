#pragma once

// The player's security contexts and domain records: which context a URL or
// a movie gets, which sandbox a new context's URL earns, and the grants of
// the script class Security. Contexts and records are collector objects that
// the table lists without keeping: each unlinks itself when it goes.

#include <cstdint>
#include <vector>

#include "player/core/util/RegexContexts.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityHost.h"

namespace TVgc {
class GC;
}

namespace coreplayer {

class DisplayList;
class ScriptObject;
class SecurityContext;
class SecurityDomainRecord;

class SecurityContextTable {
public:
    // The project's own addresses of the settings manager and its site.
    static constexpr const char* kSettingsManagerUrl = "https://settings.vyr.invalid/manager/";
    static constexpr const char* kSettingsSiteUrl = "https://settings.vyr.invalid/";
    static constexpr int32_t kSettingsContextVersion = 7;
    static constexpr int32_t kDefaultContextVersion = 7;
    // Violation messages, traced as their names.
    static constexpr int32_t kMessageSandbox = 2;
    static constexpr int32_t kMessageSecurityContext = 7;
    static constexpr int32_t kMessageSecurityNull = 8;
    static constexpr int32_t kMessageSecurityPlayer = 9;
    // What content asked for: 1 read local files, 2 network access; 0 looks up only.
    enum LocalKind : int32_t { kLookupOnly = 0, kLocalWithFile = 1, kLocalWithNetwork = 2 };
    enum SecurityCall : int32_t { kAllowDomain = 0, kAllowInsecureDomain = 1, kLoadPolicyFile = 2 };

    SecurityContextTable(TVgc::GC* gc, SecurityHost* host);
    ~SecurityContextTable();
    SecurityContextTable(const SecurityContextTable&) = delete;
    SecurityContextTable& operator=(const SecurityContextTable&) = delete;

    // A context for data loaded from the URL; version 0 asks for 5.
    SecurityContext* contextForUrl(const UrlResolution& url, int32_t swfVersion);
    SecurityContext* contextForMovie(const UrlResolution& url, int32_t swfVersion, bool scriptVersion3, int32_t localKind, bool forceNew);
    SecurityContext* contextForLoadUrl(const UrlResolution& url);
    SecurityContext* contextForHostPage(const UrlResolution& url);
    SecurityContext* settingsContext();
    // The player's own context, made on first use for its root URL: SWF 7
    // on a trusted record. No lookup by URL finds it, so content of the
    // same URL never shares its trust.
    SecurityContext* defaultContext(const UrlResolution& rootUrl);

    SecurityContext* findOrCreateContext(const UrlResolution& url, int32_t swfVersion, bool scriptVersion3, bool provisional,
        int32_t localKind, bool forceNew);
    SecurityContext* createContext(const UrlResolution& url, int32_t sandboxType, int32_t swfVersion, bool scriptVersion3,
        bool provisional);
    // Content loaded into the importer's own domain, named
    // scheme://importerHost/[[IMPORT]]/importedHost/path; null when either URL
    // has no host followed by a '/'.
    SecurityContext* importContext(SecurityContext* importer, const UrlResolution& imported, bool urlOnly);
    // Content made at run time: the parent's URL, "/[[DYNAMIC]]/" and a number
    // that counts from 1 and never repeats.
    SecurityContext* dynamicContext(SecurityContext* parent, bool urlOnly, bool scriptVersion3);
    SecurityContext* cloneContext(SecurityContext* source);
    // The exact remote record the policy-file machinery keys a web or ftp
    // domain on; null for other URLs.
    SecurityDomainRecord* policyRecordFor(const char* url);
    SecurityDomainRecord* domainRecordFor(const UrlResolution& url, int32_t sandboxType, bool exact);
    int32_t classifyUrl(const UrlResolution& url, int32_t swfVersion, int32_t localKind);

    // allowDomain, allowInsecureDomain and loadPolicyFile of the acting
    // context, with the arguments' texts (null for a value without one).
    bool securityCall(SecurityContext* acting, int32_t call, const char* const* arguments, int32_t argumentCount);

    void reportViolation(int32_t messageId, const char* firstUrl, const char* secondUrl);
    void offerLocalSecurityDialog(const SecurityContext* accessor, const SecurityContext* target);
    // Content reached for a URL its sandbox keeps it from: the notice is
    // offered once per table ("<unknown>" for a null URL).
    void recordSandboxViolation(const SecurityContext* requester, const char* otherUrl, bool otherIsLocal);
    SecurityHost::PolicyAnswer authorizePolicyNow(const SecurityContext* accessor, const SecurityContext* target);

    void forgetContext(SecurityContext* context);
    void forgetRecord(SecurityDomainRecord* record);

    // The display list registered for the record's domain: that of the
    // first listed context whose record it is, which is shown, not hidden
    // and not script-3 content; null for none.
    DisplayList* displayListForRecord(const SecurityDomainRecord* record) const;
    // The older engine's global of each listed domain that has one, with
    // the first listed context of that domain.
    struct LegacyGlobal {
        ScriptObject* global;
        SecurityContext* context;
    };
    std::vector<LegacyGlobal> legacyGlobals() const;
    // The first listed context of the domain whose older-engine global
    // this is; null once none of that domain is listed.
    SecurityContext* contextOfLegacyGlobal(const ScriptObject* global) const;

private:
    template <typename T>
    struct ListElt {
        T* item;
        ListElt* previous;
        ListElt* next;
    };
    template <typename T>
    struct List {
        ListElt<T>* head = nullptr;
        ListElt<T>* tail = nullptr;
        void append(T* item);
        void remove(T* item);
        void detachAll();
    };

    SecurityContext* newContext(const UrlResolution& url, int32_t swfVersion, bool scriptVersion3, bool provisional,
        SecurityDomainRecord* exactRecord, SecurityDomainRecord* superRecord);
    // Answers whether candidate answers the lookup; sets refused when the
    // lookup must answer no context at all.
    bool candidateAnswers(SecurityContext* candidate, const UrlResolution& url, int32_t swfVersion, bool scriptVersion3,
        bool provisional, int32_t localKind, bool& refused);
    void raiseCandidateVersion(SecurityContext* context, int32_t swfVersion);
    void completeProvisional(SecurityContext* context, const UrlResolution& url, int32_t swfVersion, bool scriptVersion3,
        int32_t localKind);
    // End of the importer's host part and end of the imported URL's scheme
    // part, or -1 when the pattern does not match.
    int32_t matchImportPrefix(const char* url, bool schemeEnd);
    bool grantDomains(SecurityContext* acting, bool allowInsecureCall, const char* const* arguments, int32_t argumentCount);

    TVgc::GC* m_gc;
    SecurityHost* m_host;
    SecurityContext* m_settingsContext = nullptr;
    SecurityContext* m_defaultContext = nullptr;
    List<SecurityDomainRecord> m_records;
    List<SecurityContext> m_contexts;
    int32_t m_nextDynamicId = 1;
    bool m_violationRecorded = false;
    RegexContexts m_importPattern;
};

} // namespace coreplayer
