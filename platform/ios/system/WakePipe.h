#pragma once

#include "platform/ios/system/SocketWaitNode.h"

namespace vyr {

// Wakes a wait from another thread: each signal is one byte in a pipe and
// returns the wait once. A signal never blocks; one that finds the pipe
// full answers false.
class WakePipe : public SocketWaitNode {
public:
    WakePipe();
    ~WakePipe() override;
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    bool ownsDescriptor() const override { return true; }
    int descriptor() const override { return m_readFd; }
    bool consume() override;
    bool signal() override;

private:
    int m_readFd = -1;
    int m_writeFd = -1;
};

} // namespace vyr
