#pragma once

// One registration of a listener: the function (held strongly, as a bound
// method whose receiver a weak registration holds weakly, or through a weak
// reference), and the code that registered it, whose movie an unload
// removes it with.

#include <cstddef>
#include <cstdint>

#include "vm/gc/GCTraceableObject.h"

namespace razuvez {
class VmObject;
}

namespace TVgc {
class GCWeakRef;
}

namespace coreplayer {
class PlayerCodeContext;
class PlayerMovie;
}

namespace coreplayer::api {

class ListenerEntry : public TVgc::GCTraceableObject {
public:
    enum Kind : uint8_t { kFunction = 1, kBoundMethod = 2, kWeakFunction = 7 };

    // A weak registration of a bound method keeps the closure's weak variant.
    static ListenerEntry* create(TVgc::GC* gc, razuvez::VmObject* function, bool weak, PlayerCodeContext* context,
                                 PlayerMovie* movie);
    ~ListenerEntry() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    Kind kind() const { return m_kind; }
    // Null once a weakly held function or receiver was collected.
    razuvez::VmObject* liveListener() const;
    // The same function, or a bound method of the same method on the same receiver.
    bool isListener(razuvez::VmObject* function) const;
    bool sameListenerAs(const ListenerEntry* other) const;
    // Fixed when the entry is made, so that an index finds it after its referent died.
    size_t hash() const { return m_hash; }
    // The code that registered the listener; null outside a movie's code.
    PlayerCodeContext* codeContext() const { return m_context; }
    PlayerMovie* movie() const { return m_movie; }

private:
    ListenerEntry(razuvez::VmObject* function, bool weak, PlayerCodeContext* context, PlayerMovie* movie);
    static size_t hashOf(razuvez::VmObject* function);

    Kind m_kind;
    size_t m_hash;
    // Counted: kinds 1 and 2.
    razuvez::VmObject* m_function = nullptr;
    TVgc::GCWeakRef* m_weakFunction = nullptr;
    PlayerCodeContext* m_context = nullptr;
    // The movie holds its code contexts, so it outlives the entry's context.
    PlayerMovie* m_movie;
};

} // namespace coreplayer::api
