#pragma once

// One connection attempt of a script Socket: the platform connection it owns
// until it closes, the bytes that arrived (read by the script's data reads),
// the bytes the script writes (into the connection's output), the policy
// check before the connect, and the connection's notifications handed to the
// socket on the player thread.
//
// A secure socket plugs in here: it derives from SocketCore, gives it its
// own connection (a secured one of the platform) once constructed, names
// its policy scheme and opens the connection in openConnection with the
// settings of its request; attemptKind is its to set (3 is the plain
// connection's). Everything else (the policy check, the input cap, the
// events) is shared.

#include <cstdint>
#include <string>

#include "player/core/player/SocketConnectionEvents.h"
#include "player/core/util/ChainedByteBuffer.h"
#include "vm/builtins/bytes/DataInput.h"
#include "vm/builtins/bytes/DataOutput.h"

namespace coreplayer {
class BufferedConnection;
class CorePlayer;
class PolicyCheckRequest;
}

namespace coreplayer::api {

class SocketObject;

class SocketCore : public SocketConnectionEvents, public razuvez::DataInput, public razuvez::DataOutput {
public:
    static constexpr int32_t kAttemptPlain = 3;

    // acceptedFd >= 0: over a connection the server socket accepted, open
    // from the start.
    SocketCore(SocketObject* owner, CorePlayer& player, int acceptedFd = -1);
    ~SocketCore() override;

    // The policy check for "xmlsocket://" + host + ":" + port, then the
    // connect; nothing once the connection is gone.
    void connect(const char* host, int32_t port, bool retry);
    // The owner takes the failure mark and lets go; the connection closes.
    void close();
    void onPolicyResult(bool allowed, const std::string& host, int32_t port);

    BufferedConnection* connection() const { return m_connection; }
    bool connected() const;
    SocketObject* owner() const { return m_owner; }
    uint64_t unread() const { return m_input.available(); }
    bool failureRecorded() const { return m_failureRecorded; }
    void requestFailureCheck() { m_failureCheckRequested = true; }
    int32_t attemptKind() const { return m_attemptKind; }

    // The data reads and writes.
    razuvez::Toplevel* streamToplevel() const override;
    uint32_t available() override;
    void read(void* destination, uint32_t count) override;
    void write(const void* source, uint32_t count) override;

    void onConnectResult(bool failed) override;
    void onIncomingData(int32_t kind, const uint8_t* data, int32_t length) override;
    void onClosed() override;
    void onOutputProgress(uint32_t bytesLeft, uint32_t bytesSent) override;
    void onConnectionReleased() override { m_connection = nullptr; }

protected:
    // A subclass's core, whose connection the subclass sets.
    struct WithoutConnection {};
    SocketCore(SocketObject* owner, CorePlayer& player, WithoutConnection);
    void setConnection(BufferedConnection* connection) { m_connection = connection; }

    // The scheme of the socket policy URL.
    virtual const char* policyScheme() const { return "xmlsocket"; }
    // False when the connect cannot start.
    virtual bool openConnection(const char* host, int32_t port);
    void setAttemptKind(int32_t kind) { m_attemptKind = kind; }
    CorePlayer& player() const { return m_player; }

private:
    BufferedConnection* makeConnection(CorePlayer& player, int acceptedFd);
    static void policyAnswered(PolicyCheckRequest& request, bool allowed);
    void refuseByHostList(PolicyCheckRequest* request);
    bool hostListAllows(const char* host) const;
    // Whether the notification may reach the owner now.
    bool deliverable() const;

    CorePlayer& m_player;
    BufferedConnection* m_connection = nullptr;
    SocketObject* m_owner;
    ChainedByteBuffer m_input;
    int32_t m_attemptKind = 0;
    bool m_failureCheckRequested = false;
    bool m_failureRecorded = false;
};

} // namespace coreplayer::api
