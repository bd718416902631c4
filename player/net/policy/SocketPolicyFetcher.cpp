/*
 * Runs one socket policy request over a player connection. start() opens the connection with this
 * object as its event receiver; the connect event reports the peer's address and sends the
 * request, and incoming bytes go through m_reply until its outcome is no longer kReading. A failed
 * connect, the end of the data and a close all meet in finish(), which drops the connection before
 * it calls the owner.
 */
#include "player/net/policy/SocketPolicyFetcher.h"

#include "player/core/player/BufferedConnection.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "player/net/IPAddress.h"

namespace coreplayer {

namespace {

constexpr int32_t kAddressTextBytes = 64;

std::string canonicalAddress(const char* text)
{
    IPAddress address;
    if (!parseAddressLiteral(address, text, false))
        return text;
    const ZephylString canonical = formatAddressLiteral(address);
    return canonical.text() ? canonical.text() : "";
}

} // namespace

bool SocketPolicyFetcher::start(CorePlayer& player, const char* host, int32_t port)
{
    ComponentFactory* factory = player.componentFactory();
    m_connection = factory ? factory->createSocketConnection(player, *this) : nullptr;
    if (!m_connection)
        return false;
    if (m_connection->connect(host, port))
        return true;
    close();
    return false;
}

void SocketPolicyFetcher::close()
{
    // The member is cleared before the socket is closed, so a nested close() finds null and
    // returns.
    BufferedConnection* connection = m_connection;
    m_connection = nullptr;
    if (!connection)
        return;
    connection->closeSocket();
    if (!connection->cancelled())
        connection->cancel();
}

void SocketPolicyFetcher::onConnectResult(bool failed)
{
    if (failed || !m_connection)
        return finish(SocketPolicyReply::kEmpty);
    char text[kAddressTextBytes] = {};
    m_connection->remoteAddress(text, kAddressTextBytes);
    m_connected(canonicalAddress(text));
    // m_connected may have closed the fetch, which leaves no connection to write to.
    if (!m_connection)
        return;
    m_connection->writeBytes(reinterpret_cast<const uint8_t*>(SocketPolicyReply::kRequest.data()),
                             uint32_t(SocketPolicyReply::kRequest.size()));
    m_connection->flush();
}

void SocketPolicyFetcher::onIncomingData(int32_t kind, const uint8_t* data, int32_t length)
{
    // Any other kind ends the reply as a server close does: kComplete if text had arrived, kEmpty
    // if none had.
    if (kind != BufferedConnection::kData)
        return finish(m_reply.close());
    const SocketPolicyReply::Outcome outcome = m_reply.receive(data, size_t(length));
    if (outcome != SocketPolicyReply::kReading)
        finish(outcome);
}

void SocketPolicyFetcher::onClosed()
{
    finish(m_reply.close());
}

// The callback may delete the fetch: nothing of it is touched afterwards.
void SocketPolicyFetcher::finish(SocketPolicyReply::Outcome outcome)
{
    close();
    // The local keeps the callable alive even when it destroys the fetch that held it.
    if (Done done = std::move(m_done))
        done(outcome);
}

} // namespace coreplayer
