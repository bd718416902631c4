#pragma once

#include <pthread.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "vm/core/VmCore.h"

namespace razuvez {

// The player's side of the core as far as the core relies on it: the stack
// limit taken from the thread that opens the first try frame, the limit moved
// while a stack overflow is reported, and hooks that record what the core
// hands them instead of raising script errors.
class TestPlayerVmCore : public VmCore {
public:
    static constexpr uintptr_t kStackMargin = 32 * 1024;
    static constexpr uintptr_t kOverflowRoom = 8 * 1024;
    static constexpr int kOverflowsTolerated = 3;

    struct Interrupt {
        Toplevel* toplevel;
        int32_t reason;
    };

    explicit TestPlayerVmCore(TVgc::GC* gc) : VmCore(gc, 0) {}

    void onFirstTryFrame() override { setStackBase(lowestStackAddress()); }
    void* stackBase() const override { return m_stackBase; }
    void setStackBase(void* base) override
    {
        m_stackBase = base;
        setStackLimit(reinterpret_cast<uintptr_t>(base) + kStackMargin);
    }

    void onCatch(int32_t frameKind) override
    {
        if (m_overflows == 0)
            return;
        char here;
        const uintptr_t sp = reinterpret_cast<uintptr_t>(&here);
        const uintptr_t limit = reinterpret_cast<uintptr_t>(m_stackBase) + kStackMargin;
        if (sp >= limit) {
            m_overflows = 0;
            setStackLimit(limit);
            return;
        }
        if (frameKind != 3 && frameKind != 4 && (m_overflows > kOverflowsTolerated || sp + kOverflowRoom < limit))
            std::abort();
    }

    void interrupt(Toplevel* toplevel, int32_t reason) override { interrupts.push_back({toplevel, reason}); }

    int32_t defaultApiVersion() override { return apiVersion; }
    // Every code context stands for a movie of this API version index.
    int32_t codeContextApiVersion(CodeContext*) override { return contextApiVersion; }

    // The default record is made for this content version instead, when set.
    CompatibilityFlags* createCompatibilityFlags(int32_t version) override
    {
        return VmCore::createCompatibilityFlags(defaultContentVersion >= 0 ? defaultContentVersion : version);
    }

    void stackOverflow(Toplevel* toplevel) override
    {
        ++m_overflows;
        overflowToplevels.push_back(toplevel);
        // Room to build the error below the usual limit.
        setStackLimit(reinterpret_cast<uintptr_t>(m_stackBase) + kStackMargin - kOverflowRoom);
    }

    int overflows() const { return m_overflows; }

    std::vector<Interrupt> interrupts;
    int32_t defaultContentVersion = -1;
    // The API version index of code outside any script frame.
    int32_t apiVersion = 0;
    int32_t contextApiVersion = 0;
    std::vector<Toplevel*> overflowToplevels;

private:
    static void* lowestStackAddress()
    {
        pthread_attr_t attributes;
        void* low = nullptr;
        size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attributes) != 0)
            std::abort();
        const int status = pthread_attr_getstack(&attributes, &low, &size);
        pthread_attr_destroy(&attributes);
        if (status != 0)
            std::abort();
        return low;
    }

    void* m_stackBase = nullptr;
    int m_overflows = 0;
};

} // namespace razuvez
