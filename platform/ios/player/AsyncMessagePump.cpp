#include "platform/ios/player/AsyncMessagePump.h"

#include <atomic>

namespace vyr {

namespace {

// Read by the network threads that queue the player's messages.
std::atomic<AsyncMessagePump*> g_pump{nullptr};

} // namespace

AsyncMessagePump* AsyncMessagePump::installed()
{
    return g_pump.load(std::memory_order_acquire);
}

void AsyncMessagePump::install(AsyncMessagePump* pump)
{
    g_pump.store(pump, std::memory_order_release);
}

} // namespace vyr
