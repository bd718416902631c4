// The script halves of the icon classes. An icon keeps the Array of images
// it is given as it is; an interactive icon leaves its size and images to
// the platform's kinds of icon (the dock's, the tray's and a window's,
// whose members are natives of IconObject) and refuses them itself.

#include "api/ApiIndices.h"
#include "api/desktop/IconObject.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::VmObject;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

// "The Stage class does not implement this property or method.", the
// runtime's text for a member only subclasses give.
constexpr int32_t kErrNotImplemented = 2071;

// The icon's one slot of its own, after its dispatcher's.
uint32_t bitmapsSlot(razuvez::MethodEnv* env)
{
    // The class is looked up by its own index, not taken from the instance: the instance may
    // belong to a subclass that adds slots, and that class's count would point past this slot.
    auto* iconClass =
        static_cast<razuvez::ClassClosure*>(PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_desktop_Icon));
    // Slots count from zero and the inherited ones come first, so the last index is the count less
    // one: with five slots in all, the Array sits in slot 4. A further slot declared on the class
    // after this one would move the result onto it, and both accessors below would follow.
    return iconClass->instanceTraits()->getBindings()->slotCount() - 1;
}

// The declared Array comes back as the object itself, not its tagged atom.
VmObject* iconBitmaps(VmObject* self, razuvez::MethodEnv* env)
{
    // The getter and the setter both find the slot through bitmapsSlot, so they cannot disagree
    // about where the Array lives.
    const Atom bitmaps = self->readSlot(bitmapsSlot(env));
    // An atom that holds no object is answered as null, so the caller gets either a real object
    // pointer or nullptr.
    return razuvez::isObjectAtom(bitmaps) ? razuvez::atomObject(bitmaps) : nullptr;
}

// Stores the reference alone: no copy is made and no element is checked, so a script that later
// changes its Array changes what the getter shows. The dock's and the tray's setter, in contrast,
// checks each element.
Atom setIconBitmaps(VmObject* self, VmObject* bitmaps, razuvez::MethodEnv* env)
{
    // A null pointer has no atom of its own to ask for, so the slot gets the null object atom,
    // which iconBitmaps turns back into nullptr.
    self->writeSlot(bitmapsSlot(env), bitmaps ? bitmaps->toAtom() : razuvez::nullObjectAtom);
    return razuvez::undefinedAtom;
}

// One body serves getters and setters. Params lists what the script method takes between the
// receiver and the environment: nothing for the width, one VmObject* for the bitmaps setter. The
// list has to match the method bound to it, since the call passes its arguments by that signature.
template <typename... Params>
Atom notImplemented(VmObject*, Params..., razuvez::MethodEnv* env)
{
    // The error class comes from the toplevel of the called method, so a script's catch clause for
    // that class matches the error thrown.
    razuvez::VmObject* errorClass = env->toplevel()->builtinClass(razuvez::Toplevel::kIllegalOperationErrorClass);
    // Control does not come back from the throw, which is why a function declared to answer an
    // Atom ends without a return.
    env->core()->throwErrorWithClass(errorClass, kErrNotImplemented);
}

// Three lists: methods with a native body, script bodies in compiled form, and classes whose
// instances have a native part. The shared natives of IconObject and ImageIconObject appear once
// per class because each class has its own method indices. The class bindings must agree with the
// first list: a native method takes its receiver as the C++ type that createIcon made for that
// class. An icon class added here therefore needs its entries in all three lists, with a native
// type that derives from the owner of each native method bound to it.
const ApiBindings kIconBindings{
    {
        native<&IconObject::width>(methods::zephyl_desktop_DockIcon_width_get),
        native<&IconObject::height>(methods::zephyl_desktop_DockIcon_height_get),
        native<&ImageIconObject::bitmaps>(methods::zephyl_desktop_DockIcon_bitmaps_get),
        native<&ImageIconObject::setBitmaps>(methods::zephyl_desktop_DockIcon_bitmaps_set),
        native<&ImageIconObject::menu>(methods::zephyl_desktop_DockIcon_menu_get),
        native<&ImageIconObject::setMenu>(methods::zephyl_desktop_DockIcon_menu_set),
        native<&DockIconObject::bounce>(methods::zephyl_desktop_DockIcon_bounce),
        native<&IconObject::width>(methods::zephyl_desktop_SystemTrayIcon_width_get),
        native<&IconObject::height>(methods::zephyl_desktop_SystemTrayIcon_height_get),
        native<&ImageIconObject::bitmaps>(methods::zephyl_desktop_SystemTrayIcon_bitmaps_get),
        native<&ImageIconObject::setBitmaps>(methods::zephyl_desktop_SystemTrayIcon_bitmaps_set),
        native<&ImageIconObject::menu>(methods::zephyl_desktop_SystemTrayIcon_menu_get),
        native<&ImageIconObject::setMenu>(methods::zephyl_desktop_SystemTrayIcon_menu_set),
        native<&SystemTrayIconObject::tooltip>(methods::zephyl_desktop_SystemTrayIcon_tooltip_get),
        native<&SystemTrayIconObject::setTooltip>(methods::zephyl_desktop_SystemTrayIcon_tooltip_set),
        native<&IconObject::width>(methods::zephyl_desktop_NativeWindowIcon_width_get),
        native<&IconObject::height>(methods::zephyl_desktop_NativeWindowIcon_height_get),
        native<&NativeWindowIconObject::bitmaps>(methods::zephyl_desktop_NativeWindowIcon_bitmaps_get),
        native<&NativeWindowIconObject::setBitmaps>(methods::zephyl_desktop_NativeWindowIcon_bitmaps_set),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_desktop_Icon>>(methods::Icon_as_init),
        compiled<&emptyClassInit>(methods::zephyl_desktop_Icon_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_desktop_Icon_iinit),
        compiled<&iconBitmaps>(methods::zephyl_desktop_Icon_bitmaps_get),
        compiled<&setIconBitmaps>(methods::zephyl_desktop_Icon_bitmaps_set),
        compiled<&classesScriptInit<classes::zephyl_desktop_InteractiveIcon>>(methods::InteractiveIcon_as_init),
        compiled<&emptyClassInit>(methods::zephyl_desktop_InteractiveIcon_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_desktop_InteractiveIcon_iinit),
        compiled<&notImplemented<>>(methods::zephyl_desktop_InteractiveIcon_width_get),
        compiled<&notImplemented<>>(methods::zephyl_desktop_InteractiveIcon_height_get),
        compiled<&notImplemented<>>(methods::zephyl_desktop_InteractiveIcon_bitmaps_get),
        compiled<&notImplemented<VmObject*>>(methods::zephyl_desktop_InteractiveIcon_bitmaps_set),
        compiled<&classesScriptInit<classes::zephyl_desktop_DockIcon>>(methods::DockIcon_as_init),
        compiled<&emptyClassInit>(methods::zephyl_desktop_DockIcon_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_desktop_DockIcon_iinit),
        compiled<&classesScriptInit<classes::zephyl_desktop_SystemTrayIcon>>(methods::SystemTrayIcon_as_init),
        compiled<&emptyClassInit>(methods::zephyl_desktop_SystemTrayIcon_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_desktop_SystemTrayIcon_iinit),
        compiled<&classesScriptInit<classes::zephyl_desktop_NativeWindowIcon>>(methods::NativeWindowIcon_as_init),
        compiled<&emptyClassInit>(methods::zephyl_desktop_NativeWindowIcon_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_desktop_NativeWindowIcon_iinit),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&createIcon<DockIconObject>>, razuvez::ClassClosure,
                                       DockIconObject>(classes::zephyl_desktop_DockIcon),
        razuvez::builtin::classBinding<&createClassWithInstances<&createIcon<SystemTrayIconObject>>,
                                       razuvez::ClassClosure, SystemTrayIconObject>(classes::zephyl_desktop_SystemTrayIcon),
        razuvez::builtin::classBinding<&createClassWithInstances<&createIcon<NativeWindowIconObject>>,
                                       razuvez::ClassClosure, NativeWindowIconObject>(
            classes::zephyl_desktop_NativeWindowIcon),
    }};

} // namespace

} // namespace coreplayer::api
