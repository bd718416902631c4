#include "player/core/debugger/CorePlayerDebuggerLink.h"

#include <cmath>
#include <cstdlib>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/DebuggerSettings.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/core/vm/PlayerVmDebugger.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptThread.h"
#include "vm/platform/PlatformOutput.h"

namespace coreplayer {

CorePlayerDebuggerLink::CorePlayerDebuggerLink(CorePlayer& player)
    : m_player(player), m_session(*this), m_gate(*this, &m_session), m_announcer(player, m_session),
      m_queries(player, m_announcer)
{
    m_session.setPlayer(nullptr);
    if (!m_gate.startThread())
        TVgc::logMessage("debugger session: the gate thread did not start; safe points do not stop\n");
    m_player.seams().debuggerGate = this;
    if (PlayerVmDebugger* debugger = vmDebugger())
        debugger->attachSession(&m_session, &m_gate);
}

CorePlayerDebuggerLink::~CorePlayerDebuggerLink()
{
    m_announcer.unhook();
    m_session.setOlderEngineHandler(nullptr);
    m_session.teardown();
    if (PlayerVmDebugger* debugger = vmDebugger())
        debugger->attachSession(nullptr, nullptr);
    m_player.seams().debuggerGate = nullptr;
}

PlayerVmDebugger* CorePlayerDebuggerLink::vmDebugger() const
{
    PlayerVmCore* core = m_player.vmCore();
    return core ? core->vmDebugger() : nullptr;
}

void CorePlayerDebuggerLink::grantDebugging(const char* passwordHash, const char* movieUrl, int32_t swfVersion,
                                            bool olderEngine)
{
    if (olderEngine) {
        m_announcer.hook();
        m_session.setOlderEngineHandler(&m_queries);
    }
    if (m_movieUrl.empty()) {
        m_movieUrl = movieUrl ? movieUrl : "";
        m_swfVersion = swfVersion;
    }
    m_session.setTryLocalConnection();
    m_session.grantDebugging(passwordHash);
    // The script VM's debugger acts for a session that holds a permission.
    if (PlayerVmDebugger* debugger = vmDebugger(); debugger && m_session.hasDebugPermission())
        debugger->setEnabled(true);
}

// While the gate thread holds the player, or the debugger has not yet
// processed the last frame's messages, the tick does nothing else.
bool CorePlayerDebuggerLink::holdsTick() { return m_session.poll() || m_gate.inWork(); }

bool CorePlayerDebuggerLink::isWorker() const { return m_player.isWorkerPlayer(); }

DebuggerSettings CorePlayerDebuggerLink::readSettings()
{
    DebuggerSettings settings;
    m_player.readDebuggerSettings(settings);
    return settings;
}

void CorePlayerDebuggerLink::rememberDebuggerMachine(const std::string& host)
{
    DebuggerSettings settings = readSettings();
    settings.machine = host;
    settings.localHostOnly = false;
    m_player.writeDebuggerSettings(settings);
}

// The platform's wait: on the loopback address, or, when the settings allow
// remote debuggers, on every address for the machine they name.
int CorePlayerDebuggerLink::listenForDebugger(int32_t port)
{
    return m_player.acceptDebuggerConnection(readSettings().localHostOnly ? "" : "0.0.0.0", port);
}

bool CorePlayerDebuggerLink::stoppedInDebugger() const
{
    const PlayerVmDebugger* debugger = vmDebugger();
    return m_stopped || (debugger && debugger->stopped());
}

void CorePlayerDebuggerLink::requestDebuggerStop() { m_player.requestDebuggerStop(); }

bool CorePlayerDebuggerLink::debuggerStopRequested() const { return m_player.seams().debuggerStopRequested; }

void CorePlayerDebuggerLink::clearDebuggerStop() { m_player.clearDebuggerStop(true); }

void CorePlayerDebuggerLink::stopForFault()
{
    if (PlayerVmDebugger* debugger = vmDebugger())
        debugger->enterDebugger();
}

bool CorePlayerDebuggerLink::exitApplication() { return false; }

// The view commands zoom the main display list.
void CorePlayerDebuggerLink::zoomView(double factor)
{
    if (DisplayList* list = m_player.mainDisplayList())
        list->zoomBy(int32_t(std::lround(factor * 65536.0)), nullptr);
}

void CorePlayerDebuggerLink::zoom100()
{
    if (DisplayList* list = m_player.mainDisplayList())
        list->zoomReset();
}

void CorePlayerDebuggerLink::showAll()
{
    if (DisplayList* list = m_player.mainDisplayList())
        list->zoomShowAll();
}

void CorePlayerDebuggerLink::setQualityByName(const std::string& name) { m_player.setQualityByName(name.c_str()); }

void CorePlayerDebuggerLink::toggleHighQuality()
{
    constexpr int32_t kHighQuality = 2;
    m_player.setQualityByName(m_player.renderQuality().quality == kHighQuality ? "LOW" : "HIGH");
}

ScriptThread* CorePlayerDebuggerLink::mainTimeline() const
{
    SObject* root = m_player.rootLimit();
    return root ? root->thread() : nullptr;
}

void CorePlayerDebuggerLink::togglePlay()
{
    ScriptThread* timeline = mainTimeline();
    if (!timeline)
        return;
    if (timeline->isPlaying())
        timeline->stop();
    else
        timeline->play(false);
}

void CorePlayerDebuggerLink::toggleLoop() { TVgc::logMessage("debugger session: the main timeline always loops\n"); }

int32_t CorePlayerDebuggerLink::currentFrame() const
{
    const ScriptThread* timeline = mainTimeline();
    return timeline ? timeline->currentFrame() : 0;
}

void CorePlayerDebuggerLink::gotoFrame(int32_t frame)
{
    if (ScriptThread* timeline = mainTimeline())
        timeline->gotoFrame(frame);
}

bool CorePlayerDebuggerLink::useCodePage() const { return m_player.versions().useCodePage; }

int32_t CorePlayerDebuggerLink::scriptTimeLimitMs() { return m_player.effectiveScriptTimeoutMs(); }

// 0 asks the player for its default; a limit the platform settings fix wins.
void CorePlayerDebuggerLink::setScriptTimeLimitMs(int32_t milliseconds)
{
    m_player.setScriptTimeoutMs(milliseconds > 0 ? milliseconds : 0);
}

bool CorePlayerDebuggerLink::scriptStuckCheckDisabled() const
{
    const PlayerVmCore* core = m_player.vmCore();
    return core && core->scriptStuckCheckDisabled();
}

void CorePlayerDebuggerLink::setScriptStuckCheckDisabled(bool disabled)
{
    if (PlayerVmCore* core = m_player.vmCore())
        core->setScriptStuckCheckDisabled(disabled);
}

void CorePlayerDebuggerLink::beginEvaluationRun()
{
    if (PlayerVmCore* core = m_player.vmCore())
        m_savedRuns.push_back(core->beginSeparateScriptRun());
}

void CorePlayerDebuggerLink::endEvaluationRun()
{
    PlayerVmCore* core = m_player.vmCore();
    if (!core || m_savedRuns.empty())
        return;
    core->endSeparateScriptRun(m_savedRuns.back());
    m_savedRuns.pop_back();
}

int32_t CorePlayerDebuggerLink::textToInteger(const std::string& text)
{
    return int32_t(std::strtol(text.c_str(), nullptr, 0));
}

void CorePlayerDebuggerLink::markStopped(bool stopped)
{
    m_stopped = stopped;
    m_player.setDebuggerHalted(stopped);
}

bool CorePlayerDebuggerLink::mustTearDown() const
{
    const PlayerLifeState& life = m_player.life();
    return life.tearingDown || life.tornDown;
}

// The player goes away by its own teardown; the gate only lets it go.
void CorePlayerDebuggerLink::tearDown() { markStopped(false); }

// On the gate thread while the player thread waits at its safe point: the
// session's requests are served, then the player goes on.
bool CorePlayerDebuggerLink::runSafePointWork(int32_t)
{
    m_session.processEvents();
    markStopped(false);
    return !m_player.life().aborting;
}

void CorePlayerDebuggerLink::poll() { m_session.processEvents(); }

// The debugger's own getters and calls run while the script VM is stopped.
bool CorePlayerDebuggerLink::insideOwnCall() const
{
    const PlayerVmDebugger* debugger = vmDebugger();
    return debugger && debugger->stopped();
}

// The gate's own thread serves the debugger and may call into the player;
// any other thread's calls wait while the player is held.
bool CorePlayerDebuggerLink::holdsCallsOfThisThread() const
{
    return m_stopped && m_gate.threadRunning() && m_gate.isArmed() && !m_gate.isOwnerThread();
}

int32_t CorePlayerDebuggerLink::safePoint(int32_t resume)
{
    return m_gate.handOffSafePoint(resume) == DebuggerThreadGate::WorkResult::kDone ? kContinue : kQuit;
}

int32_t CorePlayerDebuggerLink::waitForRelease()
{
    return m_gate.waitAtGate(DebuggerThreadGate::kDebuggerStop) ? kContinue : kQuit;
}

} // namespace coreplayer
