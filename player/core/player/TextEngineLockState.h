#pragma once

#include <condition_variable>
#include <mutex>

namespace coreplayer {

// The parts of the process's text-engine lock, kept with the platform
// globals so that the lock outlives the font engine's host: a short-held
// mutex over the busy flag, and the condition a waiting holder sleeps on.
struct TextEngineLockState {
    std::mutex mutex;
    std::condition_variable released;
    bool busy = false;
};

// The process-wide object of the text code that the globals keep and the
// last player's release deletes; the core cannot name what it is.
class PlatformTextEngine {
public:
    virtual ~PlatformTextEngine() = default;
};

} // namespace coreplayer
