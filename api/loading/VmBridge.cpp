/*
 * Carries values and calls between the two script engines. Values going out pass through
 * outgoingValue, which copies or refers as the wrapping object asks; values coming in pass through
 * incomingValue, which copies deeply. Native calls, property writes, construction and callbacks
 * are built on these two. A deep conversion keeps a table from each object met to its counterpart,
 * and that table lasts for one value. Errors travel by a jump to the innermost try frame, so a
 * frame entered here has to be left on every path, before an error is raised again or reported.
 */
#include "api/loading/VmBridge.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "api/ApiIndices.h"
#include "api/display/DisplayObjectObject.h"
#include "api/events/EventRaising.h"
#include "api/events/OwnedEventDispatcherObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/legacy/CoreObjectModel.h"
#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/net/ActiveMovieScope.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/StringRep16.h"
#include "player/core/util/ZephylString16.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/swf/ScriptValueStack.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/date/DateClass.h"
#include "vm/builtins/date/DateObject.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/gc/PointerTable.h"
#include "vm/gc/TelemetrySpan.h"
#include "vm/platform/VmTime.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;

constexpr int32_t kErrOutOfMemory = 1000;
constexpr int32_t kErrNotAFunction = 1006;
constexpr int32_t kErrUnableToInvokeCallback = 2095;
constexpr uint32_t kVisitedTableStart = 16;
// Beyond this a date's time is no time at all.
constexpr double kLargestTime = 8.64e15;

PlayerVmCore* playerCoreOf(razuvez::Toplevel* toplevel) { return static_cast<PlayerVmCore*>(toplevel->core()); }

StringRep16* coreText(razuvez::Toplevel* toplevel, razuvez::String* text)
{
    return ZephylString16::fromVmString(*playerCoreOf(toplevel)->player(), text).body();
}

// Whole numbers within the inline range become inline integers and the rest are boxed: 3.0 gives
// the integer 3, 2.5 a boxed number. Negative zero is boxed because an integer would lose its
// sign. NaN fails the first comparison and infinity the range test, so neither reaches the cast to
// int32_t.
ScriptAtom coreNumber(CoreObjectModel& model, double value)
{
    if (value == std::trunc(value) && value >= ScriptAtom::kSmallestInline && value <= ScriptAtom::kLargestInline
        && !(value == 0 && std::signbit(value)))
        return ScriptAtom::fromInt(int32_t(value));
    return model.newNumber(value);
}

// Milliseconds as a Date keeps them: whole, +0 for -0, NaN out of range.
double clippedTime(double time)
{
    if (!std::isfinite(time) || std::fabs(time) > kLargestTime)
        return NAN;
    // For example 1234.9 becomes 1234. -0.4 truncates to -0, and adding 0.0 turns that into +0.
    return std::trunc(time) + 0.0;
}

// Argument storage: on the machine stack up to kStackArguments entries,
// else in the collector's scratch memory, which is a root.
template <typename T>
class ArgumentArray {
public:
    ArgumentArray(TVgc::GC* gc, int32_t count) : m_gc(gc)
    {
        // Exactly 500 entries still fit here; 501 go to scratch memory. callScriptMethod asks for
        // one entry more than its arguments, so there the limit is 499 arguments.
        if (count <= VmBridge::kStackArguments) {
            m_values = m_onStack;
            return;
        }
        m_values = static_cast<T*>(gc->stackAllocPush(sizeof(T) * size_t(count), m_mark));
        m_pushed = true;
    }
    ~ArgumentArray()
    {
        if (m_pushed)
            m_gc->stackAllocPop(m_mark);
    }
    // m_values may point into this very object and the scratch mark must be popped once, so a copy
    // would break both.
    ArgumentArray(const ArgumentArray&) = delete;
    ArgumentArray& operator=(const ArgumentArray&) = delete;

    T* data() { return m_values; }

private:
    TVgc::GC* m_gc;
    TVgc::ScratchMark m_mark;
    bool m_pushed = false;
    T* m_values = nullptr;
    T m_onStack[VmBridge::kStackArguments + 1];
};

// A deep conversion's visited table lives for the conversion: its storage
// is freed on the way out, the way of an error included.
template <typename Result, typename Body>
Result withVisitedTable(razuvez::VmCore* core, Body body)
{
    // Held in an optional so that it can be destroyed by hand: raising an error jumps out of the
    // function and would not run the destructor.
    std::optional<TVgc::PointerTable> visited;
    visited.emplace(kVisitedTableStart);
    razuvez::TryFrame frame;
    frame.enter(core);
    frame.setKind(razuvez::TryFrame::kCatchesAll);
    // The first pass gets zero and runs the body. An error raised inside comes back here with
    // another value and falls through to the cleanup below.
    if (setjmp(frame.jmpbuf()) == 0) {
        const Result result = body(&*visited);
        frame.leave();
        return result;
    }
    // The record is taken while the frame is still entered. The frame is then left before raising
    // again, so that the error goes to the caller's frame and not back to this one.
    razuvez::ExceptionRecord* record = core->currentException();
    frame.resumeInCatch();
    frame.leave();
    visited.reset();
    core->raiseException(record);
}

class ScriptValueBuilder {
public:
    ScriptValueBuilder(razuvez::Toplevel* toplevel, TVgc::PointerTable* visited) : m_toplevel(toplevel), m_visited(visited)
    {
    }

    Atom convert(ScriptAtom value);

private:
    Atom convertObject(CoreObject* object);
    Atom newCounterpart(CoreObject* object);
    void copyVariables(CoreObject* from, Atom to);

    razuvez::Toplevel* m_toplevel;
    TVgc::PointerTable* m_visited;
};

// Objects are taken out first because primitiveToScriptValue would answer undefined for them.
Atom ScriptValueBuilder::convert(ScriptAtom value)
{
    if (CoreObject* object = CoreObject::fromAtom(value))
        return convertObject(object);
    return VmBridge::primitiveToScriptValue(m_toplevel->core(), value);
}

Atom ScriptValueBuilder::convertObject(CoreObject* object)
{
    // convert, convertObject and copyVariables call each other once per level of nesting, so the
    // stack is checked at each object.
    m_toplevel->core()->checkStack(m_toplevel);
    if (void* known = m_visited->get(object))
        return reinterpret_cast<Atom>(known);
    const Atom made = newCounterpart(object);
    // Recorded before the variables are copied, which is what ends a cycle. If a.self is a,
    // copying meets a again, finds the counterpart in the table and stores that reference instead
    // of descending once more.
    m_visited->put(object, reinterpret_cast<void*>(made));
    const int32_t kind = object->nativeKind();
    // A date is complete with its time. A holder gives back a script object that already exists,
    // and copying variables would write into that object.
    if (kind != CoreObject::kDate && kind != CoreObject::kScriptObjectHolder)
        copyVariables(object, made);
    return made;
}

// Makes an empty counterpart of the matching sort; copyVariables fills in arrays and plain objects
// afterwards.
Atom ScriptValueBuilder::newCounterpart(CoreObject* object)
{
    switch (object->nativeKind()) {
    case CoreObject::kArray:
        return razuvez::ArrayClass::of(m_toplevel)->newArray(0)->toAtom();
    case CoreObject::kDate: {
        double time = 0;
        // A date object that yields no value gets the current time; one whose value is out of
        // range becomes NaN through clippedTime.
        if (!object->dateValue(time))
            time = razuvez::currentTimeMillisAsDouble();
        return razuvez::DateClass::of(m_toplevel)->newDate(clippedTime(time))->toAtom();
    }
    case CoreObject::kScriptObjectHolder:
        // Undoes passByReference: a script object that went out in a holder comes back as the same
        // object, not a copy.
        return object->heldScriptObject()->toAtom();
    default: {
        razuvez::VmObject* objectClass = m_toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
        Atom argv[1] = {objectClass->toAtom()};
        // The class itself stands in slot 0 as the receiver, which the argument count of 0 does
        // not include.
        return objectClass->construct(0, argv);
    }
    }
}

void ScriptValueBuilder::copyVariables(CoreObject* from, Atom to)
{
    razuvez::VmCore* core = m_toplevel->core();
    const int32_t count = from->variableCount();
    for (int32_t i = 0; i < count; ++i) {
        const CoreObject::Variable variable = from->variableAt(i);
        // Hidden variables are dropped, so the script side receives just what an enumeration would
        // show.
        if (variable.flags & CoreObject::kNotEnumerable)
            continue;
        // A movie's root object stays with its movie.
        if (CoreObject* inner = CoreObject::fromAtom(variable.value); inner && inner->isAttached())
            continue;
        razuvez::String* name = core->internUtf16(variable.name->chars(), int32_t(variable.name->length()));
        m_toplevel->setPublicProperty(to, name, convert(variable.value));
    }
}

// The opposite direction. The visited pointer doubles as the mode: null passes objects by
// reference, a table makes the copy deep.
class CoreValueBuilder {
public:
    CoreValueBuilder(razuvez::Toplevel* toplevel, CoreObjectModel& model, TVgc::PointerTable* visited)
        : m_toplevel(toplevel), m_model(model), m_visited(visited)
    {
    }

    ScriptAtom convert(Atom value);

private:
    ScriptAtom convertObject(razuvez::VmObject* object);
    ScriptAtom copyDeeply(razuvez::VmObject* object);
    ScriptAtom passByReference(razuvez::VmObject* object);

    razuvez::Toplevel* m_toplevel;
    CoreObjectModel& m_model;
    TVgc::PointerTable* m_visited;
};

ScriptAtom CoreValueBuilder::convert(Atom value)
{
    // Tested before the kind, so that the string and object branches are not handed a null
    // pointer.
    if (razuvez::isNull(value))
        return ScriptAtom::null();
    switch (razuvez::atomKind(value)) {
    case razuvez::kStringType:
        return ScriptAtom::fromString(coreText(m_toplevel, razuvez::atomString(value)));
    case razuvez::kBooleanType:
        return ScriptAtom::fromBool(value == razuvez::trueAtom);
    // Both number kinds go through a double and coreNumber, so 7 and 7.0 end up as the same inline
    // integer.
    case razuvez::kIntptrType:
    case razuvez::kDoubleType:
        return coreNumber(m_model, m_toplevel->core()->convertToNumber(value));
    case razuvez::kObjectType:
        return convertObject(razuvez::atomObject(value));
    default:
        return ScriptAtom::undefined();
    }
}

ScriptAtom CoreValueBuilder::convertObject(razuvez::VmObject* object)
{
    m_toplevel->core()->checkStack(m_toplevel);
    // A sprite stands for its display node in both modes, so it is tested before the choice
    // between copy and reference. One that has no node becomes undefined.
    if (isApiInstance(object->toAtom(), classes::zephyl_display_Sprite, m_toplevel)) {
        SObject* node = static_cast<DisplayObjectObject*>(object)->displayNode();
        return node ? m_model.rootObjectHandle(node) : ScriptAtom::undefined();
    }
    return m_visited ? copyDeeply(object) : passByReference(object);
}

ScriptAtom CoreValueBuilder::copyDeeply(razuvez::VmObject* object)
{
    if (void* known = m_visited->get(object))
        return static_cast<CoreObject*>(known)->toAtom();
    // The copy is a plain object whatever the class of the source; what carries over is its
    // enumerable names and values. As above, it is recorded before its members are converted, so
    // shared parts stay shared and cycles end.
    CoreObject* made = m_model.newObject();
    m_visited->put(object, made);
    razuvez::VmCore* core = m_toplevel->core();
    // Enumeration starts by asking for what follows 0, and an index of 0 also marks the end.
    for (int32_t i = object->nextIndex(0); i > 0; i = object->nextIndex(i)) {
        // A name can be a number, as with an array index, while setVariable takes text.
        razuvez::String* name = core->convertToString(object->nameAtIndex(i));
        made->setVariable(coreText(m_toplevel, name), convert(object->valueAtIndex(i)));
    }
    return made->toAtom();
}

ScriptAtom CoreValueBuilder::passByReference(razuvez::VmObject* object)
{
    // An object that wraps one of the engine's own is passed as that inner object, so the engine
    // gets back what it knows. A wrapper that has none yet gives null. Other objects travel in a
    // holder, which newCounterpart opens on the way back.
    EventDispatcherObject* dispatcher = EventDispatcherObject::fromObject(object);
    if (OwnedEventDispatcherObject* owned = dispatcher ? dispatcher->asOwnedDispatcher() : nullptr)
        return owned->coreObject() ? owned->coreObject()->toAtom() : ScriptAtom::null();
    return m_model.newScriptObjectHolder(object)->toAtom();
}

razuvez::Toplevel* toplevelOf(OwnedEventDispatcherObject* object) { return object->toplevel(); }

} // namespace

ScriptAtom VmBridge::toCoreValue(razuvez::Toplevel* toplevel, Atom value, TVgc::PointerTable* visited)
{
    // With no model installed there is nothing to build engine values with, so every value becomes
    // undefined.
    CoreObjectModel* model = CoreObjectModel::installed();
    if (!model)
        return ScriptAtom::undefined();
    return CoreValueBuilder(toplevel, *model, visited).convert(value);
}

Atom VmBridge::toScriptValue(razuvez::Toplevel* toplevel, ScriptAtom value)
{
    // Each call has its own table, so sharing is kept within one value but not between two. A
    // plain engine object given as two arguments of a callback arrives as two separate copies.
    return withVisitedTable<Atom>(toplevel->core(), [&](TVgc::PointerTable* visited) {
        return ScriptValueBuilder(toplevel, visited).convert(value);
    });
}

Atom VmBridge::primitiveToScriptValue(razuvez::VmCore* core, ScriptAtom value)
{
    switch (value.kind()) {
    case ScriptAtom::kInteger:
        return core->atomFromDouble(value.asInt());
    case ScriptAtom::kBoxedDouble:
        return core->atomFromDouble(value.asBoxedDouble());
    case ScriptAtom::kString:
        return core->newStringFromUtf16(value.asText()->chars(), int32_t(value.asText()->length()))->toAtom();
    // A name is interned on the script side too, while an ordinary string becomes a new string.
    case ScriptAtom::kName:
        return core->internUtf16(value.asText()->chars(), int32_t(value.asText()->length()))->toAtom();
    case ScriptAtom::kConstant:
        // Booleans, null and undefined share one kind and are told apart by comparison; a constant
        // that is neither boolean nor null becomes undefined.
        if (value == ScriptAtom::fromBool(true) || value == ScriptAtom::fromBool(false))
            return razuvez::booleanAtom(value == ScriptAtom::fromBool(true));
        return value == ScriptAtom::null() ? razuvez::nullObjectAtom : razuvez::undefinedAtom;
    default:
        return razuvez::undefinedAtom;
    }
}

ScriptAtom VmBridge::outgoingValue(OwnedEventDispatcherObject* object, Atom value)
{
    razuvez::Toplevel* toplevel = toplevelOf(object);
    // By reference nothing is remembered, so neither a table nor the try frame that frees it is
    // needed.
    if (!object->deepCopyValues())
        return toCoreValue(toplevel, value, nullptr);
    return withVisitedTable<ScriptAtom>(toplevel->core(), [&](TVgc::PointerTable* visited) {
        return toCoreValue(toplevel, value, visited);
    });
}

Atom VmBridge::incomingValue(OwnedEventDispatcherObject* object, ScriptAtom value)
{
    return toScriptValue(toplevelOf(object), value);
}

Atom VmBridge::invoke(OwnedEventDispatcherObject* object, uint32_t method, const Atom* arguments, int32_t count)
{
    // invokeConverted uses both the wrapped object and the model without testing them, so its
    // callers must check first.
    if (!object->coreObject() || !CoreObjectModel::installed())
        return razuvez::undefinedAtom;
    ArgumentArray<ScriptAtom> converted(object->gc(), count);
    return incomingValue(object, invokeConverted(object, method, arguments, count, converted.data(), nullptr));
}

Atom VmBridge::invokeWithLastArgument(OwnedEventDispatcherObject* object, uint32_t method, const Atom* arguments,
                                      int32_t count, ScriptAtom last)
{
    if (!object->coreObject() || !CoreObjectModel::installed())
        return razuvez::undefinedAtom;
    ArgumentArray<ScriptAtom> converted(object->gc(), count);
    // The ready value takes the place of the last argument and is not added behind it: with a
    // count of 3, arguments 0 and 1 are converted, the ready value fills slot 2 and arguments[2]
    // is ignored. With a count of 0 there is no slot for it. Undefined means that none was given,
    // so the ordinary last argument is converted.
    const ScriptAtom* ready = last == ScriptAtom::undefined() || count == 0 ? nullptr : &last;
    return incomingValue(object, invokeConverted(object, method, arguments, count, converted.data(), ready));
}

ScriptAtom VmBridge::invokeConverted(OwnedEventDispatcherObject* object, uint32_t method, const Atom* arguments,
                                     int32_t count, ScriptAtom* converted, const ScriptAtom* last)
{
    // Every argument is converted before the native is called, so an error in a conversion leaves
    // without the native having run.
    for (int32_t i = 0; i < count; ++i)
        converted[i] = last && i == count - 1 ? *last : outgoingValue(object, arguments[i]);
    return CoreObjectModel::installed()->callNative(object->coreObject(), object->nativeClassId(), method, converted,
                                                    count);
}

Atom VmBridge::invokeWithArgsArray(OwnedEventDispatcherObject* object, uint32_t method, razuvez::ArrayObject* arguments)
{
    // A null array counts as an empty one, and the method is still invoked, with no arguments.
    const uint32_t length = arguments ? arguments->getLength() : 0;
    // Checked before any storage is asked for, so hostile lengths stay a
    // script error.
    if (length >= kTooManyArguments)
        toplevelOf(object)->throwMemoryError(kErrOutOfMemory);
    // Holds the unconverted elements; invoke makes a second array of the same count for the
    // converted ones, and both exist during the call.
    ArgumentArray<Atom> values(object->gc(), int32_t(length));
    for (uint32_t i = 0; i < length; ++i)
        values.data()[i] = arguments->getByIndex(i);
    return invoke(object, method, values.data(), int32_t(length));
}

void VmBridge::setCoreProperty(OwnedEventDispatcherObject* object, razuvez::String* name, Atom value)
{
    if (!object->coreObject() || !name)
        return;
    // The name is converted as text and the value by the object's own copy setting, as an argument
    // would be.
    object->coreObject()->setVariable(coreText(toplevelOf(object), name), outgoingValue(object, value));
}

bool VmBridge::callScriptMethod(OwnedEventDispatcherObject* object, const char* name, const ScriptAtom* arguments,
                                int32_t count, Atom receiver, ScriptAtom* result)
{
    // Set first, so that a missing method or an error leaves undefined in the slot and not an old
    // value.
    if (result)
        *result = ScriptAtom::undefined();
    // Kept in memory: a raise comes back through the jump point, which restores registers.
    volatile const Atom target = receiver == razuvez::undefinedAtom ? object->toAtom() : receiver;
    razuvez::Toplevel* toplevel = toplevelOf(object);
    PlayerVmCore* core = playerCoreOf(toplevel);
    razuvez::String* methodName = core->internCString(name);
    razuvez::TryFrame frame;
    frame.enter(core);
    frame.setKind(razuvez::TryFrame::kCatchesAll);
    if (setjmp(frame.jmpbuf()) == 0) {
        // The lookup is inside the try frame because reading a property can run script and raise.
        const Atom function = toplevel->getPublicProperty(target, methodName);
        // A missing method is an ordinary outcome, but the frame still has to be left before
        // returning.
        if (function == razuvez::undefinedAtom) {
            frame.leave();
            return false;
        }
        // Raised inside this function's own frame, so a property holding a number, for instance,
        // ends as the asyncError event below and not as an error in the caller.
        if (!razuvez::isObjectAtom(function))
            toplevel->throwTypeError(kErrNotAFunction);
        ArgumentArray<Atom> argv(object->gc(), count + 1);
        // The receiver takes slot 0 and is not counted: two arguments fill slots 1 and 2, and call
        // is given 2.
        argv.data()[0] = target;
        for (int32_t i = 0; i < count; ++i)
            argv.data()[i + 1] = incomingValue(object, arguments[i]);
        TVgc::TelemetrySpan timing(".as.vmbridgecallback", core->player()->telemetry());
        const Atom answer = razuvez::atomObject(function)->call(count, argv.data());
        // The answer is converted while the frame is still entered, so a failure here is treated
        // like one in the method: the slot stays undefined and the function answers false.
        if (result)
            *result = outgoingValue(object, answer);
        frame.leave();
        return true;
    }
    razuvez::ExceptionRecord* record = core->currentException();
    frame.resumeInCatch();
    frame.leave();
    // Sent after the frame has been left, so an error that escapes the dispatch is not caught here
    // a second time. The event carries the method's name and the value that was thrown.
    EventRaising::dispatchAsyncErrorEvent(object, core->internCString("asyncError"), false, false,
                                          kErrUnableToInvokeCallback, methodName, record->value());
    return false;
}

void VmBridge::constructCoreObject(OwnedEventDispatcherObject* object, const char* constructorName,
                                   int32_t nativeClassId, const Atom* arguments, int32_t count, const char* holder)
{
    object->setNativeClassId(nativeClassId);
    // Cleared before anything can fail, so a missing model or an error on the way leaves the
    // object without an old engine object.
    object->setCoreObject(nullptr);
    CoreObjectModel* model = CoreObjectModel::installed();
    razuvez::Toplevel* toplevel = toplevelOf(object);
    CorePlayer& player = *playerCoreOf(toplevel)->player();
    if (!model)
        return;
    ActiveMovieScope scope(player, PlayerToplevel::from(toplevel)->currentSecurityContext());
    ScriptValueStack& stack = player.actionLists().contexts.values();
    // The stack may already hold values of calls in progress. This height separates them from what
    // is pushed here and is restored at the end.
    const int32_t before = stack.used();
    // Pushed from last to first, which leaves the first argument on top: for (a, b) the stack
    // receives b, then a.
    for (int32_t i = count - 1; i >= 0; --i)
        stack.push(outgoingValue(object, arguments[i]));
    ScriptObject* receiver = LegacyGlobalObject::current(player);
    // The holder replaces the global as receiver when it names a variable with an object in it;
    // otherwise the global stays the receiver.
    ScriptVariable* held = receiver && holder ? receiver->getVariableByName(holder) : nullptr;
    if (held && held->value.seen().asObject())
        receiver = held->value.seen().asObject();
    LegacyCalls::callFunction(player, receiver, player.internAtom(constructorName), count, true, nullptr);
    player.debuggerSafePoint(CorePlayer::kSafePointAfterOlderEngineCall);
    // A result is popped when the stack stands above its old height; otherwise popping would take
    // a value belonging to an outer call.
    const ScriptAtom made = stack.used() > before ? stack.pop() : ScriptAtom::undefined();
    // Drops what the call left behind. With an old height of 4 and 7 entries after the call, the
    // pop leaves 6 and this releases 2. The max keeps the number from going negative when fewer
    // than the old height remain.
    stack.release(std::max(stack.used() - before, 0));
    object->setCoreObject(made.asObject() ? model->objectOf(made) : nullptr);
}

ScriptAtom VmBridge::invokeCoreMethod(CorePlayer& player, void (*native)(NativeCallInfo*), ScriptObject* coreObject,
                                      ScriptAtom* arguments, int32_t count, uint64_t contextWord, uint8_t flags)
{
    // The scope lasts until the return, so the native runs wholly within the object's context;
    // without an object the context is null.
    ActiveMovieScope scope(player, coreObject ? coreObject->securityContext() : nullptr);
    NativeCallInfo call{};
    call.player = &player;
    call.argc = count;
    call.args = arguments;
    call.isConstruct = flags;
    // Set beforehand, so a native that stores no result answers undefined.
    call.result = ScriptAtom::undefined();
    call.thisValue = coreObject ? coreObject->toAtom() : ScriptAtom::undefined();
    call.methodIndex = contextWord;
    native(&call);
    return call.result;
}

Atom VmBridge::newStatusInfo(razuvez::Toplevel* toplevel, const char* code, const char* level,
                             const char* description, const char* details, const StatusExtra* extras)
{
    razuvez::VmCore* core = toplevel->core();
    razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
    Atom argv[1] = {objectClass->toAtom()};
    const Atom info = objectClass->construct(0, argv);
    const auto setText = [&](const char* name, const char* text) {
        toplevel->setPublicProperty(info, core->internCString(name), core->internCString(text)->toAtom());
    };
    // A null code or level becomes an empty text so that both members exist, while description and
    // details are left out altogether when null.
    setText("code", code ? code : "");
    setText("level", level ? level : "");
    // The order decides on equal names: an extra called "code" replaces the one set above, and a
    // given description replaces an extra of that name.
    for (const StatusExtra* extra = extras; extra && extra->name; ++extra)
        toplevel->setPublicProperty(info, core->internUtf8(extra->name, int32_t(std::strlen(extra->name))), extra->value);
    if (description)
        setText("description", description);
    if (details)
        setText("details", details);
    return info;
}

bool VmBridge::dispatchNetStatus(OwnedEventDispatcherObject* object, const char* code, const char* level,
                                 const char* description, const char* details, const ScriptAtom* info,
                                 const StatusExtra* extras, bool cancelable)
{
    razuvez::Toplevel* toplevel = toplevelOf(object);
    PlayerVmCore* core = playerCoreOf(toplevel);
    razuvez::TryFrame frame;
    frame.enter(core);
    frame.setKind(razuvez::TryFrame::kCatchesAll);
    if (setjmp(frame.jmpbuf()) == 0) {
        // When the engine supplies its own info, the code, level, texts and extras passed in are
        // not used.
        const Atom made = info ? incomingValue(object, *info)
                               : newStatusInfo(toplevel, code, level, description, details, extras);
        // The conversion can give a number or undefined, which cannot serve as an event's info.
        if (!razuvez::isObjectAtom(made)) {
            frame.leave();
            return false;
        }
        const bool answer =
            EventRaising::dispatchNetStatusEvent(object, core->internCString("netStatus"), false, cancelable, made);
        frame.leave();
        return answer;
    }
    // An error from building the info ends here: it is reported after the frame is left and goes
    // no further, so the caller sees the same false as when no listener prevented the default.
    razuvez::ExceptionRecord* record = core->currentException();
    frame.resumeInCatch();
    frame.leave();
    core->reportUncaughtError(record, toplevel);
    return false;
}

} // namespace coreplayer::api
