#include "player/core/player/CorePlayer.h"

#include "player/core/player/PlatformGlobals.h"
#include "player/core/util/PlatformTimer.h"
#include "vm/gc/GC.h"
#include "vm/platform/ThreadStackBase.h"

namespace coreplayer {

namespace {

constexpr int64_t kLargeSideLimit = 107374183;
constexpr int64_t kLargeAreaLimit = 0x20000000;
constexpr int64_t kSideLimit = 8192;
constexpr int64_t kAreaLimit = 0x1000000;
constexpr int32_t kOldSideLimit = 2880;
constexpr uintptr_t kAssumedStackRoom = 0x80000;

bool withinLimits(int64_t width, int64_t height, int64_t sideLimit, int64_t areaLimit)
{
    return width < sideLimit && height < sideLimit && width * height < areaLimit;
}

} // namespace

int32_t CorePlayer::getTimer()
{
    return platformGetTimerMs() & 0x7fffffff;
}

bool CorePlayer::bitmapSizeAllowed(int32_t width, int32_t height)
{
    if (width < 0 || height < 0)
        return false;
    // The running code's movie decides, not the root: a loaded movie of
    // another version gets the limits it was written for.
    const int32_t version = currentSwfVersion();
    if (version >= 13)
        return withinLimits(width, height, kLargeSideLimit, kLargeAreaLimit)
               || withinLimits(width, height, kSideLimit, kAreaLimit);
    if (version <= 9)
        return width <= kOldSideLimit && height <= kOldSideLimit;
    return withinLimits(width, height, kSideLimit, kAreaLimit);
}

TVgc::TelemetryTarget* CorePlayer::telemetry()
{
    return m_gc ? m_gc->telemetry() : nullptr;
}

int32_t CorePlayer::maxBitmapSide()
{
    // The same version as the size rule, so the two never disagree.
    const int32_t version = currentSwfVersion();
    if (version >= 13)
        return kLargeSideLimit - 1;
    return version < 10 ? kOldSideLimit : kSideLimit;
}

void CorePlayer::setStageRect(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax)
{
    // The stage view that follows the rectangle arrives with the views.
    m_stageRect.xmin = xmin;
    m_stageRect.xmax = int64_t(xmax) - xmin > kMaxStageSide ? xmin + kMaxStageSide : xmax;
    m_stageRect.ymin = ymin;
    m_stageRect.ymax = int64_t(ymax) - ymin > kMaxStageSide ? ymin + kMaxStageSide : ymax;
}

bool CorePlayer::setInputMode(int32_t mode)
{
    if (mode != 0 && (mode & ~supportedInputModes()) != 0)
        return false;
    m_input.inputMode = mode;
    return true;
}

bool CorePlayer::setInputModeGeneric(int32_t mode)
{
    if (m_globals->virtualGlobals().acceptsInputMode(mode)) {
        m_input.inputMode = mode;
        m_globals->emulatedInputMode = mode;
        return true;
    }
    if (mode != 0 && (mode & supportedInputModes()) == 0)
        return false;
    m_input.inputMode = mode;
    return true;
}

const std::vector<std::string>* CorePlayer::supportedGestureList()
{
    constexpr int32_t kGestureInput = 2;
    if ((supportedInputModes() & kGestureInput) != 0 && !m_input.supportedGestures)
        fillSupportedGestures();
    return m_input.supportedGestures && !m_input.supportedGestures->empty() ? &*m_input.supportedGestures : nullptr;
}

uintptr_t CorePlayer::lowestStackAddress()
{
    // Each thread's own stack: a worker's is far smaller than the process's
    // stack limit, which only the main thread gets.
    if (void* lowest = TVgc::threadStackLowest())
        return reinterpret_cast<uintptr_t>(lowest);
    const char here = 0;
    return reinterpret_cast<uintptr_t>(&here) - kAssumedStackRoom;
}

} // namespace coreplayer
