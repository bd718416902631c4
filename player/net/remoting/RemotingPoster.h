#pragma once

// Who carries a remoting gateway's packets: one POST per packet to the
// gateway's URL for the code of the connection's movie. The reply, its
// failure or the sandbox's refusal reaches the gateway while it lives; a
// gateway that went meanwhile hears nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace coreplayer {

class RemotingConnection;
class SecurityContext;

class RemotingPoster {
public:
    virtual ~RemotingPoster() = default;
    // False when the POST could not be queued.
    virtual bool post(std::weak_ptr<RemotingConnection> gateway, SecurityContext* context,
                      std::vector<uint8_t> packet) = 0;

protected:
    RemotingPoster() = default;
};

} // namespace coreplayer
