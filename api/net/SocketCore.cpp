/*
 * Carries one connection attempt from the host and policy checks to an open stream and on to its
 * end. connect asks for a decision, and the answer arrives through policyAnswered and
 * onPolicyResult, which open the connection. From then on notifications pass through deliverable
 * to the owner, and arrived bytes wait in m_input for the script's reads. close is the common end:
 * it cuts the connection, then tells the owner, which may delete the core, so no member may be
 * touched after it or after an owner call that closes.
 */
#include "api/net/SocketCore.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "api/net/SocketObject.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/player/BufferedConnection.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerAsyncTaskList.h"
#include "player/net/IPAddress.h"
#include "player/net/security/SecurityContext.h"

namespace coreplayer::api {

namespace {

// What the policy check carries back: the connection's task, which tells
// whether the core is still there, and the host and port to connect to.
struct SocketCheck final : PolicyCheckRequest::Payload {
    // A plain pointer that does not keep the core alive; policyAnswered follows it only after
    // taskId has led to a live task.
    SocketCore* core = nullptr;
    uint64_t taskId = 0;
    std::string host;
    int32_t port = 0;
};

// An address literal in its canonical text, anything else as given.
std::string canonicalHost(const char* host)
{
    // Both parse modes are tried before the text is taken for a name, so different spellings of
    // one address give the same policy URL.
    IPAddress address;
    if (!parseAddressLiteral(address, host, false) && !parseAddressLiteral(address, host, true))
        return host;
    const ZephylString text = formatAddressLiteral(address);
    return text.text() ? text.text() : host;
}

const char* textOr(const ZephylString& text, const char* fallback) { return text.text() ? text.text() : fallback; }

} // namespace

// Without a component factory the connection stays null, and connect then returns without doing
// anything.
SocketCore::SocketCore(SocketObject* owner, CorePlayer& player, int acceptedFd) : m_player(player), m_owner(owner)
{
    m_connection = makeConnection(player, acceptedFd);
}

SocketCore::SocketCore(SocketObject* owner, CorePlayer& player, WithoutConnection) : m_player(player), m_owner(owner)
{
}

// The owner is cleared first so that close does not call detachCore on an owner that is just
// deleting this core. After an earlier close both pointers are null and the second one does
// nothing.
SocketCore::~SocketCore()
{
    m_owner = nullptr;
    close();
}

BufferedConnection* SocketCore::makeConnection(CorePlayer& player, int acceptedFd)
{
    ComponentFactory* factory = player.componentFactory();
    return factory ? factory->createSocketConnection(player, *this, acceptedFd) : nullptr;
}

bool SocketCore::openConnection(const char* host, int32_t port)
{
    // Set before the connect starts, because onConnectResult decides by the kind whether a failure
    // is tried again.
    setAttemptKind(kAttemptPlain);
    return m_connection->connect(host, port);
}

bool SocketCore::connected() const
{
    return m_connection && m_connection->mode() == BufferedConnection::kOpen;
}

void SocketCore::connect(const char* host, int32_t port, bool)
{
    if (!m_connection || m_connection->cancelled() || !m_owner)
        return;
    // The policy URL takes the canonical host, while the text for display keeps the host as the
    // script wrote it: host "media" and port 843 show as "media:843".
    const std::string policyUrl = std::string(policyScheme()) + "://" + canonicalHost(host) + ":" + std::to_string(port);
    const std::string display = std::string(host) + ":" + std::to_string(port);
    const SecurityContext* context = m_owner->securityContext();
    const char* contextUrl = context ? textOr(context->url().url(), "") : "";
    const char* rootUrl = context ? textOr(context->rootUrlRecord().url(), "") : "";
    PolicyCheckRequest* request = PolicyCheckRequest::create(
        &m_player, context, &SocketCore::policyAnswered, contextUrl, policyUrl.c_str(), rootUrl, display.c_str(),
        PolicyCheckRequest::flags(PolicyCheckRequest::kModeExactDomains, true, false));
    auto* check = new SocketCheck();
    check->core = this;
    // The connection's id stands for the life of this core: close cancels the connection, so a
    // late answer finds a cancelled task or none.
    check->taskId = m_connection->id();
    check->host = host;
    check->port = port;
    request->setPayload(check);
    // A host outside the list never reaches the policy check; the request then serves only to
    // supply the two URLs of the refusal.
    if (!hostListAllows(host))
        return refuseByHostList(request);
    m_player.authorizeStreamRequest(request);
}

// The administrator's "EnableSocketsTo" hosts, when there are any.
bool SocketCore::hostListAllows(const char* host) const
{
    const std::vector<std::string>& hosts = m_player.globals()->settings.socketHosts;
    // An empty list allows every host. Otherwise the whole name must match, without regard to
    // case: an entry "Media" allows "media" but not "media2".
    return hosts.empty() || std::any_of(hosts.begin(), hosts.end(),
                                        [host](const std::string& listed) { return strcasecmp(listed.c_str(), host) == 0; });
}

void SocketCore::refuseByHostList(PolicyCheckRequest* request)
{
    // Both texts are copied before the request that supplies them is released.
    const std::string movieUrl = textOr(request->requesterUrl(), "");
    const std::string display = textOr(request->displayUrl(), "");
    request->release();
    // close hands this mark to the owner. It is cleared because the refusal is told by its own
    // security error event.
    m_failureRecorded = false;
    // Kept in a local, since close clears m_owner and may delete the core.
    SocketObject* owner = m_owner;
    close();
    if (owner)
        owner->onHostRefused(movieUrl.c_str(), display.c_str());
}

void SocketCore::policyAnswered(PolicyCheckRequest& request, bool allowed)
{
    auto* check = static_cast<SocketCheck*>(request.payload());
    PlayerAsyncTask* task = request.player()->globals()->asyncTasks().find(check->taskId);
    if (!task || task->cancelled())
        return;
    check->core->onPolicyResult(allowed, check->host, check->port);
}

void SocketCore::onPolicyResult(bool allowed, const std::string& host, int32_t port)
{
    if (!m_connection || m_connection->cancelled())
        return;
    // A refusal has been reported by the check; the script's time-out tells
    // the rest.
    if (!allowed) {
        // The connection is left as it is; didFailureOccur reads this mark when the script asks.
        m_failureRecorded = true;
        return;
    }
    // A failed open may already have released or cancelled the connection, so both are looked at
    // again before the error is reported.
    if (!openConnection(host.c_str(), port) && m_connection && !m_connection->cancelled() && m_owner)
        m_owner->onIOError();
}

void SocketCore::close()
{
    // Both pointers are cleared before the calls that use them, so a notification or a second
    // close that comes in meanwhile finds nothing left to do.
    BufferedConnection* connection = m_connection;
    m_connection = nullptr;
    if (connection) {
        connection->closeSocket();
        if (!connection->cancelled())
            connection->cancel();
    }
    SocketObject* owner = m_owner;
    m_owner = nullptr;
    // May delete the core: nothing of it is touched afterwards.
    if (owner)
        owner->detachCore(this, m_failureRecorded);
}

bool SocketCore::deliverable() const
{
    return m_owner && !m_player.stopping();
}

void SocketCore::onConnectResult(bool failed)
{
    if (!deliverable())
        return;
    if (failed && m_attemptKind == 2) {
        // The host is copied because connectToHost closes this core, and the requested host goes
        // with its connection.
        const std::string host = m_connection ? m_connection->requestedHost() : "";
        const int32_t port = m_connection ? m_connection->requestedPort() : 0;
        return m_owner->connectToHost(host.c_str(), port, true);
    }
    if (failed)
        return m_owner->onIOError();
    // The script has asked about failure while the attempt was still under way. A connect that
    // succeeds after that counts as failed and is closed, and no "connect" event is sent.
    if (m_failureCheckRequested) {
        m_failureRecorded = true;
        return close();
    }
    m_owner->onConnect();
}

// Input past the cap is not kept: the connection closes with "ioError",
// so that a peer that sends without end cannot grow the player's memory
// without bound.
void SocketCore::onIncomingData(int32_t kind, const uint8_t* data, int32_t length)
{
    if (!deliverable())
        return;
    if (kind != BufferedConnection::kData || length < 0)
        return m_owner->onIOError();
    // The sum is made in 64 bits so that it cannot wrap. Reaching the cap exactly is allowed: with
    // a cap of 100 and 90 bytes unread, 10 more are kept and 11 end the connection. Bytes already
    // read no longer count.
    if (m_input.available() + uint64_t(length) > m_owner->inputCapBytes() || !m_input.write(data, uint32_t(length)))
        return m_owner->onIOError();
    m_owner->onSocketData(uint32_t(length));
}

void SocketCore::onClosed()
{
    if (deliverable())
        m_owner->onClose();
}

void SocketCore::onOutputProgress(uint32_t bytesLeft, uint32_t bytesSent)
{
    if (deliverable())
        m_owner->onOutputProgress(bytesLeft, bytesSent);
}

razuvez::Toplevel* SocketCore::streamToplevel() const
{
    return m_owner ? m_owner->toplevel() : nullptr;
}

uint32_t SocketCore::available()
{
    return uint32_t(std::min<uint64_t>(m_input.available(), UINT32_MAX));
}

void SocketCore::read(void* destination, uint32_t count)
{
    // Checked before anything is taken, so a read that asks for too much leaves the waiting bytes
    // in place.
    if (m_input.available() < count)
        throwEOFError();
    m_input.read(static_cast<uint8_t*>(destination), count, false);
}

void SocketCore::write(const void* source, uint32_t count)
{
    // Without a connection the bytes are dropped and no error is raised.
    if (m_connection)
        m_connection->writeBytes(static_cast<const uint8_t*>(source), count);
}

} // namespace coreplayer::api
