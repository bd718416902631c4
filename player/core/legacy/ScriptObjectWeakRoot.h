#pragma once

// A weak reference to an older-engine object held from memory the
// collector does not scan (a connection, a pending check, a list of
// deadlines): the root keeps the reference itself alive, never the object,
// which reads null once it was collected.

#include "vm/gc/GCRoot.h"

namespace TVgc {
class GCWeakRef;
}

namespace coreplayer {

class ScriptObject;

class ScriptObjectWeakRoot : public TVgc::GCRoot {
public:
    explicit ScriptObjectWeakRoot(ScriptObject& object);

    // The object while it lives; null after it was collected.
    ScriptObject* get() const;
    bool refersTo(const ScriptObject* object) const;

private:
    TVgc::GCWeakRef* m_ref;
};

} // namespace coreplayer
