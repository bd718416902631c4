#pragma once

// A member of a SocketSelector's wait: a descriptor of its own or a
// datagram socket's, numbered by the wait that last saw it.

#include <cstdint>

namespace vyr {

class SocketWaitNode {
public:
    virtual ~SocketWaitNode() = default;

    virtual bool ownsDescriptor() const = 0;
    // -1 when the member has nothing to wait on.
    virtual int descriptor() const = 0;
    // Takes what made the descriptor ready, where the member must.
    virtual bool consume() = 0;
    virtual bool signal() = 0;

    SocketWaitNode* next = nullptr;
    int32_t index = 0;
};

} // namespace vyr
