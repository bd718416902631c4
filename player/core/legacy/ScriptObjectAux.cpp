#include "player/core/legacy/ScriptObjectAux.h"

#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

ScriptObjectAux::ScriptObjectAux()
{
    primitiveValue.bits = ScriptAtom::kUndefined;
}

ScriptObjectAux::~ScriptObjectAux()
{
    primitiveValue.clear();
    // The object's teardown may come later in the same sweep and frees it too.
    TVgc::systemFree(registeredClassName);
    registeredClassName = nullptr;
}

ScriptObjectAux& ScriptObjectAux::sharedEmpty()
{
    static ScriptObjectAux empty;
    return empty;
}

} // namespace coreplayer
