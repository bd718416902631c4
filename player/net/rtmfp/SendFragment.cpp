/*
 * Builds a message's shared limits and its fragments; each fragment holds a reference on the
 * limits from construction to destruction, so they outlive the last of them.
 */
#include "player/net/rtmfp/SendFragment.h"

namespace coreplayer::rtmfp {

MessageLimits::MessageLimits(int32_t startWithin, int32_t finishWithin)
    : flags(startWithin != kNoLimit || finishWithin != kNoLimit ? kLimited : 0),
      startWithin(startWithin),
      finishWithin(finishWithin)
{
}

SendFragment::SendFragment(SendFlow* flow, uint64_t sequence, uint8_t flags, MessageLimits* limits, uint32_t now)
    : flow(flow), sequence(sequence), limits(limits), queuedTime(now), flags(flags)
{
    limits->retain();
}

SendFragment::~SendFragment() { limits->release(); }

} // namespace coreplayer::rtmfp
