#pragma once

// A motion file played into the process's motion sensors on the main run
// loop: each sample goes to the provider when the loop's clock reaches its
// time, counted from the making of the player of the file.

#include <cstdint>
#include <memory>

#include "host/motion/MotionScript.h"
#include "platform/ios/ScriptedTimeline.h"

namespace host {
class MotionProvider;
}

namespace vyr {

class ScriptedMotion final : public ScriptedTimeline {
public:
    ScriptedMotion(std::unique_ptr<host::MotionScript> script, host::MotionProvider& provider, host::RunLoop& loop);

    // Samples handed to the provider so far.
    size_t delivered() const { return m_script->nextIndex(); }

private:
    bool finished() const override { return m_script->finished(); }
    uint64_t nextTimeMs() const override { return m_script->nextTimeMs(); }
    bool deliverDue(uint64_t nowMs, std::string* error) override;

    std::unique_ptr<host::MotionScript> m_script;
    host::MotionProvider& m_provider;
};

} // namespace vyr
