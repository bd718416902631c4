#include "player/core/player/PlatformGlobals.h"

#include <sys/time.h>

#include <optional>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/SettingsFiles.h"
#include "player/core/util/CharsetRegistry.h"
#include "player/core/util/HashTable.h"
#include "player/core/util/ScopedLock.h"
#include "player/globalization/AvailableLocales.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCThreadScope.h"

namespace coreplayer {

namespace {

PlatformGlobals::Factory g_factory = nullptr;

enum IdleTimerState : int32_t {
    kIdleAllowed = 0,
    kKeepAwake = 1,
    kIdleBlocked = 2,
};

} // namespace

void PlatformGlobals::installFactory(Factory factory)
{
    g_factory = factory;
}

PlatformGlobals* PlatformGlobals::create()
{
    return g_factory ? g_factory() : nullptr;
}

namespace {

double wallClockMs()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    return double(now.tv_sec) * 1000.0 + double(now.tv_usec / 1000);
}

} // namespace

PlatformGlobals::PlatformGlobals() : setupTimeMs(wallClockMs()) {}

PlatformGlobals::~PlatformGlobals()
{
    stopHolding();
    m_asyncTasks.cancelAll();
    delete m_charsets;
}

void PlatformGlobals::setVirtualGlobals(std::unique_ptr<VirtualGlobals> globals)
{
    m_virtualGlobals = globals ? std::move(globals) : std::make_unique<VirtualGlobals>();
}

void PlatformGlobals::acquire()
{
    ScopedLock hold(m_lock);
    if (m_acquisitions++ == 0)
        startHolding();
}

void PlatformGlobals::release()
{
    ScopedLock hold(m_lock);
    if (m_acquisitions > 0 && --m_acquisitions == 0)
        stopHolding();
}

void PlatformGlobals::startHolding()
{
    if (TVgc::GCHeap* heap = TVgc::GCHeap::instance()) {
        heap->addOOMListener(this);
        m_listening = true;
    }
    readSettingsFiles(*this, bundleFolder);
    startPlatformHold();
}

// In the order the holds began with, and the settings the files gave.
void PlatformGlobals::stopHolding()
{
    delete m_fontEngine.exchange(nullptr, std::memory_order_acq_rel);
    delete m_extensionTable;
    m_extensionTable = nullptr;
    delete m_liveContextLock;
    m_liveContextLock = nullptr;
    delete m_liveContexts;
    m_liveContexts = nullptr;
    if (m_listening) {
        if (TVgc::GCHeap* heap = TVgc::GCHeap::instance())
            heap->removeOOMListener(this);
        m_listening = false;
    }
    settings.freeTextsAndLists();
    logSettings.traceFileName.clear();
    m_localSecurity.reset();
    endPlatformHold();
    globalization::AvailableLocales::free();
    setFileLoggingMask(0);
}

CorePlayer* PlatformGlobals::createPlatformPlayer(TVgc::GC* gc)
{
    const TVgc::GCHeap* heap = TVgc::GCHeap::instance();
    if (!heap || heap->status() == TVgc::kMemoryAbort)
        return nullptr;
    acquire();
    std::optional<TVgc::GCThreadScope> scope;
    if (!gc) {
        gc = new TVgc::GC(TVgc::GCHeap::instance(), settings.collector);
        scope.emplace(gc);
    }
    m_aborting = false;
    CorePlayer* player = constructPlatformPlayer(gc);
    scope.reset();
    // The player holds the globals itself.
    release();
    return player;
}

void PlatformGlobals::memoryStatusChange(uint32_t, uint32_t to)
{
    if (to == TVgc::kMemoryAbort) {
        m_aborting = true;
    } else if (to == TVgc::kMemorySoftLimitReached) {
        if (TVgc::GCHeap* heap = TVgc::GCHeap::instance())
            heap->decommit();
    }
}

int32_t PlatformGlobals::idleTimerState()
{
    ScopedLock hold(m_lock);
    int32_t state = kIdleAllowed;
    m_players.forEach([&](const CorePlayer* player) {
        if (player->frameTimer().paused)
            return true;
        if (player->holds().keepAwakeCount > 0) {
            state = kKeepAwake;
            return false;
        }
        if (player->holds().idleBlockCount > 0)
            state = kIdleBlocked;
        return true;
    });
    return state;
}

void PlatformGlobals::ensureLiveContextSet(HashTable*& table, TVgc::TMutex*& lock)
{
    ScopedLock hold(m_lock);
    if (!m_liveContexts) {
        m_liveContextLock = new TVgc::TMutex();
        m_liveContexts = new HashTable(kLiveContextBuckets);
    }
    table = m_liveContexts;
    lock = m_liveContextLock;
}

bool PlatformGlobals::setExtensionTable(HashTable* table)
{
    ScopedLock hold(m_lock);
    if (m_extensionTable)
        return false;
    m_extensionTable = table;
    return true;
}

CharsetRegistry& PlatformGlobals::charsetRegistry()
{
    ScopedLock hold(m_lock);
    if (!m_charsets)
        m_charsets = CharsetRegistry::create();
    return *m_charsets;
}

} // namespace coreplayer
