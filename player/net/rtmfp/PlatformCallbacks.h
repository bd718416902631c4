#pragma once

// What the library needs of the host whose network thread runs it: the
// clock, a wake-up when timers moved earlier, a queue of posted events that
// come back through the instance's deliverEvent in order, a writable socket
// when an interface has something to send, the socket itself, and word that
// a closing instance has finished.

#include <sys/socket.h>

#include <cstdint>

namespace coreplayer::rtmfp {

class RefObject;

class PlatformCallbacks {
public:
    virtual ~PlatformCallbacks();

    // Milliseconds, compared with 32-bit wrap-around.
    virtual uint32_t now() = 0;
    // The first timer is now due earlier than the host last heard; the host
    // recomputes its wait. The time carries nothing else.
    virtual void timersChanged(uint32_t firstFireTime) {}
    // The host calls the instance's deliverEvent (code, object) later on
    // the same thread, in the order posted.
    virtual void postEvent(int32_t code, RefObject* object, uintptr_t data) = 0;
    // The interface of this kind has sessions queued: the host calls the
    // instance's serviceInterface when its socket can be written.
    virtual void interfaceWantsToSend(int32_t kind) = 0;
    // One datagram on the socket of this kind. A datagram the socket
    // refuses is lost like any other: the protocol repeats what matters.
    virtual void sendPacket(const uint8_t* bytes, uint32_t length, const sockaddr* address,
                            socklen_t addressLength, int32_t kind) = 0;
    // A closing instance has nothing left to send.
    virtual void closed() = 0;
};

} // namespace coreplayer::rtmfp
