/*
 * Builds AMF request packets and walks the replies to them. Headers and calls are serialised as
 * they are added, so takePacket() only writes the version and counts and joins the stored bytes. A
 * reply is read with one cursor that the read helpers and the owner's value reader move forward in
 * turn. m_outstanding rises in posted() and falls once per reply or failed post, which is what
 * lets finished() turn true after close().
 */
#include "player/net/remoting/RemotingConnection.h"

#include <strings.h>

namespace coreplayer {

namespace {

// Keeps only the low 16 bits, so text lengths are checked against kLongestText before they get
// here.
void putU16(std::vector<uint8_t>& out, size_t value)
{
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

void putU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

void putText(std::vector<uint8_t>& out, const std::string& text)
{
    putU16(out, text.size());
    out.insert(out.end(), text.begin(), text.end());
}

bool readU16(const uint8_t* bytes, size_t length, size_t& at, uint16_t& value)
{
    // Both are unsigned, so the cursor must not be past length or the difference wraps to a huge
    // count.
    if (length - at < 2)
        return false;
    value = uint16_t(bytes[at] << 8 | bytes[at + 1]);
    at += 2;
    return true;
}

bool readText(const uint8_t* bytes, size_t length, size_t& at, std::string& text)
{
    uint16_t size = 0;
    // When the text is cut short the cursor has already passed its two length bytes; callers give
    // up on the reply then.
    if (!readU16(bytes, length, at, size) || length - at < size)
        return false;
    text.assign(reinterpret_cast<const char*>(bytes + at), size);
    at += size;
    return true;
}

// Size of the length stored before each value. Reading skips it, because the owner reports how
// many bytes the value really took.
constexpr size_t kLengthField = 4;

} // namespace

RemotingConnection::RemotingConnection(Owner& owner, std::string url, uint16_t amfVersion)
    : m_owner(owner), m_url(std::move(url)), m_amfVersion(amfVersion)
{
}

void RemotingConnection::setHeader(const std::string& name, bool mustUnderstand, const uint8_t* value,
                                   uint32_t length)
{
    if (m_closing || name.size() > kLongestText)
        return;
    auto found = m_headers.begin();
    while (found != m_headers.end() && strcasecmp(found->name.c_str(), name.c_str()) != 0)
        ++found;
    if (!value || length == 0) {
        if (found != m_headers.end())
            m_headers.erase(found);
        return;
    }
    // The name stays outside the bytes so that later calls can compare it. A 3-byte value that
    // must be understood is stored as 01, 00 00 00 03 and the value, 8 bytes in all.
    Item item{name, {}};
    item.bytes.push_back(mustUnderstand ? 1 : 0);
    putU32(item.bytes, length);
    item.bytes.insert(item.bytes.end(), value, value + length);
    // Replacing in place keeps the header's position in the packet.
    if (found != m_headers.end())
        *found = std::move(item);
    else
        m_headers.push_back(std::move(item));
}

bool RemotingConnection::addCall(const std::string& target, const std::string& responseUri, const uint8_t* value,
                                 uint32_t length)
{
    if (m_closing || target.size() > kLongestText || responseUri.size() > kLongestText ||
        m_bodies.size() >= kMostBodies)
        return false;
    // A body is stored whole, target and URI included; its name field stays empty.
    Item item;
    putText(item.bytes, target);
    putText(item.bytes, responseUri);
    putU32(item.bytes, length);
    item.bytes.insert(item.bytes.end(), value, value + length);
    m_bodies.push_back(std::move(item));
    return true;
}

std::vector<uint8_t> RemotingConnection::takePacket()
{
    std::vector<uint8_t> packet;
    if (m_bodies.empty())
        return packet;
    // With no headers and one call to "a.b" with URI "/1" and a 1-byte value, the packet has 6
    // bytes of version and counts and 5 + 4 + 4 + 1 of body, 20 in all.
    putU16(packet, m_amfVersion);
    putU16(packet, m_headers.size());
    for (const Item& header : m_headers) {
        putText(packet, header.name);
        packet.insert(packet.end(), header.bytes.begin(), header.bytes.end());
    }
    putU16(packet, m_bodies.size());
    for (const Item& body : m_bodies)
        packet.insert(packet.end(), body.bytes.begin(), body.bytes.end());
    // Only the calls are dropped. The headers stay and go out again with the next packet until
    // setHeader() removes them.
    m_bodies.clear();
    return packet;
}

void RemotingConnection::postFailed(bool prohibited)
{
    // Counted down before the owner is asked, so a connection that is closing can finish even when
    // nobody listens any more.
    if (m_outstanding > 0)
        --m_outstanding;
    if (m_owner.remotingLive())
        m_owner.remotingStatus("error", prohibited ? "NetConnection.Call.Prohibited" : "NetConnection.Call.Failed", "");
}

void RemotingConnection::receiveReply(const uint8_t* bytes, size_t length)
{
    if (m_outstanding > 0)
        --m_outstanding;
    if (!m_owner.remotingLive())
        return;
    // Too short to be a packet: a gateway that answers so still answered,
    // and the caller hears that nothing came back it could read.
    if (!bytes || length <= kShortestReply) {
        m_owner.remotingStatus("error", "NetConnection.Call.BadVersion", "");
        return;
    }
    size_t at = 0;
    uint16_t version = 0;
    // The length test above guarantees the version and the header count, so neither read can fail
    // here.
    readU16(bytes, length, at, version);
    // A reply with a lower version than the request's is accepted.
    if (version > m_amfVersion) {
        m_owner.remotingStatus("error", "NetConnection.Call.BadVersion", "");
        return;
    }
    std::vector<int32_t> answered;
    uint16_t headers = 0;
    readU16(bytes, length, at, headers);
    for (uint16_t read = 0; read < headers && at < length; ++read) {
        // Bodies start where the headers end, so a header that cannot be read leaves them
        // unreachable.
        if (!readHeader(bytes, length, at, answered))
            return;
    }
    uint16_t bodies = 0;
    if (!readU16(bytes, length, at, bodies))
        return;
    for (uint16_t read = 0; read < bodies && at < length; ++read) {
        // A bad body stops the reading, but calls answered before it are still reported below.
        if (!readBody(bytes, length, at, answered))
            break;
    }
    // Reported after the last body is read, so no responder is released through this call while
    // values are still being dispatched.
    for (int32_t id : answered)
        m_owner.remotingAnswered(id);
}

// A header whose bytes end early ends the reply silently; one the client
// must understand and has no method for ends it with a status.
bool RemotingConnection::readHeader(const uint8_t* bytes, size_t length, size_t& at, std::vector<int32_t>& answered)
{
    std::string name;
    // Besides the name, a header needs its flag byte and 4 length bytes before its value.
    if (!readText(bytes, length, at, name) || length - at < 1 + kLengthField)
        return false;
    const bool mustUnderstand = bytes[at] != 0;
    at += 1 + kLengthField;
    bool ran = false;
    const int64_t took = m_owner.remotingMessage(bytes + at, length - at, name, false, ran, answered);
    if (took < 0)
        return false;
    at += size_t(took);
    // The value has been read by now; ran tells whether the owner found a method for it.
    if (mustUnderstand && !ran) {
        m_owner.remotingStatus("error", "Client.Header.MustUnderstand", name);
        return false;
    }
    return true;
}

bool RemotingConnection::readBody(const uint8_t* bytes, size_t length, size_t& at, std::vector<int32_t>& answered)
{
    std::string target;
    std::string responseUri;
    bool ran = false;
    // Stays -1 when the target, the URI or the length field is cut short, so these end in the same
    // status as a value that runs out of bytes.
    int64_t took = -1;
    if (readText(bytes, length, at, target) && readText(bytes, length, at, responseUri) &&
        length - at >= kLengthField) {
        at += kLengthField;
        took = m_owner.remotingMessage(bytes + at, length - at, target, true, ran, answered);
    }
    if (took < 0) {
        m_owner.remotingStatus("error", "Client.Data.UnderFlow", "");
        return false;
    }
    at += size_t(took);
    return true;
}

} // namespace coreplayer
