#pragma once

// Splits the bytes received from the debugger into frames. Bytes arrive in
// reads of any size; each frame is handed on once it is whole, in order.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "player/core/debugger/DataRecorder.h"

namespace coreplayer {

class DebuggerFrameReader {
public:
    using FrameSink = std::function<void(uint32_t type, const uint8_t* payload, size_t length)>;

    // Hands every frame completed by these bytes to the sink. False when a
    // frame announces more than the largest payload: the connection must
    // then close, and nothing more is framed.
    bool receive(const uint8_t* bytes, size_t count, const FrameSink& sink);

    size_t heldBytes() const { return m_input.length(); }
    // For a new connection: nothing held, nothing refused.
    void reset();

private:
    DataRecorder m_input;
    bool m_refused = false;
};

} // namespace coreplayer
