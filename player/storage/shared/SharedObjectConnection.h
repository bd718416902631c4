#pragma once

// What a remote shared object needs of the streaming connection it is
// connected through: the connection's URI and object encoding, the context
// of the movie that opened it, a way to send a shared-object message, the
// list of objects the connection delivers its messages to, and the error
// statuses of its objects that nobody heard. The
// connection hands every shared-object message it receives to the player's
// store (`SharedObjectStore::deliverMessage`) and tells the store when it
// closes (`SharedObjectStore::disconnectAll`).

#include <cstdint>
#include <string>

namespace coreplayer {

class SecurityContext;
class SharedObjectCore;

class SharedObjectConnection {
public:
    // Message types of the shared-object messages; 15 is the other AMF3
    // kind a connection may deliver.
    static constexpr uint8_t kAmf3DataMessage = 15;
    static constexpr uint8_t kAmf3Message = 16;
    static constexpr uint8_t kAmf0Message = 19;

    virtual ~SharedObjectConnection() = default;

    // The URI the connection was opened with, streaming prefix included.
    virtual std::string uri() const = 0;
    // 0 or 3.
    virtual uint32_t objectEncoding() const = 0;
    virtual const SecurityContext* securityContext() const = 0;
    // The body of one message of the type, stamped with the player's clock.
    virtual void send(uint8_t messageType, const std::string& body, double timeMilliseconds) = 0;
    // The object hears the connection's messages from now on, until it
    // forgets it: a forgotten object is never reached again.
    virtual void registerObject(SharedObjectCore& core) = 0;
    virtual void forgetObject(SharedObjectCore& core) = 0;
    // A status of level "error" that no listener of the object heard: the
    // connection's own listeners hear of it. The store's statuses carry no
    // description or details.
    virtual void receiveStatus(const std::string& code, const std::string& level) = 0;
};

} // namespace coreplayer
