#pragma once

// The loop of a listening socket's thread: connections are accepted until
// the owner stops it, each descriptor handed on. A failed accept waits 10 to
// 50 ms before the next, so that a socket that keeps failing (a process out
// of descriptors) does not spin a processor.

#include <functional>

#include "player/net/socket/ListeningSocket.h"

namespace coreplayer {

constexpr int kAcceptBackOffMinMs = 10;
constexpr int kAcceptBackOffMaxMs = 50;
// How long one wait for a connection lasts before the stop is looked at.
constexpr int kAcceptWaitMs = 50;

void runAcceptLoop(ListeningSocket& socket, const std::function<bool()>& stopped,
                   const std::function<void(int fd)>& accepted);

} // namespace coreplayer
