/*
 * Relates clip-event numbers, which are bit positions in the event flags, to button frame labels.
 */
#include "player/swf/ClipEvents.h"

#include <bit>

namespace coreplayer {

const char* ClipEvents::stateLabel(int32_t eventNumber, bool upState)
{
    switch (eventNumber) {
    case 10:
    case 15:
        return "_down";
    case 11:
    case 13:
        return "_over";
    case 12:
    case 14:
        return "_up";
    case 16:
        return upState ? "_up" : "_over";
    default:
        return nullptr;
    }
}

bool ClipEvents::isClipEventNumber(int32_t number)
{
    constexpr uint32_t kLastButtonEvent = 16;
    constexpr uint32_t kConstructEvent = 18;
    // The cast makes a negative number huge, so one comparison rejects it; 17 fails both tests.
    const auto n = static_cast<uint32_t>(number);
    return n <= kLastButtonEvent || n == kConstructEvent;
}

int32_t ClipEvents::numberOf(uint32_t event)
{
    // 0x400 gives 10; zero would give 32.
    return std::countr_zero(event);
}

} // namespace coreplayer
