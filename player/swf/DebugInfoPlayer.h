#pragma once

// The target of a debug-information file load: it collects the bytes and
// hands them to the debugger's reader at the end.

#include "player/swf/GrowingBuffer.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer {

class DebugInfoReader;

class DebugInfoPlayer : public ScriptPlayer {
public:
    // movie: the movie the information describes (a counted handle is taken).
    DebugInfoPlayer(CorePlayer* player, DebugInfoReader* reader, ScriptPlayerHandle* movie);

    bool isDebugInfoSink() const override { return true; }
    void receiveBytes(const uint8_t* data, int32_t length, bool fromNetwork) override;
    void endOfStream() override {}
    void pushMovieData(const uint8_t* data, int32_t n, bool* stopOut, bool fromNetwork) override;
    // Deletes the sink.
    void loadComplete(bool success, int32_t version) override;

    const GrowingBuffer& bytes() const { return m_bytes; }

private:
    DebugInfoReader* m_reader;
    ScriptPlayerHandle* m_movie;
    GrowingBuffer m_bytes;
};

} // namespace coreplayer
