#pragma once

// The application's own content: it reaches any URL and any content, only
// privileged content reaches into it, "app:" URLs are its domain, and its
// shared objects and settings live with the application. Every answer that
// depends on a context is "not handled" for a context outside the
// application sandbox.

#include "player/net/security/SandboxPolicy.h"

namespace coreplayer {

class ApplicationSandboxPolicy : public SandboxPolicy {
public:
    static constexpr int32_t kLoadRefused = 2140;
    static constexpr const char* kSharedObjectFolder = "#SharedObjects";

    int32_t checkLoadedBy(const SecurityContext& requesting, const SecurityContext& loaded) const override;
    int32_t urlAccessOverride() const override { return kAllow; }
    int32_t authorizeStream() const override { return kAllow; }
    bool sendsReferer() const override { return true; }
    int32_t trustsAnyTarget(const SecurityDomainRecord& accessor, const SecurityDomainRecord& target) const override;
    int32_t admitsAccessor(const SecurityDomainRecord& accessor, const SecurityDomainRecord& target) const override;
    int32_t displayAccessOverride(const SecurityContext&, const DisplayNode*) const override { return 1; }
    int32_t matchesUrl(const SecurityDomainRecord& record, const char* url, bool exact) const override;
    std::optional<std::string> securityDomainName(const SecurityContext& context, SandboxPolicyHost& host) const override;
    std::optional<std::string> sharedObjectRoot(const SecurityContext& context, const char* name,
        SandboxPolicyHost& host) const override;
    std::optional<std::string> sharedObjectFolder(const SecurityContext& context, const char* name) const override;
    std::optional<std::string> sharedObjectPrefix(const SecurityContext& context, const char* name,
        SandboxPolicyHost& host) const override;
    int32_t readSetting(const SecurityContext& context, const char* name, PolicySetting& value,
        SandboxPolicyHost& host) const override;
    int32_t writeSetting(const SecurityContext&, const char*, const PolicySetting&, bool) const override;

private:
    static bool isApplicationContent(const SecurityContext& context);
    static PolicySetting fixedSetting(const char* name);
};

} // namespace coreplayer
