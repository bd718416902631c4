#pragma once

// The accessor and watch of one name of an object: the watch callback with
// its user data, the getter and the setter, and the guards of their
// callbacks (a nesting depth from SWF 7, a busy flag below).

#include <cstdint>

#include "player/core/legacy/RCScriptAtom.h"
#include "vm/gc/RCObject.h"

namespace coreplayer {

class PropertyEntry : public TVgc::RCObject {
public:
    static PropertyEntry* create(TVgc::GC* gc);
    ~PropertyEntry() override;

    RCScriptAtom watchCallback;
    RCScriptAtom watchData;
    RCScriptAtom getter;
    RCScriptAtom setter;
    uint8_t depth = 0;
    uint8_t busy = 0;

private:
    PropertyEntry();
};

} // namespace coreplayer
