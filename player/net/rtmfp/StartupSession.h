#pragma once

// Session id 0: the queue of chunks that go out alone in their own packet
// (start-up chunks, and the pings, replies and close chunks sessions queue
// here), and the reader of start-up packets, whose chunks it hands to the
// instance's responder side or to the session that owns their tag.

#include <cstdint>

#include "player/net/rtmfp/PacketEndpoint.h"
#include "player/net/rtmfp/base/ByteBuffer.h"
#include "player/net/rtmfp/base/SlotList.h"
#include "player/net/rtmfp/base/SocketAddress.h"

namespace coreplayer::rtmfp {

class RtmfpInstance;
class Session;

class QueuedChunk : public RefObject {
public:
    QueuedChunk(Session* session, uint32_t farSessionId, int32_t interfaceHandle, uint8_t type, bool startup,
                const SocketAddress& address);
    ~QueuedChunk() override;

    // The session whose stamping and keys the packet takes; null for the
    // start-up session's own chunks.
    Session* session;
    uint32_t farSessionId;
    int32_t interfaceHandle;
    uint8_t type;
    bool startup;
    SocketAddress address;
    ByteBuffer payload;
};

class StartupSession : public PacketEndpoint {
public:
    static constexpr int32_t kPriority = 3;

    explicit StartupSession(RtmfpInstance* instance);

    // An interface below zero queues one copy for every interface.
    bool enqueue(uint8_t type, const uint8_t* payload, uint32_t length, Session* session, uint32_t farSessionId,
                 int32_t interfaceHandle, const SocketAddress& address, bool startup);
    bool hasQueued() const { return m_queue.count() > 0; }
    // Drops what waits for the session (it goes).
    void forget(const Session* session);

    int32_t emit(int32_t interfaceHandle, int32_t priority) override;
    SessionCrypto* keyContext() override { return nullptr; }
    void stampHeader() override {}
    void onPacket(const SocketAddress& from, int32_t interfaceHandle) override;

private:
    bool enqueueOne(uint8_t type, const uint8_t* payload, uint32_t length, Session* session, uint32_t farSessionId,
                    int32_t interfaceHandle, const SocketAddress& address, bool startup);
    // The first chunk for the interface, with chunks for interfaces that
    // are gone dropped on the way; 0 for none.
    int32_t firstFor(int32_t interfaceHandle);
    bool handleChunk(uint8_t type, const uint8_t* payload, uint32_t length, const SocketAddress& from,
                     int32_t interfaceHandle);

    RtmfpInstance* m_instance;
    AdoptingSlotList m_queue;
};

} // namespace coreplayer::rtmfp
