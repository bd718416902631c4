#pragma once

// The state of one top-level readObject or writeObject call: the reference
// tables of strings, complex objects and traits, so that a value met again
// in the same call is written or read as a reference. Errors leave a session
// by long jump, past its destructor: every table is a collector object that
// the stack scan keeps alive while the session runs and that the collector
// reclaims after an error.

#include <cstdint>

#include "vm/core/Atom.h"
#include "vm/core/AtomHashTable.h"
#include "vm/core/AtomList.h"

namespace razuvez {

class Amf3CustomTypes;
class String;
class Toplevel;
class Traits;
class VmObject;

struct Amf3TraitsInfo {
    // The class the reader constructs (null for the writer).
    VmObject* classObject = nullptr;
    String* alias = nullptr;
    bool dynamic = false;
    bool externalizable = false;
    // The member names: a run of the session's name list.
    uint32_t firstName = 0;
    uint32_t nameCount = 0;
};

class Amf3Session {
public:
    static constexpr uint32_t kTableCapacity = 64;
    // Nesting beyond this is refused: nested bodies recurse on the C stack.
    static constexpr uint32_t kMaximumDepth = 512;

    explicit Amf3Session(Toplevel* toplevel);
    // With kinds of object of the caller's own in place of the toplevel's.
    Amf3Session(Toplevel* toplevel, Amf3CustomTypes* customTypes);
    ~Amf3Session();
    Amf3Session(const Amf3Session&) = delete;
    Amf3Session& operator=(const Amf3Session&) = delete;

    // Empties the tables, so that the session starts a new read.
    void initForReading();

    Toplevel* toplevel() const { return m_toplevel; }
    // The toplevel's own kinds of object; null for none.
    Amf3CustomTypes* customTypes() const { return m_customTypes; }

    // ---- Writer tables: the index of an entry, or -1 after entering it ------

    int64_t findOrAddString(String* interned);
    int64_t findOrAddObject(VmObject* object);
    int64_t findTraits(Traits* traits) const;
    void addWrittenTraits(Traits* traits, const Amf3TraitsInfo& info);

    // ---- Reader lists ---------------------------------------------------------

    void addReadString(String* s);
    // Null when the index is past the list.
    String* readString(uint32_t index) const;
    void addReadObject(Atom object);
    // Undefined when the index is past the list.
    Atom readObject(uint32_t index) const;

    // ---- Traits records and member names, shared -----------------------------

    void addTraits(const Amf3TraitsInfo& info);
    uint32_t traitsCount() const { return m_traitsAliases.length(); }
    Amf3TraitsInfo traitsAt(uint32_t index) const;
    uint32_t addName(String* name);
    String* name(uint32_t index) const;

    // A lower limit than kMaximumDepth, for data from outside.
    void limitNesting(uint32_t depth) { m_maximumDepth = depth < kMaximumDepth ? depth : kMaximumDepth; }
    // False when one more level would pass the limit.
    bool enterNesting();
    void leaveNesting() { --m_depth; }

private:
    static int64_t findOrAdd(AtomHashTable& table, Atom key);
    void initializeTables();
    void destroyTables();

    Toplevel* const m_toplevel;
    Amf3CustomTypes* const m_customTypes;
    AtomList m_strings;
    AtomList m_objects;
    AtomList m_names;
    // One entry per traits record in each list: alias, class, member count
    // with the flags, first name.
    AtomList m_traitsAliases;
    AtomList m_traitsClasses;
    AtomList m_traitsShapes;
    AtomList m_traitsFirstNames;
    AtomHashTable m_stringIndex;
    AtomHashTable m_objectIndex;
    AtomHashTable m_traitsIndex;
    uint32_t m_depth = 0;
    uint32_t m_maximumDepth = kMaximumDepth;
};

} // namespace razuvez
