#pragma once

// An older-engine value that lives inside a collector object. It is only
// written through the counted store, which moves the reference counts of
// objects and boxes and, while the collector marks, turns the containing
// object gray again so the marker sees the new value.

#include "player/core/player/ScriptAtom.h"

namespace TVgc {
class GC;
}

namespace coreplayer {

class CorePlayer;
class StringRep16;

struct RCScriptAtom : ScriptAtom {
    // Nothing when the value is already there (a box counts as equal to its
    // own value); the containing object is found from the slot's address.
    void assign(ScriptAtom value);
    void setUndefined() { assign(ScriptAtom::undefined()); }
    // The store itself, given the collector and the containing object.
    void storeCounted(TVgc::GC* gc, const void* container, ScriptAtom value);
    void setBoundName(CorePlayer& player, ScriptAtom name);

    void setStringRep(StringRep16* text) { assign(ScriptAtom::fromStringRep(text)); }
    void setUtf8(CorePlayer& player, const char* text, int32_t swfVersion);
    void setInt(CorePlayer& player, int32_t n) { assign(ScriptAtom::fromInt(n, player)); }
    void setDouble(CorePlayer& player, double x) { assign(ScriptAtom::fromDouble(player, x)); }
    void setObject(ScriptObject* object);
};

} // namespace coreplayer
