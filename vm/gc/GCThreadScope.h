#pragma once

#include "vm/gc/AbortUnwindObject.h"

namespace TVgc {

class GC;

// Takes a collector for the calling thread for the scope's lifetime. Nested
// scopes on the owning thread only count; a scope for the thread's current
// collector takes nothing. An out-of-memory abort drops the collection in
// progress and releases the collector, so the next entry finds it usable.
class GCThreadScope : public AbortUnwindObject {
public:
    // With tryOnly the scope takes nothing when another thread owns the collector.
    explicit GCThreadScope(GC* gc, bool tryOnly = false);
    ~GCThreadScope() override;

    void unwind() override;

    // The collector this scope took, or null.
    GC* collector() const { return m_gc; }
    GC* previousCollector() const { return m_previous; }

private:
    friend class GC;

    GC* m_gc = nullptr;
    GC* m_previous = nullptr;
};

} // namespace TVgc
