#pragma once

// What telemetry learns of the script code running in a VM core: small
// numbers for script methods, with the names behind them sent to the peer
// as they appear (each name once, in the order of the numbers, starting at
// 1), and the depth of the current script call chain. The base of the
// memory telemetry, which numbers the call stacks of allocations by it.

#include <cstdint>
#include <string>
#include <vector>

#include "vm/core/MemorySampler.h"
#include "vm/gc/PointerTable.h"

namespace razuvez {
class MethodInfo;
class VmCore;
} // namespace razuvez

namespace coreplayer {

class Telemetry;

class TelemetrySampler : public razuvez::MemorySampler {
public:
    // The innermost script methods kept of a call chain.
    static constexpr int32_t kStackCapacity = 128;

    explicit TelemetrySampler(razuvez::VmCore* core);
    ~TelemetrySampler() override;
    TelemetrySampler(const TelemetrySampler&) = delete;
    TelemetrySampler& operator=(const TelemetrySampler&) = delete;

    // The first category started names the session.
    void setSession(Telemetry* session);
    Telemetry* session() const { return m_session; }
    // A method new to the table takes the next number, and its name joins
    // the pending name map.
    int32_t methodId(razuvez::MethodInfo* method);
    // Sends the pending names as ".sampler.methodNameMap" when the session
    // is connected; pending names are dropped either way.
    void sendMethodNameMap();
    size_t pendingNameBytes() const { return m_nameMap.size(); }
    // The script frames of the current call chain: at most 128 are counted,
    // a deeper chain answers 129.
    int32_t callDepth();
    // The telemetry tick; nothing is sampled periodically here.
    virtual void periodicReport() {}
    virtual void stop() {}
    virtual size_t memorySize() const;

protected:
    // The innermost script methods of the call chain into methods, at most
    // capacity of them; capacity + 1 when there are more. Tests give theirs.
    virtual int32_t captureStack(razuvez::MethodInfo** methods, int32_t capacity);
    virtual std::string methodName(razuvez::MethodInfo* method);

    razuvez::VmCore* core() const { return m_core; }
    razuvez::MethodInfo** stack() { return m_stack; }

private:
    razuvez::VmCore* m_core;
    Telemetry* m_session = nullptr;
    std::vector<uint8_t> m_nameMap;
    TVgc::PointerTable m_methodIds{16};
    int32_t m_nextId = 1;
    razuvez::MethodInfo* m_stack[kStackCapacity + 1] = {};
};

} // namespace coreplayer
