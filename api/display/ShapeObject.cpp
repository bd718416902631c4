#include "api/display/ShapeObject.h"

#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

razuvez::VmObject* ShapeObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        ShapeObject(table, classObject->prototype());
}

void ShapeObject::bindShapeNode(razuvez::MethodEnv* env)
{
    PlayerToplevel* toplevel = PlayerToplevel::from(env->toplevel());
    PlayerVmCore* core = toplevel->playerCore();
    SObject* node = displayNode();
    if (!node) {
        node = core->createDisplayObjectForClass(this, core->callingMovieScriptShape(), nullptr);
        if (!node)
            return;
        bindDisplayNode(node);
    }
    // Only a record of another kind contradicts the class.
    const SCharacter* character = node->character();
    if (!character || character->kind == SCharacter::kShape)
        return;
    node->setKind(SCharacter::kShape);
    core->abortOnInvalidSwf(toplevel);
}

} // namespace coreplayer::api
