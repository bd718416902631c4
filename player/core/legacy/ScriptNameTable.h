#pragma once

// An open-addressing table from interned names to counted collector
// objects (the accessor entries of an object). A name word of 0 is an
// empty entry and 1 a deleted one.

#include <cstdint>

#include "vm/gc/GCFinalizedObject.h"

namespace TVgc {
class RCObject;
}

namespace coreplayer {

class CorePlayer;
class StringRep16;

class ScriptNameTable : public TVgc::GCFinalizedObject {
public:
    static ScriptNameTable* create(TVgc::GC* gc, uint32_t capacityHint);
    ~ScriptNameTable() override;

    // The entry takes a counted reference to data.
    void insert(CorePlayer& player, StringRep16* name, TVgc::RCObject* data);
    TVgc::RCObject* find(CorePlayer& player, StringRep16* name, bool caseSensitive) const;
    bool remove(CorePlayer& player, StringRep16* name, bool caseSensitive);
    // Drops every entry's reference and empties them all.
    void releaseAll();

    uint32_t capacity() const { return m_capacity; }
    uint32_t used() const { return m_used; }

private:
    struct Entry {
        uintptr_t name;
        TVgc::RCObject* data;
    };
    static constexpr uintptr_t kEmptyName = 0;
    static constexpr uintptr_t kDeletedName = 1;

    ScriptNameTable() = default;
    void allocateEntries(uint32_t capacity);
    void rehash(CorePlayer& player, uint32_t capacity);
    // The entry holding the name, else the empty one ending its probe; null
    // when the probe ran out.
    Entry* probe(CorePlayer& player, StringRep16* name, bool caseSensitive) const;

    Entry* m_entries = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_used = 0;
    uint32_t m_deleted = 0;
};

} // namespace coreplayer
