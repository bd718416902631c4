/*
 * Brings up the player's VM, builds its toplevels and enforces the limits on running scripts.
 * Construction loads the builtin library and then the API library over it; makePlayerToplevel
 * later instantiates both for one owner. For the time limit, the watchdog thread only raises an
 * interrupt, which interrupt() turns into a script error. For the stack limit, stackOverflow()
 * lowers the limit to build its error, and onCatch() puts it back once the stack has unwound. Both
 * kinds of error come from newErrorRecord, which runs no script constructor.
 */
#include "player/core/vm/PlayerVmCore.h"

#include <cstdio>
#include <cstdlib>

#include "player/core/player/CorePlayer.h"
#include "player/core/util/PlatformTimer.h"
#include "player/core/util/ScopedLock.h"
#include "player/core/vm/ApiLibrary.h"
#include "player/core/vm/PlayerConsoleStream.h"
#include "player/core/vm/PinnedApiClasses.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
#include "player/core/vm/PlayerIsolate.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/ScriptDomainSlots.h"
#include "vm/core/Sampler.h"
#include "vm/abc/NativeAbcLoader.h"
#include "vm/builtins/BuiltinLibrary.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/Domain.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/ErrorObject.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/ScriptEnv.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmObject.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"
#include "vm/platform/ThreadStackBase.h"
#include "vm/platform/VmTime.h"

namespace coreplayer {

namespace {

constexpr int32_t kErrStackOverflow = 1023;
constexpr int32_t kErrScriptTimeout = 1502;
constexpr int32_t kErrScriptTerminated = 1503;
constexpr int32_t kWatchdogThreadKind = 0;
// Catch frames of these kinds may sit deep on the stack by design.
constexpr int32_t kFrameKindsExemptFromRecovery[] = {3, 4};

bool exemptFromRecovery(int32_t frameKind)
{
    for (int32_t kind : kFrameKindsExemptFromRecovery)
        if (kind == frameKind)
            return true;
    return false;
}

} // namespace

PlayerVmCore::PlayerVmCore(CorePlayer* player, bool debuggerEnabled)
    : VmCore(player->gc(), 0),
      m_player(player),
      m_debuggerEnabled(debuggerEnabled),
      m_movieEnvs(player->gc(), 0),
      m_scriptDomains(player->gc(), 0),
      m_entryContexts(player->gc(), 0),
      m_entryScripts(player->gc(), 0),
      m_constantStrings(player->gc()),
      m_watchdog(kWatchdogThreadKind)
{
    // The debugger is attached before the first getErrorMessage call below, because message texts
    // are kept only while one is attached.
    if (m_debuggerEnabled) {
        m_vmDebugger = std::make_unique<PlayerVmDebugger>(this);
        setDebugger(m_vmDebugger.get());
    }
    setConsoleStream(new (player->gc()) PlayerConsoleStream(player));
    m_constantStrings.internAll(this);
    gc()->policy().setThreshold(kCollectorLowerThresholdPages);
    // Made now because stackOverflow uses it when it cannot build an error. Its value is the bare
    // message string, not an error object, so it needs no toplevel or class.
    m_overflowRecord = razuvez::ExceptionRecord::create(this, getErrorMessage(kErrStackOverflow)->toAtom());
    m_overflowRecord->setFlag(razuvez::ExceptionRecord::kNotCatchable);
    // The builtins must load first: loadApiAbc creates the API domain as a child of the builtin
    // one.
    razuvez::loadBuiltinAbc(this);
    loadApiAbc();
    // A core whose player is not its own root gets neither the primordial isolate nor a watchdog
    // thread.
    if (m_player->rootPlayer() == m_player) {
        startPrimordialIsolate(this);
        startWatchdog();
    }
}

PlayerVmCore::~PlayerVmCore()
{
    // The thread reads this core's clock and raises interrupts on it, so it is stopped before
    // anything else is taken down.
    stopWatchdog();
    m_vm1Movies.sweep(true);
    // The domains outlive the core: what they keep of it goes with it.
    for (uint32_t i = 0; i < m_scriptDomains.length(); ++i)
        m_scriptDomains.get(i)->drop();
    // These slots hold counted references, so they are cleared through the collector to give the
    // counts back.
    TVgc::GC::clearRCSlot(&m_stage);
    TVgc::GC::clearRCSlot(&m_applicationObject);
    TVgc::GC::clearRCSlot(&m_initialWindow);
    endPrimordialIsolate(this);
    // m_vmDebugger is destroyed with the members, before the VmCore base, so the base must not
    // keep a pointer to it.
    setDebugger(nullptr);
}

void PlayerVmCore::presweep()
{
    m_vm1Movies.sweep(false);
    razuvez::VmCore::presweep();
}

void PlayerVmCore::setApplicationObject(razuvez::VmObject* application, NetworkChangeListener* listener)
{
    m_networkChangeListener = listener;
    // The barrier store counts the reference; a plain assignment would leave the object uncounted.
    // The destructor's clearRCSlot is the other half.
    TVgc::GC::writeBarrierRCAtSlot(&m_applicationObject, application);
}

void PlayerVmCore::setInitialWindow(razuvez::VmObject* window)
{
    TVgc::GC::writeBarrierRCAtSlot(&m_initialWindow, window);
}

void PlayerVmCore::noteUserInput()
{
    // Milliseconds become seconds, fraction kept: 1500 is stored as 1.5.
    if (m_applicationObject)
        m_lastUserInputTime = razuvez::currentTimeMillisAsDouble() / 1000;
}

// ---- Libraries and toplevel ----------------------------------------------------------

void PlayerVmCore::loadApiAbc()
{
    const ApiLibrary& library = registeredApiLibrary();
    m_apiDomain = razuvez::Domain::create(this, builtinDomain());
    razuvez::NativeAbcLoader loader(this, library.versionedUris, library.record, library.methodCount,
                                    library.classCount);
    loader.addClassBindings(library.classBindings());
    loader.addMethodBindings(library.methodBindings());
    m_apiPool = loader.parse(m_apiDomain);
}

razuvez::Toplevel* PlayerVmCore::createToplevel(razuvez::AbcEnv* abcEnv)
{
    // Always a PlayerToplevel, which is what lets PlayerToplevel::from be applied to the VM's
    // toplevels here.
    PlayerToplevel* toplevel = PlayerToplevel::create(this);
    toplevel->setAbcEnv(abcEnv);
    return toplevel;
}

PlayerToplevel* PlayerVmCore::makePlayerToplevel(PlayerMovie* owner, int32_t apiVersion)
{
    // The builtin block's code answers for the owner movie over the builtin
    // domain; its frames still run for their callers.
    auto builtinContext = [&](razuvez::DomainEnv* builtinEnv, razuvez::CompatibilityFlags* flags) {
        return PlayerCodeContext::create(gc(), builtinEnv, apiVersion, static_cast<PlayerCompatibilityFlags*>(flags),
                                         owner);
    };
    // The builtin start-up comes first because the API environment below is created over the
    // domain environment it leaves in the toplevel.
    PlayerToplevel* toplevel = PlayerToplevel::from(initBuiltinToplevel(builtinContext));
    razuvez::DomainEnv* apiEnv = razuvez::DomainEnv::create(this, m_apiDomain, toplevel->abcEnv()->domainEnv());
    apiEnv->setToplevel(toplevel);
    toplevel->setOwnerMovie(owner);
    // This context is separate from the builtin block's: it sits over the API environment and has
    // flags of its own. initPlayerToplevel reads that environment back through it.
    toplevel->setCodeContext(PlayerCodeContext::create(gc(), apiEnv, apiVersion,
                                                       PlayerCompatibilityFlags::create(gc(), apiVersion), owner));
    razuvez::ScriptEnv* entry = prepareScripts(toplevel, razuvez::AbcEnv::create(gc(), m_apiPool, apiEnv));
    razuvez::NativeClassTable* apiClasses = razuvez::NativeClassTable::create(gc(), registeredApiLibrary().classCount);
    // The table gets the API library's entry script before any class is asked for; the loop below
    // is the first to ask.
    apiClasses->setScriptEnv(entry);
    toplevel->setApiClasses(apiClasses);
    for (uint32_t id : {pinnedApi::zephyl_errors_StackOverflowError, pinnedApi::zephyl_errors_ScriptTimeoutError,
                        pinnedApi::zephyl_errors_InvalidSWFError})
        toplevel->apiClass(id);
    return toplevel;
}

PlayerToplevel* PlayerVmCore::initPlayerToplevel()
{
    // The null owner marks a toplevel that belongs to no movie.
    PlayerToplevel* toplevel = makePlayerToplevel(nullptr, defaultApiVersion());
    m_playerToplevel = toplevel;
    m_apiDomainEnv = toplevel->codeContext()->domainEnv();
    return toplevel;
}

razuvez::CompatibilityFlags* PlayerVmCore::createCompatibilityFlags(int32_t version)
{
    return PlayerCompatibilityFlags::create(gc(), version);
}

int32_t PlayerVmCore::codeContextApiVersion(razuvez::CodeContext* context)
{
    return PlayerCodeContext::from(context)->apiVersion();
}

PlayerHostServices* PlayerVmCore::defaultHostServices() const
{
    return m_defaultHostServices ? m_defaultHostServices : registeredApiLibrary().hostServices();
}

PlayerTelemetry* PlayerVmCore::playerTelemetry() const { return m_player ? m_player->playerTelemetry() : nullptr; }

int32_t PlayerVmCore::defaultApiVersion() { return m_player->versions().apiVersion; }

void PlayerVmCore::systemExit(int32_t code) { std::exit(code); }

// ---- Script time limit ----------------------------------------------------------

void PlayerVmCore::armScriptTimeout() { m_timeoutClock.arm(platformGetTimerMs(), m_player->effectiveScriptTimeoutMs()); }

void PlayerVmCore::pauseScriptTimer() { m_timeoutClock.pause(platformGetTimerMs()); }

void PlayerVmCore::resumeScriptTimer() { m_timeoutClock.resume(platformGetTimerMs()); }

PlayerVmCore::SavedScriptRun PlayerVmCore::beginSeparateScriptRun()
{
    // Saved before arming, which overwrites the clock. With the reported flag cleared, the
    // separate run's first expiry is the catchable error 1502, even if the stopped run had already
    // had its own.
    const SavedScriptRun saved{m_timeoutClock.state(), m_timeoutReported};
    m_timeoutReported = false;
    armScriptTimeout();
    return saved;
}

void PlayerVmCore::endSeparateScriptRun(const SavedScriptRun& saved)
{
    // The stopped run's clock stood still: an expiry still waiting to be
    // taken was this run's, and goes with it.
    if (interruptReason() == kScriptTimeout || pendingInterruptReason() == kScriptTimeout)
        clearInterrupt();
    m_timeoutClock.restore(saved.clock);
    // If the stopped run had already been told of its expiry, its next one is again the
    // uncatchable kind.
    m_timeoutReported = saved.timeoutReported;
}

// Runs on the watchdog thread, so it cannot throw into the script; it leaves a request that
// interrupt() answers.
void PlayerVmCore::watchdogStep()
{
    if (m_scriptStuckCheckDisabled)
        return;
    // A sampled script runs slower by what the sampler records: its time
    // is not held against it.
    const razuvez::Sampler* sampler = m_watchedSampler.load(std::memory_order_acquire);
    if (sampler && sampler->isActive())
        return;
    if (!m_timeoutClock.hasExpired(platformGetTimerMs()))
        return;
    raiseInterrupt(kScriptTimeout);
    // A worker blocked in a Mutex or Condition looks at its interrupt only
    // when woken.
    if (razuvez::Isolate* blocked = isolate())
        blocked->wakeFromWait();
}

// A timeout has two stages. With a limit of 15 seconds, the first expiry raises the catchable
// error 1502 and starts another 15 seconds; if that runs out too, error 1503 is raised and no
// script can catch it. Any reason other than kTermination is handled as a timeout.
void PlayerVmCore::interrupt(razuvez::Toplevel* toplevel, int32_t reason)
{
    // Stops the clock first, so that the watchdog does not report the same expiry again while the
    // error is being built.
    m_timeoutClock.disarm();
    if (reason == kTermination)
        terminateScript(toplevel);
    if (m_timeoutReported)
        raiseUncatchable(toplevel, kErrScriptTerminated);
    m_timeoutReported = true;
    // One more period to finish what the script was doing when it was told.
    armScriptTimeout();
    raiseError(toplevel, kErrScriptTimeout, true);
}

void PlayerVmCore::terminateScript(razuvez::Toplevel* toplevel)
{
    // Set before raising, since raiseUncatchable does not return.
    m_scriptTerminated = true;
    raiseUncatchable(toplevel, kErrScriptTerminated);
}

razuvez::VmObject* PlayerVmCore::playerErrorClass(razuvez::Toplevel* toplevel, int32_t id)
{
    // A toplevel whose API class table is not set yet, as during its builtin start-up, falls back
    // to the plain Error class.
    razuvez::NativeClassTable* apiClasses = PlayerToplevel::from(toplevel)->apiClasses();
    if (!apiClasses)
        return toplevel->builtinClass(razuvez::Toplevel::kErrorClass);
    if (id == kErrStackOverflow)
        return apiClasses->getOrCreateClass(pinnedApi::zephyl_errors_StackOverflowError);
    // Every id but the stack overflow lands here, so 1502 and 1503 share one class and differ by
    // id and message.
    return apiClasses->getOrCreateClass(pinnedApi::zephyl_errors_ScriptTimeoutError);
}

void PlayerVmCore::raiseUncatchable(razuvez::Toplevel* toplevel, int32_t id) { raiseError(toplevel, id, false); }

// Filled in as the error constructors would, without running them: a stack
// overflow builds its error in the little room the guard set aside.
razuvez::ExceptionRecord* PlayerVmCore::newErrorRecord(razuvez::Toplevel* toplevel, int32_t id)
{
    auto* errorClass = static_cast<razuvez::ClassClosure*>(playerErrorClass(toplevel, id));
    auto* error = static_cast<razuvez::ErrorObject*>(razuvez::ErrorObject::createInstance(errorClass));
    error->setMessage(getErrorMessage(id)->toAtom());
    error->setErrorId(id);
    // The name is read from the class's prototype, so it follows whichever class playerErrorClass
    // chose.
    error->setName(toplevel->getPublicProperty(errorClass->prototype()->toAtom(), internLatin1("name")));
    return razuvez::ExceptionRecord::create(this, error->toAtom());
}

void PlayerVmCore::raiseError(razuvez::Toplevel* toplevel, int32_t id, bool catchable)
{
    razuvez::ExceptionRecord* record = newErrorRecord(toplevel, id);
    if (!catchable)
        record->setFlag(razuvez::ExceptionRecord::kNotCatchable);
    raiseException(record);
}

// ---- The watchdog thread --------------------------------------------------------

void PlayerVmCore::startWatchdog()
{
    m_watchdog.start(&PlayerVmCore::watchdogMain, this, 0, "ScriptTimeout", &m_player->registries().threadList);
}

void PlayerVmCore::stopWatchdog()
{
    // True for cores that never started the thread, such as those of players that are not their
    // own root.
    if (!m_watchdog.isRunning())
        return;
    // Setting the flag under the lock keeps the wake from falling between the thread's test of the
    // flag and its wait. The waits below release the lock while they sleep, so the thread can take
    // it and leave.
    ScopedLock hold(m_watchdogWake);
    m_watchdogWakeSignalled = true;
    m_watchdogWake.notifyAll();
    m_watchdog.requestStop();
    // The thread's own stop wait sleeps on the process's sleeper, which a
    // virtual clock answers at once: this wait is on the real clock, so that
    // the thread has let go of this core before it is destroyed.
    for (uint32_t waited = 0; waited < kWatchdogStopWaitMs && m_watchdog.isRunning(); ++waited)
        m_watchdogWake.waitFor(1);
}

void PlayerVmCore::watchdogMain(host::TSafeThread& thread, void* data)
{
    static_cast<PlayerVmCore*>(data)->runWatchdog(thread);
}

void PlayerVmCore::runWatchdog(host::TSafeThread& thread)
{
    // The first look comes at once and later ones about a second apart, so an expiry may be
    // noticed up to roughly a second late. Either the stop request or the wake flag ends the loop.
    while (!thread.isStopRequested()) {
        watchdogStep();
        if (watchdogWoken())
            return;
        thread.checkSuspend();
    }
}

bool PlayerVmCore::watchdogWoken()
{
    ScopedLock hold(m_watchdogWake);
    // The flag is tested before waiting, so a signal sent earlier is not slept through. A wait
    // that merely runs out returns false and leads to another look.
    if (!m_watchdogWakeSignalled)
        m_watchdogWake.waitFor(kWatchdogPeriodMs);
    return m_watchdogWakeSignalled;
}

// ---- Stack guard ----------------------------------------------------------------

void PlayerVmCore::onFirstTryFrame() { setStackBase(TVgc::threadStackLowest()); }

void PlayerVmCore::setStackBase(void* base)
{
    m_stackGuardBase = reinterpret_cast<uintptr_t>(base);
    // The stack grows down, so the limit lies above the base: a base of 0x100000 gives a limit of
    // 0x108000, with 32768 bytes kept in reserve below it.
    m_normalStackLimit = m_stackGuardBase + kStackMargin;
    setStackLimit(m_normalStackLimit);
}

// Spends the reserve in steps. With the normal limit at base + 32768, building the error may go
// down to base + 24576, and the limit is then base + 27648 while the error is raised. The limit
// stays lowered until onCatch finds the stack unwound.
void PlayerVmCore::stackOverflow(razuvez::Toplevel* toplevel)
{
    // Building the error overflowed again: nothing more may be made here.
    if (m_stackOverflowDepth > 0)
        raiseException(m_overflowRecord);
    ++m_stackOverflowCount;
    // Without this, the stack checks of the code that builds the error would fail at once, as the
    // script already stands at the normal limit.
    setStackLimit(m_normalStackLimit - kOverflowHandlerRoom);
    // With no toplevel there is no error class to instantiate, so the ready-made record is raised.
    if (!toplevel)
        raiseException(m_overflowRecord);
    ++m_stackOverflowDepth;
    razuvez::ExceptionRecord* record = newErrorRecord(toplevel, kErrStackOverflow);
    --m_stackOverflowDepth;
    setStackLimit(m_normalStackLimit - kOverflowRaiseRoom);
    // The first three overflows can be caught. The fourth without a recovery in between cannot,
    // which ends a script that keeps catching the error and recursing again.
    if (m_stackOverflowCount >= kOverflowsBeforeUncatchable)
        record->setFlag(razuvez::ExceptionRecord::kNotCatchable);
    raiseException(record);
}

void PlayerVmCore::onCatch(int32_t frameKind)
{
    if (m_stackOverflowCount <= 0)
        return;
    // The address of this frame stands in for the catching frame's depth; higher means more has
    // been unwound.
    const uintptr_t position = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    // Back above the normal limit, the full reserve is available again, so the count restarts and
    // the next overflow is treated as a first one.
    if (position >= m_normalStackLimit) {
        m_stackOverflowCount = 0;
        setStackLimit(m_normalStackLimit);
        return;
    }
    // An exempt frame leaves the count and the lowered limit alone, so a later catch higher up can
    // still recover.
    if (exemptFromRecovery(frameKind))
        return;
    if (m_stackOverflowCount > kOverflowsBeforeUncatchable - 1)
        stopUnrecoverable("the script stack overflowed again before it unwound");
    // Reached while still below the normal limit. With that limit at 0x108000, a catch under
    // 0x106000 stops the process, while one between the two goes on with the lowered limit.
    if (position + kOverflowHandlerRoom < m_normalStackLimit)
        stopUnrecoverable("the script stack did not unwind from an overflow");
}

void PlayerVmCore::stopUnrecoverable(const char* why)
{
    std::fprintf(stderr, "fatal: %s\n", why);
    // Unlike systemExit, abort runs no exit handlers or destructors, so no teardown code needs the
    // exhausted stack.
    std::abort();
}

} // namespace coreplayer
