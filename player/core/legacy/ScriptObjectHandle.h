#pragma once

// What a handle value names: an older-engine object through a weak
// reference. Values that name a timeline's object hold its handle, so they
// never keep the clip alive and never read a dead one. (Finding a clip
// unloaded and made again by its target path comes with the player's
// paths.)

#include "vm/gc/GCFinalizedObject.h"

namespace TVgc {
class GCWeakRef;
}

namespace coreplayer {

class ScriptObject;

class ScriptObjectHandle : public TVgc::GCFinalizedObject {
public:
    static ScriptObjectHandle* create(ScriptObject& object);

    // The live object, refused by the sandbox unless lenient; null once it
    // died or let go of the handle.
    ScriptObject* resolve(bool lenient) const;
    // The object let go of the handle at its teardown.
    void detach();

private:
    explicit ScriptObjectHandle(TVgc::GCWeakRef* ref) : m_ref(ref) {}

    TVgc::GCWeakRef* m_ref;
};

} // namespace coreplayer
