/*
 * Raises the connection's status events, tears its I/O down and does its work once a frame. Codes
 * and peer addresses arriving through the queue methods are stored under the status lock, and
 * service() later takes them out, so events and script run from there and not from the queueing
 * call. The stream list has a lock of its own, released before a stream is serviced. Whichever way
 * the connection ends, by close(), by a transport that stopped or by destruction, retireIo() lets
 * the transport go, and m_endReported keeps service() from announcing an end twice.
 */
#include "player/net/connection/NetConnection.h"

#include <cstdio>
#include <cstring>

#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/ScriptAmfWriter.h"
#include "vm/core/String.h"
#include "player/net/connection/NetConnectionClient.h"
#include "player/net/stream/NetStreamCore.h"
#include "vm/core/VmCore.h"

namespace coreplayer {

namespace {

constexpr const char* kStatusLevel = "status";
constexpr const char* kErrorLevel = "error";
constexpr const char* kConnectSuccess = "NetConnection.Connect.Success";

} // namespace

// The responder list takes the collector from the client's toplevel, so the client must still have
// a live toplevel when the connection is made.
NetConnection::NetConnection(NetConnectionClient& client, Environment environment)
    : m_client(&client),
      m_environment(std::move(environment)),
      m_commands(*this),
      m_responders(client.clientToplevel()->core()->gc())
{
}

NetConnection::~NetConnection()
{
    // The list is emptied under the lock and walked after it, so nothing a stream does to the list
    // while detaching can disturb this loop.
    std::vector<NetStreamCore*> streams;
    {
        std::lock_guard<std::recursive_mutex> hold(m_streamLock);
        streams.swap(m_streams);
    }
    for (NetStreamCore* stream : streams)
        stream->detachConnection();
    m_responders.clear();
    // Retiring may park a peer-to-peer I/O in m_closingPeer, so the wait has to come after it.
    retireIo();
    finishClosingPeer();
}

void NetConnection::finishClosingPeer()
{
    if (!m_closingPeer)
        return;
    if (!m_closingPeer->closeAndWait(kPeerCloseWaitMs))
        std::fprintf(stderr, "error: the peer-to-peer connection's thread did not end within %u ms of its close\n",
                     kPeerCloseWaitMs);
    m_closingPeer.reset();
}

// Repeated calls are harmless, since the first one leaves m_io null. The client is told first,
// then every user of the I/O's writer lets go of its chunk stream, and only then is the transport
// asked to close and cut off from this object.
void NetConnection::retireIo()
{
    if (!m_io)
        return;
    if (m_client)
        m_client->connectionRetired();
    m_commands.retireChunkStream();
    {
        // The streams' chunk streams go with the writer.
        std::lock_guard<std::recursive_mutex> hold(m_streamLock);
        for (NetStreamCore* stream : m_streams)
            stream->retireChannels();
    }
    m_io->requestClose(1);
    m_io->detachCore();
    if (m_io->isPeerToPeer()) {
        // There is one slot for a closing peer-to-peer I/O, so an earlier one is waited for before
        // its place is taken. The slot's own reference keeps the I/O reachable after the closing
        // list has received the other.
        finishClosingPeer();
        m_closingPeer = m_io;
    }
    if (m_environment.closing)
        m_environment.closing->retire(std::move(m_io));
    m_io.reset();
}

uint32_t NetConnection::objectEncoding() const
{
    return m_client ? m_client->clientObjectEncoding() : m_savedObjectEncoding;
}

void NetConnection::detachClient()
{
    if (!m_client)
        return;
    // Read before the pointer is cleared, because objectEncoding() answers from this copy from
    // then on.
    m_savedObjectEncoding = m_client->clientObjectEncoding();
    m_client = nullptr;
}

PlayerToplevel* NetConnection::liveToplevel() const { return m_client ? m_client->clientToplevel() : nullptr; }

// ---- Status -------------------------------------------------------------------------

bool NetConnection::dispatchStatus(const NetConnectionStatus& status)
{
    // An event raised from inside a handler is dropped, not postponed, and counts as unanswered.
    // Codes that must survive go through queueStatus() instead.
    if (m_statusGuard || !liveToplevel())
        return false;
    m_statusGuard = true;
    const bool answer = m_client->dispatchNetStatus(status);
    m_statusGuard = false;
    return answer;
}

void NetConnection::reportStatus(const char* code, const char* level, const char* description)
{
    NetConnectionStatus status;
    status.code = code;
    status.level = level;
    status.description = description;
    dispatchStatus(status);
}

void NetConnection::reportConnectResult(bool ok)
{
    if (!liveToplevel())
        return;
    // Set before the event, so a handler that asks isConnected() sees the new state. The flag
    // changes even when the status guard swallows the event.
    m_connected = ok;
    if (ok)
        reportStatus(kConnectSuccess, kStatusLevel);
    else
        reportStatus("NetConnection.Connect.Failed", kErrorLevel);
}

void NetConnection::reportClosed()
{
    if (!liveToplevel())
        return;
    m_connected = false;
    reportStatus("NetConnection.Connect.Closed", kStatusLevel);
}

// A transport that ends after a successful connect reports a close; one that ends before it
// reports a failed connect.
void NetConnection::reportEnded()
{
    if (m_connected)
        reportClosed();
    else
        reportConnectResult(false);
}

void NetConnection::queueStatus(const char* code, const char* level)
{
    std::lock_guard<std::mutex> hold(m_statusLock);
    // The code is copied into the entry but the level is kept as a bare pointer, so a level must
    // outlive the queue, as the string constants here do.
    m_queuedStatus.push_back({code, level});
}

// The transport's failures (proxy authentication, TLS) are errors.
void NetConnection::queueStatusCode(const char* code) { queueStatus(code, kErrorLevel); }

void NetConnection::queuePeerInfo(const std::vector<std::string>& addresses)
{
    std::lock_guard<std::mutex> hold(m_statusLock);
    m_queuedPeerInfo.push_back(addresses);
}

// "setPeerInfo" with one text per address tells the server where peers
// reach this end.
void NetConnection::sendQueuedPeerInfo()
{
    // Takes one entry per turn and holds the lock only for that, so a transport can queue more
    // addresses while a command is being written.
    for (;;) {
        std::vector<std::string> addresses;
        {
            std::lock_guard<std::mutex> hold(m_statusLock);
            if (m_queuedPeerInfo.empty())
                return;
            addresses = std::move(m_queuedPeerInfo.front());
            m_queuedPeerInfo.pop_front();
        }
        PlayerToplevel* toplevel = liveToplevel();
        // The entry has already left the queue, so without a toplevel or a transport it is
        // discarded and the loop goes on until the queue is empty.
        if (!toplevel || !m_io)
            continue;
        razuvez::VmCore* core = toplevel->core();
        const bool amf3 = m_client->clientObjectEncoding() >= ScriptAmfWriter::kFirstAmf3Encoding;
        ScriptAmfWriter writer(toplevel, m_client->clientObjectEncoding(), false, m_client->clientContentVersion());
        if (amf3)
            writer.writeU8(0);
        // The command is its name, transaction id 0 as no answer is awaited, a null command
        // object, then the addresses: two addresses make five values in all. In AMF3 the format
        // byte written above precedes them.
        writer.writeAmf0Value(core->internCString("setPeerInfo")->toAtom());
        writer.writeAmf0Value(core->atomFromDouble(0));
        writer.writeAmf0Value(razuvez::nullObjectAtom);
        // Each text is written as it is made: nothing keeps it past that.
        for (const std::string& address : addresses)
            writer.writeValue(core->newStringFromUtf8(address.data(), int32_t(address.size()))->toAtom());
        if (!writer.spoiled())
            sendCommand(writer, amf3);
    }
}

void NetConnection::queueTransportStatus(const char* code, const char* level) { queueStatus(code, level); }

std::string NetConnection::rtmfpText(NetConnectionIO::RtmfpText which) const
{
    return m_io ? m_io->rtmfpText(which) : std::string();
}

// Queued codes wait while another status event is being dispatched, so
// that none of them is lost.
void NetConnection::dispatchQueuedStatus()
{
    // The guard is tested again before each entry, and the lock is released before the event is
    // raised, so handlers never run under it.
    while (!m_statusGuard) {
        QueuedStatus next;
        {
            std::lock_guard<std::mutex> hold(m_statusLock);
            if (m_queuedStatus.empty())
                return;
            next = std::move(m_queuedStatus.front());
            m_queuedStatus.pop_front();
        }
        // A transport's own success connects as a server's answer does.
        if (next.code == kConnectSuccess)
            reportConnectResult(true);
        else
            reportStatus(next.code.c_str(), next.level);
    }
}

void NetConnection::raiseNetworkChange() { queueStatus("NetConnection.Connect.NetworkChange", kStatusLevel); }

bool NetConnection::runInPlayer(const std::function<void()>&)
{
    // The read thread's suspension has no caller yet: nothing runs on the
    // player's behalf from a network thread.
    return false;
}

RtmpSetting NetConnection::setting(const char* name)
{
    // Answered from the connection itself, so it works after the client has detached; other names
    // then give a default setting.
    if (std::strcmp(name, "uri") == 0) {
        // The URL as the script passed it: a peer-to-peer transport names
        // its server (or none) by it, and discovery asks for it.
        RtmpSetting uri;
        uri.kind = RtmpSetting::Kind::String;
        uri.text = m_uri;
        return uri;
    }
    return m_client ? m_client->clientSetting(name) : RtmpSetting();
}

int32_t NetConnection::contentVersion()
{
    return m_client ? m_client->clientContentVersion() : 0;
}

// ---- The frame's work ---------------------------------------------------------------

// ---- Streams ----------------------------------------------------------------------

void NetConnection::addStream(NetStreamCore& stream)
{
    std::lock_guard<std::recursive_mutex> hold(m_streamLock);
    m_streams.push_back(&stream);
}

void NetConnection::removeStream(NetStreamCore& stream)
{
    std::lock_guard<std::recursive_mutex> hold(m_streamLock);
    std::erase(m_streams, &stream);
    // Requests still waiting for a stream id hold a plain pointer to the stream, so they must go
    // with it or a late answer would reach a destroyed object.
    std::erase_if(m_streamRequests, [&stream](const auto& request) { return request.second == &stream; });
}

size_t NetConnection::streamCount()
{
    std::lock_guard<std::recursive_mutex> hold(m_streamLock);
    return m_streams.size();
}

// The lock ends on return and does not cover the pointer handed back. A caller can hold
// streamListLock() around the call and its use of the stream, which the recursive mutex allows.
RtmpStreamEndpoint* NetConnection::findStream(uint32_t id, bool unmutedOnly)
{
    std::lock_guard<std::recursive_mutex> hold(m_streamLock);
    for (NetStreamCore* stream : m_streams) {
        if (stream->streamId() == id && (!unmutedOnly || !stream->eventMuted()))
            return stream;
    }
    return nullptr;
}

void NetConnection::forEachStream(const std::function<void(RtmpStreamEndpoint&)>& visit)
{
    std::lock_guard<std::recursive_mutex> hold(m_streamLock);
    // The visitor runs under the lock, but the lock is recursive and does not stop the same
    // thread: a visitor that adds or removes a stream would invalidate this iteration.
    for (NetStreamCore* stream : m_streams)
        visit(*stream);
}

// By position: a stream's script may close or drop streams, and those
// after it then wait for the next frame.
bool NetConnection::serviceStreams()
{
    bool worked = false;
    // Makes statusGuard() true, so a connect() from a stream's script answers Busy. close() tests
    // only m_statusGuard and still works here.
    m_servicingStreams = true;
    // With streams A, B and C, if A leaves the list while serviced at position 0, B moves to 0 and
    // the loop continues at 1 with C; B gets its turn next frame.
    for (size_t i = 0;; ++i) {
        NetStreamCore* stream = nullptr;
        {
            std::lock_guard<std::recursive_mutex> hold(m_streamLock);
            if (i >= m_streams.size())
                break;
            stream = m_streams[i];
        }
        // The call stands left of the "or" so that it is made even when an earlier stream has
        // already worked.
        worked = stream->service() || worked;
    }
    m_servicingStreams = false;
    return worked;
}

bool NetConnection::service()
{
    bool worked = receiveCommands();
    worked = serviceStreams() || worked;
    worked = receiveSharedObjectMessages() || worked;
    // Runs before the end of the transport is checked, so codes it queued before stopping are
    // normally heard ahead of the closing event.
    dispatchQueuedStatus();
    sendQueuedPeerInfo();
    flushRemoting();
    if (m_io && !m_io->isOpen() && !m_endReported) {
        // Set before the event and the retirement, so that the end is reported once.
        m_endReported = true;
        reportEnded();
        retireIo();
        worked = true;
    }
    return worked;
}

void NetConnection::close()
{
    if (m_statusGuard)
        return;
    m_uri.clear();
    // The calls made so far still go; their replies still come.
    if (m_gateway) {
        // The packet must be taken before the gateway is closed.
        flushRemoting();
        m_gateway->close();
    }
    reportClosed();
    // The close has just been announced, so service() must not report the end again.
    m_endReported = true;
    retireIo();
}

const char* NetConnection::protocolName() const { return m_io ? m_io->protocolName() : nullptr; }

int32_t NetConnection::tunnelMode() const { return m_io ? m_io->tunnelMode() : 0; }

bool NetConnection::usingTls() const { return m_io && m_io->secure(); }

} // namespace coreplayer
