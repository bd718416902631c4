#include "player/core/legacy/ScriptValueBox.h"

namespace coreplayer {

ScriptValueBox::ScriptValueBox()
{
    name.bits = ScriptAtom::kUndefined;
    value.bits = ScriptAtom::kUndefined;
}

ScriptValueBox* ScriptValueBox::create(TVgc::GC* gc)
{
    return new (gc) ScriptValueBox();
}

// The value goes first, then the name. A dying object needs no barrier.
ScriptValueBox::~ScriptValueBox()
{
    value.clear();
    name.clear();
}

} // namespace coreplayer
