#pragma once

// A file of timed events played on the main run loop: each event runs when
// the loop's clock reaches its time, counted from the making of the
// player of the file. A subclass reads the file's times and runs its events.

#include <cstdint>
#include <string>

namespace host {
class RunLoop;
}

namespace vyr {

class ScriptedTimeline {
public:
    ScriptedTimeline(host::RunLoop& loop, const char* name);
    virtual ~ScriptedTimeline();
    ScriptedTimeline(const ScriptedTimeline&) = delete;
    ScriptedTimeline& operator=(const ScriptedTimeline&) = delete;

    // False when the loop refused the timer of the next event.
    bool start();

protected:
    virtual bool finished() const = 0;
    // Only while not finished.
    virtual uint64_t nextTimeMs() const = 0;
    // Every event due at nowMs; false, with the reason in error, stops the file.
    virtual bool deliverDue(uint64_t nowMs, std::string* error) = 0;

private:
    static void onTimer(void* self);
    uint64_t elapsedMs() const;
    bool scheduleNext();

    host::RunLoop& m_loop;
    const char* m_name;
    int64_t m_startMs;
    int32_t m_timer = 0;
};

} // namespace vyr
