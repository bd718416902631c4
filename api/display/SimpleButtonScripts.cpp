// The bindings of zephyl.display::SimpleButton: its constructor runs
// InteractiveObject's, binds the button's node and builds its states, then
// assigns each state object given (up, over, down, hit test, in that order)
// and shows the up state.

#include <utility>

#include "api/ApiIndices.h"
#include "api/display/DisplayObjectObject.h"
#include "api/display/SimpleButtonObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Self = SimpleButtonObject;

// Runs as the class's compiled initializer, bound under SimpleButton_iinit in the table below. The
// unchecked cast of self relies on the class binding at the end of that table, which makes the
// instances with Self::createInstance.
razuvez::Atom simpleButtonInstanceInit(razuvez::VmObject* self, DisplayObjectObject* upState,
                                       DisplayObjectObject* overState, DisplayObjectObject* downState,
                                       DisplayObjectObject* hitTestState, razuvez::MethodEnv* env)
{
    // The superclass constructor gets an empty argument list: the four states stay here and are
    // not passed up.
    constructSuper(env, self->toAtom(), {});
    auto* button = static_cast<SimpleButtonObject*>(self);
    button->bindButtonNode(env);
    razuvez::CompiledFrame frame(env);
    // The order of this array is the order of the assignments, so moving an entry changes the
    // order in which the setters run.
    const std::pair<const char*, DisplayObjectObject*> given[] = {
        {"upState", upState}, {"overState", overState}, {"downState", downState}, {"hitTestState", hitTestState}};
    for (const auto& [name, state] : given) {
        // A state goes in through its public property name, not through a direct call of setState,
        // so the setter is found on the object by name. A null state is skipped and its setter
        // does not run: with up and down given and the other two null, only upState and downState
        // are assigned, in that order.
        if (state)
            frame.setProperty(frame.publicName(name), self->toAtom(), state->toAtom());
    }
    // This has to follow the loop, so that the up state shown is the one just assigned. It is the
    // same function that the table binds as the private updateButton native.
    SimpleButtonObject::updateButton(button, env);
    return razuvez::undefinedAtom;
}

// Three lists: natives, compiled initializers and the class with its instance factory. Each entry
// pairs a function with a method index by hand, and get and set of the four states are one
// template each, so the state constant must agree with the index beside it, as kOver does with
// overState.
const ApiBindings kSimpleButtonBindings{
    {
        native<&Self::updateButton>(methods::zephyl_display_SimpleButton_private__updateButton),
        native<&Self::getState<Self::kUp>>(methods::zephyl_display_SimpleButton_upState_get),
        native<&Self::setState<Self::kUp>>(methods::zephyl_display_SimpleButton_upState_set),
        native<&Self::getState<Self::kOver>>(methods::zephyl_display_SimpleButton_overState_get),
        native<&Self::setState<Self::kOver>>(methods::zephyl_display_SimpleButton_overState_set),
        native<&Self::getState<Self::kDown>>(methods::zephyl_display_SimpleButton_downState_get),
        native<&Self::setState<Self::kDown>>(methods::zephyl_display_SimpleButton_downState_set),
        native<&Self::getState<Self::kHitTest>>(methods::zephyl_display_SimpleButton_hitTestState_get),
        native<&Self::setState<Self::kHitTest>>(methods::zephyl_display_SimpleButton_hitTestState_set),
        native<&Self::getUseHandCursor>(methods::zephyl_display_SimpleButton_useHandCursor_get),
        native<&Self::setUseHandCursor>(methods::zephyl_display_SimpleButton_useHandCursor_set),
        native<&Self::getEnabled>(methods::zephyl_display_SimpleButton_enabled_get),
        native<&Self::setEnabled>(methods::zephyl_display_SimpleButton_enabled_set),
        native<&Self::getTrackAsMenu>(methods::zephyl_display_SimpleButton_trackAsMenu_get),
        native<&Self::setTrackAsMenu>(methods::zephyl_display_SimpleButton_trackAsMenu_set),
        native<&Self::getSoundTransform>(methods::zephyl_display_SimpleButton_soundTransform_get),
        native<&Self::setSoundTransform>(methods::zephyl_display_SimpleButton_soundTransform_set),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_display_SimpleButton>>(methods::SimpleButton_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_SimpleButton_cinit),
        compiled<&simpleButtonInstanceInit>(methods::zephyl_display_SimpleButton_iinit),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&Self::createInstance>, razuvez::ClassClosure, Self>(
            classes::zephyl_display_SimpleButton),
    }};

} // namespace

} // namespace coreplayer::api
