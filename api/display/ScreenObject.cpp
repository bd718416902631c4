#include "api/display/ScreenObject.h"

#include "api/ApiIndices.h"
#include "api/geom/RectangleObject.h"
#include "api/library/ApiScriptSupport.h"
#include "host/screen/Screen.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

razuvez::VmObject* rectangleOf(razuvez::CompiledFrame& frame, const host::ScreenRect& rect)
{
    return razuvez::atomObject(RectangleObject::construct(frame, rect.xmin, rect.ymin, double(rect.xmax) - rect.xmin,
                                                          double(rect.ymax) - rect.ymin));
}

} // namespace

ScreenObject::ScreenObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

ScreenObject::~ScreenObject()
{
    TVgc::GC::clearRCSlot(&m_bounds);
    TVgc::GC::clearRCSlot(&m_visibleBounds);
}

razuvez::VmObject* ScreenObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        ScreenObject(table, classObject->prototype());
}

bool ScreenObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_bounds);
    gc->markReference(m_visibleBounds);
    return false;
}

razuvez::VmObject* ScreenObject::getBounds(ScreenObject* self, razuvez::MethodEnv*) { return self->m_bounds; }

razuvez::VmObject* ScreenObject::getVisibleBounds(ScreenObject* self, razuvez::MethodEnv*)
{
    return self->m_visibleBounds;
}

int32_t ScreenObject::getColorDepth(ScreenObject* self, razuvez::MethodEnv*) { return self->m_colorDepth; }

razuvez::ArrayObject* ScreenObject::getScreens(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    requireScreenPermission(env);
    razuvez::ArrayObject* screens = razuvez::ArrayClass::of(env->toplevel())->newArray(1);
    const razuvez::Atom screen = describe(host::Screen::current(), env)->toAtom();
    screens->push(&screen, 1);
    return screens;
}

ScreenObject* ScreenObject::getMainScreen(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    requireScreenPermission(env);
    return describe(host::Screen::current(), env);
}

razuvez::ArrayObject* ScreenObject::getScreensForRectangle(razuvez::VmObject*, razuvez::VmObject* rect,
                                                           razuvez::MethodEnv* env)
{
    requireScreenPermission(env);
    requireArgument(rect, "rect", env);
    const SRECT corners = static_cast<RectangleObject*>(rect)->toIntegerRect();
    const host::ScreenRect area{corners.xmin, corners.xmax, corners.ymin, corners.ymax};
    razuvez::ArrayObject* screens = razuvez::ArrayClass::of(env->toplevel())->newArray(1);
    const host::Screen& main = host::Screen::current();
    if (main.overlaps(area)) {
        const razuvez::Atom screen = describe(main, env)->toAtom();
        screens->push(&screen, 1);
    }
    return screens;
}

void ScreenObject::requireScreenPermission(razuvez::MethodEnv* env)
{
    PlayerVmCore* core = PlayerToplevel::from(env->toplevel())->playerCore();
    core->checkSandboxPermission(core->internCString("screen"));
}

ScreenObject* ScreenObject::describe(const host::Screen& screen, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const razuvez::Atom screenClass =
        PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_display_Screen)->toAtom();
    auto* made = static_cast<ScreenObject*>(razuvez::atomObject(frame.construct(screenClass)));
    TVgc::GC* gc = TVgc::GC::collectorOf(made);
    TVgc::GC::writeBarrierRC(gc, made, &made->m_bounds, rectangleOf(frame, screen.bounds()));
    TVgc::GC::writeBarrierRC(gc, made, &made->m_visibleBounds, rectangleOf(frame, screen.visibleBounds()));
    made->m_colorDepth = screen.colorDepth();
    return made;
}

} // namespace coreplayer::api
