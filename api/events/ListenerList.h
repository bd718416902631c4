#pragma once

// The listeners of one event type in one phase at one priority, in
// registration order. From 50 entries on, a list keeps a hash index so that
// the duplicate test of a registration stays cheap. Entries whose weakly
// held listener died are dropped at most once per sweep of the collector.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "vm/gc/GCList.h"
#include "vm/gc/GCTraceableObject.h"

namespace razuvez {
class String;
class VmObject;
}

namespace coreplayer::api {

class ListenerEntry;

class ListenerList : public TVgc::GCTraceableObject {
public:
    static constexpr uint32_t kIndexThreshold = 50;

    // type: interned; null for a copy made for iteration.
    static ListenerList* create(TVgc::GC* gc, razuvez::String* type);
    ~ListenerList() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    razuvez::String* type() const { return m_type; }
    uint32_t length() const { return m_entries.length(); }
    ListenerEntry* at(uint32_t index) const { return m_entries.get(index); }
    bool hasIndex() const { return m_index != nullptr; }

    // A copy of the entries, in order, that the dispatch walks while
    // listeners change the list.
    ListenerList* copy() const;
    // Removes the entries whose listener died, once per sweep count.
    void purge(uint32_t sweepCount);
    // The entry's listener is registered here already; builds the index
    // when the list has reached its threshold.
    bool contains(const ListenerEntry* entry);
    void append(ListenerEntry* entry);
    void removeAt(uint32_t index);
    // -1 when the function is not registered here.
    int32_t find(razuvez::VmObject* function) const;

private:
    using Index = std::unordered_multimap<size_t, ListenerEntry*>;

    explicit ListenerList(razuvez::String* type);
    void buildIndex();
    void unindex(ListenerEntry* entry);

    // Counted.
    razuvez::String* m_type = nullptr;
    TVgc::GCList<ListenerEntry> m_entries;
    // The entries are held by the list; the index only finds them.
    std::unique_ptr<Index> m_index;
    uint32_t m_purgedAtSweep = 0;
};

} // namespace coreplayer::api
