#pragma once

// The remote shared objects' side of a script NetConnection: what they send
// goes out over the connection's core as shared-object messages, what the
// server sends them comes in through the core and on to the player's store,
// and when the transport goes every object connected through it forgets it
// (and sends its unacknowledged changes again over the next connection).
// One per NetConnection, made at its first connect over RTMP and kept for
// the object's life, so that a script that closes the connection from a
// shared object's handler never pulls it from under the delivery.

#include <cstdint>
#include <string>
#include <vector>

#include "player/storage/shared/SharedObjectConnection.h"

namespace coreplayer {
class CorePlayer;
}

namespace coreplayer::api {

class NetConnectionObject;

class NetConnectionSharedObjects final : public SharedObjectConnection {
public:
    explicit NetConnectionSharedObjects(NetConnectionObject& owner) : m_owner(owner) {}
    NetConnectionSharedObjects(const NetConnectionSharedObjects&) = delete;
    NetConnectionSharedObjects& operator=(const NetConnectionSharedObjects&) = delete;

    // A message of the server, for the object it names.
    void deliver(CorePlayer& player, uint8_t type, const uint8_t* body, uint32_t length);
    // Every object connected through the connection forgets it.
    void disconnectAll();
    size_t objectCount() const { return m_objects.size(); }

    std::string uri() const override;
    uint32_t objectEncoding() const override;
    const SecurityContext* securityContext() const override;
    void send(uint8_t messageType, const std::string& body, double timeMilliseconds) override;
    void registerObject(SharedObjectCore& core) override;
    void forgetObject(SharedObjectCore& core) override;
    void receiveStatus(const std::string& code, const std::string& level) override;

private:
    NetConnectionObject& m_owner;
    std::vector<SharedObjectCore*> m_objects;
};

} // namespace coreplayer::api
