#pragma once

// Where a stream check goes when no sandbox rule decides it: the policy
// files of the target. The policy-file manager implements it and completes
// the check once a file decides; a player without one refuses such checks.

namespace coreplayer {

class PolicyCheckRequest;
class SecurityContext;

class PolicyFileChecks {
public:
    virtual ~PolicyFileChecks() = default;
    // The check's reference is the manager's until it completes the check.
    virtual void checkPolicyAccess(PolicyCheckRequest& request) = 0;
    // Security.loadPolicyFile of the acting context.
    virtual void loadPolicyFile(const char* url, SecurityContext* acting) = 0;
};

} // namespace coreplayer
