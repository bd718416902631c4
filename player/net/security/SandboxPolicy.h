#pragma once

// What a privileged sandbox changes of the ordinary web-style rules. A
// domain record of sandbox types 1 to 5 holds one; each question answers
// "not handled" (0, 2 for matchesUrl, or none) unless the sandbox's own
// policy decides it. Policies are the record's access rules as well, so
// the URL and stream checks ask them first.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "player/net/security/AccessRuleOverride.h"

namespace coreplayer {

class DisplayNode;
class SandboxPolicyHost;
class SecurityDomainRecord;

// A setting as the older engine's settings store holds it.
struct PolicySetting {
    enum Kind : int32_t { kNull = 0, kBoolean = 1, kNumber = 2 };
    Kind kind = kNull;
    bool boolean = false;
    double number = 0;

    static PolicySetting of(bool value) { return {kBoolean, value, 0}; }
    static PolicySetting of(double value) { return {kNumber, false, value}; }
    bool operator==(const PolicySetting&) const = default;
};

class SandboxPolicy : public AccessRuleOverride {
public:
    static constexpr int32_t kMatchByDomain = 2;

    // None for the remote sandbox or an unknown type.
    static std::unique_ptr<SandboxPolicy> forSandbox(int32_t sandboxType);

    int32_t checkUrl(const UrlResolution& url, const SecurityContext& context, CorePlayer& player, int32_t accessType) override;
    int32_t checkStream(const PolicyCheckRequest& request) override;
    // What the URL and stream checks answer for every request of the sandbox.
    virtual int32_t urlAccessOverride() const;
    virtual int32_t authorizeStream() const;

    // The movie loader's question when loaded content gets its sandbox: the
    // loaded content's policy first, then the requester's, then the local
    // sandboxes' own rule. Non-zero refuses the load and is the error id.
    static int32_t refusalOfMovieLoad(const SecurityContext& requesting, const SecurityContext& loaded);

    // A non-zero answer refuses a load and is the error id raised.
    virtual int32_t checkLoadFrom(const SecurityContext& requesting, const SecurityContext& loaded) const;
    virtual int32_t checkLoadedBy(const SecurityContext& requesting, const SecurityContext& loaded) const;
    // Requests then carry the referrer and the runtime's version.
    virtual bool sendsReferer() const;
    // 1 allowed, other non-zero refused.
    virtual int32_t trustsAnyTarget(const SecurityDomainRecord& accessor, const SecurityDomainRecord& target) const;
    // 2 or more refused, 1 allowed.
    virtual int32_t admitsAccessor(const SecurityDomainRecord& accessor, const SecurityDomainRecord& target) const;
    // 1 opens the whole display subtree without per-object checks.
    virtual int32_t displayAccessOverride(const SecurityContext& context, const DisplayNode* node) const;
    // 0 no, 1 yes, kMatchByDomain the ordinary domain rules.
    virtual int32_t matchesUrl(const SecurityDomainRecord& record, const char* url, bool exact) const;
    // None: "localhost" for file URLs, else the URL's security domain.
    virtual std::optional<std::string> securityDomainName(const SecurityContext& context, SandboxPolicyHost& host) const;
    virtual std::optional<std::string> sharedObjectRoot(const SecurityContext& context, const char* name,
        SandboxPolicyHost& host) const;
    virtual std::optional<std::string> sharedObjectFolder(const SecurityContext& context, const char* name) const;
    virtual std::optional<std::string> sharedObjectPrefix(const SecurityContext& context, const char* name,
        SandboxPolicyHost& host) const;
    // 1: value is the setting; 0: the stored setting is read.
    virtual int32_t readSetting(const SecurityContext& context, const char* name, PolicySetting& value,
        SandboxPolicyHost& host) const;
    // 1: handled, nothing is stored.
    virtual int32_t writeSetting(const SecurityContext& context, const char* name, const PolicySetting& value, bool flag) const;
};

} // namespace coreplayer
