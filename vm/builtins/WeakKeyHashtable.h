#pragma once

// The table of a Dictionary made with weak keys: object keys are held
// through their weak references, so that an entry does not keep its key
// alive; an entry whose key has died reads as absent and goes when the
// table passes it.

#include "vm/core/HeapHashtable.h"

namespace razuvez {

class WeakKeyHashtable final : public HeapHashtable {
public:
    WeakKeyHashtable(TVgc::GC* gc, uint32_t entries) : HeapHashtable(gc, entries) {}

    static WeakKeyHashtable* create(TVgc::GC* gc, uint32_t entries = 2);

    int32_t next(int32_t ordinal) override;
    void add(Atom key, Atom value) override;
    Atom get(Atom key) override;
    Atom remove(Atom key) override;
    bool contains(Atom key) const override;
    bool weakKeys() const override { return true; }

    // The key of the entry, or undefined when its object has died.
    Atom keyAt(int32_t ordinal) const;

private:
    // The stored form of an object key: its weak reference, tagged as a
    // double box; other keys as they are.
    Atom weakForm(Atom key) const;
    static Atom strongForm(Atom stored);
    void prune();
};

} // namespace razuvez
