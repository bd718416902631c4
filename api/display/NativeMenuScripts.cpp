// The script halves of NativeMenu and NativeMenuItem: on this platform a
// menu lists no items and an item keeps none of its properties; their
// native parts (MenuObject, MenuItemObject) pair them with the platform's
// menus and deliver what the platform reports.

#include <cstdint>

#include "api/ApiIndices.h"
#include "api/display/FixedAnswer.h"
#include "api/display/MenuItemObject.h"
#include "api/display/MenuObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;

// What every item prints, whatever was set on it.
constexpr const char* kMenuItemText =
    "[NativeMenuItem label=null keyEquivalent=null keyEquivalentChar=0 keyEquivalentModifiers=null]";

// Looks the class up through the toplevel of the running method, so the clone methods construct
// through the script class, with its constructor, instead of making the native object directly.
Atom classAtom(razuvez::CompiledFrame& frame, uint32_t classId)
{
    return PlayerToplevel::from(frame.toplevel())->apiClass(classId)->toAtom();
}

// The receiver is ignored and a newly constructed menu is returned. No items are lost by this,
// since a menu here answers that it has none: its count is 0 and its item list is null.
VmObject* cloneMenu(VmObject*, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return razuvez::atomObject(frame.construct(classAtom(frame, classes::zephyl_display_NativeMenu)));
}

// Nothing of the item is copied.
VmObject* cloneMenuItem(VmObject*, razuvez::MethodEnv* env)
{
    // Stands for the running method: it supplies the toplevel for the class lookup, the core for
    // the string, and the construct call itself.
    razuvez::CompiledFrame frame(env);
    // The constructor takes a label and a separator flag, and a clone gets an empty label and
    // false whatever the receiver was made with. The receiver could not supply them through its
    // script properties anyway, as those answer null for the label and false for the separator. If
    // the constructor's parameters change, these arguments have to change with them, in the same
    // order.
    return razuvez::atomObject(frame.construct(classAtom(frame, classes::zephyl_display_NativeMenuItem),
                                               frame.toAtom(frame.core()->internCString("")), razuvez::falseAtom));
}

// Needs nothing from the item, so the receiver is unnamed. The text agrees with the getters bound
// below, which answer null for the label, the key equivalent and its modifiers; a getter that
// began to return real values would no longer match it.
String* menuItemText(VmObject*, razuvez::MethodEnv* env) { return env->core()->internCString(kMenuItemText); }

// The label and separator flag go to the platform item when it is made.
Atom menuItemInstanceInit(VmObject* self, String* label, bool isSeparator, razuvez::MethodEnv* env)
{
    // The cast relies on the class binding at the end of the table, which creates instances of
    // this class as MenuItemObject. The values are handed over before the base constructor runs,
    // and this is the one place here where they are used: the script getters do not read them
    // back, so an item made with the label "Open" still answers null for its label.
    static_cast<MenuItemObject*>(self)->initialise(label, isSeparator);
    return superOnlyInstanceInit(self, env);
}

// Ties each script method, by its id, to the function that carries it out, and the two classes to
// the native objects their instances are made as. In a fixedAnswer entry the first argument is the
// return type, the second the answer, and the rest the parameter types, which have to agree with
// the script method's signature: getItemIndex takes an object and answers -1, for not found. A
// noEffect entry lists parameters alone, so a setter accepts its value and the matching getter
// goes on giving its fixed answer. Giving a method real behaviour means replacing its entry, as
// done for clone and toString.
const ApiBindings kNativeMenuBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_display_NativeMenu>>(methods::NativeMenu_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_NativeMenu_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_NativeMenu_iinit),
        compiled<&fixedAnswer<int32_t, 0>>(methods::zephyl_display_NativeMenu_numItems_get),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_display_NativeMenu_items_get),
        compiled<&noEffect<VmObject*>>(methods::zephyl_display_NativeMenu_items_set),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_display_NativeMenu_parent_get),
        compiled<&fixedAnswer<VmObject*, nullptr, VmObject*>>(methods::zephyl_display_NativeMenu_addItem),
        compiled<&fixedAnswer<VmObject*, nullptr, VmObject*, int32_t>>(methods::zephyl_display_NativeMenu_addItemAt),
        compiled<&fixedAnswer<VmObject*, nullptr, VmObject*, String*>>(methods::zephyl_display_NativeMenu_addSubmenu),
        compiled<&fixedAnswer<VmObject*, nullptr, VmObject*, int32_t, String*>>(
            methods::zephyl_display_NativeMenu_addSubmenuAt),
        compiled<&fixedAnswer<VmObject*, nullptr, VmObject*>>(methods::zephyl_display_NativeMenu_removeItem),
        compiled<&fixedAnswer<VmObject*, nullptr, int32_t>>(methods::zephyl_display_NativeMenu_removeItemAt),
        compiled<&fixedAnswer<VmObject*, nullptr, int32_t>>(methods::zephyl_display_NativeMenu_getItemAt),
        compiled<&fixedAnswer<VmObject*, nullptr, String*>>(methods::zephyl_display_NativeMenu_getItemByName),
        compiled<&fixedAnswer<bool, false, VmObject*>>(methods::zephyl_display_NativeMenu_containsItem),
        compiled<&fixedAnswer<int32_t, -1, VmObject*>>(methods::zephyl_display_NativeMenu_getItemIndex),
        compiled<&noEffect<VmObject*, int32_t>>(methods::zephyl_display_NativeMenu_setItemIndex),
        compiled<&noEffect<>>(methods::zephyl_display_NativeMenu_removeAllItems),
        compiled<&noEffect<VmObject*, double, double>>(methods::zephyl_display_NativeMenu_display),
        compiled<&noEffect<VmObject*>>(methods::zephyl_display_NativeMenu_dispatchContextMenuSelect),
        compiled<&fixedAnswer<bool, false, VmObject*>>(methods::zephyl_display_NativeMenu_willPerformKeyEquivalent),
        compiled<&fixedAnswer<bool, false, VmObject*, int32_t>>(
            methods::zephyl_display_NativeMenu_performKeyEquivalent),
        compiled<&cloneMenu>(methods::zephyl_display_NativeMenu_clone),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_display_NativeMenu_static_isSupported_get),

        compiled<&classesScriptInit<classes::zephyl_display_NativeMenuItem>>(methods::NativeMenuItem_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_NativeMenuItem_cinit),
        compiled<&menuItemInstanceInit>(methods::zephyl_display_NativeMenuItem_iinit),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_display_NativeMenuItem_menu_get),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_display_NativeMenuItem_submenu_get),
        compiled<&noEffect<VmObject*>>(methods::zephyl_display_NativeMenuItem_submenu_set),
        compiled<&answersNull<>>(methods::zephyl_display_NativeMenuItem_data_get),
        compiled<&noEffect<Atom>>(methods::zephyl_display_NativeMenuItem_data_set),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_display_NativeMenuItem_keyEquivalentModifiers_get),
        compiled<&noEffect<VmObject*>>(methods::zephyl_display_NativeMenuItem_keyEquivalentModifiers_set),
        compiled<&fixedAnswer<String*, nullptr>>(methods::zephyl_display_NativeMenuItem_name_get),
        compiled<&noEffect<String*>>(methods::zephyl_display_NativeMenuItem_name_set),
        compiled<&fixedAnswer<String*, nullptr>>(methods::zephyl_display_NativeMenuItem_label_get),
        compiled<&noEffect<String*>>(methods::zephyl_display_NativeMenuItem_label_set),
        compiled<&fixedAnswer<String*, nullptr>>(methods::zephyl_display_NativeMenuItem_keyEquivalent_get),
        compiled<&noEffect<String*>>(methods::zephyl_display_NativeMenuItem_keyEquivalent_set),
        compiled<&fixedAnswer<int32_t, 0>>(methods::zephyl_display_NativeMenuItem_mnemonicIndex_get),
        compiled<&noEffect<int32_t>>(methods::zephyl_display_NativeMenuItem_mnemonicIndex_set),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_display_NativeMenuItem_checked_get),
        compiled<&noEffect<bool>>(methods::zephyl_display_NativeMenuItem_checked_set),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_display_NativeMenuItem_enabled_get),
        compiled<&noEffect<bool>>(methods::zephyl_display_NativeMenuItem_enabled_set),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_display_NativeMenuItem_isSeparator_get),
        compiled<&cloneMenuItem>(methods::zephyl_display_NativeMenuItem_clone),
        compiled<&menuItemText>(methods::zephyl_display_NativeMenuItem_toString),
        compiled<&fixedAnswer<bool, false, VmObject*>>(methods::zephyl_display_NativeMenuItem_willPerformKeyEquivalent),
        compiled<&fixedAnswer<bool, false, VmObject*, int32_t>>(
            methods::zephyl_display_NativeMenuItem_performKeyEquivalent),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&MenuObject::createInstance>, razuvez::ClassClosure,
                                       MenuObject>(classes::zephyl_display_NativeMenu),
        razuvez::builtin::classBinding<&createClassWithInstances<&MenuItemObject::createInstance>,
                                       razuvez::ClassClosure, MenuItemObject>(classes::zephyl_display_NativeMenuItem),
    }};

} // namespace

} // namespace coreplayer::api
