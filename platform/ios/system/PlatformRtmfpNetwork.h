#pragma once

// The shell's services for the network thread of a peer-to-peer
// connection: its UDP sockets, wake-up pipes and wait over the shell's own
// sockets, pipes and selector, the monotonic clock, the system resolver and
// the secure random generator. It must outlive every connection it serves;
// the wait takes only sources it made itself.

#include <map>
#include <mutex>

#include "platform/ios/system/SocketWaitNode.h"
#include "player/net/p2p/RtmfpNetworkPlatform.h"

namespace vyr {

class PlatformRtmfpNetwork : public coreplayer::p2p::RtmfpNetworkPlatform {
public:
    uint32_t milliseconds() override;
    std::unique_ptr<coreplayer::p2p::RtmfpDatagramSocket> openDatagramSocket(int32_t family) override;
    std::unique_ptr<coreplayer::p2p::RtmfpWakePipe> openWakePipe() override;
    int32_t wait(coreplayer::p2p::RtmfpWaitable* const* sources, int32_t count, uint32_t timeoutMs) override;
    bool resolve(const std::string& host, uint16_t port, std::vector<sockaddr_storage>& addresses) override;
    bool secureRandom(uint8_t* bytes, uint32_t count) override;
    bool localAddresses(int32_t family, uint16_t port, std::vector<sockaddr_storage>& addresses) override;

    // The sources' wait nodes, kept while the sources live.
    void enter(const coreplayer::p2p::RtmfpWaitable* source, SocketWaitNode* node);
    void leave(const coreplayer::p2p::RtmfpWaitable* source);

private:
    SocketWaitNode* nodeOf(const coreplayer::p2p::RtmfpWaitable* source);

    std::mutex m_nodesLock;
    std::map<const coreplayer::p2p::RtmfpWaitable*, SocketWaitNode*> m_nodes;
};

} // namespace vyr
