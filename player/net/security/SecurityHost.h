#pragma once

// What the security-context table asks of its player, its settings and the
// debugger, none of which reach this library yet.

#include <cstdint>

namespace coreplayer {

class LocalSecurityEnforcement;
class SecurityContext;

class SecurityHost {
public:
    enum PolicyAnswer : int32_t { kPolicyUndecided = 0, kPolicyAllowed = 1, kPolicyRefused = 2 };

    virtual ~SecurityHost() = default;

    virtual LocalSecurityEnforcement& localSecurityEnforcement() = 0;
    // The administrator setting "LocalFileLegacyAction": 3 true, 2 false, 0 absent.
    virtual int32_t localFileLegacyAction() = 0;
    virtual bool isTrustedLocalUrl(const char* url) = 0;
    // The synchronous policy check of a URL-only target, authorised at once.
    virtual PolicyAnswer authorizePolicyNow(const SecurityContext* accessor, const char* targetUrl) = 0;
    // The local-security dialog for content that scripted across local and remote.
    virtual void offerLocalSecurityDialog(const char* contentUrl, const char* otherText, bool otherIsLocal, int32_t contentVersion,
        int32_t otherVersion) = 0;
    // Violations are traced only while reporting is on and a debugger listens.
    virtual bool reportsViolations() = 0;
    virtual void traceViolation(const char* message, const char* firstUrl, const char* secondUrl) = 0;
    // Where loadPolicyFile hands a policy-file URL.
    virtual void loadPolicyFile(const char* url, SecurityContext* acting) = 0;
};

} // namespace coreplayer
