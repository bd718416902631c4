#include "vm/abc/PoolObject.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotFrameLink.h"
#include "vm/exec/ScopeChain.h"

namespace razuvez {

namespace {

// Words below 4 carry neither a context nor an environment.
constexpr uintptr_t kFirstLinkWord = 4;

} // namespace

CodeContext* VmCore::findCodeContext() const
{
    for (const AotFrameLink* link = m_frameLinkHead; link; link = link->previous) {
        if (CodeContext* context = link->codeContext())
            return context;
        if (link->envOrContext < kFirstLinkWord)
            continue;
        MethodEnv* env = link->env();
        // Builtin and API methods run on behalf of whoever called them.
        if (env->method()->pool()->isNative())
            continue;
        const AbcEnv* abcEnv = env->scope()->abcEnv();
        if (CodeContext* context = abcEnv ? abcEnv->codeContext() : nullptr)
            return context;
    }
    return nullptr;
}

Namespace* VmCore::defaultXmlNamespace() const
{
    for (const AotFrameLink* link = m_frameLinkHead; link; link = link->previous) {
        if (link->hasDefaultXmlNamespace())
            return link->defaultXmlNamespace;
        if (link->codeContext() || link->envOrContext < kFirstLinkWord)
            continue;
        return link->env()->scope()->defaultXmlNamespace();
    }
    return nullptr;
}

Namespace* VmCore::dxnsOrPublic() const { return m_frameLinkHead ? defaultXmlNamespace() : publicNamespace(); }

} // namespace razuvez
