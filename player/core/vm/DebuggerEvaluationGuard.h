#pragma once

// Around script code the debugger makes the VM run (getters, setters,
// calls, operators): the script-stuck watchdog may interrupt it after the
// guard's limit, and it ends without the player's script-stuck dialog.
// The player's settings come back as they were when the guard goes, also
// when the code threw or was interrupted.

#include <cstdint>

namespace coreplayer {

class DebuggerPlayerLink;

class DebuggerEvaluationGuard {
public:
    DebuggerEvaluationGuard(DebuggerPlayerLink& link, int32_t limitMs);
    ~DebuggerEvaluationGuard();
    DebuggerEvaluationGuard(const DebuggerEvaluationGuard&) = delete;
    DebuggerEvaluationGuard& operator=(const DebuggerEvaluationGuard&) = delete;

private:
    DebuggerPlayerLink& m_link;
    bool m_stuckCheckDisabled;
    int32_t m_limitMs;
    bool m_stuckDialogDisabled;
};

} // namespace coreplayer
