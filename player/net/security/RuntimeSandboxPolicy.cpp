/*
 * Names the runtime's security domain from the ids the host reports, whatever the context.
 */
#include "player/net/security/RuntimeSandboxPolicy.h"

#include "player/net/security/SandboxPolicyHost.h"

namespace coreplayer {

std::string RuntimeSandboxPolicy::runtimeName(const std::string& applicationId, const std::string& publisherId)
{
    if (applicationId.empty() && publisherId.empty())
        return "runtime##runtime";
    if (publisherId.empty())
        return "runtime#" + applicationId;
    // Ids "app" and "pub" give "runtime#app.pub"; an empty application id with publisher "pub"
    // gives "runtime#.pub".
    return "runtime#" + applicationId + "." + publisherId;
}

std::optional<std::string> RuntimeSandboxPolicy::securityDomainName(const SecurityContext&, SandboxPolicyHost& host) const
{
    return runtimeName(host.applicationId(), host.publisherId());
}

} // namespace coreplayer
