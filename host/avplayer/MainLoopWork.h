#pragma once

#include <functional>

namespace host {

// Work for the main run loop's next turn, holding what it captured until it
// runs.
void postToMainLoop(std::function<void()> work);

} // namespace host
