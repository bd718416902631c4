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
    TVgc::systemFree(registeredClassName);
}

ScriptObjectAux& ScriptObjectAux::sharedEmpty()
{
    static ScriptObjectAux empty;
    return empty;
}

} // namespace coreplayer
