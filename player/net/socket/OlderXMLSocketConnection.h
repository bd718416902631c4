#pragma once

// The connection behind an older XMLSocket object once its sandbox check
// allowed it: the player's socket connection, whose notifications it turns
// into the object's onConnect, onData and onClose, and the framing that
// cuts what arrives into zero-ended messages. The object holds it as native
// data; detaching (the script's close, a new connect, the deadline, the
// object's end) closes the socket and lets go of the object.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "player/core/player/SocketConnectionEvents.h"
#include "player/net/socket/XmlMessageFraming.h"

namespace coreplayer {

class BufferedConnection;
class CorePlayer;
class ScriptObject;

class OlderXMLSocketConnection final : public SocketConnectionEvents {
public:
    // Gives the object kind 1 and the new connection as its native data;
    // null on a platform without sockets, the object left as it was.
    static OlderXMLSocketConnection* attach(CorePlayer& player, ScriptObject& object);
    // The object's connection; null when it has none.
    static OlderXMLSocketConnection* of(ScriptObject& object);

    // False when the connect could not even start.
    bool connect(const char* host, int32_t port);
    // Only while connecting or connected: the texts, then one zero byte.
    void send(const std::string& bytes);
    // The socket closes without an onClose; a connect not yet done reports
    // its failure first. Then the object lets go of the connection.
    void closeByScript();
    // The socket closes and the object lets go of it; nothing is reported.
    void detach();

    BufferedConnection* socket() const { return m_socket; }
    void setMessageLimit(size_t bytes) { m_framing = XmlMessageFraming(bytes); }

    void onConnectResult(bool failed) override;
    void onIncomingData(int32_t kind, const uint8_t* data, int32_t length) override;
    void onClosed() override;
    void onConnectionReleased() override { m_socket = nullptr; }

private:
    OlderXMLSocketConnection(CorePlayer& player, ScriptObject& object);
    ~OlderXMLSocketConnection() override;

    static void releaseWithObject(ScriptObject* object, void* data);
    // Whether a notification may reach the script now.
    bool deliverable() const;
    // Deleted once no notification runs any more.
    void deleteWhenIdle();

    CorePlayer& m_player;
    ScriptObject* m_object;
    BufferedConnection* m_socket = nullptr;
    XmlMessageFraming m_framing;
    int32_t m_delivering = 0;
    bool m_detached = false;
};

} // namespace coreplayer
