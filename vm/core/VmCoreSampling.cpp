#include <new>

#include "vm/core/CallStackEntry.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Sampler.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotFrameLink.h"

namespace razuvez {

static_assert(sizeof(CallStackEntry) <= VmCore::kWorkFrameSize && alignof(CallStackEntry) <= alignof(void*),
              "a collector work frame is built in the collector's storage");

bool VmCore::openWorkFrame(void* storage, const char* name)
{
    String* frameName = m_sampler ? m_sampler->enterCollectorWork(name) : nullptr;
    if (!frameName)
        return false;
    new (storage) CallStackEntry(this, frameName);
    return true;
}

void VmCore::closeWorkFrame(void* storage)
{
    static_cast<CallStackEntry*>(storage)->~CallStackEntry();
    if (m_sampler)
        m_sampler->leaveCollectorWork();
}

std::unique_ptr<Sampler> VmCore::createSampler() { return std::make_unique<Sampler>(this); }

void VmCore::initSampler()
{
    if (m_ownSampler)
        return;
    m_ownSampler = createSampler();
    m_sampler = m_ownSampler.get();
    if (m_sampler && m_sampler->startsAtOnce())
        m_sampler->startSampling();
}

void VmCore::takeDueSamples()
{
    if (m_sampler && m_sampler->isSampleDue())
        m_sampler->takePendingSamples(false);
}

void VmCore::attachMemorySampler(MemorySampler* sampler)
{
    m_memorySampler = sampler;
    m_memorySamplerAttached = sampler != nullptr;
    m_samplingState = 0;
}

bool VmCore::isOnlyNativeCodeRunning() const
{
    for (const AotFrameLink* link = m_frameLinkHead; link; link = link->previous) {
        if (link->env())
            return false;
    }
    return true;
}

int32_t VmCore::collectMethodsOnStack(MethodInfo** methods, int32_t capacity) const
{
    int32_t count = 0;
    for (const AotFrameLink* link = m_frameLinkHead; link; link = link->previous) {
        MethodEnv* env = link->env();
        if (!env)
            continue;
        if (count == capacity)
            return capacity + 1;
        methods[count++] = env->method();
    }
    return count;
}

String* VmCore::methodDisplayName(MethodInfo* method) { return method->qualifiedName(); }

} // namespace razuvez
