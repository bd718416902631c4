/*
 * Lets script objects listen under names in a memory segment shared with other managers, and
 * carries messages between them. connect and close change the listener list and the segment's
 * names together, while queue just stores a message. The exchange happens in idle, which takes at
 * most one incoming message and, with a segment, posts at most one outgoing one per call. The
 * segment's lock is held for segment work and let go before script runs, because script may call
 * back into this manager. Listeners and senders are held weakly, so each use has to expect that
 * the object is gone.
 */
#include "player/net/local/LocalConnectionManager.h"

#include <strings.h>

#include <algorithm>

#include "player/core/legacy/LegacyCallbacks.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptObjectWeakRoot.h"
#include "player/core/legacy/amf/AmfZeroStream.h"
#include "player/core/player/CorePlayer.h"
#include "player/net/local/LocalConnectionMessage.h"

namespace coreplayer {

namespace {

// The segment's lock for the length of a scope; taken() false when it could not be had.
class SegmentHold {
public:
    // A null lock counts as one that could not be had, so callers need just the one test of
    // taken().
    explicit SegmentHold(LocalSegmentLock* lock) : m_lock(lock), m_taken(lock && lock->lock()) {}
    ~SegmentHold() { release(); }
    SegmentHold(const SegmentHold&) = delete;
    SegmentHold& operator=(const SegmentHold&) = delete;
    bool taken() const { return m_taken; }
    void release()
    {
        if (m_taken)
            m_lock->unlock();
        // Makes a second release harmless: after an early one the destructor does not unlock
        // again.
        m_taken = false;
    }

private:
    LocalSegmentLock* m_lock;
    bool m_taken;
};

} // namespace

LocalConnectionManager::LocalConnectionManager(CorePlayer& player, LocalSegmentSource::Segment segment)
    : m_player(player), m_segment(segment)
{
    if (m_segment.memory && m_segment.lock) {
        m_accessor = std::make_unique<LocalSegmentAccessor>(*m_segment.lock);
        m_accessor->attach(m_segment.memory, m_segment.fresh);
    } else {
        // Half a segment is treated as none. The lock is then null, so the destructor's hold is
        // not taken and the null accessor is not touched.
        m_segment = {};
    }
    m_player.networkHandlers().add(this);
}

LocalConnectionManager::~LocalConnectionManager()
{
    m_player.networkHandlers().remove(this);
    SegmentHold hold(m_segment.lock);
    if (hold.taken()) {
        for (const Listener& listener : m_listeners)
            m_accessor->removeName(listener.name, listener.sandboxType);
    }
}

bool LocalConnectionManager::listens(const ScriptObject& object) const
{
    return std::any_of(m_listeners.begin(), m_listeners.end(),
                       [&object](const Listener& listener) { return listener.object->refersTo(&object); });
}

bool LocalConnectionManager::connect(ScriptObject& object, const std::string& name, int32_t sandboxType)
{
    // An object listens under one name at a time; it has to close before it can connect again.
    if (listens(object) || !hasSegment())
        return false;
    SegmentHold hold(m_segment.lock);
    if (!hold.taken())
        return false;
    // Goes first so that a name whose listener was collected is free to be added again.
    prune();
    if (!m_accessor->addName(name, sandboxType, sandboxType, kListenerVersion))
        return false;
    // Listed only once the segment has accepted the name, so a refused connect leaves nothing to
    // undo.
    m_listeners.push_front({std::make_unique<ScriptObjectWeakRoot>(object), name, sandboxType});
    return true;
}

bool LocalConnectionManager::close(ScriptObject& object)
{
    auto found = std::find_if(m_listeners.begin(), m_listeners.end(),
                              [&object](const Listener& listener) { return listener.object->refersTo(&object); });
    if (found == m_listeners.end())
        return false;
    // Moved out before the erase, which would destroy the name that removeName needs. The object
    // stops listening here even if the lock cannot be had, in which case the answer is false.
    const Listener listener = std::move(*found);
    m_listeners.erase(found);
    SegmentHold hold(m_segment.lock);
    return hold.taken() && m_accessor->removeName(listener.name, listener.sandboxType);
}

int32_t LocalConnectionManager::listenerVersion(const std::string& name, int32_t senderKind)
{
    return hasSegment() ? m_accessor->listenerVersion(name, senderKind) : 0;
}

bool LocalConnectionManager::queue(ScriptObject& sender, std::vector<uint8_t> bytes, int32_t expectedVersion,
                                   int32_t senderSwfVersion, int32_t senderSandboxType)
{
    // A message too large for the segment is refused here, because sendNext keeps an unposted
    // message at the front and those behind it would wait.
    if (bytes.size() > LocalSegmentAccessor::kMessageBytes)
        return false;
    m_outgoing.push_back({std::make_unique<ScriptObjectWeakRoot>(sender), std::move(bytes), expectedVersion,
                          senderSwfVersion, senderSandboxType});
    return true;
}

// The caller holds the segment's lock, since names are removed from the segment along with their
// list entries.
void LocalConnectionManager::prune()
{
    for (auto listener = m_listeners.begin(); listener != m_listeners.end();) {
        if (listener->object->get()) {
            ++listener;
            continue;
        }
        m_accessor->removeName(listener->name, listener->sandboxType);
        listener = m_listeners.erase(listener);
    }
}

// Answers whether anything was done: a message received, or one of the queue settled. False also
// covers a lock that could not be had, and the work then waits for the next call.
bool LocalConnectionManager::idle()
{
    if (m_listeners.empty() && m_outgoing.empty())
        return false;
    if (!hasSegment()) {
        // Nothing can ever be posted: each message hears that at once.
        while (!m_outgoing.empty()) {
            Outgoing record = std::move(m_outgoing.front());
            // Taken off the queue before the report, as the sender's onStatus is script and may
            // queue another message.
            m_outgoing.pop_front();
            reportStatus(record, false);
        }
        return true;
    }
    SegmentHold hold(m_segment.lock);
    if (!hold.taken())
        return false;
    prune();
    // Done before the name is read, so that an expired message is not handed to a listener.
    m_accessor->expireMessage();
    ScriptObject* receiver = nullptr;
    std::vector<uint8_t> message;
    if (const std::optional<std::string> target = m_accessor->readTargetName(kTargetNameBytes)) {
        for (const Listener& listener : m_listeners) {
            // Case does not matter: a message for "Chat" reaches a listener named "chat".
            if (strcasecmp(listener.name.c_str(), target->c_str()) == 0) {
                receiver = listener.object->get();
                break;
            }
        }
    }
    // A message for a name of another manager stays for it, or expires.
    if (receiver) {
        if (std::optional<std::vector<uint8_t>> pending = m_accessor->peekMessage()) {
            message = std::move(*pending);
            // Cleared under the same hold as the copy, so the message is not taken twice and the
            // place is free for sendNext below.
            m_accessor->clearMessage();
        } else {
            receiver = nullptr;
        }
    }
    // Both the receiver's script and sendNext may take this lock themselves.
    hold.release();
    if (receiver) {
        // The listener's root is weak; this atom keeps the receiver alive while its own script
        // runs, even if that script drops the last other reference.
        ScriptAtom held = ScriptAtom::undefined();
        held.setObject(receiver);
        deliver(*receiver, message);
        held.clear();
    }
    // sendNext stands first so that it runs even when a message was received.
    return sendNext() || receiver;
}

bool LocalConnectionManager::sendNext()
{
    if (m_outgoing.empty())
        return false;
    Outgoing& next = m_outgoing.front();
    LocalSegmentAccessor::PostResult result = LocalSegmentAccessor::kNotPosted;
    {
        SegmentHold hold(m_segment.lock);
        if (!hold.taken())
            return false;
        result = m_accessor->postMessage(next.bytes.data(), next.bytes.size(), next.senderSwfVersion,
                                         next.expectedVersion, next.senderSandboxType);
    }
    // The message stays at the front, so order is kept and the next idle tries it again. Any other
    // result takes it off the queue, and its sender hears "status" if it was posted and "error" if
    // not.
    if (result == LocalSegmentAccessor::kNotPosted)
        return false;
    Outgoing record = std::move(next);
    m_outgoing.pop_front();
    reportStatus(record, result == LocalSegmentAccessor::kPosted);
    return true;
}

void LocalConnectionManager::reportStatus(Outgoing& record, bool delivered)
{
    ScriptObject* sender = record.sender->get();
    // A sender that was collected has nobody left to tell; its message was still sent or dropped
    // as usual.
    if (!sender)
        return;
    ScriptAtom info = ScriptAtom::undefined();
    info.setNewObject(m_player);
    info.asObject()->setVariable(m_player.internAtom("level"),
                                 ScriptAtom::fromUtf8(m_player, delivered ? "status" : "error", 8), 0);
    LegacyCallbacks::callByName(m_player, *sender, "onStatus", {info});
    info.clear();
}

// A message that fails its reading, names a method no message may call, or
// that the receiver's domain rules refuse is dropped without a word.
void LocalConnectionManager::deliver(ScriptObject& receiver, const std::vector<uint8_t>& bytes)
{
    AmfZeroStream reader(m_player, bytes.data(), int32_t(bytes.size()), false);
    LocalConnectionHeader header;
    if (!LocalConnectionMessage::readHeader(reader, m_player, header) ||
        LocalConnectionMessage::isReservedName(header.method))
        return;
    // Keeps "the receiver has no such method to run" (no value) apart from "it ran and refused"
    // (false), so that senderAllowed can treat the two differently.
    const LocalConnectionMessage::Ask ask = [&](const char* method, const std::string& domain) -> std::optional<bool> {
        ScriptAtom argument = ScriptAtom::fromUtf8(m_player, domain.c_str(), 8);
        ScriptAtom answer = ScriptAtom::undefined();
        const bool ran = LegacyCallbacks::callWithArguments(m_player, receiver, method, &argument, 1, &answer);
        const bool allowed = ran && LegacyConversions::valueToBoolean(m_player, answer);
        argument.clear();
        return ran ? std::optional<bool>(allowed) : std::nullopt;
    };
    if (!LocalConnectionMessage::senderAllowed(header, LocalConnectionMessage::receiverOf(receiver.securityContext()),
                                               ask))
        return;
    // The arguments were written last first.
    std::vector<ScriptAtom> arguments;
    // One unreadable argument cancels the whole call; the method never runs with a shortened list.
    bool whole = true;
    while (reader.stream().position() < reader.stream().length()) {
        ScriptAtom value = ScriptAtom::undefined();
        reader.readValue(value);
        if (reader.error()) {
            value.clear();
            whole = false;
            break;
        }
        arguments.push_back(value);
    }
    if (whole) {
        // Values read as 3, 2, 1 are passed as 1, 2, 3.
        std::reverse(arguments.begin(), arguments.end());
        LegacyCallbacks::callWithArguments(m_player, receiver, header.method.c_str(), arguments.data(),
                                           arguments.size(), nullptr);
    }
    // Runs on both paths, so arguments read before a failure are let go too.
    for (ScriptAtom& value : arguments)
        value.clear();
}

} // namespace coreplayer
