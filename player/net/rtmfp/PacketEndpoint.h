#pragma once

// What the instance asks of whatever owns a session id, the start-up
// session (id 0) and every session: send a packet on an interface, the key
// context of its packets, stamp a header, and take a packet that arrived
// for it, decrypted or not.

#include <cstdint>

#include "player/net/rtmfp/base/RefObject.h"

namespace coreplayer::rtmfp {

class SessionCrypto;
class SocketAddress;

class PacketEndpoint : public RefObject {
public:
    enum Emitted : int32_t { kNothingSent = 0, kSentAndDone = 1, kSentAndMore = 2 };

    ~PacketEndpoint() override;

    virtual int32_t emit(int32_t interfaceHandle, int32_t priority) = 0;
    // Null for the instance's default crypto.
    virtual SessionCrypto* keyContext() = 0;
    // Just before the packet being built is encrypted.
    virtual void stampHeader() = 0;
    // The instance's packet buffer holds the packet, its header read.
    virtual void onPacket(const SocketAddress& from, int32_t interfaceHandle) = 0;
    virtual void onUndecryptable(const SocketAddress& from, int32_t interfaceHandle, const uint8_t* bytes,
                                 uint32_t length)
    {
    }
};

} // namespace coreplayer::rtmfp
