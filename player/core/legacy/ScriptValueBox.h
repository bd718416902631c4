#pragma once

// A value bound to a text-field variable: the value itself and the full
// path of the variable, interned. Boxes live only in the value slots of
// variables whose owner a text field is bound to; everything else looks
// through them, and a box never holds another box.

#include "player/core/legacy/RCScriptAtom.h"
#include "vm/gc/RCObject.h"

namespace coreplayer {

class ScriptValueBox : public TVgc::RCObject {
public:
    // Counted from its first store; both fields start undefined.
    static ScriptValueBox* create(TVgc::GC* gc);
    ~ScriptValueBox() override;

    RCScriptAtom name;
    RCScriptAtom value;

private:
    ScriptValueBox();
};

} // namespace coreplayer
