#pragma once

// A domain's own access rules, asked before the sandbox's: the URL check of
// checkUrlAccess and the stream check of authorizeStreamRequest. The
// application's domain installs one; the URL-requests code supplies it.

#include <cstdint>

namespace coreplayer {

class CorePlayer;
class PolicyCheckRequest;
class SecurityContext;
class UrlResolution;

class AccessRuleOverride {
public:
    static constexpr int32_t kGoOn = 0;
    static constexpr int32_t kAllow = 1;

    virtual ~AccessRuleOverride() = default;
    // kGoOn, kAllow, or the code of the refusal.
    virtual int32_t checkUrl(const UrlResolution& url, const SecurityContext& context, CorePlayer& player,
        int32_t accessType) = 0;
    // kGoOn, kAllow; any other value refuses.
    virtual int32_t checkStream(const PolicyCheckRequest& request) = 0;
};

} // namespace coreplayer
