#pragma once

// The player's side of a socket connection: bytes written by scripts wait
// in memory until the connection is open and its socket takes them; the
// connection's mode decides what is reported to the owner when it changes.
// Driven on the player thread only.

#include <cstdint>

#include "player/core/player/PlayerAsyncTask.h"
#include "player/core/util/ChainedByteBuffer.h"

namespace coreplayer {

class SecureConnection;

class BufferedConnection : public PlayerAsyncTask {
public:
    enum Mode : int32_t { kClosed = 0, kResolving = 1, kConnecting = 2, kOpen = 3 };
    enum DataKind : int32_t { kData = 0, kError = 1 };

    BufferedConnection(PlayerAsyncTaskList& list, CorePlayer* player, int32_t mode = kClosed);
    ~BufferedConnection() override = default;

    BufferedConnection* socketConnection() override { return this; }
    // The network timer's turn: applies what the connection's thread found,
    // sends what waits and delivers what arrived.
    virtual void service() {}

    virtual bool connect(const char* host, int32_t port) = 0;
    // Hands queued bytes to the socket while it takes whole chunks.
    virtual void flush();
    virtual void onConnectResult(bool failed) = 0;
    virtual void onClosed() = 0;
    virtual void onOutputProgress(uint32_t bytesLeft, uint32_t bytesSent) = 0;
    virtual void onIncomingData(int32_t kind, const uint8_t* data, int32_t length) = 0;
    virtual const char* requestedHost() const = 0;
    virtual int32_t requestedPort() const = 0;
    // The bytes the socket took, or -1.
    virtual int32_t send(const uint8_t* data, int32_t count) = 0;
    virtual void closeSocket() = 0;
    // A close the owner asked for (closedLocally) is not reported back to it.
    virtual void setMode(int32_t mode, bool closedLocally = false);
    virtual bool localAddress(char* text, int32_t size) = 0;
    virtual bool remoteAddress(char* text, int32_t size) = 0;
    virtual int32_t localPort() = 0;
    virtual int32_t remotePort() = 0;

    // The connection's TLS side; none for a plain connection.
    virtual SecureConnection* secured() { return nullptr; }

    // Written bytes wait for the open connection; a closed one drops them.
    void writeString(const char* text);
    void writeByte(uint8_t byte);
    void writeBytes(const uint8_t* data, uint32_t count);

    int32_t mode() const { return m_mode; }
    uint32_t bytesSent() const { return m_bytesSent; }
    const ChainedByteBuffer& output() const { return m_output; }

private:
    int32_t m_mode;
    uint32_t m_bytesSent = 0;
    ChainedByteBuffer m_output;
};

} // namespace coreplayer
