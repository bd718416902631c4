#pragma once

// The debugger session of a real player: what the session needs of its
// player (settings, movie, stop, the platform's listen mode, commands and
// script settings) read from the `CorePlayer` and its script core, the
// player's thread gate with the gate thread that serves the session while
// the player is handed over at its safe points, and the script VM's
// debugger attached to both. A core in debugger mode opens one before its
// first movie; a movie that grants debugging makes it connect or listen as
// the player's settings say.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "player/core/debugger/DebuggerGateHost.h"
#include "player/core/debugger/DebuggerPlayerLink.h"
#include "player/core/debugger/DebuggerThreadGate.h"
#include "player/core/debugger/LegacyDebuggerAnnouncer.h"
#include "player/core/debugger/LegacyDebuggerQueries.h"
#include "player/core/debugger/PlayerDebugger.h"
#include "player/core/player/DebuggerGate.h"
#include "player/core/vm/PlayerVmCore.h"

namespace coreplayer {

class CorePlayer;
class PlayerVmDebugger;
class ScriptThread;

class CorePlayerDebuggerLink final : public DebuggerPlayerLink, public DebuggerGateHost, public DebuggerGate {
public:
    // The player's script core must have its VM debugger; the link lives
    // no longer than the player and its core.
    explicit CorePlayerDebuggerLink(CorePlayer& player);
    ~CorePlayerDebuggerLink() override;
    CorePlayerDebuggerLink(const CorePlayerDebuggerLink&) = delete;
    CorePlayerDebuggerLink& operator=(const CorePlayerDebuggerLink&) = delete;

    PlayerDebugger& session() { return m_session; }
    // A movie carries the debugger-enabling tag with this password hash:
    // the session connects or listens as the settings say. Under a root
    // movie of the older engine the debugger also hears of that engine's
    // objects and variables, and reads them and its focus object's
    // properties.
    void grantDebugging(const char* passwordHash, const char* movieUrl, int32_t swfVersion,
                        bool olderEngine = false);
    // Once a tick: true while the debugger holds the tick.
    bool holdsTick();
    void afterFrame() { m_session.afterFrame(); }

    // ---- DebuggerPlayerLink ----------------------------------------------------
    int32_t scriptSwfVersion() const override { return m_swfVersion; }
    std::string movieUrl() const override { return m_movieUrl; }
    bool isWorker() const override;
    DebuggerSettings readSettings() override;
    void rememberDebuggerMachine(const std::string& host) override;
    int listenForDebugger(int32_t port) override;
    bool stoppedInDebugger() const override;
    void requestDebuggerStop() override;
    bool debuggerStopRequested() const override;
    void clearDebuggerStop() override;
    void stopForFault() override;
    bool exitApplication() override;
    bool canTerminate() const override { return false; }
    void zoomView(double factor) override;
    void zoom100() override;
    void showAll() override;
    void setQualityByName(const std::string& name) override;
    void toggleHighQuality() override;
    void togglePlay() override;
    void toggleLoop() override;
    int32_t currentFrame() const override;
    void gotoFrame(int32_t frame) override;
    bool useCodePage() const override;
    int32_t scriptTimeLimitMs() override;
    void setScriptTimeLimitMs(int32_t milliseconds) override;
    bool scriptStuckCheckDisabled() const override;
    void setScriptStuckCheckDisabled(bool disabled) override;
    bool scriptStuckDialogDisabled() const override { return m_stuckDialogDisabled; }
    void setScriptStuckDialogDisabled(bool disabled) override { m_stuckDialogDisabled = disabled; }
    void beginEvaluationRun() override;
    void endEvaluationRun() override;
    int32_t textToInteger(const std::string& text) override;

    // ---- DebuggerGateHost ------------------------------------------------------
    void markStopped(bool stopped) override;
    bool markedStopped() const override { return m_stopped; }
    bool mustTearDown() const override;
    void tearDown() override;
    bool runSafePointWork(int32_t flag) override;

    // ---- DebuggerGate (the player's safe points) -------------------------------
    void poll() override;
    bool sessionConnected() const override { return m_session.isConnected(); }
    bool active() const override { return m_gate.threadRunning(); }
    // This player serves its debugger at its safe points, never holds it
    // itself.
    bool gateMode() const override { return false; }
    void hold(bool) override {}
    bool onGateThread() const override { return m_gate.isOwnerThread(); }
    bool insideOwnCall() const override;
    bool holdsCallsOfThisThread() const override;
    int32_t safePoint(int32_t resume) override;
    int32_t waitForRelease() override;

private:
    PlayerVmDebugger* vmDebugger() const;
    ScriptThread* mainTimeline() const;

    CorePlayer& m_player;
    PlayerDebugger m_session;
    DebuggerThreadGate m_gate;
    LegacyDebuggerAnnouncer m_announcer;
    LegacyDebuggerQueries m_queries;
    std::atomic<bool> m_stopped{false};
    bool m_stuckDialogDisabled = false;
    // The runs of the time limit that evaluations took over, innermost last.
    std::vector<PlayerVmCore::SavedScriptRun> m_savedRuns;
    std::string m_movieUrl;
    int32_t m_swfVersion = 0;
};

} // namespace coreplayer
