#pragma once

// Decides how each method runs and installs its entry points. Every method of
// this system is bound to a native handler or to compiled code; methods
// without either are verified on their first call and interpreted.

#include <cstdint>

namespace razuvez {

class MethodInfo;
class VmCore;
struct NativeMethodBinding;

class ExecutionManager {
public:
    explicit ExecutionManager(VmCore* core) : m_core(core) {}
    virtual ~ExecutionManager() = default;
    ExecutionManager(const ExecutionManager&) = delete;
    ExecutionManager& operator=(const ExecutionManager&) = delete;

    // Run when a method is made. record: the native binding, or the compiled
    // code shaped as one; null for a method that runs from its ABC body.
    virtual void setupMethod(MethodInfo* method, const NativeMethodBinding* record);

private:
    uint32_t osrThreshold() const;

    VmCore* m_core;
};

} // namespace razuvez
