#include "player/net/security/ApplicationSandboxPolicy.h"

#include <cstring>

#include "player/core/util/CStrings.h"
#include "player/net/security/SandboxPolicyHost.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"

namespace coreplayer {

bool ApplicationSandboxPolicy::isApplicationContent(const SecurityContext& context)
{
    return context.sandboxType() == kSandboxApplication;
}

int32_t ApplicationSandboxPolicy::checkLoadedBy(const SecurityContext& requesting, const SecurityContext&) const
{
    const int32_t type = requesting.sandboxType();
    return type == kSandboxRuntime || type == kSandboxApplication ? 0 : kLoadRefused;
}

int32_t ApplicationSandboxPolicy::trustsAnyTarget(const SecurityDomainRecord& accessor, const SecurityDomainRecord&) const
{
    return accessor.sandboxType() == kSandboxApplication ? 1 : 0;
}

int32_t ApplicationSandboxPolicy::admitsAccessor(const SecurityDomainRecord& accessor, const SecurityDomainRecord&) const
{
    const int32_t type = accessor.sandboxType();
    return type == kSandboxRuntime || type == kSandboxApplication ? 1 : 5;
}

int32_t ApplicationSandboxPolicy::matchesUrl(const SecurityDomainRecord& record, const char* url, bool) const
{
    if (record.sandboxType() != kSandboxApplication)
        return kMatchByDomain;
    return url && skipSpacesThenStartsWithNoCase(url, "app:") ? 1 : 0;
}

std::optional<std::string> ApplicationSandboxPolicy::securityDomainName(const SecurityContext& context,
    SandboxPolicyHost& host) const
{
    if (!isApplicationContent(context))
        return std::nullopt;
    return host.applicationDomainText();
}

std::optional<std::string> ApplicationSandboxPolicy::sharedObjectRoot(const SecurityContext& context, const char*,
    SandboxPolicyHost& host) const
{
    if (!isApplicationContent(context))
        return std::nullopt;
    return host.applicationStorageFolder();
}

std::optional<std::string> ApplicationSandboxPolicy::sharedObjectFolder(const SecurityContext& context, const char*) const
{
    if (!isApplicationContent(context))
        return std::nullopt;
    return std::string(kSharedObjectFolder);
}

std::optional<std::string> ApplicationSandboxPolicy::sharedObjectPrefix(const SecurityContext& context, const char*,
    SandboxPolicyHost& host) const
{
    if (!isApplicationContent(context))
        return std::nullopt;
    return "#appid/" + host.applicationId();
}

PolicySetting ApplicationSandboxPolicy::fixedSetting(const char* name)
{
    for (const char* granted : {"allow", "always", "defaultalways", "p2pallow", "p2palways"}) {
        if (std::strcmp(name, granted) == 0)
            return PolicySetting::of(true);
    }
    for (const char* limit : {"klimit", "defaultklimit"}) {
        if (std::strcmp(name, limit) == 0)
            return PolicySetting::of(-2.0);
    }
    if (std::strcmp(name, "windowlessDisable") == 0)
        return PolicySetting::of(false);
    return {};
}

int32_t ApplicationSandboxPolicy::readSetting(const SecurityContext& context, const char* name, PolicySetting& value,
    SandboxPolicyHost& host) const
{
    if (!isApplicationContent(context) || host.tearingDown())
        return 0;
    value = fixedSetting(name ? name : "");
    return 1;
}

int32_t ApplicationSandboxPolicy::writeSetting(const SecurityContext&, const char*, const PolicySetting&, bool) const
{
    return 1;
}

} // namespace coreplayer
