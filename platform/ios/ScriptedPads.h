#pragma once

// A pad file played on the main run loop: its pads attach, press and
// release their buttons and detach when the loop's clock reaches their
// times, counted from the making of the player of the file; the game
// controllers see them as any controller.

#include <cstdint>
#include <memory>

#include "host/gamecontroller/PadScript.h"
#include "platform/ios/ScriptedTimeline.h"

namespace vyr {

class ScriptedPads final : public ScriptedTimeline {
public:
    ScriptedPads(std::unique_ptr<host::PadScript> script, host::RunLoop& loop)
        : ScriptedTimeline(loop, "pad file"), m_script(std::move(script))
    {
    }

    // Actions run so far.
    size_t delivered() const { return m_script->nextIndex(); }

private:
    bool finished() const override { return m_script->finished(); }
    uint64_t nextTimeMs() const override { return m_script->nextTimeMs(); }
    bool deliverDue(uint64_t nowMs, std::string* error) override { return m_script->deliverDue(nowMs, error); }

    std::unique_ptr<host::PadScript> m_script;
};

} // namespace vyr
