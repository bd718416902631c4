/*
 * Makes the native part of a context menu and, depending on the content's version, gives it a
 * clipboard items object that it holds counted and traces for the collector.
 */
#include "api/display/ContextMenuObject.h"

#include "api/ApiIndices.h"
#include "api/library/CallerSupport.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {

namespace {

// The first content version whose context menus have clipboard items.
constexpr int32_t kClipboardItemsVersion = 10;

} // namespace

ContextMenuObject::ContextMenuObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : MenuObject(dispatchTable, delegate)
{
}

ContextMenuObject::~ContextMenuObject() { TVgc::GC::clearRCSlot(&m_clipboardItems); }

bool ContextMenuObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    MenuObject::gcTrace(gc, cursor);
    gc->markReference(m_clipboardItems);
    return false;
}

razuvez::VmObject* ContextMenuObject::createInstance(razuvez::ClassClosure* classObject)
{
    auto* made = newMenuNative<ContextMenuObject>(classObject);
    CorePlayer* player = playerOf(classObject->toplevel());
    const SecurityContext* maker = callerContext(classObject->core());
    // The version is that of the calling content, and the player's own is used only when there is
    // no caller. A caller of version 9 gets a null field even in a version 10 player.
    if ((maker ? maker->swfVersion() : player->swfVersion()) >= kClipboardItemsVersion) {
        razuvez::Atom argv[1] = {
            PlayerToplevel::from(classObject->toplevel())->apiClass(classes::zephyl_ui_ContextMenuClipboardItems)->toAtom()};
        // The class sits in argv[0] as the receiver, hence the count of 0. The barrier takes the
        // count that the destructor gives back.
        TVgc::GC::writeBarrierRC(made->gc(), made, &made->m_clipboardItems,
                                 razuvez::atomObject(razuvez::atomObject(argv[0])->construct(0, argv)));
    }
    return made;
}

} // namespace coreplayer::api
