#pragma once

// One link of a function's scope chain: it keeps its scope object alive by
// a counted reference, and the next link by a counted store. Chains stop
// growing at 16 links.

#include <cstdint>

#include "vm/gc/RCObject.h"

namespace coreplayer {

class ScriptObject;
struct ScriptVariable;

class ScopeLink : public TVgc::RCObject {
public:
    static constexpr int32_t kMaxLinks = 16;

    // A new link for the object in front of next, or next itself when its
    // chain is already 16 links long.
    static ScopeLink* prepend(ScriptObject* object, ScopeLink* next, ScriptVariable* record, uint64_t value);
    ~ScopeLink() override;

    ScriptObject* holder() const { return m_holder; }
    ScopeLink* next() const { return m_next; }
    ScriptVariable* record() const { return m_record; }
    uint64_t value() const { return m_value; }
    int32_t chainLength() const;

private:
    ScopeLink() = default;

    ScriptObject* m_holder = nullptr;
    ScopeLink* m_next = nullptr;
    ScriptVariable* m_record = nullptr;
    uint64_t m_value = 0;
};

} // namespace coreplayer
