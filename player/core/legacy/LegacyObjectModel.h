#pragma once

// The value bridge's view of the older engine over its real objects:
// plain objects, arrays, dates and holders of script objects, numbers,
// and the native methods of the engine's classes by (class id, method).
// Every object handed out stays alive while the model lives: counted, so
// that no reap of the zero-count table frees it, on a value stack the
// collector scans.

#include <cstdint>
#include <unordered_set>

#include "player/core/legacy/CoreObjectModel.h"
#include "player/swf/ScriptValueStack.h"

namespace coreplayer {

class CorePlayer;
class ScriptObject;

class LegacyObjectModel final : public CoreObjectModel {
public:
    explicit LegacyObjectModel(CorePlayer& player);
    ~LegacyObjectModel();

    CoreObject* objectOf(ScriptAtom value) override;
    CoreObject* newObject() override;
    CoreObject* newScriptObjectHolder(razuvez::VmObject* object) override;
    ScriptAtom newNumber(double value) override;
    // The handle of the object of the node's movie's root timeline;
    // undefined for a node of no movie.
    ScriptAtom rootObjectHandle(SObject* node) override;
    ScriptAtom callNative(CoreObject* receiver, int32_t nativeClassId, uint32_t method, const ScriptAtom* arguments,
                          int32_t count) override;

private:
    CoreObject* keep(ScriptAtom object);

    CorePlayer& m_player;
    ScriptValueStack m_handedOut;
    std::unordered_set<const ScriptObject*> m_kept;
};

} // namespace coreplayer
