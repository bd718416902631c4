#pragma once

// The local connections of one player over one segment (per user or
// shared): the names its LocalConnection objects listen under, the
// messages they send, queued until the segment's slot takes them, and,
// once a network turn, the message waiting for one of its names, checked
// against the receiver's domain rules and run as a call of the receiving
// object. Senders hear "onStatus" with level "status" when their message
// was posted to a listener, "error" when it was not. Without a segment
// nothing connects and every queued message reports "error". Everything
// runs on the player thread; script runs only with the segment unlocked.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "player/core/net/NetworkHandlerList.h"
#include "player/net/local/LocalSegmentAccessor.h"
#include "player/net/local/LocalSegmentSource.h"

namespace coreplayer {

class CorePlayer;
class ScriptObject;
class ScriptObjectWeakRoot;
class SecurityContext;

class LocalConnectionManager final : public NetworkHandler {
public:
    static constexpr char kListenerVersion = '3';
    static constexpr size_t kTargetNameBytes = 1024;

    LocalConnectionManager(CorePlayer& player, LocalSegmentSource::Segment segment);
    // Unregisters every name it holds.
    ~LocalConnectionManager() override;
    LocalConnectionManager(const LocalConnectionManager&) = delete;
    LocalConnectionManager& operator=(const LocalConnectionManager&) = delete;

    bool hasSegment() const { return m_segment.memory != nullptr; }

    // Registers the full name for the object; false when it already
    // listens, the name is taken, or there is no segment or lock.
    bool connect(ScriptObject& object, const std::string& name, int32_t sandboxType);
    // The object's name goes; false when it did not listen or the lock failed.
    bool close(ScriptObject& object);
    bool listens(const ScriptObject& object) const;
    // The version the listener of the name has for a sender of the kind;
    // 0 without one.
    int32_t listenerVersion(const std::string& name, int32_t senderKind);
    // Queues the message of the sender; false when it is longer than the
    // slot.
    bool queue(ScriptObject& sender, std::vector<uint8_t> bytes, int32_t expectedVersion, int32_t senderSwfVersion,
               int32_t senderSandboxType);
    size_t queuedCount() const { return m_outgoing.size(); }

    // The network turn's work; true when anything was done.
    bool idle();

    // NetworkHandler
    bool poll() override { return idle(); }
    void notifyFirst() override {}
    void notifySecond() override {}

private:
    struct Listener {
        std::unique_ptr<ScriptObjectWeakRoot> object;
        std::string name;
        int32_t sandboxType;
    };
    struct Outgoing {
        std::unique_ptr<ScriptObjectWeakRoot> sender;
        std::vector<uint8_t> bytes;
        int32_t expectedVersion;
        int32_t senderSwfVersion;
        int32_t senderSandboxType;
    };

    // Registrations of objects that are gone are removed; under the lock.
    void prune();
    void deliver(ScriptObject& receiver, const std::vector<uint8_t>& bytes);
    bool sendNext();
    void reportStatus(Outgoing& record, bool delivered);

    CorePlayer& m_player;
    LocalSegmentSource::Segment m_segment;
    std::unique_ptr<LocalSegmentAccessor> m_accessor;
    // Newest first.
    std::deque<Listener> m_listeners;
    std::deque<Outgoing> m_outgoing;
};

} // namespace coreplayer
