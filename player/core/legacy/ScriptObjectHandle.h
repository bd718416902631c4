#pragma once

// What a handle value names: an older-engine object through a weak
// reference. Values that name a timeline's object hold its handle, so they
// never keep the clip alive and never read a dead one; a clip's handle
// also keeps the clip's dotted target path, by which it finds a clip made
// again in the dead one's place.

#include <string>
#include <utility>

#include "vm/gc/GCFinalizedObject.h"

namespace TVgc {
class GCWeakRef;
}

namespace coreplayer {

class CorePlayer;
class ScriptObject;

class ScriptObjectHandle : public TVgc::GCFinalizedObject {
public:
    static ScriptObjectHandle* create(ScriptObject& object);

    // The live object, else the clip now at the clip's path; refused by the
    // sandbox unless lenient; null when neither is there.
    ScriptObject* resolve(bool lenient) const;
    // Empty for an object of no clip.
    const std::string& path() const { return m_path; }
    // The object let go of the handle at its teardown.
    void detach();

private:
    ScriptObjectHandle(TVgc::GCWeakRef* ref, CorePlayer* player, std::string path)
        : m_ref(ref), m_player(player), m_path(std::move(path))
    {
    }

    // Moved to the clip a path walk found, so the walk is not repeated.
    mutable TVgc::GCWeakRef* m_ref;
    CorePlayer* m_player;
    std::string m_path;
};

} // namespace coreplayer
