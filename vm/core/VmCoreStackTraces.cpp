#include <vector>

#include "vm/core/CallStackEntry.h"
#include "vm/core/CompatibilityFlags.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/StackTrace.h"
#include "vm/core/TextWriter.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotFrameLink.h"

namespace razuvez {

StackTrace* VmCore::captureStackTrace()
{
    if (m_callStackTop)
        return StackTrace::fromCallStack(this, m_callStackTop);
    if (!currentContextFlags()->hasByteFlag(CompatibilityFlags::kStackTraces))
        return nullptr;
    std::vector<MethodInfo*> methods;
    for (const AotFrameLink* link = m_frameLinkHead; link; link = link->previous) {
        if (MethodEnv* env = link->env())
            methods.push_back(env->method());
    }
    return StackTrace::fromMethods(this, methods.data(), int32_t(methods.size()));
}

void VmCore::writeMethodFrames(TextWriter& writer)
{
    for (const AotFrameLink* link = m_frameLinkHead; link; link = link->previous) {
        MethodEnv* env = link->env();
        if (env && env->method())
            writer.writeStringOrNull(env->method()->qualifiedName()).writeChar('\n');
    }
}

} // namespace razuvez
