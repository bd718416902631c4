#pragma once

#include <cstdint>

#include "vm/core/Atom.h"
#include "vm/gc/GC.h"
#include "vm/gc/TracedListHelper.h"

namespace razuvez {

// Entries of a traced list block that are script values: only the pointer
// kinds reach collector objects.
struct AtomEntryMarker {
    using Entry = Atom;
    static void mark(TVgc::GC* gc, Atom atom) { gc->markAtom(atom); }
};

// Entries are atoms: stores go through the atom barrier, which also counts
// objects, strings and namespaces; clearing lowers those counts.
struct AtomListHelper : TVgc::TracedListHelper<Atom, AtomEntryMarker> {
    static void store(TVgc::TracedListData* data, uint32_t index, Atom value)
    {
        storeAtomWithBarrier(TVgc::GC::collectorOf(data), data, data->entries<Atom>() + index, value);
    }
    static Atom load(const TVgc::TracedListData* data, uint32_t index) { return data->entries<Atom>()[index]; }
    static void clearRange(TVgc::TracedListData* data, uint32_t start, uint32_t count)
    {
        clearAtoms(data->entries<Atom>() + start, count);
    }
};

} // namespace razuvez
