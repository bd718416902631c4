#include "player/core/player/CorePlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/net/ActiveMovieScope.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/NetworkDetector.h"
#include "player/core/player/PlatformEvents.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/core/player/PlayerMovie.h"
#include "player/core/player/RenderedView.h"
#include "player/core/util/ScopedLock.h"
#include "player/core/util/UrlUserInfo.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/gpu/GpuRenderer.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer {

namespace {

constexpr int32_t kKeepAwakeReport = 1;
constexpr int32_t kIdleBlockReport = 2;
constexpr int32_t kTransferInterval = 20;
constexpr int32_t kShortestTransferFrame = 21;
constexpr int32_t kThrottledInterval = 250;
constexpr int32_t kPlatformTimerArgument = 400;
constexpr double kThrottledFrameRate = 4;
constexpr double kSlowestFrameRate = 0.01;
constexpr double kFastestFrameRate = 1000;
// The log file of the player's life events: pauses, resumptions, threads.
constexpr int32_t kLifeEventsCategory = 2;

using ListenerOperation = void (CorePlayer::EventListener::*)(CorePlayer&);

// The platform events the player passes on, each to its listeners' operation.
struct PassedEvent {
    int32_t type;
    ListenerOperation operation;
};

constexpr PassedEvent kPassedEvents[] = {
    {platformEvent::kToBackground, &CorePlayer::EventListener::onApplicationToBackground},
    {platformEvent::kToForeground, &CorePlayer::EventListener::onApplicationToForeground},
    {platformEvent::kStageCovered, &CorePlayer::EventListener::onStageCovered},
    {platformEvent::kStageVisibleAgain, &CorePlayer::EventListener::onStageVisibleAgain},
    {platformEvent::kForcedPause, &CorePlayer::EventListener::onForcedPause},
    {platformEvent::kForcedPauseEnds, &CorePlayer::EventListener::onForcedPauseEnd},
    {platformEvent::kPauseRequest, &CorePlayer::EventListener::onPauseRequest},
    {platformEvent::kResumeRequest, &CorePlayer::EventListener::onResumeRequest},
};

// Null for a type the player does not pass on.
ListenerOperation listenerOperationFor(int32_t type)
{
    for (const PassedEvent& passed : kPassedEvents) {
        if (passed.type == type)
            return passed.operation;
    }
    return nullptr;
}

// Without recursion: display trees nest as deep as content makes them.
void releaseRenderDataOfTree(SObject* root)
{
    std::vector<SObject*> pending;
    if (root)
        pending.push_back(root);
    while (!pending.empty()) {
        SObject* node = pending.back();
        pending.pop_back();
        node->releaseRenderData();
        for (SObject* child = node->firstChild(); child; child = child->nextSibling())
            pending.push_back(child);
    }
}


void startBackgroundRefresh(CorePlayer& player)
{
    player.holds().backgroundRefresh = true;
    if (player.capabilityBit0())
        player.throttle();
}

void stopBackgroundRefresh(CorePlayer& player) { player.holds().backgroundRefresh = false; }

void resumeNonSelective(CorePlayer& player)
{
    if (player.frameTimer().paused) {
        player.logMovieLine("Player kEventPlayerResume event [%s] non selective \r\n");
        player.resume();
    }
    player.reportIdleTimer(player.globals()->idleTimerState());
}

void reportHold(CorePlayer& player, int32_t count, int32_t reportValue)
{
    player.reportIdleTimer(count > 0 ? reportValue : 0);
}

// The descriptor's initial-window render mode into mode (left alone when
// it names none), and with "direct" its depth-and-stencil choice.
void readRenderSettingsFromDescriptor(CorePlayer& player, int32_t& renderMode)
{
    const char* mode = player.initialWindowSetting("renderMode");
    if (!mode)
        return;
    PlayerDisplaySettings& settings = player.displaySettings();
    static const char* const kModes[] = {"auto", "cpu", "gpu", "direct"};
    for (int32_t i = 0; i < 4; ++i) {
        if (std::strcmp(mode, kModes[i]) == 0)
            renderMode = i;
    }
    if (std::strcmp(mode, "direct") != 0)
        return;
    const char* depth = player.initialWindowSetting("depthAndStencil");
    settings.depthAndStencil = player.filterDepthAndStencil(depth && std::strcmp(depth, "true") == 0);
    settings.depthAndStencilKnown = true;
}

// The root movie's file name for the log: after the last "/", else "Unknown".
std::string movieFileName(const CorePlayer& player)
{
    const std::string url = urlWithoutUserInfo(player.movies() ? player.movies()->url() : nullptr);
    const size_t slash = url.rfind('/');
    return slash == std::string::npos ? "Unknown" : url.substr(slash + 1);
}

} // namespace

void CorePlayer::memoryStatusChanged(uint32_t, uint32_t newStatus)
{
    if (m_life.tearingDown || !m_gc)
        return;
    if (newStatus == TVgc::kFreeMemoryIfPossible) {
        // Not while a collection runs: the request may come from the
        // collector's own allocations.
        if (!m_gc->isMarking() && !m_gc->isSweeping())
            m_bitmapCache.purgeOlderThan(BitmapCache::kPurgeAll);
        if (m_displaySettings.movieStarted && !m_frameTimer.paused)
            m_displaySettings.displayRefreshPending = true;
    } else if (newStatus == TVgc::kMemoryAbort) {
        m_globals->setAborting();
        setAborting(true);
        releaseForOutOfMemory();
    }
}

// After a memory warning: the main display list's built drawings, every
// purgeable bitmap and the GPU renderer's kept state go, to be made again.
void CorePlayer::refreshAfterMemoryWarning()
{
    if (m_mainDisplayList) {
        releaseRenderDataOfTree(m_mainDisplayList->rootNode());
        if (GpuRenderer* gpu = m_mainDisplayList->getGPURenderer())
            gpu->refresh();
    }
    m_bitmapCache.purgeOlderThan(BitmapCache::kPurgeAll);
}

// The refresh a memory warning asked for, if any; then the page heap
// gives its free pages back while it is over its soft limit.
void CorePlayer::runPendingDisplayRefresh()
{
    if (!m_displaySettings.displayRefreshPending)
        return;
    refreshAfterMemoryWarning();
    m_displaySettings.displayRefreshPending = false;
    TVgc::GCHeap* heap = TVgc::GCHeap::instance();
    if (heap && heap->status() == TVgc::kMemorySoftLimitReached)
        heap->decommit();
}

void CorePlayer::releaseForOutOfMemory()
{
    outOfMemoryHook();
}

void CorePlayer::removeEventListener(EventListener* listener)
{
    const int32_t index = m_eventListeners.indexOf(listener);
    if (index < 0)
        return;
    for (int32_t i = index; i + 1 < m_eventListeners.count(); ++i)
        m_eventListeners.set(i, m_eventListeners.get(i + 1));
    m_eventListeners.set(m_eventListeners.count() - 1, nullptr);
}

namespace {

// The root movie's older-engine capabilities take the screen's new size.
void storeScreenResolution(CorePlayer& player, int32_t width, int32_t height)
{
    PlayerMovie* root = player.movies();
    if (!root || !root->url() || !*root->url())
        return;
    ActiveMovieScope scope(player, root->securityContext());
    ScriptObject* values = LegacyGlobalObject::currentCapabilities(player);
    if (!values)
        return;
    values->setNumberVariable("screenResolutionX", width);
    values->setNumberVariable("screenResolutionY", height);
}

} // namespace

// Types 3 to 13 of PlatformEvents.h; any other type is ignored.
void CorePlayer::onPlatformEvent(int32_t type, const int32_t* data)
{
    switch (type) {
    case platformEvent::kBackgroundRefreshOn:
        startBackgroundRefresh(*this);
        return;
    case platformEvent::kBackgroundRefreshOff:
        stopBackgroundRefresh(*this);
        return;
    case platformEvent::kScreenResolution:
        if (data)
            storeScreenResolution(*this, data[0], data[1]);
        return;
    case platformEvent::kResumeRequest:
        if (data)
            break;
        resumeNonSelective(*this);
        return;
    default:
        break;
    }
    broadcastPlatformEvent(type);
}

void CorePlayer::broadcastPlatformEvent(int32_t type)
{
    const ListenerOperation operation = listenerOperationFor(type);
    if (!operation)
        return;
    for (int32_t i = 0; i < m_eventListeners.count(); ++i) {
        if (auto* listener = static_cast<EventListener*>(m_eventListeners.get(i)))
            (listener->*operation)(*this);
    }
}

void CorePlayer::keepAwake(bool add)
{
    int32_t count;
    {
        ScopedLock hold(m_holds.wakeLock);
        if (add)
            ++m_holds.keepAwakeCount;
        else if (m_holds.keepAwakeCount > 0)
            --m_holds.keepAwakeCount;
        count = m_holds.keepAwakeCount;
    }
    reportHold(*this, count, kKeepAwakeReport);
    if (count > 0) {
        if (static_cast<int32_t>(m_frameTimer.movieFrameInterval) < kShortestTransferFrame)
            return;
        m_frameTimer.transferInterval = kTransferInterval;
    } else {
        if (m_frameTimer.transferInterval == 0)
            return;
        m_frameTimer.transferInterval = 0;
    }
    if (m_frameTimer.timerRunning >= 1) {
        stopFrameTimer();
        --m_frameTimer.timerRunning;
    }
    startMovieTimer();
}

void CorePlayer::setMediaActive(bool on)
{
    ScopedLock hold(m_holds.wakeLock);
    if (on)
        ++m_holds.activeMediaCount;
    else if (m_holds.activeMediaCount > 0)
        --m_holds.activeMediaCount;
}

int32_t CorePlayer::activeMediaCount() const
{
    ScopedLock hold(const_cast<TVgc::TMutex&>(m_holds.wakeLock));
    return m_holds.activeMediaCount;
}

void CorePlayer::soundActive(bool add)
{
    int32_t before;
    int32_t count;
    {
        ScopedLock hold(m_holds.wakeLock);
        before = m_holds.idleBlockCount;
        if (add)
            ++m_holds.idleBlockCount;
        else if (m_holds.idleBlockCount > 0)
            --m_holds.idleBlockCount;
        count = m_holds.idleBlockCount;
    }
    reportHold(*this, count, kIdleBlockReport);
    if (add && m_frameTimer.throttled)
        unthrottle();
    else if (!add && before <= 1 && hasCapabilityFlags() && !m_frameTimer.throttled)
        throttle();
}

// Whether a request for depth and stencil agrees with the descriptor:
// only while the running code asks for the check and the setting was
// read must the two be equal.
bool CorePlayer::depthAndStencil(bool requested)
{
    if (!m_displaySettings.depthAndStencilKnown || !checksDepthAndStencil())
        return true;
    return requested == m_displaySettings.depthAndStencil;
}

int32_t CorePlayer::renderMode()
{
    if (!m_displaySettings.renderModeKnown) {
        if (isWorkerPlayer())
            m_displaySettings.renderMode = m_rootPlayer->renderMode();
        else
            readRenderSettingsFromDescriptor(*this, m_displaySettings.renderMode);
        m_displaySettings.renderModeKnown = true;
    }
    return m_displaySettings.renderMode;
}

void CorePlayer::setRenderMode(int32_t mode)
{
    // A mode set stands: the descriptor's is no longer read over it. Its
    // depth-and-stencil choice still holds for the stage's drawable.
    if (!m_displaySettings.renderModeKnown && !isWorkerPlayer()) {
        int32_t descriptorMode = mode;
        readRenderSettingsFromDescriptor(*this, descriptorMode);
    }
    const bool changed = mode != m_displaySettings.renderMode;
    m_displaySettings.renderMode = mode;
    m_displaySettings.renderModeKnown = true;
    if (!changed)
        return;
    // Each view's mode is the player's: its context, made for the old one,
    // goes. Letting a context go tells listeners, which may take views off.
    m_display.forEachRenderedView([](RenderedView& view) { view.renderModeChanged(); });
}

bool CorePlayer::startFrameTimer(int32_t intervalMs)
{
    const int32_t interval = intervalMs < 1 ? 1 : intervalMs;
    m_frameTimer.frameInterval = interval;
    if (m_frameTimer.timerRunning > 0)
        return true;
    if (!startFrameTimer(interval, kPlatformTimerArgument))
        return false;
    ++m_frameTimer.timerRunning;
    return true;
}

bool CorePlayer::startMovieTimer()
{
    if (!m_frameTimer.movieRunning)
        return false;
    return startFrameTimer(static_cast<int32_t>(std::lround(m_frameTimer.movieFrameInterval)));
}

void CorePlayer::restartFrameTimer(int32_t intervalMs)
{
    stopFrameTimer();
    startFrameTimer(intervalMs, kPlatformTimerArgument);
}

void CorePlayer::resume()
{
    if (!m_frameTimer.paused)
        return;
    m_frameTimer.paused = false;
    startMovieTimer();
    resumeSound();
    logMovieLine("Player resumed [%s]\r\n");
    m_broadcasts.broadcastThrottle("resume", movieFrameRate());
    ThreadList& threads = m_registries.backgroundThreadList;
    ScopedLock hold(threads.mutex());
    for (uint32_t i = 0; i < threads.count(); ++i) {
        if (host::TSafeThread* thread = threads.at(i))
            thread->resume();
    }
}

void CorePlayer::throttle()
{
    if (m_frameTimer.throttled)
        return;
    m_broadcasts.broadcastThrottle("throttle", kThrottledFrameRate);
    m_frameTimer.throttled = true;
    restartFrameTimer(kThrottledInterval);
}

void CorePlayer::unthrottle()
{
    if (!m_frameTimer.throttled)
        return;
    m_frameTimer.throttled = false;
    restartFrameTimer(m_frameTimer.frameInterval);
    m_broadcasts.broadcastThrottle("resume", movieFrameRate());
}

// Script's rate, held within 0.01 and 1000, with its interval; a running
// frame timer restarts for it. A rate that is not a number keeps the
// current one.
void CorePlayer::setFrameRate(double rate)
{
    if (std::isnan(rate))
        return;
    m_frameTimer.frameRate = std::clamp(rate, kSlowestFrameRate, kFastestFrameRate);
    m_frameTimer.movieFrameInterval = 1000.0 / m_frameTimer.frameRate;
    if (m_frameTimer.timerRunning < 1 || m_frameTimer.throttled)
        return;
    m_frameTimer.frameInterval = static_cast<int32_t>(std::lround(m_frameTimer.movieFrameInterval));
    restartFrameTimer(m_frameTimer.frameInterval);
}

// Frames per second of the root movie; 0 without an interval.
double CorePlayer::movieFrameRate() const
{
    return m_frameTimer.movieFrameInterval > 0 ? 1000.0 / m_frameTimer.movieFrameInterval : 0;
}

// A line of the life-events log whose one "%s" takes the movie's file name.
void CorePlayer::logMovieLine(const char* format)
{
    char line[512];
    std::snprintf(line, sizeof line, format, movieFileName(*this).c_str());
    writeCategoryLog(kLifeEventsCategory, line);
}

// A watch the platform refuses to start stays made and unstarted: the
// network's changes are then never told, as on a platform without a watch.
void CorePlayer::startNetworkMonitor()
{
    if (m_networkMonitorStarted || m_life.tearingDown || m_life.aborting || !m_componentFactory)
        return;
    m_networkMonitorStarted = true;
    m_networkDetector = m_componentFactory->createNetworkDetector(*this);
    if (m_networkDetector && !m_networkDetector->start())
        writeCategoryLog(kLifeEventsCategory, "Network changes cannot be watched\r\n");
}

void CorePlayer::onNetworkChanged()
{
    auto tell = [this] {
        if (NetworkChangeListener* listener = m_vmCore ? m_vmCore->networkChangeListener() : nullptr)
            listener->networkChanged();
        std::lock_guard<std::mutex> hold(m_networkObserversLock);
        for (NetworkChangeListener* observer : m_networkObservers)
            observer->networkChanged();
    };
    PlayerEntryGuard::run(*this, tell);
}

void CorePlayer::addNetworkChangeObserver(NetworkChangeListener* observer)
{
    std::lock_guard<std::mutex> hold(m_networkObserversLock);
    m_networkObservers.push_back(observer);
}

void CorePlayer::removeNetworkChangeObserver(NetworkChangeListener* observer)
{
    std::lock_guard<std::mutex> hold(m_networkObserversLock);
    m_networkObservers.erase(std::remove(m_networkObservers.begin(), m_networkObservers.end(), observer),
                             m_networkObservers.end());
}

} // namespace coreplayer
