#include "api/display/NativeWindowObject.h"

#include "api/display/NativeWindowInitOptionsObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerHostServices.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/display/DisplayListManager.h"
#include "player/display/SObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrInvalidArgument = 1508;

constexpr int32_t kErrNullArgument = 2007;

void requireOptions(PlayerToplevel* toplevel, const NativeWindowInitOptionsObject* initOptions)
{
    if (!initOptions)
        toplevel->throwTypeErrorName(kErrNullArgument, "initOptions");
}

} // namespace

NativeWindowObject::NativeWindowObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

NativeWindowObject::~NativeWindowObject()
{
    TVgc::GC::clearRCSlot(&m_stage);
    TVgc::GC::clearRCSlot(&m_initOptions);
}

razuvez::VmObject* NativeWindowObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        NativeWindowObject(table, classObject->prototype());
}

bool NativeWindowObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_stage);
    gc->markReference(m_initOptions);
    return false;
}

void NativeWindowObject::init(NativeWindowObject* self, NativeWindowInitOptionsObject* initOptions, bool isInitial,
                              razuvez::MethodEnv* env)
{
    PlayerToplevel* toplevel = PlayerToplevel::from(env->toplevel());
    toplevel->hostServices()->initNativeWindow(toplevel, self, initOptions, isInitial);
}

void NativeWindowObject::open(PlayerToplevel* toplevel, NativeWindowInitOptionsObject* initOptions, bool isInitial)
{
    PlayerVmCore* core = toplevel->playerCore();
    const bool first = !core->initialWindow();
    if (!first && isInitial)
        return;
    DisplayList* list = first ? core->player()->mainDisplayList() : newWindowList(toplevel, initOptions);
    TVgc::GC* gc = TVgc::GC::collectorOf(this);
    if (list)
        TVgc::GC::writeBarrierRC(gc, this, &m_stage, stageOf(toplevel, list));
    requireOptions(toplevel, initOptions);
    TVgc::GC::writeBarrierRC(gc, this, &m_initOptions, initOptions);
    if (first)
        core->setInitialWindow(this);
}

DisplayList* NativeWindowObject::newWindowList(PlayerToplevel* toplevel, NativeWindowInitOptionsObject* initOptions)
{
    requireOptions(toplevel, initOptions);
    PlayerVmCore* core = toplevel->playerCore();
    CorePlayer* player = core->player();
    const bool playerOnGpu = player->renderMode() == CorePlayer::kRenderGpu;
    if (playerOnGpu != (initOptions->options().renderMode == CorePlayer::kRenderGpu)) {
        razuvez::VmObject* errorClass =
            toplevel->builtinClasses()->getOrCreateClass(razuvez::Toplevel::kIllegalOperationErrorClass);
        core->throwErrorWithClass(errorClass, kErrInvalidArgument, core->internCString("renderMode"));
    }
    core->checkSandboxPermission(core->internCString("window"));
    DisplayList* list = DisplayList::create(player);
    player->displayLists().add(list);
    return list;
}

razuvez::VmObject* NativeWindowObject::stageOf(PlayerToplevel* toplevel, DisplayList* list)
{
    if (auto* shown = static_cast<razuvez::VmObject*>(list->rootNode()->getScriptObject()))
        return shown;
    PlayerVmCore* core = toplevel->playerCore();
    PlayerCodeContext* context = PlayerCodeContext::from(core->findCodeContext());
    return core->createStageObject(context ? context : toplevel->codeContext(), list);
}

} // namespace coreplayer::api
