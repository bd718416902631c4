/*
 * Swaps the link's script-stuck settings for those of a debugger evaluation and restores them on
 * destruction.
 */
#include "player/core/vm/DebuggerEvaluationGuard.h"

#include "player/core/debugger/DebuggerPlayerLink.h"

namespace coreplayer {

// The old settings are read in the initialiser list, before the body overwrites them.
DebuggerEvaluationGuard::DebuggerEvaluationGuard(DebuggerPlayerLink& link, int32_t limitMs)
    : m_link(link), m_stuckCheckDisabled(link.scriptStuckCheckDisabled()), m_limitMs(link.scriptTimeLimitMs()),
      m_stuckDialogDisabled(link.scriptStuckDialogDisabled())
{
    m_link.setScriptStuckCheckDisabled(false);
    m_link.setScriptTimeLimitMs(limitMs);
    m_link.setScriptStuckDialogDisabled(true);
    m_link.beginEvaluationRun();
}

// Undoes the constructor in reverse, so the run ends while its own settings still apply.
DebuggerEvaluationGuard::~DebuggerEvaluationGuard()
{
    m_link.endEvaluationRun();
    m_link.setScriptStuckDialogDisabled(m_stuckDialogDisabled);
    m_link.setScriptTimeLimitMs(m_limitMs);
    m_link.setScriptStuckCheckDisabled(m_stuckCheckDisabled);
}

} // namespace coreplayer
