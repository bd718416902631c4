#pragma once

// The runtime's own code: it reaches any URL and any content, and no other
// content reaches into it.

#include "player/net/security/SandboxPolicy.h"

namespace coreplayer {

class RuntimeSandboxPolicy : public SandboxPolicy {
public:
    // "runtime#" with the application id and, when there is one, "." and
    // the publisher id; "runtime##runtime" without either.
    static std::string runtimeName(const std::string& applicationId, const std::string& publisherId);

    int32_t urlAccessOverride() const override { return kAllow; }
    int32_t authorizeStream() const override { return kAllow; }
    bool sendsReferer() const override { return true; }
    int32_t trustsAnyTarget(const SecurityDomainRecord&, const SecurityDomainRecord&) const override { return 1; }
    int32_t admitsAccessor(const SecurityDomainRecord&, const SecurityDomainRecord&) const override { return 5; }
    int32_t displayAccessOverride(const SecurityContext&, const DisplayNode*) const override { return 1; }
    std::optional<std::string> securityDomainName(const SecurityContext& context, SandboxPolicyHost& host) const override;
};

} // namespace coreplayer
