/*
 * Creates the policy for a sandbox type, decides whether one movie may load another, and supplies
 * the default answers of a policy. The defaults all mean "not handled", so a subclass overrides
 * just the questions it decides. The movie check consults the policies held by the two contexts'
 * effective records, and either context may lack a record or a policy.
 */
#include "player/net/security/SandboxPolicy.h"

#include "player/net/security/ApplicationSandboxPolicy.h"
#include "player/net/security/LocalSandboxPolicy.h"
#include "player/net/security/RuntimeSandboxPolicy.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"

namespace coreplayer {

std::unique_ptr<SandboxPolicy> SandboxPolicy::forSandbox(int32_t sandboxType)
{
    switch (sandboxType) {
    case kSandboxLocalWithFile:
    case kSandboxLocalWithNetwork:
    case kSandboxLocalTrusted:
        // The three local types share one class because its rule reads the sandbox types from the
        // contexts it is given, not from the policy object.
        return std::make_unique<LocalSandboxPolicy>();
    case kSandboxRuntime:
        return std::make_unique<RuntimeSandboxPolicy>();
    case kSandboxApplication:
        return std::make_unique<ApplicationSandboxPolicy>();
    default:
        return nullptr;
    }
}

int32_t SandboxPolicy::refusalOfMovieLoad(const SecurityContext& requesting, const SecurityContext& loaded)
{
    // The first non-zero answer wins, so when both sides would refuse, the error id raised is the
    // one from the loaded content's policy.
    const SecurityDomainRecord* loadedRecord = loaded.effectiveRecord();
    if (const SandboxPolicy* policy = loadedRecord ? loadedRecord->policy() : nullptr)
        if (const int32_t refusal = policy->checkLoadedBy(requesting, loaded))
            return refusal;
    const SecurityDomainRecord* requestingRecord = requesting.effectiveRecord();
    if (const SandboxPolicy* policy = requestingRecord ? requestingRecord->policy() : nullptr)
        if (const int32_t refusal = policy->checkLoadFrom(requesting, loaded))
            return refusal;
    // Asked through a temporary object, so the rule that keeps the two local sandboxes apart holds
    // even where neither record has a policy.
    return LocalSandboxPolicy().checkLoadedBy(requesting, loaded);
}

int32_t SandboxPolicy::checkUrl(const UrlResolution&, const SecurityContext&, CorePlayer&, int32_t)
{
    // The request's details are ignored: a sandbox changes its answer by overriding
    // urlAccessOverride(), not this method. checkStream() and authorizeStream() are paired the
    // same way.
    return urlAccessOverride();
}

int32_t SandboxPolicy::checkStream(const PolicyCheckRequest&)
{
    return authorizeStream();
}

int32_t SandboxPolicy::urlAccessOverride() const
{
    return kGoOn;
}

int32_t SandboxPolicy::authorizeStream() const
{
    return kGoOn;
}

int32_t SandboxPolicy::checkLoadFrom(const SecurityContext&, const SecurityContext&) const
{
    return 0;
}

int32_t SandboxPolicy::checkLoadedBy(const SecurityContext&, const SecurityContext&) const
{
    return 0;
}

bool SandboxPolicy::sendsReferer() const
{
    return false;
}

int32_t SandboxPolicy::trustsAnyTarget(const SecurityDomainRecord&, const SecurityDomainRecord&) const
{
    return 0;
}

int32_t SandboxPolicy::admitsAccessor(const SecurityDomainRecord&, const SecurityDomainRecord&) const
{
    return 0;
}

int32_t SandboxPolicy::displayAccessOverride(const SecurityContext&, const DisplayNode*) const
{
    return 0;
}

int32_t SandboxPolicy::matchesUrl(const SecurityDomainRecord&, const char*, bool) const
{
    // Not 0 as in the other defaults, because 0 here is a definite "no match".
    return kMatchByDomain;
}

std::optional<std::string> SandboxPolicy::securityDomainName(const SecurityContext&, SandboxPolicyHost&) const
{
    return std::nullopt;
}

std::optional<std::string> SandboxPolicy::sharedObjectRoot(const SecurityContext&, const char*, SandboxPolicyHost&) const
{
    return std::nullopt;
}

std::optional<std::string> SandboxPolicy::sharedObjectFolder(const SecurityContext&, const char*) const
{
    return std::nullopt;
}

std::optional<std::string> SandboxPolicy::sharedObjectPrefix(const SecurityContext&, const char*, SandboxPolicyHost&) const
{
    return std::nullopt;
}

int32_t SandboxPolicy::readSetting(const SecurityContext&, const char*, PolicySetting&, SandboxPolicyHost&) const
{
    // The value argument is left untouched, so it carries no setting when the answer is 0.
    return 0;
}

int32_t SandboxPolicy::writeSetting(const SecurityContext&, const char*, const PolicySetting&, bool) const
{
    return 0;
}

} // namespace coreplayer
