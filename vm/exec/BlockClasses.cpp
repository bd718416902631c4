/*
 * Finds a class object by its index, first among those the block's environment keeps, then by a
 * name lookup through the frame.
 */
#include "vm/exec/BlockClasses.h"

#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Multiname.h"
#include "vm/core/Toplevel.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

constexpr int32_t kErrUndefinedVariable = 1065;

} // namespace

VmObject* blockClass(CompiledFrame& frame, int32_t classIndex)
{
    AbcEnv* block = frame.env()->abcEnv();
    // A missing environment and a class not made yet both give null and go on to the lookup.
    if (ClassClosure* made = block ? block->classObject(classIndex) : nullptr)
        return made;
    PoolObject* pool = frame.pool();
    // Checked before classAt uses the index: with 3 classes, 0 to 2 pass, while -1 and 3 raise the
    // error.
    if (classIndex < 0 || classIndex >= pool->classCount())
        frame.toplevel()->throwVerifyError(kErrCorruptAbc);
    const Traits* instanceTraits = pool->classAt(classIndex)->instanceTraits();
    const Multiname name(instanceTraits->ns(), instanceTraits->name());
    const Atom found = frame.getLex(name);
    // Read while its own script is still defining the classes before it.
    if (!isObjectAtom(found) || isNull(found))
        frame.toplevel()->throwReferenceErrorName(kErrUndefinedVariable, &name);
    return atomObject(found);
}

} // namespace razuvez
