/*
 * Keeps a remote shared object's variables in step with the server over one connection at a time.
 * A local change is marked kChanged, becomes kSent when a change request carries it, and loses its
 * mark when the server reports success. Until an answer comes, m_awaitingAcknowledgement holds
 * back further change requests. connect has to come first, and the server's events count only once
 * it has confirmed the use of the object. disconnect turns unanswered changes back into changes to
 * send.
 */
#include <cmath>

#include "player/core/util/CStrings.h"
#include "player/net/UrlResolution.h"
#include "player/storage/shared/SharedObjectConnection.h"
#include "player/storage/shared/SharedObjectCore.h"
#include "player/storage/shared/SharedObjectMessage.h"
#include "player/storage/shared/SharedObjectNames.h"

namespace coreplayer {

namespace {

// Only these two of the object's flags mean anything to the server.
constexpr uint16_t kServerFlags = SharedObjectCore::kPersistedOnServer | SharedObjectCore::kSecure;

} // namespace

void SharedObjectCore::openRemote(const std::string& remoteUri, const std::string& rootUrl)
{
    m_remoteUri = remoteUri;
    m_rootUrl = rootUrl;
}

uint8_t SharedObjectCore::changeFlag(const std::string& name) const
{
    for (const auto& entry : m_changeFlags) {
        if (entry.first == name)
            return entry.second;
    }
    return 0;
}

void SharedObjectCore::setChangeFlag(const std::string& name, uint8_t flag)
{
    for (auto it = m_changeFlags.begin(); it != m_changeFlags.end(); ++it) {
        if (it->first != name)
            continue;
        // Zero removes the entry, so a listed name has a flag that is not zero. The loop ends
        // right after, as erasing makes the iterator invalid.
        if (flag)
            it->second = flag;
        else
            m_changeFlags.erase(it);
        return;
    }
    if (flag)
        m_changeFlags.emplace_back(name, flag);
}

void SharedObjectCore::noteDataChanged(const std::string& name)
{
    // Adding the bit keeps kSent: 2 becomes 3, and the success of the older value then does not
    // drop the newer change.
    setChangeFlag(name, changeFlag(name) | kChanged);
    m_dirty = true;
    if (!isLocal())
        m_remoteChangesPending = true;
}

void SharedObjectCore::restoreChangeFlag(const std::string& name, uint8_t flagByte)
{
    if (isLocal())
        return;
    if (flagByte == kChanged) {
        setChangeFlag(name, changeFlag(name) | kChanged);
        m_remoteChangesPending = true;
    } else {
        setChangeFlag(name, 0);
    }
}

std::string SharedObjectCore::resolvedUri(const std::string& uri) const
{
    const UrlResolution root = UrlResolution::fromString(m_rootUrl.c_str(), nullptr);
    const UrlResolution resolved = UrlResolution::fromString(uri.c_str(), &root, true);
    const char* text = resolved.url().text();
    return text ? text : "";
}

bool SharedObjectCore::beginMessage(SharedObjectMessageWriter& writer, bool& amf3) const
{
    amf3 = m_connection->objectEncoding() >= 3;
    SharedObjectMessageHeader header;
    header.name = m_name;
    header.version = m_version;
    header.flags = m_flags & kServerFlags;
    header.serverWord = m_serverWord;
    return writer.begin(amf3, header);
}

void SharedObjectCore::sendMessage(const SharedObjectMessageWriter& writer, bool amf3)
{
    const uint8_t type = amf3 ? SharedObjectConnection::kAmf3Message : SharedObjectConnection::kAmf0Message;
    m_connection->send(type, writer.bytes(), clockMilliseconds());
}

bool SharedObjectCore::connect(SharedObjectConnection& connection, const std::optional<std::string>& parameters)
{
    if (isLocal())
        return false;
    // The check comes before the old connection is dropped, so a mismatch leaves the object
    // connected as it was. An object without a remote URI skips it.
    if (!m_remoteUri.empty() &&
        !equalsNoCase(resolvedUri(m_remoteUri).c_str(), resolvedUri(stripStreamingPrefix(connection.uri())).c_str())) {
        reportStatus("SharedObject.UriMismatch", "error");
        return false;
    }
    // One connection at a time: the one before never reaches this object again.
    if (m_connection)
        disconnect();
    m_connection = &connection;
    // Registered before the first message goes out, so that an answer finds the object.
    connection.registerObject(*this);
    SharedObjectMessageWriter writer;
    SharedObjectMessageHeader header;
    const bool amf3 = connection.objectEncoding() >= 3;
    // Only this message carries the parameters: name a with parameters b=1 goes out as a?b=1,
    // while later ones made by beginMessage use the bare name.
    header.name = parameters ? m_name + "?" + *parameters : m_name;
    header.version = m_version;
    header.flags = m_flags & kServerFlags;
    header.serverWord = m_serverWord;
    if (!writer.begin(amf3, header)) {
        disconnect();
        return false;
    }
    writer.addEvent(SharedObjectEvent::kUse);
    sendMessage(writer, amf3);
    // Until the server confirms the use, handleSyncEvents passes over its other events and
    // sendPendingChanges sends nothing.
    m_awaitingAcknowledgement = true;
    m_initialSyncPending = true;
    return true;
}

void SharedObjectCore::writeChangeRequests(SharedObjectMessageWriter& writer, bool amf3)
{
    for (auto& entry : m_changeFlags) {
        if ((entry.second & kChanged) == 0)
            continue;
        std::string value;
        // A name or value the message cannot carry stays marked; it is
        // never sent, as a file would not keep it either.
        if (entry.first.size() > 0xFFFF || !writeChangeValue(entry.first, amf3, value))
            continue;
        writer.beginEvent(SharedObjectEvent::kChangeRequest);
        writer.writeText(entry.first);
        writer.writeBytes(value);
        writer.endEvent();
        // Assigned, not added: 3 becomes 2, because the value just written is the newest.
        entry.second = kSent;
    }
}

void SharedObjectCore::sendPendingChanges(bool force)
{
    // The pending flag stays set when this returns for a missing connection or an awaited
    // acknowledgement, so a later call sends the changes.
    if (!m_remoteChangesPending || !m_connection || m_awaitingAcknowledgement)
        return;
    if (!force) {
        if (std::isinf(m_sendInterval))
            return;
        const double now = clockMilliseconds();
        // With the last send at 1000 and an interval of 100, a call at 1050 waits and one at 1100
        // sends. A forced send does not move the last send time.
        if (m_lastSendTime + m_sendInterval > now)
            return;
        m_lastSendTime = now;
    }
    SharedObjectMessageWriter writer;
    bool amf3 = false;
    if (!beginMessage(writer, amf3))
        return;
    writeChangeRequests(writer, amf3);
    // Cleared even if a variable could not be written; it is tried again when something else sets
    // the flag.
    m_remoteChangesPending = false;
    // Without a request there is no answer to wait for, and setting the awaiting flag would block
    // later sends.
    if (!writer.hasEvents())
        return;
    sendMessage(writer, amf3);
    m_awaitingAcknowledgement = true;
}

void SharedObjectCore::sendHandlerCall(const std::string& arguments)
{
    if (!m_connection || m_closeDeferred)
        return;
    SharedObjectMessageWriter writer;
    bool amf3 = false;
    if (!beginMessage(writer, amf3))
        return;
    writer.beginEvent(SharedObjectEvent::kSend);
    writer.writeBytes(arguments);
    writer.endEvent();
    sendMessage(writer, amf3);
}

void SharedObjectCore::receive(const SharedObjectMessageHeader& header, uint8_t messageType,
    SharedObjectMessageReader& reader, const std::string& bytes)
{
    // Kept before the events run, because messages sent from within them already carry these
    // values in their headers.
    m_version = header.version;
    m_serverWord = header.serverWord;
    handleSyncEvents(messageType, reader, bytes);
}

bool SharedObjectCore::handleChange(uint8_t messageType, const std::string& bytes, size_t start, size_t end,
    bool& sentNamed)
{
    std::string name;
    size_t at = start;
    if (!SharedObjectMessageReader::readText(bytes, at, end, name))
        return false;
    // Read before it is cleared: it tells whether the event answers a sent change and whether a
    // local change was overridden.
    const uint8_t flag = changeFlag(name);
    sentNamed = sentNamed || (flag & kSent) != 0;
    // A local change not yet acknowledged loses against the server's.
    setChangeFlag(name, 0);
    m_dirty = true;
    return applyRemoteChange(name, flag != 0, bytes, at, end, SharedObjectMessageReader::isAmf3Type(messageType));
}

bool SharedObjectCore::handleSuccess(const std::string& bytes, size_t start, size_t end)
{
    bool listed = false;
    std::string name;
    // readText moves the position past each name, and the loop ends when no further name can be
    // read. Flag 2 is settled and removed, 3 goes back to 1, and 0 or 1 stays.
    for (size_t at = start; SharedObjectMessageReader::readText(bytes, at, end, name);) {
        const uint8_t flag = changeFlag(name);
        if (flag == kSent) {
            setChangeFlag(name, 0);
            listed = acknowledgeChange(name) || listed;
        } else if (flag == (kSent | kChanged)) {
            // The newer change still has to go out.
            setChangeFlag(name, kChanged);
            m_remoteChangesPending = true;
        }
    }
    m_dirty = true;
    return listed;
}

bool SharedObjectCore::handleDelete(const std::string& bytes, size_t start, size_t end, bool& sentNamed)
{
    std::string name;
    size_t at = start;
    if (!SharedObjectMessageReader::readText(bytes, at, end, name))
        return false;
    sentNamed = sentNamed || (changeFlag(name) & kSent) != 0;
    m_dirty = true;
    return deleteRemoteVariable(name);
}

void SharedObjectCore::handleStatus(const std::string& bytes, size_t start, size_t end)
{
    std::string code;
    std::string level;
    size_t at = start;
    if (SharedObjectMessageReader::readText(bytes, at, end, code) && SharedObjectMessageReader::readText(bytes, at, end, level))
        reportStatus(code, level);
}

void SharedObjectCore::reportStatus(const std::string& code, const std::string& level)
{
    // The connection is tested after the dispatch, as a listener may have closed it meanwhile.
    if (!dispatchStatus(code, level) && level == "error" && m_connection)
        m_connection->receiveStatus(code, level);
}

void SharedObjectCore::handleSyncEvents(uint8_t messageType, SharedObjectMessageReader& reader, const std::string& bytes)
{
    beginSyncList();
    bool listed = false;
    bool alwaysTell = false;
    bool acknowledged = false;
    SharedObjectEventSpan event;
    while (reader.nextEvent(event)) {
        // The use success opens the way within the same message too: events before it are passed
        // over, those after it are handled.
        if (m_initialSyncPending && event.type != SharedObjectEvent::kUseSuccess)
            continue;
        switch (event.type) {
        case SharedObjectEvent::kChange:
            listed = handleChange(messageType, bytes, event.start, event.end, acknowledged) || listed;
            break;
        case SharedObjectEvent::kSuccess:
            listed = handleSuccess(bytes, event.start, event.end) || listed;
            alwaysTell = alwaysTell || event.start == event.end;
            acknowledged = true;
            break;
        case SharedObjectEvent::kSend: {
            // The old value is restored, not false, so that a nested handler call leaves the outer
            // one marked.
            const bool inCallback = m_inCallback;
            m_inCallback = true;
            callHandler(bytes, event.start, event.end);
            m_inCallback = inCallback;
            break;
        }
        case SharedObjectEvent::kStatus:
            handleStatus(bytes, event.start, event.end);
            acknowledged = true;
            break;
        case SharedObjectEvent::kClear:
            m_dirty = true;
            listed = clearRemoteData() || listed;
            alwaysTell = acknowledged = true;
            break;
        case SharedObjectEvent::kDelete:
            listed = handleDelete(bytes, event.start, event.end, acknowledged) || listed;
            break;
        case SharedObjectEvent::kUseSuccess:
            m_initialSyncPending = false;
            alwaysTell = acknowledged = true;
            break;
        default:
            break;
        }
    }
    const bool tell = listed || alwaysTell;
    if (tell && (m_flags & kPersistedLocally))
        m_dirty = true;
    endSyncList(tell);
    // Cleared after the list is delivered: a send asked for from within endSyncList still waits
    // for a later call.
    if (acknowledged)
        m_awaitingAcknowledgement = false;
}

void SharedObjectCore::disconnect()
{
    if (!m_connection)
        return;
    SharedObjectConnection* connection = m_connection;
    // Cleared before the call out, so that a nested disconnect finds nothing to do.
    m_connection = nullptr;
    connection->forgetObject(*this);
    for (auto& entry : m_changeFlags) {
        if (entry.second & kSent) {
            // Both 2 and 3 become 1: whether the server took the value is unknown, so the current
            // one is sent again.
            entry.second = kChanged;
            m_remoteChangesPending = true;
        }
    }
}

} // namespace coreplayer
