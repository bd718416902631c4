#pragma once

// The target of a load whose response nobody reads: it counts and keeps the
// bytes until the load ends.

#include "player/swf/ScriptPlayer.h"

namespace coreplayer {

class DiscardPlayer : public ScriptPlayer {
public:
    using ScriptPlayer::ScriptPlayer;

    void receiveBytes(const uint8_t* data, int32_t length, bool fromNetwork) override;
    void endOfStream() override {}
    void setBytesTotal(int32_t total) override { m_bytesTotal = total; }
    void pushMovieData(const uint8_t*, int32_t, bool*, bool) override {}
    // Deletes the sink.
    void loadComplete(bool, int32_t) override { delete this; }
};

} // namespace coreplayer
