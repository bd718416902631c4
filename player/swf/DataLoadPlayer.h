#pragma once

// The target of a data load (binary or text): it collects the bytes whole
// for the loader that reads them once the load ends.

#include "player/swf/GrowingBuffer.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer {

class DataLoadPlayer : public ScriptPlayer {
public:
    enum Mode : uint8_t { kBinary = 0, kText = 1 };

    DataLoadPlayer(CorePlayer* player, uint8_t mode) : ScriptPlayer(player), m_mode(mode) {}

    void receiveBytes(const uint8_t* data, int32_t length, bool fromNetwork) override;
    void endOfStream() override {}
    void pushMovieData(const uint8_t*, int32_t, bool*, bool) override {}
    void loadComplete(bool success, int32_t) override { m_succeeded = success && !m_loadError; }

    uint8_t mode() const { return m_mode; }
    const GrowingBuffer& bytes() const { return m_bytes; }
    bool succeeded() const { return m_succeeded; }

private:
    uint8_t m_mode;
    bool m_succeeded = false;
    GrowingBuffer m_bytes;
};

} // namespace coreplayer
