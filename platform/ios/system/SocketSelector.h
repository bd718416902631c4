#pragma once

// Blocks until one of several descriptors can be read or a time runs out.

#include <cstdint>

#include "platform/ios/system/SocketWaitNode.h"

namespace vyr {

class SocketSelector {
public:
    // Members are waited on, and numbered, in the order they were added.
    void add(SocketWaitNode* node);
    void remove(SocketWaitNode* node);

    // The 1-based number of the first ready member among those with a
    // descriptor, or 0 on time-out and on failure (*failed set).
    int32_t wait(int32_t timeoutMs, bool* failed);

private:
    SocketWaitNode* m_head = nullptr;
};

} // namespace vyr
