#pragma once

// The older engine's names of one player: the fixed name atoms it compares
// against without a look-up, the boolean and event handler names, the
// movie-clip property names with their numbers, the open-addressing intern
// table of every UTF-16 name in use, and the cache of the names of small
// non-negative integers. Names compare without case while the root movie is
// older than SWF 6.
//
// The tables live inside the player, which the collector scans as a whole,
// so the atoms held here need no barrier; the intern table and the integer
// name cache are not scanned and lose their dead names in sweep, the
// player's before-sweep hook.

#include <cstdint>

#include "player/core/player/ScriptAtom.h"

namespace razuvez {
class String;
}

namespace coreplayer {

class CorePlayer;
class StringRep16;

class PlayerNames {
public:
    static constexpr int32_t kNameAtomCount = 34;
    static constexpr int32_t kEventHandlerCount = 26;
    static constexpr int32_t kPropertyNameCount = 22;
    static constexpr uint32_t kNoEventHandler = 0xffffffff;

    // Indices of the fixed name atoms.
    enum NameAtom : int32_t {
        kEmptyName = 0,
        kNullName = 1,
        kUndefinedName = 2,
        kVersionName = 25,
    };

    // Every atom reads undefined until create fills the tables.
    explicit PlayerNames(CorePlayer& player);
    ~PlayerNames();
    PlayerNames(const PlayerNames&) = delete;
    PlayerNames& operator=(const PlayerNames&) = delete;

    // A step of the player's guarded construction.
    void create();
    // The tables' blocks go; a step of the player's destruction.
    void release();

    StringRep16* emptyString() const { return m_emptyString; }
    ScriptAtom nameAtom(int32_t index) const { return m_nameAtoms[index]; }
    ScriptAtom booleanName(bool b) const { return m_booleanNames[b ? 1 : 0]; }
    ScriptAtom eventHandlerName(int32_t index) const { return m_eventHandlerNames[index]; }

    ScriptAtom internAtom(const char* text);
    ScriptAtom internName16(const char16_t* units);
    ScriptAtom internRep16(StringRep16* body);
    // The interned body equal to body's text; body itself when none was.
    StringRep16* internRep16Body(StringRep16* body);
    ScriptAtom internString(razuvez::String* s);
    ScriptAtom indexName(int32_t n);
    ScriptAtom numberName(double x);
    ScriptAtom nameAtomOf(ScriptAtom value);
    ScriptAtom numberAtom(double x);
    uint32_t eventHandlerIndex(ScriptAtom name) const;
    // The movie-clip property number plus one, or 0.
    int32_t propertyNumber(ScriptAtom name) const;
    // The name of the movie-clip property of that number ("_x" for 0).
    static const char* propertyText(int32_t number);
    // Drops the names the marking left unmarked.
    void sweep();
    // While the root movie is older than SWF 6.
    bool namesIgnoreCase() const;

    uint32_t internCapacity() const { return m_internCapacity; }
    uint32_t internCount() const { return m_internCount; }
    uint32_t internDeleted() const { return m_internDeleted; }
    // The raw word of an intern slot: 0 never used, 1 deleted, else the record.
    uintptr_t internWord(uint32_t slot) const { return m_internTable[slot]; }
    int32_t indexNameCapacity() const { return m_indexNameCapacity; }
    StringRep16* cachedIndexName(int32_t n) const { return m_indexNames[n]; }

private:
    void fillNameAtoms();
    uint32_t findSlot(const char16_t* units, uint32_t length, bool ignoreCase);
    void growInternTableIfFull();
    void rebuildInternTable(uint32_t capacity);
    void insertAt(uint32_t slot, StringRep16* body);
    ScriptAtom internUnits(const char16_t* units, uint32_t length);
    ScriptAtom internDecimal(int64_t n);

    CorePlayer& m_player;
    StringRep16* m_emptyString = nullptr;
    ScriptAtom m_nameAtoms[kNameAtomCount];
    ScriptAtom m_booleanNames[2];
    ScriptAtom m_eventHandlerNames[kEventHandlerCount];
    ScriptAtom m_propertyNames[kPropertyNameCount];
    StringRep16** m_indexNames = nullptr;
    int32_t m_indexNameCapacity = 0;
    uintptr_t* m_internTable = nullptr;
    uint32_t m_internCapacity = 0;
    uint32_t m_internCount = 0;
    uint32_t m_internDeleted = 0;
};

} // namespace coreplayer
