#pragma once

// Polling for what another thread or process brings about.

#include <chrono>
#include <thread>

// Polls until the condition holds, for at most ten seconds: a thread that
// never gets there fails the test instead of hanging it.
template <typename Condition>
bool eventually(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
