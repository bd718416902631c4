// The script halves of EventDispatcher, Event and EventPhase: their
// classes, constructors, the dispatchEvent that dispatches a copy of an
// event dispatched before, and the event's clone and text forms.

#include <iterator>

#include "api/ApiIndices.h"
#include "api/events/EventDispatcherObject.h"
#include "api/events/EventObject.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/EventReceiverLookup.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

// Event's type constants in their slot order.
constexpr TypeConstant kEventTypes[] = {
    {"ACTIVATE"}, {"ADDED"}, {"ADDED_TO_STAGE"}, {"BROWSER_ZOOM_CHANGE"}, {"CANCEL"}, {"CHANGE"}, {"CLEAR"},
    {"CLOSE"}, {"COMPLETE"}, {"CONNECT"}, {"COPY"}, {"CUT"}, {"DEACTIVATE"}, {"ENTER_FRAME"},
    {"FRAME_CONSTRUCTED"}, {"EXIT_FRAME"}, {"FRAME_LABEL"}, {"ID3"}, {"INIT"}, {"MOUSE_LEAVE"}, {"OPEN"},
    {"PASTE"}, {"REMOVED"}, {"REMOVED_FROM_STAGE"}, {"RENDER"}, {"RESIZE"}, {"SCROLL"},
    {"TEXT_INTERACTION_MODE_CHANGE"}, {"SELECT"}, {"SELECT_ALL"}, {"SOUND_COMPLETE"}, {"TAB_CHILDREN_CHANGE"},
    {"TAB_ENABLED_CHANGE"}, {"TAB_INDEX_CHANGE"}, {"UNLOAD"}, {"FULLSCREEN", "fullScreen"},
    {"CONTEXT3D_CREATE", "context3DCreate"}, {"TEXTURE_READY"}, {"VIDEO_FRAME"}, {"SUSPEND"},
    {"CHANNEL_MESSAGE"}, {"CHANNEL_STATE"}, {"WORKER_STATE"}, {"CLOSING"}, {"EXITING"}, {"DISPLAYING"},
    {"PREPARING"}, {"NETWORK_CHANGE"}, {"USER_IDLE"}, {"USER_PRESENT"}, {"STANDARD_OUTPUT_CLOSE"},
    {"STANDARD_ERROR_CLOSE"}, {"STANDARD_INPUT_CLOSE"}, {"HTML_BOUNDS_CHANGE"}, {"HTML_RENDER"},
    {"HTML_DOM_INITIALIZE", "htmlDOMInitialize"}, {"LOCATION_CHANGE"},
};

// A constant added or dropped stops the build until this number follows. Three entries bring their
// own text because lowerCamelCase would write "fullscreen", "context3dCreate" and
// "htmlDomInitialize" for them.
static_assert(std::size(kEventTypes) == 57);

// Runs with the class object as self, so the constants land on the class and not on its instances.
// The count comes from the table itself, so the loop in storeTypeConstants covers every entry.
Atom eventClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    storeTypeConstants(frame, self, kEventTypes, std::size(kEventTypes));
    return razuvez::undefinedAtom;
}

// Stores the phases as integers, not strings, which is why it does not go through
// storeTypeConstants. The values are EventObject's own, so a script comparing eventPhase with a
// constant compares the numbers the native side uses.
Atom eventPhaseClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const char* names[] = {"CAPTURING_PHASE", "AT_TARGET", "BUBBLING_PHASE"};
    // The index phase - 1 needs kCapturing to be 1 and the phases to follow each other without a
    // gap up to kBubbling; names must hold one entry for each, in that order. Phase 2 thus stores
    // names[1], "AT_TARGET".
    for (uint32_t phase = EventObject::kCapturing; phase <= EventObject::kBubbling; ++phase)
        frame.initProperty(frame.publicName(names[phase - 1]), self->toAtom(), razuvez::intAtom(int32_t(phase)));
    return razuvez::undefinedAtom;
}

// The base constructor runs first, then the optional target is handed to the native part. With a
// null or a value that is no object, setTargetObject is not called and the dispatcher keeps the
// target state it was created with.
Atom eventDispatcherInstanceInit(razuvez::VmObject* self, Atom target, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    // Both tests come before atomObject, since a null can be an object atom too and would pass the
    // first test alone.
    if (razuvez::isObjectAtom(target) && !razuvez::isNull(target))
        static_cast<EventDispatcherObject*>(self)->setTargetObject(razuvez::atomObject(target));
    return razuvez::undefinedAtom;
}

// "[object " and the receiver's class name, as Object's prototype writes it.
razuvez::String* eventDispatcherToString(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The function is looked up on Object's prototype at each call and run with this receiver, so
    // a toString that script has put on that prototype takes effect here as well.
    razuvez::VmObject* objectClass = frame.toplevel()->builtinClass(razuvez::Toplevel::kObjectClassId);
    const Atom prototype = frame.getProperty(frame.publicName("prototype"), objectClass->toAtom());
    const Atom toString = frame.getProperty(frame.publicName("toString"), prototype);
    return frame.coerceToString(frame.call(toString, self->toAtom()));
}

// The type, bubbles and cancelable values go into native fields, not script slots. The event
// shapes reach this constructor through their base constructor call, so the parameter order here
// is the one they must pass.
Atom eventInstanceInit(razuvez::VmObject* self, razuvez::String* type, bool bubbles, bool cancelable,
                       razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    static_cast<EventObject*>(self)->initialise(type, bubbles, cancelable, env);
    return razuvez::undefinedAtom;
}

// Builds a plain Event whatever the receiver's class is, so a subclass with values of its own
// needs its own clone to keep them. Target, phase and the stop and prevent states are not passed
// on.
Atom eventClone(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    auto* event = static_cast<EventObject*>(self);
    const Atom eventClass = PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_events_Event)->toAtom();
    // A null type has no object to take an atom from, so it is passed as the null atom.
    const Atom type = event->type() ? event->type()->toAtom() : razuvez::nullObjectAtom;
    return frame.construct(eventClass, type, razuvez::booleanAtom(event->bubbles()),
                           razuvez::booleanAtom(event->cancelable()));
}

// Reads nothing from the event itself: it passes the class name and four property names to
// formatToString, which fetches the values. A click event that bubbles would print as [Event
// type="click" bubbles=true cancelable=false eventPhase=2].
razuvez::String* eventToString(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    razuvez::VmCore* core = frame.core();
    // Called by property name rather than as a C++ function, so a subclass that overrides
    // formatToString is asked instead. Its result can then be of another type, hence the coercion
    // below.
    const Atom text = frame.callProperty(frame.publicName("formatToString"), self->toAtom(),
                                         core->internCString("Event")->toAtom(), core->internCString("type")->toAtom(),
                                         core->internCString("bubbles")->toAtom(),
                                         core->internCString("cancelable")->toAtom(),
                                         core->internCString("eventPhase")->toAtom());
    return frame.coerceToString(text);
}

// "[Class name=value ...]", string values in quotes.
razuvez::String* eventFormatToString(razuvez::VmObject* self, razuvez::String* className, const Atom* values,
                                     int32_t count, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    razuvez::VmCore* core = frame.core();
    // Each concatStrings result replaces text, so the string grows from left to right; with a
    // count of 0 the outcome is just "[Event]" for the class name "Event".
    razuvez::String* text = core->concatStrings(core->newStringLatin1CString("["), frame.toString(className->toAtom()));
    for (int32_t i = 0; i < count; ++i) {
        razuvez::String* name = frame.toString(values[i]);
        // publicName takes a C string, so the view supplies the name's characters in UTF-8; it is
        // declared before property and outlives it.
        const razuvez::StringUtf8View nameText(name);
        const razuvez::Multiname property = frame.publicName(nameText.c_str());
        // The read goes through the receiver's property, so getters run, overridden ones included,
        // and an error thrown by one ends the whole call.
        const Atom value = frame.getProperty(property, self->toAtom());
        text = core->concatStrings(text, core->newStringLatin1CString(" "));
        text = core->concatStrings(text, name);
        // Decided on the value before it is turned into text, as everything is a string
        // afterwards: the string "2" prints as "2" in quotes, the number 2 without them.
        const bool quoted = razuvez::isStringAtom(value);
        text = core->concatStrings(text, core->newStringLatin1CString(quoted ? "=\"" : "="));
        text = core->concatStrings(text, frame.toString(value));
        if (quoted)
            text = core->concatStrings(text, core->newStringLatin1CString("\""));
    }
    return core->concatStrings(text, core->newStringLatin1CString("]"));
}

// Ties the script methods and classes to their C++ code in three lists. The first binds native
// methods to members of the two object classes, the second binds compiled method bodies, and the
// third makes instances through createInstance. The third list is what the functions above rest
// on: their static_cast of self to EventObject or EventDispatcherObject holds because instances
// are created as those types. EventPhase has no entry there, and nothing here casts one.
const ApiBindings kEventBindings{
    {
        native<&EventDispatcherObject::addEventListener>(methods::zephyl_events_EventDispatcher_addEventListener),
        native<&EventDispatcherObject::removeEventListener>(methods::zephyl_events_EventDispatcher_removeEventListener),
        native<&EventDispatcherObject::hasEventListener>(methods::zephyl_events_EventDispatcher_hasEventListener),
        native<&EventDispatcherObject::willTrigger>(methods::zephyl_events_EventDispatcher_willTrigger),
        native<&EventDispatcherObject::dispatchEventFunction>(
            methods::zephyl_events_EventDispatcher_private_dispatchEventFunction),
        native<&EventObject::getType>(methods::zephyl_events_Event_type_get),
        native<&EventObject::getBubbles>(methods::zephyl_events_Event_bubbles_get),
        native<&EventObject::getCancelable>(methods::zephyl_events_Event_cancelable_get),
        native<&EventObject::getTarget>(methods::zephyl_events_Event_target_get),
        native<&EventObject::getCurrentTarget>(methods::zephyl_events_Event_currentTarget_get),
        native<&EventObject::getEventPhase>(methods::zephyl_events_Event_eventPhase_get),
        native<&EventObject::stopPropagation>(methods::zephyl_events_Event_stopPropagation),
        native<&EventObject::stopImmediatePropagation>(methods::zephyl_events_Event_stopImmediatePropagation),
        native<&EventObject::preventDefault>(methods::zephyl_events_Event_preventDefault),
        native<&EventObject::isDefaultPrevented>(methods::zephyl_events_Event_isDefaultPrevented),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_events_EventDispatcher>>(methods::EventDispatcher_as_init),
        compiled<&emptyClassInit>(methods::zephyl_events_EventDispatcher_cinit),
        compiled<&eventDispatcherInstanceInit>(methods::zephyl_events_EventDispatcher_iinit),
        compiled<&EventDispatcherObject::dispatchEvent>(methods::zephyl_events_EventDispatcher_dispatchEvent),
        compiled<&eventDispatcherToString>(methods::zephyl_events_EventDispatcher_toString),
        compiled<&classesScriptInit<classes::zephyl_events_Event>>(methods::Event_as_init),
        compiled<&eventClassInit>(methods::zephyl_events_Event_cinit),
        compiled<&eventInstanceInit>(methods::zephyl_events_Event_iinit),
        compiled<&eventClone>(methods::zephyl_events_Event_clone),
        compiled<&eventToString>(methods::zephyl_events_Event_toString),
        compiled<&eventFormatToString>(methods::zephyl_events_Event_formatToString),
        compiled<&classesScriptInit<classes::zephyl_events_EventPhase>>(methods::EventPhase_as_init),
        compiled<&eventPhaseClassInit>(methods::zephyl_events_EventPhase_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_events_EventPhase_iinit),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&EventDispatcherObject::createInstance>,
                                       razuvez::ClassClosure, EventDispatcherObject>(
            classes::zephyl_events_EventDispatcher),
        razuvez::builtin::classBinding<&createClassWithInstances<&EventObject::createInstance>, razuvez::ClassClosure,
                                       EventObject>(classes::zephyl_events_Event),
    }};

// Gives the player a plain function pointer for finding an object's receiver, and turns the
// dispatcher pointer into its ScriptEventReceiver base. Whatever fromObject finds goes out
// unchanged, a null included.
ScriptEventReceiver* receiverOfObject(razuvez::VmObject* object)
{
    return EventDispatcherObject::fromObject(object);
}

// Exists for its constructor alone, which makes the registration a side effect of initialising a
// namespace-scope object.
struct ReceiverLookupRegistration {
    ReceiverLookupRegistration() { registerEventReceiverLookup(&receiverOfObject); }
};

// Initialised with the other namespace-scope objects, so registerEventReceiverLookup must not need
// a player or a VM to exist yet.
const ReceiverLookupRegistration kReceiverLookupRegistration;

} // namespace

} // namespace coreplayer::api
