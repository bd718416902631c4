/*
 * Ties a script window to a display list, that list's Stage and, where one can be made, a platform
 * window. init hands the script's call to the host services; open chooses the main list or a new
 * one, binds the Stage, keeps the options and then opens the platform window. The choice hangs on
 * the core's initial window, state shared by the windows of that core, which open sets for the
 * first. In the other direction the platform window holds this object as its script object, and
 * its close notices become script events. The platform window may be null, so its users test it
 * first.
 */
#include "api/display/NativeWindowObject.h"

#include "api/display/NativeWindowInitOptionsObject.h"
#include "api/display/StageObject.h"
#include "api/events/EventRaising.h"
#include "player/core/player/ComponentFactory.h"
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
    // A null must be stopped here because the callers go on to read the options through the
    // pointer.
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
    // These two slots are written with the counted barrier and so are released here;
    // m_platformWindow is written with the uncounted one and is only traced.
    TVgc::GC::clearRCSlot(&m_stage);
    TVgc::GC::clearRCSlot(&m_initOptions);
}

razuvez::VmObject* NativeWindowObject::createInstance(razuvez::ClassClosure* classObject)
{
    // A worker's player opens no windows: refused before anything is made.
    CorePlayer* player = PlayerToplevel::from(classObject->toplevel())->playerCore()->player();
    if (player->isWorkerPlayer())
        player->throwWorkerRestriction();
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
    gc->markReference(m_platformWindow);
    return false;
}

NativeWindowObject* NativeWindowObject::shownIn(DisplayList* list)
{
    // A null list, a list without a window and a window without a script object each end in null.
    Window* window = list ? list->window() : nullptr;
    // Only script windows are a window's script object.
    return window ? static_cast<NativeWindowObject*>(window->scriptObject()) : nullptr;
}

bool NativeWindowObject::isActive() const { return m_platformWindow && m_platformWindow->isActive(); }

// A window that has begun closing already counts as closed.
bool NativeWindowObject::isClosed() const { return !m_platformWindow || m_platformWindow->isClosing(); }

void NativeWindowObject::activate()
{
    if (m_platformWindow)
        m_platformWindow->activate();
}

void NativeWindowObject::dispatchSimpleEvent(const char* type)
{
    EventRaising::dispatchSimpleEvent(this, core()->internCString(type), false, false);
}

bool NativeWindowObject::dispatchClosing()
{
    // The last argument is what sets this apart from the other two dispatches: it makes the event
    // cancelable, and the result goes back to the caller.
    return EventRaising::dispatchSimpleEvent(this, core()->internCString("closing"), false, true);
}

void NativeWindowObject::dispatchClose()
{
    EventRaising::dispatchSimpleEvent(this, core()->internCString("close"), false, false);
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
    // With an initial window in place, a constructor call leaves here before the options are
    // looked at, so even null options raise nothing.
    if (!first && isInitial)
        return;
    DisplayList* list = first ? core->player()->mainDisplayList() : newWindowList(toplevel, initOptions);
    TVgc::GC* gc = TVgc::GC::collectorOf(this);
    if (list) {
        razuvez::VmObject* stage = stageOf(toplevel, list);
        TVgc::GC::writeBarrierRC(gc, this, &m_stage, stage);
        static_cast<StageObject*>(stage)->setNativeWindow(this);
    }
    // This check matters for the first window, since newWindowList has already made it for a later
    // one. It comes after the Stage is bound but before the options are stored or the initial
    // window is set.
    requireOptions(toplevel, initOptions);
    TVgc::GC::writeBarrierRC(gc, this, &m_initOptions, initOptions);
    if (first)
        core->setInitialWindow(this);
    if (list)
        openPlatformWindow(core->player(), list, initOptions->options());
}

void NativeWindowObject::openPlatformWindow(CorePlayer* player, DisplayList* list, const WindowOptions& options)
{
    ComponentFactory* factory = player->componentFactory();
    Window* window = factory ? factory->makeNativeWindow(*player, player->windowView(list)) : nullptr;
    // Without a factory or a window the script object keeps its stage and options, and
    // m_platformWindow stays null.
    if (!window)
        return;
    TVgc::GC::writeBarrier(TVgc::GC::collectorOf(this), this, &m_platformWindow, window);
    // A window over no view was made for the list all the same.
    if (!window->view())
        list->setWindow(window);
    // The script object is set before open runs, so the window already has its listener when it
    // opens.
    window->setScriptObject(this);
    window->open(options);
}

DisplayList* NativeWindowObject::newWindowList(PlayerToplevel* toplevel, NativeWindowInitOptionsObject* initOptions)
{
    // Must come first: the render mode test below reads through initOptions.
    requireOptions(toplevel, initOptions);
    PlayerVmCore* core = toplevel->playerCore();
    CorePlayer* player = core->player();
    const bool playerOnGpu = player->renderMode() == CorePlayer::kRenderGpu;
    // Both sides must agree on being "gpu" or not. A player on the GPU refuses "auto", while one
    // off it accepts "cpu" or "direct" and refuses "gpu".
    if (playerOnGpu != (initOptions->options().renderMode == CorePlayer::kRenderGpu)) {
        razuvez::VmObject* errorClass =
            toplevel->builtinClasses()->getOrCreateClass(razuvez::Toplevel::kIllegalOperationErrorClass);
        core->throwErrorWithClass(errorClass, kErrInvalidArgument, core->internCString("renderMode"));
    }
    core->checkSandboxPermission(core->internCString("window"));
    // The list is made and added after the checks, so a refused window leaves no list behind in
    // the player.
    DisplayList* list = DisplayList::create(player);
    player->displayLists().add(list);
    return list;
}

razuvez::VmObject* NativeWindowObject::stageOf(PlayerToplevel* toplevel, DisplayList* list)
{
    // open casts the result to StageObject, so a script object on a list's root has to be a Stage.
    if (auto* shown = static_cast<razuvez::VmObject*>(list->rootNode()->getScriptObject()))
        return shown;
    PlayerVmCore* core = toplevel->playerCore();
    PlayerCodeContext* context = PlayerCodeContext::from(core->findCodeContext());
    // The toplevel's own context stands in when no calling code context is found.
    return core->createStageObject(context ? context : toplevel->codeContext(), list);
}

} // namespace coreplayer::api
