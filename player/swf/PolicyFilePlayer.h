#pragma once

// The target of a cross-domain policy file load: it collects the bytes and
// hands them, NUL-terminated, to the policy-file manager at the end.

#include "player/swf/GrowingBuffer.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer {

class PolicyFileManager;

class PolicyFilePlayer : public ScriptPlayer {
public:
    PolicyFilePlayer(CorePlayer* player, PolicyFileManager* manager) : ScriptPlayer(player), m_manager(manager) {}

    void receiveBytes(const uint8_t* data, int32_t length, bool fromNetwork) override;
    void endOfStream() override {}
    void pushMovieData(const uint8_t*, int32_t, bool*, bool) override {}
    // Deletes the sink.
    void loadComplete(bool success, int32_t version) override;

private:
    PolicyFileManager* m_manager;
    GrowingBuffer m_bytes;
};

} // namespace coreplayer
