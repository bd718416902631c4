#pragma once

// What the access test asks before the older engine's objects and the
// security contexts reach the core: the engine implements these.

#include <cstdint>

namespace coreplayer {

class SecurityContext;

class AccessContext {
public:
    virtual ~AccessContext() = default;
    // target: null for an object without a context.
    virtual bool mayAccess(const AccessContext* target) const = 0;
    // The sandbox behind the context; null for one of no sandbox.
    virtual const SecurityContext* asSecurityContext() const { return nullptr; }
};

class AccessibleObject {
public:
    virtual ~AccessibleObject() = default;
    // The SWF version of the object's own movie; 0 when it has none.
    virtual int32_t movieSwfVersion() const = 0;
    virtual bool isOwnRoot() const = 0;
    virtual const AccessContext* accessContext() const = 0;
};

// The script that runs now, as the access test sees it.
class ExecutionScope {
public:
    virtual ~ExecutionScope() = default;
    // The executing action context's SWF version; -1 when no action runs.
    virtual int32_t actionSwfVersion() const = 0;
    // Null when no security context is current.
    virtual const AccessContext* currentContext() const = 0;
};

} // namespace coreplayer
