// The accessibility classes. There is no screen reader on this platform:
// accessibility is never active, and an implementation answers only what a
// subclass overrides.

#include <cstdint>

#include "api/ApiIndices.h"
#include "api/display/FixedAnswer.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

// Shared by sendAccessibilityEvent and updateAccessibilityProperties, so both fail with the same
// number.
constexpr int32_t kErrFeatureUnavailable = 2014;
// Raised by roleNotOverridden when script asks for a role that no subclass supplies.
constexpr int32_t kErrRoleNotOverridden = 2143;
// The counterpart for the state, kept apart so that the error tells which of the two overrides is
// absent.
constexpr int32_t kErrStateNotOverridden = 2144;

// Gives a new properties object its starting values: three empty strings and three false flags.
// They are written by public name through the frame, so the names here must match the properties
// the script class declares.
Atom propertiesInstanceInit(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The superclass constructor runs before any property is written, so the defaults go onto an
    // object whose base part is already set up.
    constructSuper(env, self->toAtom(), {});
    // One interned empty string serves all three text properties, which therefore start as "" and
    // not as null.
    const Atom empty = frame.toAtom(frame.core()->internCString(""));
    for (const char* text : {"name", "description", "shortcut"})
        frame.setProperty(frame.publicName(text), self->toAtom(), empty);
    for (const char* flag : {"silent", "forceSimple", "noAutoLabeling"})
        frame.setProperty(frame.publicName(flag), self->toAtom(), razuvez::falseAtom);
    return razuvez::undefinedAtom;
}

// Follows the same order as propertiesInstanceInit: superclass first, then the defaults, here stub
// as false and errno as the integer 0.
Atom implementationInstanceInit(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    frame.setProperty(frame.publicName("stub"), self->toAtom(), razuvez::falseAtom);
    frame.setProperty(frame.publicName("errno"), self->toAtom(), frame.toAtom(int32_t(0)));
    return razuvez::undefinedAtom;
}

// A component must say what it is and what state it is in itself.
uint32_t roleNotOverridden(VmObject*, uint32_t, razuvez::MethodEnv* env)
{
    // The function promises a uint32_t but returns nothing, which holds only because throwError
    // does not come back. The child id is unnamed and unread, so every id ends in the error.
    razuvez::CompiledFrame frame(env);
    frame.throwError(razuvez::Toplevel::kErrorClass, kErrRoleNotOverridden);
}

// Works as roleNotOverridden does, with its own error number. A subclass that overrides the role
// but not the state still ends up here when its state is asked for.
uint32_t stateNotOverridden(VmObject*, uint32_t, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.throwError(razuvez::Toplevel::kErrorClass, kErrStateNotOverridden);
}

// The selection comes from the subclass's own getter, looked up by name.
template <const char* Name>
Atom selectionIndex(VmObject* self, razuvez::MethodEnv* env)
{
    // Bound to the methods get_selectionAnchorIndex and get_selectionActiveIndex, while the name
    // looked up has no "get_" prefix. The lookup therefore reaches a property of the object and
    // not the calling method again.
    razuvez::CompiledFrame frame(env);
    return frame.getProperty(frame.publicName(Name), self->toAtom());
}

// Named arrays are needed because a string literal cannot be a template argument, while the
// address of a constant at namespace scope can. The text must equal the subclass's property name
// exactly.
constexpr char kAnchorIndex[] = "selectionAnchorIndex";
constexpr char kActiveIndex[] = "selectionActiveIndex";

// A script that tests this flag before sending events never reaches the throw in
// sendAccessibilityEvent.
bool accessibilityActive(VmObject*, razuvez::MethodEnv*) { return false; }

// Reads none of its arguments, so even a well-formed event ends in the illegal operation error.
void sendAccessibilityEvent(VmObject*, VmObject*, uint32_t, uint32_t, bool, razuvez::MethodEnv* env)
{
    env->toplevel()->throwIllegalOperationError(kErrFeatureUnavailable);
}

// No platform window of this player keeps accessible objects to update; a
// worker has none to ask.
void updateAccessibilityProperties(VmObject*, razuvez::MethodEnv* env)
{
    // In a worker the condition is false and the call returns quietly; in any other player it
    // throws. The player is reached from the caller's toplevel, so the answer depends on where the
    // calling code runs.
    if (!PlayerToplevel::from(env->toplevel())->playerCore()->player()->isWorkerPlayer())
        env->toplevel()->throwIllegalOperationError(kErrFeatureUnavailable);
}

// Entries made with native go in the first list and those made with compiled in the second. After
// the result type and value, fixedAnswer lists the parameter types: get_accName takes one
// uint32_t, while get_accFocus takes nothing and answers 0. Role and state throw, but name, value
// and default action answer null, so a subclass may leave those out without an error. The two
// interfaces have a script and a class initializer but no instance initializer, unlike the three
// classes.
const ApiBindings kAccessibilityBindings{
    {
        native<&accessibilityActive>(methods::zephyl_accessibility_Accessibility_static_active_get),
        native<&sendAccessibilityEvent>(methods::zephyl_accessibility_Accessibility_static_sendEvent),
        native<&updateAccessibilityProperties>(methods::zephyl_accessibility_Accessibility_static_updateProperties),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_accessibility_AccessibilityProperties>>(
            methods::AccessibilityProperties_as_init),
        compiled<&emptyClassInit>(methods::zephyl_accessibility_AccessibilityProperties_cinit),
        compiled<&propertiesInstanceInit>(methods::zephyl_accessibility_AccessibilityProperties_iinit),

        compiled<&classesScriptInit<classes::zephyl_accessibility_AccessibilityImplementation>>(
            methods::AccessibilityImplementation_as_init),
        compiled<&emptyClassInit>(methods::zephyl_accessibility_AccessibilityImplementation_cinit),
        compiled<&implementationInstanceInit>(methods::zephyl_accessibility_AccessibilityImplementation_iinit),
        compiled<&roleNotOverridden>(methods::zephyl_accessibility_AccessibilityImplementation_get_accRole),
        compiled<&fixedAnswer<String*, nullptr, uint32_t>>(
            methods::zephyl_accessibility_AccessibilityImplementation_get_accName),
        compiled<&fixedAnswer<String*, nullptr, uint32_t>>(
            methods::zephyl_accessibility_AccessibilityImplementation_get_accValue),
        compiled<&stateNotOverridden>(methods::zephyl_accessibility_AccessibilityImplementation_get_accState),
        compiled<&fixedAnswer<String*, nullptr, uint32_t>>(
            methods::zephyl_accessibility_AccessibilityImplementation_get_accDefaultAction),
        compiled<&noEffect<uint32_t>>(methods::zephyl_accessibility_AccessibilityImplementation_accDoDefaultAction),
        compiled<&fixedAnswer<bool, false, VmObject*>>(
            methods::zephyl_accessibility_AccessibilityImplementation_isLabeledBy),
        compiled<&fixedAnswer<VmObject*, nullptr>>(
            methods::zephyl_accessibility_AccessibilityImplementation_getChildIDArray),
        compiled<&answersNull<uint32_t>>(methods::zephyl_accessibility_AccessibilityImplementation_accLocation),
        compiled<&fixedAnswer<VmObject*, nullptr>>(
            methods::zephyl_accessibility_AccessibilityImplementation_get_accSelection),
        compiled<&fixedAnswer<uint32_t, 0>>(methods::zephyl_accessibility_AccessibilityImplementation_get_accFocus),
        compiled<&noEffect<uint32_t, uint32_t>>(methods::zephyl_accessibility_AccessibilityImplementation_accSelect),
        compiled<&selectionIndex<kAnchorIndex>>(
            methods::zephyl_accessibility_AccessibilityImplementation_get_selectionAnchorIndex),
        compiled<&selectionIndex<kActiveIndex>>(
            methods::zephyl_accessibility_AccessibilityImplementation_get_selectionActiveIndex),

        compiled<&classesScriptInit<classes::zephyl_accessibility_ISearchableText>>(methods::ISearchableText_as_init),
        compiled<&emptyClassInit>(methods::zephyl_accessibility_ISearchableText_cinit),
        compiled<&classesScriptInit<classes::zephyl_accessibility_ISimpleTextSelection>>(
            methods::ISimpleTextSelection_as_init),
        compiled<&emptyClassInit>(methods::zephyl_accessibility_ISimpleTextSelection_cinit),

        compiled<&classesScriptInit<classes::zephyl_accessibility_Accessibility>>(methods::Accessibility_as_init),
        compiled<&emptyClassInit>(methods::zephyl_accessibility_Accessibility_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_accessibility_Accessibility_iinit),
    }};

} // namespace

} // namespace coreplayer::api
