/*
 * Finds the code context that belongs to a function object or to another object's class. The two
 * lookups exclude each other: objectCodeContext gives null for whatever isFunctionObject accepts,
 * so a caller with an object of unknown kind has to choose by that test.
 */
#include "vm/exec/CodeContextQueries.h"

#include "vm/abc/Traits.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/ScopeChain.h"

namespace razuvez {

bool isFunctionObject(VmCore* core, VmObject* object)
{
    return object && core->atomIsOfType(object->toAtom(), core->builtinTraits().instanceTraits(BuiltinType::Function));
}

CodeContext* functionCodeContext(VmCore* core, VmObject* object)
{
    return isFunctionObject(core, object) ? object->functionCodeContext() : nullptr;
}

CodeContext* objectCodeContext(VmCore* core, VmObject* object)
{
    if (!object || isFunctionObject(core, object))
        return nullptr;
    const TraitsPosType kind = object->traits()->kind();
    if (kind == TraitsPosType::Catch || kind == TraitsPosType::Activation)
        return nullptr;
    // The context is reached through the class's initialiser environment, its scope and that
    // scope's AbcEnv; a null AbcEnv also gives null.
    MethodEnv* init = object->dispatchTable()->initEnv();
    const AbcEnv* abcEnv = init ? init->scope()->abcEnv() : nullptr;
    return abcEnv ? abcEnv->codeContext() : nullptr;
}

} // namespace razuvez
