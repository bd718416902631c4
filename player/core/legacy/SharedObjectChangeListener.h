#pragma once

// What hears of shared-object data before one of its variables changes or
// goes: the shared object that owns the data, which records the change for
// its next synchronisation. The name is the variable's; an element's is its
// index as a name.

#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

class ScriptObject;

class SharedObjectChangeListener {
public:
    virtual void variableChanging(ScriptObject& object, ScriptAtom name) = 0;

protected:
    ~SharedObjectChangeListener() = default;
};

} // namespace coreplayer
