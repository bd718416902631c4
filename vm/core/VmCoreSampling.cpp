#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotFrameLink.h"

namespace razuvez {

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
