#pragma once

// The dispatchers registered for one player-wide event, in registration
// order. A broadcast walks a snapshot: a dispatcher that registers during it
// waits for the next one, and one that leaves before its turn gets nothing
// (each turn asks whether its registration still stands).

#include <cstdint>
#include <vector>

namespace coreplayer {

class PlayerMovie;
class ScriptEventReceiver;

class BroadcastRegistry {
public:
    struct Entry {
        ScriptEventReceiver* receiver;
        uint64_t serial;
    };

    // A plain append: a dispatcher listening twice is registered twice.
    void add(ScriptEventReceiver* receiver);
    // Drops the receiver's first registration.
    void remove(ScriptEventReceiver* receiver);
    // Drops every registration of the movie's dispatchers, the last first.
    void removeMovie(const PlayerMovie* movie);
    void clear() { m_entries.clear(); }
    bool contains(const ScriptEventReceiver* receiver) const;
    int32_t count() const { return static_cast<int32_t>(m_entries.size()); }

    std::vector<Entry> snapshot() const { return m_entries; }
    bool stillRegistered(const Entry& entry) const;

private:
    // Serials rise with each registration, so the entries stay sorted by them.
    std::vector<Entry> m_entries;
    uint64_t m_nextSerial = 1;
};

} // namespace coreplayer
