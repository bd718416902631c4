// The script halves of the context menu classes. No context menu shows on
// this platform: every member answers a fixed value, every setter keeps
// nothing, and the getters of the item groups make a new group each read.

#include <cstdint>

#include "api/ApiIndices.h"
#include "api/display/ContextMenuItemObject.h"
#include "api/display/ContextMenuObject.h"
#include "api/display/FixedAnswer.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;

// Makes a fresh instance of one class, fixed at compile time, and ignores the receiver. It serves
// the builtInItems and clipboardItems getters and ContextMenu's clone. Two reads of
// menu.clipboardItems therefore give two different objects, neither of them the one the native
// ContextMenuObject may hold, and a cloned menu takes nothing from the menu it was called on.
template <uint32_t ClassId>
VmObject* newObjectOf(VmObject*, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The class is looked up at the time of the call, through the frame's own toplevel, so the
    // instance belongs to the script world that asked for it. The class's constructor runs as for
    // a script's own new, and anything it throws reaches the script.
    return razuvez::atomObject(frame.construct(PlayerToplevel::from(frame.toplevel())->apiClass(ClassId)->toAtom()));
}

// The item's own arguments go nowhere: its menu item has the empty label.
Atom contextMenuItemInstanceInit(VmObject* self, String*, bool, bool, bool, razuvez::MethodEnv* env)
{
    // The parameters are unnamed but must stay, since the signature has to match what script
    // passes. An item made with the caption "Copy" still answers null when its caption is read.
    // The base constructor has to run all the same, because it sets up the menu item underneath.
    constructSuper(env, self->toAtom(), {env->core()->internCString("")->toAtom(), razuvez::falseAtom});
    return razuvez::undefinedAtom;
}

// A new item from this item's caption, as its getter reads it.
VmObject* cloneContextMenuItem(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The caption is read as a public property and not by calling the bound getter, so a subclass
    // that overrides caption has its own value read. For a plain item the getter bound below
    // answers null, and null is what gets passed on.
    const Atom caption = frame.getProperty(frame.publicName("caption"), self->toAtom());
    // The class is named outright and not taken from the receiver, so cloning an item of a
    // subclass gives a plain ContextMenuItem.
    const Atom itemClass = PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_ui_ContextMenuItem)->toAtom();
    // The three flags are constants and are not copied from this item. The constructor above drops
    // its arguments, so the clone's visible still reads false although true is passed for the last
    // flag.
    return razuvez::atomObject(
        frame.construct(itemClass, caption, razuvez::falseAtom, razuvez::trueAtom, razuvez::trueAtom));
}

// Shared by the flag getters and by the static isSupported. Being constexpr, the pointer can serve
// as a template argument of compiled.
constexpr auto kFalse = &fixedAnswer<bool, false>;
// The counterpart for flag setters: it accepts the bool and drops it, so after items.save = true a
// read of items.save still gives false.
constexpr auto kKeepsNoFlag = &noEffect<bool>;

// The first list is empty because nothing here is bound as a native. In the second, the types
// after the answer are the method's parameters and must follow the script signature: getItemIndex
// takes one object and answers -1. The answers agree with each other, so changing one means
// looking at the rest: addItemAt adds nothing and gives null, numItems stays 0, containsItem is
// false and getItemAt gives null. The last list names just the menu and the item, the two classes
// here with native instances of their own.
const ApiBindings kContextMenuBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_ui_ContextMenuBuiltInItems, classes::zephyl_ui_ContextMenuClipboardItems,
                                    classes::zephyl_ui_ContextMenu, classes::zephyl_ui_ContextMenuItem>>(
            methods::ContextMenu_as_init),

        compiled<&emptyClassInit>(methods::zephyl_ui_ContextMenuBuiltInItems_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_ui_ContextMenuBuiltInItems_iinit),
        compiled<kFalse>(methods::zephyl_ui_ContextMenuBuiltInItems_save_get),
        compiled<kKeepsNoFlag>(methods::zephyl_ui_ContextMenuBuiltInItems_save_set),
        compiled<kFalse>(methods::zephyl_ui_ContextMenuBuiltInItems_zoom_get),
        compiled<kKeepsNoFlag>(methods::zephyl_ui_ContextMenuBuiltInItems_zoom_set),
        compiled<kFalse>(methods::zephyl_ui_ContextMenuBuiltInItems_quality_get),
        compiled<kKeepsNoFlag>(methods::zephyl_ui_ContextMenuBuiltInItems_quality_set),
        compiled<kFalse>(methods::zephyl_ui_ContextMenuBuiltInItems_play_get),
        compiled<kKeepsNoFlag>(methods::zephyl_ui_ContextMenuBuiltInItems_play_set),
        compiled<kFalse>(methods::zephyl_ui_ContextMenuBuiltInItems_loop_get),
        compiled<kKeepsNoFlag>(methods::zephyl_ui_ContextMenuBuiltInItems_loop_set),
        compiled<kFalse>(methods::zephyl_ui_ContextMenuBuiltInItems_rewind_get),
        compiled<kKeepsNoFlag>(methods::zephyl_ui_ContextMenuBuiltInItems_rewind_set),
        compiled<kFalse>(methods::zephyl_ui_ContextMenuBuiltInItems_forwardAndBack_get),
        compiled<kKeepsNoFlag>(methods::zephyl_ui_ContextMenuBuiltInItems_forwardAndBack_set),
        compiled<kFalse>(methods::zephyl_ui_ContextMenuBuiltInItems_print_get),
        compiled<kKeepsNoFlag>(methods::zephyl_ui_ContextMenuBuiltInItems_print_set),

        compiled<&emptyClassInit>(methods::zephyl_ui_ContextMenuClipboardItems_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_ui_ContextMenuClipboardItems_iinit),
        compiled<kFalse>(methods::zephyl_ui_ContextMenuClipboardItems_cut_get),
        compiled<kKeepsNoFlag>(methods::zephyl_ui_ContextMenuClipboardItems_cut_set),
        compiled<kFalse>(methods::zephyl_ui_ContextMenuClipboardItems_copy_get),
        compiled<kKeepsNoFlag>(methods::zephyl_ui_ContextMenuClipboardItems_copy_set),
        compiled<kFalse>(methods::zephyl_ui_ContextMenuClipboardItems_paste_get),
        compiled<kKeepsNoFlag>(methods::zephyl_ui_ContextMenuClipboardItems_paste_set),
        compiled<kFalse>(methods::zephyl_ui_ContextMenuClipboardItems_clear_get),
        compiled<kKeepsNoFlag>(methods::zephyl_ui_ContextMenuClipboardItems_clear_set),
        compiled<kFalse>(methods::zephyl_ui_ContextMenuClipboardItems_selectAll_get),
        compiled<kKeepsNoFlag>(methods::zephyl_ui_ContextMenuClipboardItems_selectAll_set),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_ui_ContextMenuClipboardItems_clone),

        compiled<&emptyClassInit>(methods::zephyl_ui_ContextMenu_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_ui_ContextMenu_iinit),
        compiled<kFalse>(methods::zephyl_ui_ContextMenu_static_isSupported_get),
        compiled<&newObjectOf<classes::zephyl_ui_ContextMenuBuiltInItems>>(methods::zephyl_ui_ContextMenu_builtInItems_get),
        compiled<&noEffect<VmObject*>>(methods::zephyl_ui_ContextMenu_builtInItems_set),
        compiled<&newObjectOf<classes::zephyl_ui_ContextMenuClipboardItems>>(
            methods::zephyl_ui_ContextMenu_clipboardItems_get),
        compiled<&noEffect<VmObject*>>(methods::zephyl_ui_ContextMenu_clipboardItems_set),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_ui_ContextMenu_customItems_get),
        compiled<&noEffect<VmObject*>>(methods::zephyl_ui_ContextMenu_customItems_set),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_ui_ContextMenu_link_get),
        compiled<&noEffect<VmObject*>>(methods::zephyl_ui_ContextMenu_link_set),
        compiled<kFalse>(methods::zephyl_ui_ContextMenu_clipboardMenu_get),
        compiled<kKeepsNoFlag>(methods::zephyl_ui_ContextMenu_clipboardMenu_set),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_ui_ContextMenu_items_get),
        compiled<&noEffect<VmObject*>>(methods::zephyl_ui_ContextMenu_items_set),
        compiled<&fixedAnswer<int32_t, 0>>(methods::zephyl_ui_ContextMenu_numItems_get),
        compiled<&fixedAnswer<int32_t, -1, VmObject*>>(methods::zephyl_ui_ContextMenu_getItemIndex),
        compiled<&fixedAnswer<VmObject*, nullptr, int32_t>>(methods::zephyl_ui_ContextMenu_getItemAt),
        compiled<&fixedAnswer<VmObject*, nullptr, VmObject*, int32_t>>(methods::zephyl_ui_ContextMenu_addItemAt),
        compiled<&fixedAnswer<VmObject*, nullptr, int32_t>>(methods::zephyl_ui_ContextMenu_removeItemAt),
        compiled<&fixedAnswer<bool, false, VmObject*>>(methods::zephyl_ui_ContextMenu_containsItem),
        compiled<&noEffect<>>(methods::zephyl_ui_ContextMenu_removeAllItems),
        compiled<&noEffect<VmObject*, double, double>>(methods::zephyl_ui_ContextMenu_display),
        compiled<&newObjectOf<classes::zephyl_ui_ContextMenu>>(methods::zephyl_ui_ContextMenu_clone),
        compiled<&noEffect<>>(methods::zephyl_ui_ContextMenu_hideBuiltInItems),
        compiled<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_ui_ContextMenu_configureCustomItems),

        compiled<&emptyClassInit>(methods::zephyl_ui_ContextMenuItem_cinit),
        compiled<&contextMenuItemInstanceInit>(methods::zephyl_ui_ContextMenuItem_iinit),
        compiled<&fixedAnswer<String*, nullptr>>(methods::zephyl_ui_ContextMenuItem_caption_get),
        compiled<&noEffect<String*>>(methods::zephyl_ui_ContextMenuItem_caption_set),
        compiled<kFalse>(methods::zephyl_ui_ContextMenuItem_separatorBefore_get),
        compiled<kKeepsNoFlag>(methods::zephyl_ui_ContextMenuItem_separatorBefore_set),
        compiled<kFalse>(methods::zephyl_ui_ContextMenuItem_visible_get),
        compiled<kKeepsNoFlag>(methods::zephyl_ui_ContextMenuItem_visible_set),
        compiled<&cloneContextMenuItem>(methods::zephyl_ui_ContextMenuItem_clone),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&ContextMenuObject::createInstance>,
                                       razuvez::ClassClosure, ContextMenuObject>(classes::zephyl_ui_ContextMenu),
        razuvez::builtin::classBinding<&createClassWithInstances<&ContextMenuItemObject::createInstance>,
                                       razuvez::ClassClosure, ContextMenuItemObject>(classes::zephyl_ui_ContextMenuItem),
    }};

} // namespace

} // namespace coreplayer::api
