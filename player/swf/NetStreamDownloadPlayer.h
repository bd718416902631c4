#pragma once

// The target of a progressive NetStream download: the bytes go on to the
// stream's source as they arrive, with the expected total.

#include "player/swf/ScriptPlayer.h"

namespace coreplayer {

class StreamDownloadSource;

class NetStreamDownloadPlayer : public ScriptPlayer {
public:
    // A null source (the NetStream has none) drops the bytes.
    NetStreamDownloadPlayer(CorePlayer* player, StreamDownloadSource* source) : ScriptPlayer(player), m_source(source) {}

    bool isStreamDownloadSink() const override { return true; }
    void receiveBytes(const uint8_t* data, int32_t length, bool fromNetwork) override;
    void endOfStream() override {}
    void pushMovieData(const uint8_t* data, int32_t n, bool* stopOut, bool fromNetwork) override;
    // Tells the source the end and deletes the sink.
    void loadComplete(bool success, int32_t version) override;

private:
    StreamDownloadSource* m_source;
};

} // namespace coreplayer
