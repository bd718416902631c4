#pragma once

// The catch clauses of an interpreted method, in the order the handler
// search tries them. The verifier makes the table and keeps it in the
// method's description.

#include <cstddef>
#include <cstdint>

#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

class Traits;

struct ExceptionHandler {
    // Null for a clause that catches everything.
    Traits* type;
    // The scope object that holds the catch variable.
    Traits* scopeTraits;
    int32_t target;
    int32_t from;
    // Exclusive.
    int32_t to;
    int32_t reserved;

    bool covers(int32_t position) const { return from <= position && position < to; }
};

class ExceptionHandlerTable : public TVgc::GCTraceableObject {
public:
    static ExceptionHandlerTable* create(TVgc::GC* gc, int32_t count);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    int32_t count() const { return m_count; }
    ExceptionHandler& at(int32_t index) { return handlers()[index]; }
    const ExceptionHandler& at(int32_t index) const { return handlers()[index]; }
    // Stores the two traits with the write barrier.
    void setTypes(int32_t index, Traits* type, Traits* scopeTraits);

private:
    explicit ExceptionHandlerTable(int32_t count) : m_count(count) {}

    ExceptionHandler* handlers() { return reinterpret_cast<ExceptionHandler*>(this + 1); }
    const ExceptionHandler* handlers() const { return reinterpret_cast<const ExceptionHandler*>(this + 1); }

    int32_t m_count;
};

} // namespace razuvez
