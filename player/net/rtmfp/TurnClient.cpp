#include "player/net/rtmfp/TurnClient.h"

#include <netinet/in.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "player/net/rtmfp/CryptoAdapter.h"
#include "player/net/rtmfp/LibraryInternals.h"
#include "player/net/rtmfp/RtmfpInstance.h"
#include "player/net/rtmfp/base/Timer.h"

namespace coreplayer::rtmfp {

namespace {

constexpr uint8_t kWireIPv4 = 1;
constexpr uint8_t kWireIPv6 = 2;
constexpr uint8_t kUdpTransport = 17;

void put16(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value >> 8);
    at[1] = uint8_t(value);
}

void put32(uint8_t* at, uint32_t value)
{
    put16(at, value >> 16);
    put16(at + 2, value);
}

uint32_t get16(const uint8_t* at) { return uint32_t(at[0]) << 8 | at[1]; }

uint32_t get32(const uint8_t* at) { return get16(at) << 16 | get16(at + 2); }

uint32_t padded(uint32_t length) { return (length + 3) & ~3u; }

// What an attribute of an XOR address holds: the family byte's address
// length, 0 for a family the client does not know.
uint32_t wireAddressLength(uint8_t family)
{
    return family == kWireIPv4 ? 4 : family == kWireIPv6 ? 16 : 0;
}

// The cookie and the transaction id, the mask of XOR addresses.
void xorMask(const uint8_t* header, uint8_t mask[16]) { std::memcpy(mask, header + 4, 16); }

// An XOR address value into a system socket address; false when the value
// is not of the family's length.
bool readXorAddress(const uint8_t* value, uint32_t length, const uint8_t* header, sockaddr_storage* out)
{
    if (length < 4)
        return false;
    const uint32_t addressLength = wireAddressLength(value[1]);
    if (!addressLength || length < 4 + addressLength)
        return false;
    uint8_t mask[16];
    xorMask(header, mask);
    const uint16_t port = uint16_t(get16(value + 2) ^ (TurnClient::kMagicCookie >> 16));
    std::memset(out, 0, sizeof *out);
    if (addressLength == 4) {
        auto* in = reinterpret_cast<sockaddr_in*>(out);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        auto* bytes = reinterpret_cast<uint8_t*>(&in->sin_addr);
        for (uint32_t i = 0; i < 4; ++i)
            bytes[i] = value[4 + i] ^ mask[i];
    } else {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(out);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        for (uint32_t i = 0; i < 16; ++i)
            in6->sin6_addr.s6_addr[i] = value[4 + i] ^ mask[i];
    }
    return true;
}

// The address bytes and port of a system socket address; false for a
// family other than IPv4 and IPv6.
bool addressParts(const sockaddr* address, uint8_t* wireFamily, const uint8_t** bytes, uint16_t* port)
{
    if (!address)
        return false;
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        *wireFamily = kWireIPv4;
        *bytes = reinterpret_cast<const uint8_t*>(&in->sin_addr);
        *port = ntohs(in->sin_port);
        return true;
    }
    if (address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        *wireFamily = kWireIPv6;
        *bytes = in6->sin6_addr.s6_addr;
        *port = ntohs(in6->sin6_port);
        return true;
    }
    return false;
}

// One peer whose traffic the server was asked to let through.
class Permission : public RefObject {
public:
    uint8_t family = 0;
    uint8_t address[16] = {};
    uint32_t askedAt = 0;

    bool matches(uint8_t wireFamily, const uint8_t* bytes) const
    {
        return family == wireFamily && std::memcmp(address, bytes, wireAddressLength(family)) == 0;
    }
};

} // namespace

void TurnClientCallbacks::datagramArrived(TurnClient* client, uintptr_t, const uint8_t* bytes, uint32_t length,
                                          const sockaddr* source, socklen_t sourceLength, int32_t interfaceHandle,
                                          uintptr_t)
{
    client->instance()->receivePacket(bytes, length, source, sourceLength, interfaceHandle);
}

// What one received message says, read in one pass over its attributes.
struct TurnClient::Parsed {
    bool hasLifetime = false;
    uint32_t lifetime = 0;
    bool hasPeer = false;
    sockaddr_storage peer{};
    bool hasRelayed = false;
    sockaddr_storage relayed{};
    const uint8_t* data = nullptr;
    uint32_t dataLength = 0;
    bool hasData = false;
    int32_t errorCode = -1;

    // False for a malformed message: an attribute that runs past the
    // message, or an address of a family the client does not know.
    bool read(const uint8_t* message, uint32_t bodyLength)
    {
        const uint8_t* at = message + kHeaderLength;
        const uint8_t* end = at + bodyLength;
        while (end - at >= 4) {
            const uint32_t type = get16(at);
            const uint32_t length = get16(at + 2);
            const uint8_t* value = at + 4;
            if (uint32_t(end - value) < length)
                return false;
            switch (type) {
            case kLifetime:
                if (length >= 4) {
                    hasLifetime = true;
                    lifetime = get32(value);
                }
                break;
            case kXorPeerAddress:
                if (!readXorAddress(value, length, message, &peer))
                    return false;
                hasPeer = true;
                break;
            case kXorRelayedAddress:
                if (!readXorAddress(value, length, message, &relayed))
                    return false;
                hasRelayed = true;
                break;
            case kData:
                data = value;
                dataLength = length;
                hasData = true;
                break;
            case kErrorCode:
                if (length >= 4)
                    errorCode = int32_t((value[2] & 7) * 100 + value[3]);
                break;
            default:
                break;
            }
            const uint32_t step = padded(length);
            if (uint32_t(end - value) < step)
                break;
            at = value + step;
        }
        return true;
    }
};

TurnClient::TurnClient(RtmfpInstance* instance, TurnClientCallbacks* callbacks, uintptr_t userData)
    : m_instance(instance), m_callbacks(callbacks), m_userData(userData), m_permissions(&retainIfSet, &releaseSlotValue)
{
    if (!instance || !callbacks) {
        std::fprintf(stderr, "error: the relay client needs an instance and its host\n");
        std::abort();
    }
    m_instance->retain();
    uint8_t counter[8] = {};
    if (!m_instance->crypto()->randomBytes(counter, sizeof counter)) {
        std::fprintf(stderr, "error: the relay client cannot draw its transaction counter\n");
        std::abort();
    }
    for (uint8_t byte : counter)
        m_transaction = m_transaction << 8 | byte;
    m_message = new ByteBuffer;
}

TurnClient::~TurnClient()
{
    cancelTimers();
    drop(m_server);
    drop(m_relayed);
    drop(m_software);
    drop(m_message);
    m_instance->release();
}

bool TurnClient::setSoftware(const char* text)
{
    drop(m_software);
    if (!text)
        return true;
    const size_t length = std::strlen(text);
    if (length > kMaxSoftwareLength)
        return false;
    m_software = copyOf(reinterpret_cast<const uint8_t*>(text), uint32_t(length));
    return m_software != nullptr;
}

void TurnClient::cancelTimers()
{
    for (Timer** slot : {&m_requestTimer, &m_responseTimer}) {
        if (Timer* timer = *slot) {
            *slot = nullptr;
            timer->cancel();
        }
    }
}

void TurnClient::reset()
{
    cancelTimers();
    drop(m_relayed);
    m_permissions.clear();
    if (isAllocated()) {
        // Lifetime 0 gives the relay back at once rather than at its end.
        beginMessage(kRefreshRequest);
        const uint8_t lifetime[4] = {};
        if (appendAttribute(kLifetime, lifetime, 4))
            sendMessage();
    }
    m_flags &= uint8_t(~kAllocated);
}

bool TurnClient::start(const sockaddr* server, int32_t family)
{
    if (isClosed() || (family != SocketAddress::kFamilyIPv4 && family != SocketAddress::kFamilyIPv6))
        return false;
    reset();
    drop(m_server);
    if (!server)
        return true;
    auto* address = new SocketAddress;
    if (!address->setFromSockaddr(server)) {
        address->release();
        return false;
    }
    m_server = address;
    m_family = family;
    m_requestTimer = m_instance->addTimer(0, kRequestPeriod, &TurnClient::onRequestTimer, this, false);
    return m_requestTimer != nullptr;
}

void TurnClient::close()
{
    reset();
    m_flags |= kClosed;
}

void TurnClient::onRequestTimer(Timer*, uint32_t, RefObject* context)
{
    static_cast<TurnClient*>(context)->sendRequest();
}

void TurnClient::onResponseTimer(Timer*, uint32_t, RefObject* context)
{
    auto* client = static_cast<TurnClient*>(context);
    // The timer is gone once it fired; reset must not cancel it again, and
    // a relay that never answered is not told to let go.
    client->m_responseTimer = nullptr;
    client->m_flags &= uint8_t(~kAllocated);
    client->reset();
    drop(client->m_server);
    client->m_callbacks->allocationFailed(client, client->m_userData);
}

void TurnClient::sendRequest()
{
    if (!m_responseTimer)
        m_responseTimer = m_instance->addTimer(kResponseTimeout, 0, &TurnClient::onResponseTimer, this, false);
    if (isAllocated()) {
        beginMessage(kRefreshRequest);
    } else {
        beginMessage(kAllocateRequest);
        const uint8_t transport[4] = {kUdpTransport, 0, 0, 0};
        appendAttribute(kRequestedTransport, transport, 4);
        if (m_family == SocketAddress::kFamilyIPv6) {
            const uint8_t family[4] = {kWireIPv6, 0, 0, 0};
            appendAttribute(kRequestedAddressFamily, family, 4);
        }
        if (m_software)
            appendAttribute(kSoftware, m_software->data(), m_software->length());
    }
    sendMessage();
}

void TurnClient::beginMessage(uint16_t type)
{
    m_message->setLength(kHeaderLength);
    uint8_t* header = m_message->data();
    put16(header, type);
    put16(header + 2, 0);
    put32(header + 4, kMagicCookie);
    put32(header + 8, uint32_t(m_transaction >> 32));
    put32(header + 12, uint32_t(m_transaction >> 32));
    put32(header + 16, uint32_t(m_transaction));
    ++m_transaction;
}

bool TurnClient::appendAttribute(uint16_t type, const uint8_t* value, uint32_t length)
{
    const uint32_t start = m_message->length();
    if (start - kHeaderLength + 4 + padded(length) > kMaxMessageLength)
        return false;
    if (!m_message->extendBy(4 + padded(length)))
        return false;
    uint8_t* at = m_message->data() + start;
    put16(at, type);
    put16(at + 2, length);
    if (length)
        std::memcpy(at + 4, value, length);
    std::memset(at + 4 + length, 0, padded(length) - length);
    return true;
}

bool TurnClient::appendXorAddress(uint16_t type, const sockaddr* address)
{
    uint8_t family = 0;
    const uint8_t* bytes = nullptr;
    uint16_t port = 0;
    if (!addressParts(address, &family, &bytes, &port))
        return false;
    uint8_t mask[16];
    xorMask(m_message->data(), mask);
    uint8_t value[20] = {0, family};
    put16(value + 2, port ^ (kMagicCookie >> 16));
    const uint32_t length = wireAddressLength(family);
    for (uint32_t i = 0; i < length; ++i)
        value[4 + i] = bytes[i] ^ mask[i];
    return appendAttribute(type, value, 4 + length);
}

void TurnClient::sendMessage()
{
    put16(m_message->data() + 2, m_message->length() - kHeaderLength);
    sockaddr_storage server{};
    socklen_t length = sizeof server;
    if (!m_server || !m_server->copySockaddr(reinterpret_cast<sockaddr*>(&server), &length))
        return;
    m_callbacks->sendToServer(this, m_userData, m_message->data(), m_message->length(),
                              reinterpret_cast<const sockaddr*>(&server), length);
}

void TurnClient::permit(const sockaddr* peer)
{
    uint8_t family = 0;
    const uint8_t* bytes = nullptr;
    uint16_t port = 0;
    if (!addressParts(peer, &family, &bytes, &port))
        return;
    const uint32_t now = m_instance->now();
    Permission* found = nullptr;
    // Peers not asked for within a permission's life have lost it on the
    // server anyway; they are forgotten here as well.
    for (int32_t handle = m_permissions.next(0); handle > 0;) {
        const int32_t next = m_permissions.next(handle);
        auto* permission = static_cast<Permission*>(m_permissions.valueAt(handle));
        if (permission->matches(family, bytes))
            found = permission;
        else if (now - permission->askedAt >= kPermissionLifetime)
            m_permissions.remove(handle);
        handle = next;
    }
    if (found && now - found->askedAt < kPermissionRefresh)
        return;
    if (!found) {
        found = new Permission;
        found->family = family;
        std::memcpy(found->address, bytes, wireAddressLength(family));
        const bool listed = m_permissions.append(found) > 0;
        found->release();
        if (!listed)
            return;
    }
    found->askedAt = now;
    beginMessage(kCreatePermissionRequest);
    if (appendXorAddress(kXorPeerAddress, peer))
        sendMessage();
}

bool TurnClient::send(const uint8_t* bytes, uint32_t length, const sockaddr* peer)
{
    uint8_t family = 0;
    const uint8_t* address = nullptr;
    uint16_t port = 0;
    if (!isAllocated() || length > kMaxMessageLength || !addressParts(peer, &family, &address, &port))
        return false;
    // The whole indication must fit the 16-bit length of its header.
    const uint32_t peerAttribute = 4 + 4 + wireAddressLength(family);
    if (peerAttribute + 4 + padded(length) > kMaxMessageLength)
        return false;
    permit(peer);
    beginMessage(kSendIndication);
    if (!appendXorAddress(kXorPeerAddress, peer) || !appendAttribute(kData, bytes, length))
        return false;
    sendMessage();
    return true;
}

bool TurnClient::relayedAddress(sockaddr* buffer, socklen_t* length) const
{
    return isAllocated() && m_relayed && buffer && length && m_relayed->copySockaddr(buffer, length);
}

bool TurnClient::fromServer(const sockaddr* source) const
{
    SocketAddress address;
    return m_server && source && address.setFromSockaddr(source) && address.equals(m_server);
}

void TurnClient::receive(const uint8_t* bytes, uint32_t length, const sockaddr* source, socklen_t sourceLength,
                         int32_t interfaceHandle, uintptr_t extra)
{
    const bool stun = bytes && length >= kHeaderLength && bytes[0] <= 63 && get16(bytes + 2) % 4 == 0 &&
                      get32(bytes + 4) == kMagicCookie;
    if (!stun) {
        m_callbacks->datagramArrived(this, m_userData, bytes, length, source, sourceLength, interfaceHandle, extra);
        return;
    }
    // A host may let the client go from one of its callbacks.
    retain();
    receiveFromServer(bytes, length, source, interfaceHandle, extra);
    release();
}

void TurnClient::receiveFromServer(const uint8_t* bytes, uint32_t length, const sockaddr* source,
                                   int32_t interfaceHandle, uintptr_t extra)
{
    const uint32_t bodyLength = get16(bytes + 2);
    // Only the server speaks for the relay: anyone else who reaches the
    // socket could otherwise forge an allocation or another peer's data.
    if (isClosed() || !m_requestTimer || kHeaderLength + bodyLength > length || !fromServer(source))
        return;
    Parsed parsed;
    if (!parsed.read(bytes, bodyLength))
        return;
    const uint32_t type = get16(bytes);
    if (parsed.errorCode >= 0) {
        std::fprintf(stderr, "warning: the relay server answered request 0x%04x with error %d\n",
                     unsigned(type & 0x3EEF), parsed.errorCode);
        return;
    }
    switch (type) {
    case kDataIndication:
        if (parsed.hasPeer && parsed.hasData) {
            const auto* peer = reinterpret_cast<const sockaddr*>(&parsed.peer);
            const socklen_t peerLength =
                peer->sa_family == AF_INET ? socklen_t(sizeof(sockaddr_in)) : socklen_t(sizeof(sockaddr_in6));
            m_callbacks->datagramArrived(this, m_userData, parsed.data, parsed.dataLength, peer, peerLength,
                                         interfaceHandle, extra);
        }
        return;
    case kAllocateSuccess:
        if (!isAllocated()) {
            auto* relayed = new SocketAddress;
            if (parsed.hasRelayed && relayed->setFromSockaddr(reinterpret_cast<const sockaddr*>(&parsed.relayed))) {
                drop(m_relayed);
                m_relayed = relayed;
            } else {
                relayed->release();
            }
            m_flags |= kAllocated;
            if (Timer* timer = m_responseTimer) {
                m_responseTimer = nullptr;
                timer->cancel();
            }
            m_callbacks->allocated(this, m_userData);
        }
        [[fallthrough]];
    case kRefreshSuccess:
        if (isAllocated() && m_requestTimer) {
            const uint32_t seconds = parsed.hasLifetime ? (parsed.lifetime < kLifetimeCap ? parsed.lifetime
                                                                                          : kLifetimeCap)
                                                        : 0;
            m_requestTimer->rescheduleIn(seconds * 7 / 8 * 1000 + 1000);
            if (Timer* timer = m_responseTimer) {
                m_responseTimer = nullptr;
                timer->cancel();
            }
        }
        return;
    default:
        return;
    }
}

} // namespace coreplayer::rtmfp
