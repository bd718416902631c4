#pragma once

// Opened around each run of script the player starts (entry scripts, queued
// actions, broadcasts, timers): the run's time limit starts when the guard
// opens and stops when it closes.

namespace coreplayer {

class PlayerVmCore;

class ScriptTimeoutGuard {
public:
    explicit ScriptTimeoutGuard(PlayerVmCore* core);
    ~ScriptTimeoutGuard();
    ScriptTimeoutGuard(const ScriptTimeoutGuard&) = delete;
    ScriptTimeoutGuard& operator=(const ScriptTimeoutGuard&) = delete;

private:
    PlayerVmCore* m_core;
    // A guard opened inside another leaves the outer run's deadline alone.
    bool m_armed;
};

} // namespace coreplayer
