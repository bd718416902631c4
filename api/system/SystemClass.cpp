/*
 * Script's static calls land here and go through the MethodEnv: its core leads to the debugger and
 * the collector, its toplevel to the player and the caller's security context. Nothing is kept
 * between calls; state lives in the player, the collector or the process. Several members test who
 * is calling before they act, and a failed test ends in a quiet return, a 0 or a thrown script
 * error, depending on the member. Sizes and times travel as doubles, and totalMemoryFrom narrows
 * one back to a uint.
 */
#include "api/system/SystemClass.h"

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>

#include "api/library/ApiScriptSupport.h"
#include "api/library/CallerSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/render/bitmap/CpuCount.h"
#include "vm/builtins/Aggregate.h"
#include "vm/builtins/Isolate.h"
#include "vm/builtins/e4x/XmlObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/platform/PlatformMemory.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrUserAction = 2176;
constexpr int32_t kErrExitUnavailable = 2018;

bool debuggerAttached(razuvez::MethodEnv* env)
{
    return env->core()->debugger() != nullptr;
}

// Both factors are widened before the product, so a large page count can't wrap where size_t is 32
// bits.
double pagesInBytes(size_t pages)
{
    return double(pages) * double(TVgc::GCHeap::kBlockSize);
}

// User and system time of the whole process, all threads together: 2 s and 500000 µs count as 2.5.
// A failed query reads as 0.
double processorSeconds()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

void SystemClass::setClipboard(razuvez::ClassClosure*, razuvez::String* text, razuvez::MethodEnv* env)
{
    CorePlayer& player = *playerOf(env);
    // Tested before the argument, so a null text in a worker returns quietly instead of throwing.
    if (player.isWorkerPlayer())
        return;
    requireArgument(text, "text", env);
    if (!player.isContextTrusted(player.security().currentContext))
        env->toplevel()->throwIllegalOperationError(kErrUserAction);
    // The desktop clipboard class serves the clipboard on this platform; the
    // shortcut's platform hook has nothing to do.
}

bool SystemClass::useCodePage(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    return playerOf(env)->versions().useCodePage;
}

void SystemClass::setUseCodePage(razuvez::ClassClosure*, bool value, razuvez::MethodEnv* env)
{
    playerOf(env)->versions().useCodePage = value;
}

void SystemClass::exit(razuvez::ClassClosure*, uint32_t code, razuvez::MethodEnv* env)
{
    if (playerOf(env)->isWorkerPlayer()) {
        // The exit code is dropped here. The return below also covers a missing isolate, so a
        // worker never reaches systemExit.
        if (razuvez::Isolate* isolate = env->core()->isolate())
            isolate->aggregate()->requestTermination(isolate->id(), env->toplevel());
        return;
    }
    // Only the variable's presence counts: set to "0", it still permits the exit.
    if (!std::getenv(kExitSwitch))
        env->core()->throwErrorWithClass(PlayerToplevel::from(env->toplevel())->builtinClass(
                                             PlayerToplevel::kSecurityErrorClass),
                                         kErrExitUnavailable);
    PlayerToplevel::from(env->toplevel())->playerCore()->systemExit(int32_t(code));
}

razuvez::String* SystemClass::vmVersion(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    return env->core()->internLatin1(kVmVersion);
}

void SystemClass::pause(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    if (debuggerAttached(env))
        playerOf(env)->pause();
}

void SystemClass::resume(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    if (debuggerAttached(env))
        playerOf(env)->resume();
}

// Only queued: the collection runs at the collector's next chance, never
// inside the call.
void SystemClass::gc(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    // Either an attached debugger or a privileged calling context is enough; other callers are
    // ignored without an error.
    if (!debuggerAttached(env) &&
        !CorePlayer::isPrivilegedContext(PlayerToplevel::from(env->toplevel())->currentSecurityContext()))
        return;
    env->core()->gc()->policy().queueFullCollection();
}

void SystemClass::pauseForGCIfCollectionImminent(razuvez::ClassClosure*, double imminence, razuvez::MethodEnv* env)
{
    // Only NaN is replaced, as it would compare false with any occupancy; other values pass on
    // unclamped.
    env->core()->gc()->collectIfOccupancyAbove(std::isnan(imminence) ? kDefaultImminence : imminence);
}

void SystemClass::disposeXML(razuvez::ClassClosure*, razuvez::VmObject* node, razuvez::MethodEnv*)
{
    if (!node)
        return;
    // An object that is not XML gives null here and is left alone.
    if (razuvez::XmlObject* xml = razuvez::XmlObject::fromAtom(node->toAtom()))
        xml->dispose();
}

double SystemClass::totalMemoryNumber(razuvez::ClassClosure*, razuvez::MethodEnv*)
{
    const TVgc::GCHeap* heap = TVgc::GCHeap::instance();
    return heap ? pagesInBytes(heap->allocatedPages()) : 0;
}

double SystemClass::freeMemory(razuvez::ClassClosure*, razuvez::MethodEnv*)
{
    const TVgc::GCHeap* heap = TVgc::GCHeap::instance();
    return heap ? pagesInBytes(heap->freePages()) : 0;
}

double SystemClass::privateMemory(razuvez::ClassClosure*, razuvez::MethodEnv*)
{
    return pagesInBytes(TVgc::privateResidentPages());
}

uint32_t SystemClass::totalMemoryFrom(double bytes)
{
    // The range is tested before the cast because converting a double outside uint32_t's range is
    // undefined. NaN fails the first comparison. So 4096 stays 4096, while 4096.5, -1 and
    // 4294967296 all give 0.
    return bytes >= 0 && bytes <= 4294967295.0 && bytes == std::floor(bytes) ? uint32_t(bytes) : 0;
}

double SystemClass::processCPUUsage(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    if (!playerOf(env)->isMainMovieFromMakerDomain())
        return 0;
    // Processor time used so far, spread over the CPUs, not a percentage: 8 s on 4 CPUs gives 2.
    // Callers wanting a load must take the difference of two readings.
    return processorSeconds() / double(getCpuCount());
}

} // namespace coreplayer::api
