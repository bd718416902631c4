#pragma once

// What an older-engine object carries besides its variables, made only
// when the object first needs it: native data and its destructor, the
// accessor and watch table, the value a Number, String or Boolean object
// wraps, the registered class name, the call handler of a function and
// the listeners of shared-object data.
// Until then the object points at the shared empty record, which everybody
// reads and nobody writes.

#include <cstdint>
#include <vector>

#include "player/core/legacy/RCScriptAtom.h"
#include "vm/gc/GCFinalizedObject.h"

namespace coreplayer {

class ScriptNameTable;
class ScriptObjectHandle;
class SharedObjectChangeListener;
class ScriptObject;
struct NativeCallInfo;

using NativeDispatcher = void (*)(NativeCallInfo* call);
using NativeDataDestructor = void (*)(ScriptObject* object, void* nativeData);

class ScriptObjectAux : public TVgc::GCFinalizedObject {
public:
    ScriptObjectAux();
    ~ScriptObjectAux() override;
    // The record of every object that has none of its own yet (read only).
    static ScriptObjectAux& sharedEmpty();

    ScriptNameTable* propertyTable = nullptr;
    RCScriptAtom primitiveValue;
    void* nativeData = nullptr;
    int32_t amfIndex = -1;
    // Owned; freed with the record.
    char* registeredClassName = nullptr;
    NativeDispatcher callHandler = nullptr;
    NativeDataDestructor nativeDataDestructor = nullptr;
    // Made on first use; let go of at teardown.
    ScriptObjectHandle* handle = nullptr;
    // Borrowed: a listener takes itself off before it goes.
    std::vector<SharedObjectChangeListener*> changeListeners;
};

} // namespace coreplayer
