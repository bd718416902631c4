#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace TVgc {

// How long a wait that a notification should end may take before the test
// counts the wake-up as lost.
inline constexpr std::chrono::seconds kWakeUpBound{10};

// Runs the body on a thread of its own; true when it ended within the bound.
// A body that does not end is left behind on its detached thread, so a lost
// wake-up fails the test instead of holding it until the CTest timeout:
// whatever the body uses must be shared with it, not owned by the test's frame.
template <typename Body>
bool endsWithin(std::chrono::milliseconds bound, Body body)
{
    auto ended = std::make_shared<std::promise<void>>();
    std::future<void> endedFuture = ended->get_future();
    std::thread runner([ended, body]() mutable {
        body();
        ended->set_value();
    });
    if (endedFuture.wait_for(bound) != std::future_status::ready) {
        runner.detach();
        return false;
    }
    runner.join();
    return true;
}

} // namespace TVgc
