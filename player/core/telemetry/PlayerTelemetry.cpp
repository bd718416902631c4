/*
 * Reports one player's identity, memory and CPU use to a telemetry peer and answers the peer's
 * commands. The constructor hooks the display list and the collector, sends the player's details
 * and a first set of metrics, then announces categories and registers commands; the destructor
 * undoes the hooks and registrations. Later ticks run from tickMetrics() to sendIfChanged(), which
 * holds back a value equal to the last one kept in m_lastValues, an array shared with the 3D
 * metrics. Detailed data waits for startDetailedMetrics(), which turns configured flags into
 * active ones and may create the memory sampler.
 */
#include "player/core/telemetry/PlayerTelemetry.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerList.h"
#include "player/display/DisplayList.h"
#include "player/core/telemetry/Amf3Object.h"
#include "player/core/telemetry/MemoryTelemetrySampler.h"
#include "player/core/telemetry/Telemetry.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/core/telemetry/TelemetryRequest.h"
#include "player/core/telemetry/TelemetryScriptCommands.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer {
namespace {

// Numbers the players from 0 in the order their telemetry is made; atomic, so that two made on
// different threads cannot get the same number.
std::atomic<uint32_t> nextInstanceNumber{0};

// Heap and collector sizes come as page counts; this factor brings them to the KB of the other
// memory metrics, so 250 pages are reported as 1000.
constexpr uint64_t kPageKb = 4;

uint32_t cpuCount()
{
    // sysconf answers -1 on failure; the fallback of 1 keeps the division in cpuSecondsPerCpu()
    // valid.
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? uint32_t(count) : 1u;
}

// The process's CPU time, user and system, per CPU.
double cpuSecondsPerCpu()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    const double seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return seconds / double(cpuCount());
}

// Rounds half up, so 511 bytes give 0 and 512 give 1, while kb() below cuts 1023 down to 0.
uint64_t nearestKb(uint64_t bytes) { return (bytes + 512) / 1024; }
uint64_t kb(uint64_t bytes) { return bytes / 1024; }

// The bitmap categories of the player's bitmap accounting that each
// bitmap metric sums.
uint64_t categoryBytes(const BitmapCache& cache, std::initializer_list<int32_t> categories)
{
    uint64_t bytes = 0;
    for (int32_t category : categories)
        bytes += cache.bytes(category);
    return bytes;
}

// Taken out of the category 0 sum for .mem.bitmap and reported apart as .mem.script.
constexpr int32_t kScriptCategory = 15;

// Indexes into m_lastValues, so each must be distinct and below kMetricSlots. The 3D device's
// metrics reach the same array through sendMetric() with ids from 20 up, and a new slot must stay
// clear of them.
enum MetricSlot : size_t {
    kTotal = 0,
    kUsed = 1,
    kManaged = 2,
    kManagedUsed = 3,
    kByteArray = 4,
    kBitmap = 5,
    kNetwork = 6,
    kNetworkShared = 7,
    kScript = 8,
    kBitmapCache = 9,
    kBitmapFilter = 10,
    kBitmapImage = 11,
    kBitmapData = 12,
    kBitmapSource = 13,
    kBitmapDisplay = 14,
    kOtherInstances = 16,
    kTelemetryOverhead = 18,
};

} // namespace

// A negative trace threshold is raised to 0 before the cast, since -1 would otherwise become
// 4294967295. m_display is the last member built here and receives a reference to this object
// while the constructor is still running.
PlayerTelemetry::PlayerTelemetry(CorePlayer& player, Telemetry& session, const TelemetrySettings& settings,
                                 CpuClock cpuClock)
    : m_player(player),
      m_session(session),
      m_threeDConfigured(settings.gpuCapture),
      m_displayObjectsConfigured(settings.displayObjectCapture),
      m_samplerConfigured(settings.samplerEnabled),
      m_cpuConfigured(settings.cpuCapture),
      m_allocTracesConfigured(settings.scriptObjectAllocationTraces),
      m_allAllocTracesConfigured(settings.allGcAllocationTraces),
      m_allocTraceThreshold(uint32_t(std::max(settings.gcAllocationTracesThreshold, 0))),
      m_passwordDigest(settings.passwordDigest() ? *settings.passwordDigest() : telemetrySha256("")),
      m_instanceNumber(nextInstanceNumber.fetch_add(1)),
      m_cpuClock(cpuClock ? cpuClock : &cpuSecondsPerCpu),
      m_display(session, *this)
{
    // A display list that already reports to another telemetry keeps it; the destructor likewise
    // detaches only its own.
    if (DisplayList* list = m_player.mainDisplayList(); list && !list->telemetry())
        list->setTelemetry(&m_display);
    // The CPU baseline has to be set before the first tickMetrics(); from zeroed fields, the first
    // sample would cover the clock's whole past instead of the time since construction.
    m_lastCpuTime = m_session.now();
    m_lastCpuSeconds = m_cpuClock();
    if (TVgc::GC* gc = m_player.gc())
        gc->setTelemetry(&m_session);
    sendPlayerInformation();
    tickMetrics();
    // Call-stack samples are never sent from this platform.
    if (m_session.connected())
        m_session.sendString(".tlm.category.unavailable", "sampler");
    // Cleared before the announcement, so that the sampler is announced as disabled and
    // startDetailedMetrics() passes over it even when the settings asked for it.
    m_samplerConfigured = false;
    announceCategories();
    for (const char* method : {".snapshot.get", ".displayList.get", ".player.gc"})
        m_session.registerCommand(method, *this);
}

PlayerTelemetry::~PlayerTelemetry()
{
    if (DisplayList* list = m_player.mainDisplayList(); list && list->telemetry() == &m_display)
        list->setTelemetry(nullptr);
    // The core holds a plain pointer to the sampler, so it is detached before the sampler is
    // destroyed. A sampler that someone else attached is left in place.
    if (m_memorySampler) {
        if (PlayerVmCore* core = m_player.vmCore(); core && core->memorySampler() == m_memorySampler.get())
            core->attachMemorySampler(nullptr);
        m_memorySampler.reset();
    }
    for (const char* method : {".snapshot.get", ".displayList.get", ".player.gc"})
        m_session.unregisterCommand(method);
    // Script names are known only to m_scriptCommands, so they are unregistered while it still
    // exists; the session would otherwise keep this object as their handler.
    if (m_scriptCommands) {
        for (const std::string& name : m_scriptCommands->names())
            m_session.unregisterCommand(name.c_str());
    }
    if (TVgc::GC* gc = m_player.gc(); gc && gc->telemetry() == &m_session)
        gc->setTelemetry(nullptr);
}

void PlayerTelemetry::sendPlayerInformation()
{
    if (!m_session.connected())
        return;
    m_session.sendString(".player.version", "27,0,0,129");
    m_session.sendString(".player.vyrversion", "27.0.0.132");
    m_session.sendString(".player.type", "Vyr");
    PlatformGlobals* globals = m_player.globals();
    m_session.sendBoolean(".player.debugger", globals && globals->debuggerMode);
    m_session.sendDouble(".player.global.date", globals ? globals->setupTimeMs : 0);
    m_session.sendUInt(".player.instance", m_instanceNumber);
    // Sent only for a player below another one, and only when that root player has telemetry of
    // its own to take a number from.
    if (CorePlayer* root = m_player.rootPlayer(); root && root != &m_player && root->playerTelemetry())
        m_session.sendUInt(".player.root", root->playerTelemetry()->instanceNumber());
    if (m_player.rootMovie()) {
        m_session.sendInt(".player.scriptplayerversion", m_player.swfVersion());
        m_session.sendString(".platform.capabilities", m_player.serverString().c_str());
    }
    m_session.sendUInt(".platform.cpucount", cpuCount());
}

void PlayerTelemetry::announceCategories()
{
    if (!m_session.connected())
        return;
    // CPU sampling needs no request from the movie, so it is announced as started at once; the
    // categories below are only declared available or not until startDetailedMetrics().
    if (m_cpuConfigured)
        m_session.sendString(".tlm.category.start", "cpu");
    const struct {
        const char* name;
        bool configured;
    } categories[] = {
        {"3D", m_threeDConfigured},
        {"sampler", m_samplerConfigured},
        {"displayobjects", m_displayObjectsConfigured},
        {"alloctraces", m_allocTracesConfigured},
        {"allalloctraces", m_allAllocTracesConfigured},
    };
    for (const auto& category : categories)
        m_session.sendString(category.configured ? ".tlm.category.enable" : ".tlm.category.disable", category.name);
}

// Slots begin at 0, so a metric whose first value is 0 is not sent, while a later drop from 5 to 0
// is. The bounds check comes first and drops an index of 39 or more.
void PlayerTelemetry::sendIfChanged(size_t index, const char* name, uint64_t value)
{
    if (index >= m_lastValues.size() || m_lastValues[index] == value)
        return;
    m_lastValues[index] = value;
    m_session.sendUInt64(name, value);
}

void PlayerTelemetry::tickMetrics()
{
    // Leaving before anything is measured keeps m_lastValues as the peer last saw it, rather than
    // recording values that were not delivered.
    if (!m_session.connected())
        return;
    sendMemoryMetrics();
    if (m_cpuConfigured)
        sendCpuMetric();
    if (m_memorySampler && m_memorySampler->tracksObjects())
        m_memorySampler->flushEvents();
}

void PlayerTelemetry::sendMemoryMetrics()
{
    const TVgc::GCHeap* heap = TVgc::GCHeap::instance();
    const uint64_t committed = heap ? heap->heapSize() : 0;
    const uint64_t inUse = heap ? heap->allocatedPages() : 0;
    const TVgc::GC* gc = m_player.gc();
    const BitmapCache& cache = m_player.bitmapCache();
    size_t transportBytes = 0;
    const size_t samplerBytes = m_memorySampler ? m_memorySampler->memorySize() : 0;
    // memoryOverhead() also fills transportBytes, so this line must run before transport is
    // computed from it.
    const uint64_t overhead = nearestKb(m_session.memoryOverhead(&transportBytes) + samplerBytes);
    const uint64_t transport = nearestKb(transportBytes);

    // The subtraction is unsigned, so category 0 must count at least as many bytes as the script
    // category.
    const uint64_t bitmap = nearestKb(uint64_t(cache.bytes(0)) - cache.bytes(kScriptCategory));
    const bool anyBitmap = bitmap != 0;
    // Categories are added before rounding: 300 bytes in each of three give 900 and so 1 KB, where
    // rounding each first would give 0. When the bitmap sum itself rounds to 0, everything
    // computed here is 0 too.
    const auto bitmapKb = [&](std::initializer_list<int32_t> categories) {
        return anyBitmap ? nearestKb(categoryBytes(cache, categories)) : 0;
    };
    const uint64_t script = bitmapKb({kScriptCategory});
    // The player's streaming connections and the process's shared chunk
    // buffers hold no bytes of their own here; the telemetry connection's
    // buffers are not counted twice.
    const uint64_t shared = 0;
    const uint64_t ownNetwork = 0;
    // The comparison guards an unsigned subtraction: with a transport of 3 KB and nothing shared,
    // 0 - 3 would wrap to a huge number, so the transport is subtracted only when it fits in
    // shared.
    const uint64_t network = transport > shared ? ownNetwork : ownNetwork + shared - transport;
    uint64_t otherInstances = 0;
    if (PlatformGlobals* globals = m_player.globals()) {
        // This player is skipped because its own memory is in the other metrics; a player without
        // a collector adds nothing, not even its bitmaps.
        globals->players().forEach([&](CorePlayer* other) {
            if (other != &m_player && other->gc())
                otherInstances += other->gc()->ownedPages() * kPageKb + kb(other->bitmapCache().bytes(0));
            return true;
        });
    }

    // Total and used differ only in the heap part: pages the heap has committed against pages it
    // has handed out. With 1000 committed and 600 in use, they are 1600 KB apart.
    sendIfChanged(kTotal, ".mem.total", bitmap + overhead + script + network + committed * kPageKb);
    sendIfChanged(kUsed, ".mem.used", bitmap + overhead + script + network + inUse * kPageKb);
    sendIfChanged(kManaged, ".mem.managed", gc ? gc->ownedPages() * kPageKb : 0);
    sendIfChanged(kManagedUsed, ".mem.managed.used", gc ? kb(gc->allocatorBytesInUse()) : 0);
    // The collector keeps no total of byte arrays apart from the other
    // memory its objects hold outside it.
    sendIfChanged(kByteArray, ".mem.bytearray", 0);
    sendIfChanged(kBitmap, ".mem.bitmap", bitmap);
    sendIfChanged(kBitmapSource, ".mem.bitmap.source", bitmapKb({17}));
    sendIfChanged(kBitmapCache, ".mem.bitmap.cache", bitmapKb({12}));
    sendIfChanged(kBitmapFilter, ".mem.bitmap.filter", bitmapKb({5, 6, 10}));
    sendIfChanged(kBitmapImage, ".mem.bitmap.image", bitmapKb({1, 2, 4}));
    sendIfChanged(kBitmapData, ".mem.bitmap.data", bitmapKb({3}));
    sendIfChanged(kBitmapDisplay, ".mem.bitmap.display", bitmapKb({11}));
    sendIfChanged(kScript, ".mem.script", script);
    sendIfChanged(kNetwork, ".mem.network", network);
    sendIfChanged(kNetworkShared, ".mem.network.shared", shared);
    sendIfChanged(kOtherInstances, ".mem.otherinstances", otherInstances);
    sendIfChanged(kTelemetryOverhead, ".mem.telemetry.overhead", overhead);
}

void PlayerTelemetry::sendCpuMetric()
{
    const uint64_t now = m_session.now();
    // Too early a call leaves the baselines alone, so the interval keeps growing until it is long
    // enough. It also means that the division below never has a zero interval.
    if (now - m_lastCpuTime < kCpuSampleMicros)
        return;
    const double seconds = m_cpuClock();
    // The clock gives seconds per processor, so the count is multiplied back in and 1.0 stands for
    // one processor fully busy. On 4 processors, 0.1 s of work in 200000 microseconds moves the
    // clock by 0.025, and 0.025 / 200000 * 1e6 * 4 is 0.5.
    const double value = (seconds - m_lastCpuSeconds) / double(now - m_lastCpuTime) * 1e6 * double(cpuCount());
    if (value != m_lastCpuValue) {
        m_session.sendDouble(".player.cpu", value);
        m_lastCpuValue = value;
    }
    // Moved on even when the value was not sent, so that each sample covers only the time since
    // the one before.
    m_lastCpuSeconds = seconds;
    m_lastCpuTime = now;
}

void PlayerTelemetry::sendCategoryStart(const char* name)
{
    if (m_session.connected())
        m_session.sendString(".tlm.category.start", name);
}

void PlayerTelemetry::startDetailedMetrics(const uint8_t* digest)
{
    // A digest that differs ends the call before any flag is set, so no category starts and script
    // commands stay refused.
    if (digest && std::memcmp(digest, m_passwordDigest.data(), m_passwordDigest.size()) != 0) {
        if (m_session.connected())
            m_session.sendString(".tlm.detailedMetrics.error", "Wrong password");
        return;
    }
    // Opens the way for handleScriptCommand(), which refuses script's commands until this is set.
    m_customMetricsActive = true;
    sendCategoryStart("customMetrics");
    const struct {
        const char* name;
        bool configured;
        bool* active;
    } categories[] = {
        {"sampler", m_samplerConfigured, &m_samplerActive},
        {"3D", m_threeDConfigured, &m_threeDActive},
        {"displayobjects", m_displayObjectsConfigured, &m_displayObjectsActive},
        {"alloctraces", m_allocTracesConfigured, &m_allocTracesActive},
        {"allalloctraces", m_allAllocTracesConfigured, &m_allAllocTracesActive},
    };
    // The active flags must be set before startMemoryTelemetry() below, which reads two of them to
    // decide what to trace.
    for (const auto& category : categories) {
        if (!category.configured)
            continue;
        *category.active = true;
        sendCategoryStart(category.name);
    }
    startMemoryTelemetry();
    if (m_session.connected())
        m_session.sendBoolean(".tlm.detailedMetrics.start", true);
}

// Object addresses go to the peer as ids: only once the main movie asked
// for the allocation categories the settings allow, never by default.
void PlayerTelemetry::startMemoryTelemetry()
{
    PlayerVmCore* core = m_player.vmCore();
    if (!core || (!m_allocTracesActive && !m_allAllocTracesActive))
        return;
    // A sampler from an earlier start is used again. If the core already has one from elsewhere,
    // that one stays and no allocation data is sent.
    if (!m_memorySampler) {
        if (core->memorySampler())
            return;
        m_memorySampler = std::make_unique<MemoryTelemetrySampler>(core);
        core->attachMemorySampler(m_memorySampler.get());
    }
    if (m_allocTracesActive)
        m_memorySampler->startObjectTracking(&m_session);
    if (m_allAllocTracesActive)
        m_memorySampler->startAllocationTracing(&m_session, m_allocTraceThreshold);
}

// The sampler is stopped but kept and still attached, so a later startMemoryTelemetry() can start
// it again without making a new one.
void PlayerTelemetry::connectionLost()
{
    if (m_memorySampler && (m_memorySampler->tracksObjects() || m_memorySampler->tracesAllocations()))
        m_memorySampler->stop();
}

bool PlayerTelemetry::isActive() const { return m_session.connected(); }

void PlayerTelemetry::sendMetric(int32_t id, const char* name, double value)
{
    // Negative ids and values, and NaN, are dropped because the casts to unsigned have no place
    // for them. Fractions are cut off, so 12.9 is sent as 12.
    if (id >= 0 && value >= 0)
        sendIfChanged(size_t(id), name, uint64_t(value));
}

void PlayerTelemetry::sendUInt(const char* name, uint32_t value) { m_session.sendUInt(name, value); }

void PlayerTelemetry::sendText(const char* name, const char* text) { m_session.sendString(name, text); }

uint64_t PlayerTelemetry::recordId(const void* object) const
{
    return m_allocTracesActive || m_allAllocTracesActive ? uint64_t(reinterpret_cast<uintptr_t>(object)) : 0;
}

void PlayerTelemetry::sendRecord(const char* name, TelemetryRecord& record) { m_session.sendValue(name, &record); }

bool PlayerTelemetry::handle(TelemetryCommandCall& call)
{
    // The leading dot decides who answers: names with one belong to the player, all others go to
    // the commands script registered.
    if (call.request.method()->compare(0, 1, ".") != 0)
        return handleScriptCommand(call);
    // ".snapshot.get" and ".displayList.get" are registered but not served:
    // the command table answers them "Invalid method".
    if (*call.request.method() != ".player.gc")
        return false;
    // The collection is only queued, not run inside the command. The command counts as handled
    // even when the player has no collector.
    if (TVgc::GC* gc = m_player.gc())
        gc->policy().queueFullCollection();
    return true;
}

} // namespace coreplayer
