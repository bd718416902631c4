#pragma once

// A motion file played into the process's motion sensors on the main run
// loop: each sample goes to the provider when the loop's clock reaches its
// time, counted from the making of the player of the file.

#include <cstdint>
#include <memory>

#include "host/motion/MotionScript.h"

namespace host {
class MotionProvider;
class RunLoop;
}

namespace vyr {

class ScriptedMotion {
public:
    ScriptedMotion(std::unique_ptr<host::MotionScript> script, host::MotionProvider& provider, host::RunLoop& loop);
    ~ScriptedMotion();
    ScriptedMotion(const ScriptedMotion&) = delete;
    ScriptedMotion& operator=(const ScriptedMotion&) = delete;

    // False when the loop refused the timer of the next sample.
    bool start();
    // Samples handed to the provider so far.
    size_t delivered() const { return m_script->nextIndex(); }

private:
    static void onTimer(void* self);
    uint64_t elapsedMs() const;
    bool scheduleNext();

    std::unique_ptr<host::MotionScript> m_script;
    host::MotionProvider& m_provider;
    host::RunLoop& m_loop;
    int64_t m_startMs;
    int32_t m_timer = 0;
};

} // namespace vyr
