#pragma once

// The calling thread takes part in its workers' safepoints for the scope's
// length: a record on this stack registered with the aggregate's manager.
// A core outside any worker does nothing.

#include <optional>

#include "vm/builtins/Aggregate.h"
#include "vm/builtins/FixedHeapRef.h"
#include "vm/gc/SafepointRecord.h"

namespace razuvez {

class VmCore;

class SafepointScope {
public:
    explicit SafepointScope(VmCore* core);
    ~SafepointScope() { leave(); }
    SafepointScope(const SafepointScope&) = delete;
    SafepointScope& operator=(const SafepointScope&) = delete;

    // Harmless a second time.
    void leave();

private:
    FixedHeapRef<Aggregate> m_aggregate;
    std::optional<TVgc::SafepointRecord> m_record;
};

} // namespace razuvez
