// The script halves of InteractiveObject (its constructor and the context
// menu's property and listener) and of the input-method client's record,
// with the bindings of the class's natives.

#include "api/ApiIndices.h"
#include "api/display/InteractiveObjectObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/MethodClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

// A subclass counts as an instance too, since the test asks whether the object's traits are a
// subtype of the class's instance traits. The object is read without a check, so it must not be
// null.
bool isInstanceOf(razuvez::VmObject* object, uint32_t classId, razuvez::MethodEnv* env)
{
    auto* type = static_cast<razuvez::ClassClosure*>(PlayerToplevel::from(env->toplevel())->apiClass(classId));
    return object->traits()->isSubtypeOf(type->instanceTraits());
}

// The object's own method of the block, bound to it as reading the method
// would bind it; the method is private, so it is found by its body.
Atom boundMethod(razuvez::VmObject* self, uint32_t methodIndex, razuvez::MethodEnv* env)
{
    // The object's own table is searched, so the id found here is valid for the actual class of
    // the object, which may be a subclass of InteractiveObject.
    razuvez::DispatchTable* table = self->dispatchTable();
    razuvez::TraitsBindings* bindings = table->traits()->getBindings();
    for (uint32_t id = 0; id < bindings->methodCount(); ++id) {
        razuvez::MethodInfo* method = bindings->method(id);
        // An id may have no method behind it, so null is skipped before its number is read. The
        // cast only matches the unsigned type of methodIndex.
        if (method && uint32_t(method->methodId()) == methodIndex) {
            auto* closureClass = static_cast<razuvez::ClassClosure*>(
                env->toplevel()->builtinClass(razuvez::Toplevel::kMethodClosureClassId));
            // The id that matched in the bindings also indexes the dispatch table, so the env
            // belongs to the same method. The closure pairs it with self, so a later call through
            // the listener runs on this object.
            return razuvez::MethodClosure::create(closureClass, table->methodEnv(id), self->toAtom())->toAtom();
        }
    }
    // A search without a match ends in the null object, not in an error.
    return razuvez::nullObjectAtom;
}

// The menu's own listener hears "contextMenu" after the object's listeners
// of the default priority, and does not keep the object alive.
void listenForContextMenu(razuvez::CompiledFrame& frame, razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    const Atom listener = boundMethod(self, methods::zephyl_display_InteractiveObject_private_onContextMenuEvent, env);
    // The last three arguments turn capture off, set priority -1 and ask for a weak reference. A
    // script listener added with the default priority 0 therefore runs first, and its
    // preventDefault is already visible when onContextMenuEvent asks. Calling by public name lets
    // a subclass's own addEventListener take part.
    frame.callProperty(frame.publicName("addEventListener"), self->toAtom(),
                       env->core()->internCString("contextMenu")->toAtom(), listener, razuvez::falseAtom,
                       razuvez::intAtom(-1), razuvez::trueAtom);
}

// The super constructor runs before the listener is added, so addEventListener meets an object
// whose base part is already constructed.
Atom interactiveObjectInstanceInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    // Containers are left out here and get the listener only when contextMenu is assigned, through
    // contextMenuSetter. Any other interactive object has it from construction on.
    if (!isInstanceOf(self, classes::zephyl_display_DisplayObjectContainer, env))
        listenForContextMenu(frame, self, env);
    return razuvez::undefinedAtom;
}

Atom contextMenuGetter(razuvez::VmObject* self, razuvez::MethodEnv*)
{
    return static_cast<InteractiveObjectObject*>(self)->contextMenu();
}

// The value is stored as given, null included, and the listener is never told which menu it
// serves: onContextMenuEvent reads the property again when the event arrives. Changing the menu
// later therefore needs no change to the listener.
Atom contextMenuSetter(razuvez::VmObject* self, Atom menu, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Adding the listener comes first because it calls into script and may raise; in that case the
    // old menu stays in place.
    listenForContextMenu(frame, self, env);
    static_cast<InteractiveObjectObject*>(self)->setContextMenu(menu);
    return razuvez::undefinedAtom;
}

// The menu comes up where the pointer asked for it, unless a listener
// before this one prevented that; the object is recorded as the menu's
// owner, which the menu's chosen item names. The declared Event arrives as
// the object itself, not its tagged value.
Atom onContextMenuEvent(razuvez::VmObject* self, razuvez::VmObject* eventObject, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // A null event becomes the null atom, since toAtom cannot be called through a null pointer.
    const Atom event = eventObject ? eventObject->toAtom() : razuvez::nullObjectAtom;
    // A prevented event leaves everything as it was: no owner is recorded, no menu is shown and
    // the event is not stopped.
    if (frame.toBoolean(frame.callProperty(frame.publicName("isDefaultPrevented"), event)))
        return razuvez::undefinedAtom;
    // The menu is read through the public property, not the native field, so a subclass that
    // overrides the getter decides which menu appears.
    const Atom menu = frame.getProperty(frame.publicName("contextMenu"), self->toAtom());
    // Without a menu the event travels on unstopped, so an object further along its flow can still
    // answer with its own menu.
    if (razuvez::isNullOrUndefined(menu))
        return razuvez::undefinedAtom;
    // The owner is recorded before the two calls on the menu, because both enter script that may
    // already ask for it.
    static_cast<InteractiveObjectObject*>(self)->becomeContextMenuOwner();
    frame.callProperty(frame.publicName("dispatchContextMenuSelect"), menu, event);
    // The stage goes along with stage coordinates, so the position of this object plays no part.
    // An event with stageX 120 and stageY 45 opens the menu at 120, 45 on the stage, even when the
    // object itself sits at 100, 40.
    frame.callProperty(frame.publicName("display"), menu, frame.getProperty(frame.publicName("stage"), self->toAtom()),
                       frame.getProperty(frame.publicName("stageX"), event),
                       frame.getProperty(frame.publicName("stageY"), event));
    // Stopping comes last, once the menu is up, and keeps objects further along the flow from
    // opening a second one for the same event. If display raises, this line is not reached.
    frame.callProperty(frame.publicName("stopPropagation"), event);
    return razuvez::undefinedAtom;
}

// The arguments arrive already converted to int and bool, so they only need tagging as atoms.
// Nothing here compares the two positions or limits their range.
Atom compositionAttributeRangeInstanceInit(razuvez::VmObject* self, int32_t relativeStart, int32_t relativeEnd,
                                           bool selected, bool converted, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    // The four values go through public properties of the script object. Arguments 2, 5, true,
    // false leave relativeStart 2, relativeEnd 5, selected true and converted false.
    frame.setProperty(frame.publicName("relativeStart"), self->toAtom(), razuvez::intAtom(relativeStart));
    frame.setProperty(frame.publicName("relativeEnd"), self->toAtom(), razuvez::intAtom(relativeEnd));
    frame.setProperty(frame.publicName("selected"), self->toAtom(), razuvez::booleanAtom(selected));
    frame.setProperty(frame.publicName("converted"), self->toAtom(), razuvez::booleanAtom(converted));
    return razuvez::undefinedAtom;
}

using Self = InteractiveObjectObject;

// The first group ties method indices to member functions of the native object, the second to free
// functions that receive self and env, and the third names the class with its instance factory.
// Getters and setters are separate entries, so a new property needs both. The private
// onContextMenuEvent must stay bound as well, because the closure made by boundMethod ends up
// running it. IIMEClient has script and class initialisers here but no instance initialiser.
const ApiBindings kInteractiveBindings{
    {
        native<&Self::getMouseEnabled>(methods::zephyl_display_InteractiveObject_mouseEnabled_get),
        native<&Self::setMouseEnabled>(methods::zephyl_display_InteractiveObject_mouseEnabled_set),
        native<&Self::getDoubleClickEnabled>(methods::zephyl_display_InteractiveObject_doubleClickEnabled_get),
        native<&Self::setDoubleClickEnabled>(methods::zephyl_display_InteractiveObject_doubleClickEnabled_set),
        native<&Self::getTabEnabled>(methods::zephyl_display_InteractiveObject_tabEnabled_get),
        native<&Self::setTabEnabled>(methods::zephyl_display_InteractiveObject_tabEnabled_set),
        native<&Self::getTabIndex>(methods::zephyl_display_InteractiveObject_tabIndex_get),
        native<&Self::setTabIndex>(methods::zephyl_display_InteractiveObject_tabIndex_set),
        native<&Self::getFocusRect>(methods::zephyl_display_InteractiveObject_focusRect_get),
        native<&Self::setFocusRect>(methods::zephyl_display_InteractiveObject_focusRect_set),
        native<&Self::getAccessibilityImplementation>(
            methods::zephyl_display_InteractiveObject_accessibilityImplementation_get),
        native<&Self::setAccessibilityImplementation>(
            methods::zephyl_display_InteractiveObject_accessibilityImplementation_set),
        native<&Self::getSoftKeyboardInputAreaOfInterest>(
            methods::zephyl_display_InteractiveObject_softKeyboardInputAreaOfInterest_get),
        native<&Self::setSoftKeyboardInputAreaOfInterest>(
            methods::zephyl_display_InteractiveObject_softKeyboardInputAreaOfInterest_set),
        native<&Self::getNeedsSoftKeyboard>(methods::zephyl_display_InteractiveObject_needsSoftKeyboard_get),
        native<&Self::setNeedsSoftKeyboard>(methods::zephyl_display_InteractiveObject_needsSoftKeyboard_set),
        native<&Self::requestSoftKeyboard>(methods::zephyl_display_InteractiveObject_requestSoftKeyboard),
        native<&Self::getSoftKeyboard>(methods::zephyl_display_InteractiveObject_softKeyboard_get),
        native<&Self::setSoftKeyboard>(methods::zephyl_display_InteractiveObject_softKeyboard_set),
    },
    {
        compiled<&interactiveObjectInstanceInit>(methods::zephyl_display_InteractiveObject_iinit),
        compiled<&contextMenuGetter>(methods::zephyl_display_InteractiveObject_contextMenu_get),
        compiled<&contextMenuSetter>(methods::zephyl_display_InteractiveObject_contextMenu_set),
        compiled<&onContextMenuEvent>(methods::zephyl_display_InteractiveObject_private_onContextMenuEvent),
        compiled<&classesScriptInit<classes::zephyl_text_ime_CompositionAttributeRange>>(
            methods::CompositionAttributeRange_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_ime_CompositionAttributeRange_cinit),
        compiled<&compositionAttributeRangeInstanceInit>(methods::zephyl_text_ime_CompositionAttributeRange_iinit),
        compiled<&classesScriptInit<classes::zephyl_text_ime_IIMEClient>>(methods::IIMEClient_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_ime_IIMEClient_cinit),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&Self::createInstance>, razuvez::ClassClosure, Self>(
            classes::zephyl_display_InteractiveObject),
    }};

} // namespace

} // namespace coreplayer::api
