/*
 * Waits for and accepts connections on the calling thread until stopped() answers true or the
 * socket is found closed. Both callbacks run on that thread, so a slow accepted() delays the next
 * accept and the next look at stopped().
 */
#include "player/net/socket/AcceptLoop.h"

#include <chrono>
#include <random>
#include <thread>

namespace coreplayer {

void runAcceptLoop(ListeningSocket& socket, const std::function<bool()>& stopped,
                   const std::function<void(int fd)>& accepted)
{
    std::minstd_rand spread(std::random_device{}());
    std::uniform_int_distribution<int> backOff(kAcceptBackOffMinMs, kAcceptBackOffMaxMs);
    while (!stopped()) {
        if (!socket.waitForConnection(kAcceptWaitMs)) {
            if (!socket.isOpen())
                return;
            continue;
        }
        const int fd = socket.accept();
        if (fd >= 0) {
            accepted(fd);
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(backOff(spread)));
    }
}

} // namespace coreplayer
