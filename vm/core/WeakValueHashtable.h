#pragma once

#include "vm/core/HeapHashtable.h"

namespace razuvez {

// A table whose object and string values are held through weak references:
// a value whose object has died reads as undefined and its entry goes.
class WeakValueHashtable : public HeapHashtable {
public:
    WeakValueHashtable(TVgc::GC* gc, uint32_t entries) : HeapHashtable(gc, entries) {}

    static WeakValueHashtable* create(TVgc::GC* gc, uint32_t entries = 2);

    void add(Atom key, Atom value) override;
    Atom get(Atom key) override;
    Atom remove(Atom key) override;
    bool weakValues() const override { return true; }

    // Removes the entries whose value has died.
    void prune();

private:
    // The stored form: a weak reference tagged as a double for objects,
    // strings and double boxes; other values as they are.
    Atom weakForm(Atom value) const;
    // The value again, or undefined when its object died.
    static Atom strongForm(Atom stored);
};

} // namespace razuvez
