#include "player/core/player/CorePlayer.h"

#include <algorithm>
#include <cmath>

#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/core/player/PlayerMovie.h"
#include "player/core/player/RootMovieInfo.h"
#include "player/core/util/ScopedLock.h"
#include "player/core/util/UrlUserInfo.h"
#include "player/core/util/ZephylString.h"
#include "player/display/DisplayList.h"
#include "vm/gc/GC.h"

namespace coreplayer {

namespace {

constexpr int32_t kMetricsCategory = 0;
constexpr int32_t kMemorySamplePeriodMs = 1000;
constexpr int32_t kMetricsPeriodMs = 10001;
constexpr uint64_t kPageBytes = 4096;
// Main movies run on the script VM; the older engine's report 2 once it loads them.
constexpr int32_t kScriptVm = 3;
// The GPU renderer reports "gpu" once it exists.
constexpr const char* kRenderMode = "cpu";

// Frames per second over the time, rounded to hundredths; a session that
// took no time has none.
double averageFps(int32_t frames, int32_t timeMs)
{
    if (timeMs == 0)
        return 0;
    return std::floor((frames * 1000.0 / timeMs + 0.005) * 100) / 100;
}

} // namespace

// The application became active or resigned: script hears "activate" or
// "deactivate". Nothing without a main display list or after the quit.
void CorePlayer::setActive(bool active)
{
    if (!m_hasMainDisplayList || m_life.quitSent)
        return;
    if (isTeardownPending()) {
        teardownAfterAbort();
        return;
    }
    auto body = [this, active] {
        if (m_vmCore)
            m_broadcasts.broadcastActivation(active);
        if (!active && m_mainDisplayList)
            m_mainDisplayList->deactivateFocus();
    };
    PlayerEntryGuard::runEntered(*this, body);
}

// The main movie can play: the frame clock and render pacing start, the
// next frame one interval from now. Once per movie session.
void CorePlayer::startMovie()
{
    if (m_metrics.sessionActive || !startMovieTimer())
        return;
    m_metrics.sessionActive = true;
    m_displaySettings.movieStarted = true;
    const int32_t now = getTimer();
    m_frameClock.start(now);
    m_renderPacer.start(getTimer(), m_frameClock.frameBaseTime());
    // The first frame falls one interval from now.
    m_frameClock.setFramesDue(1);
    m_frameClock.scheduleNextFrame(m_frameTimer.movieFrameInterval);
    m_frameClock.setFramesDue(0);
    // The movie-start telemetry joins with telemetry.
}

void CorePlayer::stopMovieTimer()
{
    if (m_frameTimer.timerRunning <= 0)
        return;
    stopFrameTimer();
    --m_frameTimer.timerRunning;
}

void CorePlayer::endMovieSession()
{
    if (m_metrics.sessionActive) {
        runPendingDisplayRefresh();
        stopMovieTimer();
        if (profiling())
            writeMetrics(kMetricsSessionEnd);
        stopSounds();
        m_metrics.sessionActive = false;
        m_displaySettings.movieStarted = false;
    }
    m_metrics.metricsStartTime = 0;
    m_metrics.lastMetricsTime = 0;
    m_metrics.peakMemory = 0;
    m_metrics.scriptTimeTotal = 0;
    m_metrics.renderTimeTotal = 0;
}

// Script hears "pause"; no frames, the background threads stop at their
// next safe point. A second call repeats all of it.
void CorePlayer::pause()
{
    m_broadcasts.broadcastThrottle("pause", 0);
    runPendingDisplayRefresh();
    suspendSound();
    stopMovieTimer();
    logMovieLine("Player paused [%s]\r\n");
    {
        ScopedLock hold(m_registries.backgroundThreadList.mutex());
        for (uint32_t i = 0; i < m_registries.backgroundThreadList.count(); ++i) {
            if (host::TSafeThread* thread = m_registries.backgroundThreadList.at(i))
                thread->markForSuspend();
        }
    }
    m_frameTimer.paused = true;
}

// Profiling is log category 0 of the settings files' mask.
bool CorePlayer::profiling() const
{
    return m_globals && m_globals->logsCategory(kMetricsCategory);
}

// A line of the player's log file in the category, when the settings
// files turned the category on.
void CorePlayer::writeCategoryLog(int32_t category, const char* text)
{
    if (m_globals && m_globals->logsCategory(category))
        appendCategoryLog(category, text);
}

void CorePlayer::updateProfile()
{
    const int32_t tick = m_frameClock.tickTime();
    const int32_t mark = m_renderPacer.renderMark();
    if (m_metrics.metricsStartTime == 0)
        m_metrics.metricsStartTime = getTimer();
    m_metrics.renderTimeTotal += getTimer() - mark;
    m_metrics.scriptTimeTotal += mark - tick;
    if (tick - m_metrics.lastMemorySample > kMemorySamplePeriodMs) {
        m_metrics.peakMemory = std::max(m_metrics.peakMemory, m_gc->ownedPages() * kPageBytes);
        m_metrics.lastMemorySample = tick;
    }
    if (tick - m_metrics.lastMetricsTime >= kMetricsPeriodMs) {
        writeMetrics(kMetricsPeriodic);
        m_metrics.lastMetricsTime = tick;
    }
}

// The base writes the line at the session's end only.
void CorePlayer::writeMetrics(int32_t reason)
{
    if (reason == kMetricsSessionEnd)
        writeSessionMetrics();
}

// The session metrics line, when profiling.
void CorePlayer::writeSessionMetrics()
{
    const int32_t time = m_frameClock.tickTime() - m_metrics.metricsStartTime;
    const int32_t frames = m_frameClock.advanceCount();
    // The URL leaves out any user name and password the movie's address carried.
    const std::string url = urlWithoutUserInfo(m_movies ? m_movies->url() : nullptr);
    ZephylString line;
    line.format("ver=%d,mode=%s,vm=%d,w=%d,h=%d,expfps=%f,avgfps=%f,time=%d,frames=%d,skips=%d,heap=%d,script=%d,"
                "render=%d,url=\"%s\"\r\n",
                currentSwfVersion(), kRenderMode, kScriptVm, m_rootMovie ? m_rootMovie->frameWidth() : 0,
                m_rootMovie ? m_rootMovie->frameHeight() : 0, movieFrameRate(), averageFps(frames, time), time,
                frames, m_frameClock.skipCount(), static_cast<int32_t>(m_metrics.peakMemory >> 10), m_metrics.scriptTimeTotal,
                m_metrics.renderTimeTotal, url.c_str());
    writeCategoryLog(kMetricsCategory, line.text() ? line.text() : "");
}

// Appends the text to the category's log file; no file without a platform.
void CorePlayer::appendCategoryLog(int32_t category, const char* text) {}

} // namespace coreplayer
