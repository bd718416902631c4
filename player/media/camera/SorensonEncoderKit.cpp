/*
 * Keeps one kit pointer for the whole process; install swaps it atomically and returns the
 * previous one, deleting neither.
 */
#include "player/media/camera/SorensonEncoderKit.h"

#include <atomic>

namespace coreplayer {

namespace {

std::atomic<SorensonEncoderKit*> g_kit{nullptr};

} // namespace

SorensonEncoderKit* SorensonEncoderKit::current()
{
    return g_kit.load();
}

SorensonEncoderKit* SorensonEncoderKit::install(SorensonEncoderKit* kit)
{
    return g_kit.exchange(kit);
}

} // namespace coreplayer
