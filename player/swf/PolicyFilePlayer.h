#pragma once

// The target of a cross-domain policy file load: it collects the bytes and
// hands them, NUL-terminated, to the policy-file manager at the end. A file
// past the bound of a policy document fails the load, as a socket policy
// reply does.

#include "player/swf/GrowingBuffer.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer {

class PolicyResponseSink;

class PolicyFilePlayer : public ScriptPlayer {
public:
    static constexpr int32_t kMaxDocumentBytes = 20480;

    PolicyFilePlayer(CorePlayer* player, PolicyResponseSink* manager) : ScriptPlayer(player), m_manager(manager) {}

    void receiveBytes(const uint8_t* data, int32_t length, bool fromNetwork) override;
    void endOfStream() override {}
    void pushMovieData(const uint8_t*, int32_t, bool*, bool) override {}
    // Deletes the sink.
    void loadComplete(bool success, int32_t version) override;

private:
    PolicyResponseSink* m_manager;
    GrowingBuffer m_bytes;
};

} // namespace coreplayer
