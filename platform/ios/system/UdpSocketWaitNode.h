#pragma once

#include "platform/ios/system/PlatformUdpSocket.h"
#include "platform/ios/system/SocketWaitNode.h"

namespace vyr {

// Waits on a datagram socket that the caller owns and reads itself.
class UdpSocketWaitNode : public SocketWaitNode {
public:
    bool ownsDescriptor() const override { return false; }
    int descriptor() const override { return m_socket ? m_socket->fd() : -1; }
    bool consume() override { return true; }
    bool signal() override { return false; }
    void setSocket(PlatformUdpSocket* socket) { m_socket = socket; }

private:
    PlatformUdpSocket* m_socket = nullptr;
};

} // namespace vyr
