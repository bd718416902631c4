/*
 * Stands between an older XMLSocket object and the player's socket: script calls go down to the
 * BufferedConnection, and its notifications come back as script callbacks. attach ties the
 * connection to the object, and detach unties it from both object and socket. A handler may close
 * or reconnect while a notification is still running, so m_delivering counts the ones in progress.
 * The connection deletes itself only when it is detached and that count is zero.
 */
#include "player/net/socket/OlderXMLSocketConnection.h"

#include "player/core/legacy/LegacyCallbacks.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/BufferedConnection.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerVersions.h"
#include "player/net/socket/OlderXMLSocketNatives.h"

namespace coreplayer {

namespace {

// Content older than this reads received messages as the bytes they are.
constexpr int32_t kFirstDecodingVersion = 6;

// Counts a notification in progress and holds the object while it runs.
class Delivery {
public:
    Delivery(int32_t& depth, ScriptObject* object) : m_depth(depth) { ++m_depth, m_held.setObject(object); }
    ~Delivery()
    {
        // The object is let go before the count drops. Should that end the object,
        // releaseWithObject finds the count above zero, so the connection, with the m_depth it
        // contains, outlives this destructor.
        m_held.clear();
        --m_depth;
    }
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;

private:
    int32_t& m_depth;
    ScriptAtom m_held = ScriptAtom::undefined();
};

} // namespace

OlderXMLSocketConnection::OlderXMLSocketConnection(CorePlayer& player, ScriptObject& object)
    : m_player(player), m_object(&object)
{
}

OlderXMLSocketConnection::~OlderXMLSocketConnection() = default;

OlderXMLSocketConnection* OlderXMLSocketConnection::attach(CorePlayer& player, ScriptObject& object)
{
    ComponentFactory* factory = player.componentFactory();
    if (!factory)
        return nullptr;
    auto* connection = new OlderXMLSocketConnection(player, object);
    connection->m_socket = factory->createSocketConnection(player, *connection);
    if (!connection->m_socket) {
        delete connection;
        return nullptr;
    }
    object.setKind(OlderXMLSocketNatives::kConnectionKind);
    object.setNativeData(connection);
    object.setNativeDataDestructor(&OlderXMLSocketConnection::releaseWithObject);
    return connection;
}

OlderXMLSocketConnection* OlderXMLSocketConnection::of(ScriptObject& object)
{
    if (object.kind() != OlderXMLSocketNatives::kConnectionKind)
        return nullptr;
    // detach nulls the native data but leaves the kind, so a detached object passes the test above
    // and still answers null here.
    return static_cast<OlderXMLSocketConnection*>(object.nativeData());
}

bool OlderXMLSocketConnection::connect(const char* host, int32_t port)
{
    return m_socket && m_socket->connect(host, port);
}

void OlderXMLSocketConnection::send(const std::string& bytes)
{
    if (!m_socket)
        return;
    const int32_t mode = m_socket->mode();
    if (mode != BufferedConnection::kConnecting && mode != BufferedConnection::kOpen)
        return;
    m_socket->writeBytes(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()));
    // The zero ends the message for the peer: sending "ab" writes three bytes. An empty text still
    // sends the zero alone.
    m_socket->writeByte(0);
    if (mode == BufferedConnection::kOpen)
        m_socket->flush();
}

void OlderXMLSocketConnection::closeByScript()
{
    {
        // Keeps this connection alive through setMode. If onConnect closes again, the count is 3
        // in the inner call and 2 when its detach only sets the mark; it is 1 after
        // onConnectResult's block and 0 after this one, so the deletion happens below.
        Delivery delivery(m_delivering, m_object);
        if (m_socket && m_socket->mode() != BufferedConnection::kClosed)
            m_socket->setMode(BufferedConnection::kClosed, true);
    }
    // The failure's onConnect may have closed or connected again already.
    if (m_detached) {
        deleteWhenIdle();
        return;
    }
    detach();
}

void OlderXMLSocketConnection::detach()
{
    if (m_detached)
        return;
    if (ScriptObject* object = m_object) {
        // Nulled before the socket is closed, which makes deliverable() false, so nothing the
        // closing notifies reaches the script.
        m_object = nullptr;
        // The object may live on after this connection is deleted, so its end must no longer call
        // releaseWithObject with the old pointer.
        object->setNativeDataDestructor(nullptr);
        object->setNativeData(nullptr);
    }
    // A local copy, because onConnectionReleased nulls the member if the socket reports its
    // release during these calls.
    if (BufferedConnection* socket = m_socket) {
        socket->closeSocket();
        if (!socket->cancelled())
            socket->cancel();
        m_socket = nullptr;
    }
    deleteWhenIdle();
}

// The object is going: it is not touched again.
void OlderXMLSocketConnection::releaseWithObject(ScriptObject*, void* data)
{
    auto* connection = static_cast<OlderXMLSocketConnection*>(data);
    connection->m_object = nullptr;
    connection->detach();
}

// May delete the connection, so a caller must not touch a member afterwards. While a notification
// runs it only sets the mark, and the code that started the notification calls it again.
void OlderXMLSocketConnection::deleteWhenIdle()
{
    m_detached = true;
    if (m_delivering == 0)
        delete this;
}

bool OlderXMLSocketConnection::deliverable() const
{
    return m_object && !m_detached && !m_player.stopping();
}

void OlderXMLSocketConnection::onConnectResult(bool failed)
{
    if (!deliverable())
        return;
    {
        Delivery delivery(m_delivering, m_object);
        OlderXMLSocketNatives::reportConnectResult(m_player, *m_object, !failed);
    }
    // Tested after the block above has ended: while its Delivery lives, the count is at least 1
    // and nothing would be deleted.
    if (m_detached)
        deleteWhenIdle();
}

void OlderXMLSocketConnection::onIncomingData(int32_t kind, const uint8_t* data, int32_t length)
{
    if (!deliverable() || kind != BufferedConnection::kData || length <= 0)
        return;
    const int32_t version = m_player.currentSwfVersion();
    XmlMessageFraming::Result result = XmlMessageFraming::kReceived;
    {
        Delivery delivery(m_delivering, m_object);
        // One read can complete several messages. If the handler of the first closes the socket,
        // the rest of that read is dropped by the test inside.
        const auto deliver = [this, version](const std::string& text) {
            // The script may close the socket in the middle of a read.
            if (!deliverable())
                return;
            LegacyCallbacks::callByName(m_player, *m_object, "onData",
                                            {ScriptAtom::fromUtf8(m_player, text.c_str(), version)});
        };
        result = m_framing.receive(data, size_t(length), m_player.versions().useCodePage, deliver,
                                   version < kFirstDecodingVersion);
        // A peer that never ends its message cannot grow it without bound:
        // the connection closes as if the peer had closed it.
        if (result == XmlMessageFraming::kMessageTooLong && deliverable()) {
            // detach nulls m_object, so the object is kept in a local for the call after it.
            ScriptObject* object = m_object;
            ScriptAtom held = ScriptAtom::undefined();
            held.setObject(object);
            // Detached before onClose runs, so a handler that connects again finds no old
            // connection on the object. The Delivery above keeps this one from being deleted yet.
            detach();
            LegacyCallbacks::callByName(m_player, *object, "onClose", {});
            held.clear();
        }
    }
    if (m_detached)
        deleteWhenIdle();
}

void OlderXMLSocketConnection::onClosed()
{
    if (!deliverable())
        return;
    {
        Delivery delivery(m_delivering, m_object);
        LegacyCallbacks::callByName(m_player, *m_object, "onClose", {});
    }
    if (m_detached)
        deleteWhenIdle();
}

} // namespace coreplayer
