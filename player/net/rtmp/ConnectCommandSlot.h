#pragma once

// The connection core's connect-command slot: nothing, the connect command
// waiting to go, or the mark that it went. While the mark stands (until the
// connect reply clears the slot) the command queue sends nothing else.

#include <mutex>

#include "player/net/rtmp/MediaMessage.h"

namespace coreplayer {

class ConnectCommandSlot {
public:
    enum class Take { Nothing, Command, SentMark };

    ConnectCommandSlot() = default;
    ~ConnectCommandSlot() { set(nullptr); }
    ConnectCommandSlot(const ConnectCommandSlot&) = delete;
    ConnectCommandSlot& operator=(const ConnectCommandSlot&) = delete;

    // Takes the command over, replacing any still waiting; null empties the slot.
    void set(MediaMessage* command);
    // The connect reply came: whatever the slot holds goes.
    void clear() { set(nullptr); }
    // A waiting command comes out and leaves the sent mark behind.
    Take take(MediaMessage*& command);

private:
    std::mutex m_lock;
    MediaMessage* m_command = nullptr;
    bool m_sent = false;
};

} // namespace coreplayer
