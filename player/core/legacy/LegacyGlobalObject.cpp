/*
 * Builds the older engine's global object for a security context's domain record and later finds
 * classes and values on it by name. current() builds it on first demand, while existing() and
 * tellSystemStatus use only one that is already there. createGlobalObject gives the new global to
 * the record before filling it, and puts Object and Function on it before the other classes, which
 * link to them. When all is defined, the variables are hidden from enumeration, the objects among
 * them get the global as parent and the debugger hook is told.
 */
#include "player/core/legacy/LegacyGlobalObject.h"

#include <cmath>
#include <utility>

#include "player/core/legacy/CapabilitiesQuery.h"
#include "player/core/legacy/LegacyCallbacks.h"
#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/net/ActiveMovieScope.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerCapabilities.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/TelemetrySpan.h"

namespace coreplayer {

namespace {

constexpr const char* kGlobalObjectSpan = ".swf.globalobject";
constexpr uint32_t kObjectClass = 101;
constexpr uint32_t kObjectConstructor = 9;
constexpr uint32_t kDateClass = 103;
constexpr uint32_t kDateConstructor = 256;
constexpr uint32_t kNetConnectionClass = 2100;
constexpr uint32_t kHiddenFixed = ScriptVariable::kDontEnum | ScriptVariable::kDontDelete;
constexpr uint32_t kHiddenReadOnly = kHiddenFixed | ScriptVariable::kReadOnly;

// The methods of class 2100 in method order.
constexpr const char* kNetConnectionMethods[] = {
    "connect", "close", "call", "addHeader", "connectedProxyType", "usingTLS",
    "protocol", "nearID", "farID", "nearNonce", "farNonce",
};

// A new native function of the engine's table, counted by the variable
// that receives it.
ScriptObject* defineNative(CorePlayer& player, ScriptObject* holder, const char* name, uint32_t classId,
                           uint32_t method, bool withPrototype, uint32_t flags = 0)
{
    ScriptAtom function = ScriptAtom::undefined();
    NativeClassIdTable::newNativeFunction(player, classId, method, withPrototype, function);
    holder->setVariable(player.internAtom(name), function, flags);
    return function.asObject();
}

// Installs a handler directly instead of taking a function from the native table. The argument
// lets one handler serve several functions: ASnative and ASconstructor share a dispatcher and
// differ only in their 0 and 1.
ScriptObject* defineFunction(CorePlayer& player, ScriptObject* holder, const char* name, NativeDispatcher handler,
                             uint64_t argument)
{
    ScriptAtom function = ScriptAtom::newObject(player);
    ScriptObject* object = function.asObject();
    object->setCallHandler(handler);
    // The number itself is stored in the pointer field; there is no memory behind it to free or to
    // read.
    object->setNativeData(reinterpret_cast<void*>(uintptr_t(argument)));
    holder->setVariable(player.internAtom(name), function, 0);
    return object;
}

// A constructor of the global, linked to Function, with a fresh prototype
// linked to Object that points back at it.
ScriptObject* defineClass(CorePlayer& player, ScriptObject* global, const char* name, NativeDispatcher handler)
{
    // The global must already hold Object and Function, since both links below refer to them. The
    // finished class forms a loop: the constructor's "prototype" leads to an object whose
    // "constructor" leads back.
    ScriptObject* constructor = defineFunction(player, global, name, handler, 0);
    ScriptAtom prototype = ScriptAtom::newObject(player);
    NativeClassIdTable::linkToGlobalClass(player, global, prototype.asObject(), "Object", false);
    prototype.asObject()->setVariable(player.internAtom("constructor"), constructor->toAtom(), kHiddenFixed);
    constructor->setVariable(player.internAtom("prototype"), prototype, kHiddenFixed);
    NativeClassIdTable::linkToGlobalClass(player, global, constructor, "Function", true);
    return constructor;
}

ScriptObject* prototypeOf(ScriptObject* constructor)
{
    // A null constructor, a missing "prototype" and one that holds no object all give null, so a
    // caller needs just one check.
    ScriptVariable* record = constructor ? constructor->getVariableByName("prototype") : nullptr;
    return record ? record->value.asObject() : nullptr;
}

void setText(CorePlayer& player, ScriptObject* object, const char* name, const char* text, uint32_t flags)
{
    object->setVariable(player.internAtom(name), ScriptAtom::fromUtf8(player, text, player.currentSwfVersion()), flags);
}

// A new NetConnection: not connected, of its native kind, speaking the
// remoting content type.
void constructNetConnection(NativeCallInfo* call)
{
    // A call without a this object has nothing to set up and does nothing.
    ScriptObject* self = call->thisValue.asObject();
    if (!self)
        return;
    CorePlayer& player = *call->player;
    // Script can read isConnected but not assign it, whereas contentType below carries no flags
    // and stays open to change.
    self->setVariable(player.internAtom("isConnected"), ScriptAtom::fromBool(false), kHiddenReadOnly);
    self->setKind(LegacyGlobalObject::kNetConnectionKind);
    setText(player, self, "contentType", "application/x-zqs", 0);
}

// SharedObject is made by its getLocal natives; the constructor does nothing.
void constructNothing(NativeCallInfo*) {}

// The committed pages of the heap, in bytes.
void privateBytes(NativeCallInfo* call)
{
    // Just method index 0 answers; for any other index the result stays as it was.
    if (call->methodIndex != 0)
        return;
    const TVgc::GCHeap* heap = TVgc::GCHeap::instance();
    // Both factors become doubles before the multiplication, so a large heap cannot wrap an
    // integer. Without a heap the answer is 0.
    const double bytes = heap ? double(heap->heapSize()) * double(TVgc::GCHeap::kBlockSize) : 0;
    call->result = ScriptAtom::fromDouble(*call->player, bytes);
}

} // namespace

ScriptObject* LegacyGlobalObject::existing(CorePlayer& player)
{
    // Null when there is no context, no record or no global yet; nothing is built here, so asking
    // has no side effect.
    SecurityContext* context = player.security().currentContext;
    SecurityDomainRecord* record = context ? context->effectiveRecord() : nullptr;
    return record ? record->legacyGlobal() : nullptr;
}

ScriptObject* LegacyGlobalObject::current(CorePlayer& player)
{
    SecurityContext* context = player.security().currentContext;
    SecurityDomainRecord* record = context ? context->effectiveRecord() : nullptr;
    if (!record)
        return nullptr;
    // While the global is being built the record already holds it, so a nested call gets the
    // unfinished global instead of starting a second build.
    if (!record->legacyGlobal())
        createGlobalObject(player, context);
    return record->legacyGlobal();
}

void LegacyGlobalObject::tellSystemStatus(CorePlayer& player, SecurityContext* context, const char* code,
                                          const char* level, const char* description)
{
    SecurityDomainRecord* record = context ? context->effectiveRecord() : nullptr;
    ScriptObject* global = record ? record->legacyGlobal() : nullptr;
    // A domain without a global has no script listener to tell, so none is built just for this
    // message.
    if (!global)
        return;
    // The listener belongs to the given context, which need not be the current one, so the names,
    // the texts and the call below are all handled with that context active.
    ActiveMovieScope scope(player, context);
    ScriptVariable* system = global->getVariableByName("System");
    // If System is missing or no longer holds an object, the global itself becomes the listener.
    ScriptObject* listener = system ? system->value.seen().asObject() : nullptr;
    if (!listener)
        listener = global;
    ScriptAtom info = ScriptAtom::undefined();
    // Counted, and where a collection's marking sees it until the call
    // holds it on the value stack.
    TVgc::GCRoot root(player.gc(), &info, sizeof(info));
    // The object is made only after its slot is rooted, so a collection set off by the members
    // added below still finds it.
    info.setNewObject(player);
    const int32_t version = player.currentSwfVersion();
    const std::pair<const char*, const char*> members[] = {
        {"code", code}, {"level", level}, {"description", description}};
    for (const auto& [name, value] : members)
        info.asObject()->setVariable(player.internAtom(name), ScriptAtom::fromUtf8(player, value, version), 0);
    LegacyCallbacks::callByName(player, *listener, "onStatus", {info});
    info.clear();
}

ScriptObject* LegacyGlobalObject::currentCapabilities(CorePlayer& player)
{
    // Null passes through, so the two lookups can be nested: without a System object the second
    // gives null as well. Script can replace either variable, so a value that is no object also
    // ends in null.
    const auto member = [](ScriptObject* object, const char* name) -> ScriptObject* {
        ScriptVariable* record = object ? object->getVariableByName(name) : nullptr;
        return record ? record->value.seen().asObject() : nullptr;
    };
    // Going through current() means that the first question about the capabilities can build the
    // whole global.
    return member(member(current(player), "System"), "capabilities");
}

bool LegacyGlobalObject::createGlobalObject(CorePlayer& player, SecurityContext* context)
{
    // A missing record is the one case that answers false, and it is checked before any state is
    // touched.
    SecurityDomainRecord* record = context ? context->effectiveRecord() : nullptr;
    if (!record)
        return false;
    TVgc::TelemetrySpan span(kGlobalObjectSpan, player.telemetry());
    ActiveMovieScope scope(player, context);
    // Code run while the globals are built belongs to no movie.
    PlayerMovieContext& movieContext = player.movieContext();
    // The old value is put back at the end rather than false, so a build nested in another does
    // not clear the flag while the outer one is still running.
    const bool wasBuilding = movieContext.buildingLegacyGlobals;
    movieContext.buildingLegacyGlobals = true;
    // The record takes the global at once: the natives made while it is
    // built find it through the engine's lookup and link to its classes.
    ScriptObject* global = ScriptObject::create(player, 0);
    record->setLegacyGlobal(global);
    // The global refers to itself by this name only during the build. The variable is removed
    // before nameMembers runs, which would otherwise make the global its own parent.
    const ScriptAtom globalName = player.internAtom("_global");
    global->setVariable(globalName, global->toAtom(), 0);

    defineFunction(player, global, "ASnative", NativeClassIdTable::asNativeDispatcher, 0);
    defineFunction(player, global, "ASconstructor", NativeClassIdTable::asNativeDispatcher, 1);
    // This has to come before the classes below, which link to Object and Function.
    defineObjectAndFunction(player, global);
    player.buildServerString();
    global->setVariable(player.internAtom("NaN"), ScriptAtom::fromDouble(player, std::nan("")), 0);
    global->setVariable(player.internAtom("Infinity"), ScriptAtom::fromDouble(player, INFINITY), 0);
    defineNative(player, global, "Date", kDateClass, kDateConstructor, true);
    defineSystem(player, global);
    defineNetConnection(player, global);
    defineClass(player, global, "SharedObject", constructNothing);

    global->deleteVariable(globalName);
    // Hiding comes after the last definition because it reaches only the variables present now;
    // one that script adds later is not covered.
    hideEverything(global);
    nameMembers(global);
    // The hook sees a complete global, with its members hidden and named, but still runs while the
    // building flag is set.
    if (LegacyDebuggerHook* hook = player.legacy().debuggerHook())
        hook->globalCreated(global);
    movieContext.buildingLegacyGlobals = wasBuilding;
    return true;
}

bool LegacyGlobalObject::makeInstanceOf(CorePlayer& player, ScriptObject* object, const char* className, bool hidden)
{
    if (!object)
        return false;
    // An object with a context of its own gets the class from that context's global, so objects of
    // two domains get different prototypes for the same class name. One without a context borrows
    // the current one.
    SecurityContext* own = object->securityContext();
    ActiveMovieScope scope(player, own ? own : player.security().currentContext);
    ScriptObject* global = current(player);
    ScriptVariable* record = global ? global->getVariableByName(className) : nullptr;
    ScriptObject* constructor = record ? record->value.asObject() : nullptr;
    ScriptObject* prototype = constructor ? prototypeOf(constructor) : nullptr;
    // If the class, its constructor or its prototype is missing, the object is left untouched.
    if (!prototype)
        return false;
    const uint32_t flags = hidden ? uint32_t(ScriptVariable::kDontEnum) : 0;
    // Just objects with their own context get a "constructor" variable; the prototype is set
    // either way.
    if (own)
        object->setVariable(player.internAtom("constructor"), constructor->toAtom(), flags);
    object->setPrototype(prototype->toAtom(), flags);
    return true;
}

// Object is an instance of Function and Function's prototype one of
// Object; SWF 5 code does not see Function.
void LegacyGlobalObject::defineObjectAndFunction(CorePlayer& player, ScriptObject* global)
{
    // Both names come from the same native method, yet each call makes a separate function with
    // its own prototype. Function does not exist while Object is being made, so the links between
    // the two are set by hand below.
    ScriptObject* object = defineNative(player, global, "Object", kObjectClass, kObjectConstructor, true);
    ScriptObject* function =
        defineNative(player, global, "Function", kObjectClass, kObjectConstructor, true, ScriptVariable::kVisibleFrom6);
    // Both functions were made with a prototype, so neither result is null, and the links below
    // depend on that.
    ScriptObject* objectPrototype = prototypeOf(object);
    ScriptObject* functionPrototype = prototypeOf(function);
    // After these three links a name missing on Object is looked for on Function's prototype and
    // then on Object's, and a name missing on Function takes the same path.
    object->setPrototype(functionPrototype->toAtom(), 0);
    function->setPrototype(functionPrototype->toAtom(), 0);
    functionPrototype->setPrototype(objectPrototype->toAtom(), 0);
}

// "capabilities" starts with what a player without a platform would say,
// is filled once by its query, and the query then goes.
void LegacyGlobalObject::defineSystem(CorePlayer& player, ScriptObject* global)
{
    // System and capabilities are attached to their holders while still empty and are filled in
    // place afterwards.
    ScriptAtom system = ScriptAtom::newObject(player);
    global->setVariable(player.internAtom("System"), system, 0);
    ScriptAtom capabilities = ScriptAtom::newObject(player);
    system.asObject()->setVariable(player.internAtom("capabilities"), capabilities, 0);
    PlayerCapabilities defaults;
    for (const char* name : {"hasAudio", "hasMP3", "hasAudioEncoder", "hasVideoEncoder", "hasAccessibility"})
        defaults.setBoolean(name, true);
    defaults.setBoolean("hasTLS", false);
    defaults.setNumber("screenResolutionX", 800);
    defaults.setNumber("screenResolutionY", 600);
    defaults.setNumber("screenDPI", 72);
    defaults.setText("screenColor", "color");
    defaults.setNumber("pixelAspectRatio", 1);
    // The defaults go in before the query runs, so a value that the query does not set still has
    // an entry.
    CapabilitiesQuery::writeValues(player, capabilities.asObject(), defaults);
    ScriptObject* query = defineNative(player, capabilities.asObject(), "Query", CapabilitiesQuery::kClassId,
                                       CapabilitiesQuery::kFill, false);
    // The query is called with the capabilities object as its this, which is where its answers go.
    // If the function could not be made, the defaults stand.
    if (query)
        query->call(capabilities, nullptr, 0, false);
    capabilities.asObject()->deleteVariable(player.internAtom("Query"));
    // This is a native property, not a stored number, so a read gives the heap's size at that
    // moment.
    system.asObject()->addNativeProperty(player.internAtom("privateBytes"), privateBytes, 0, 1, 0);
}

void LegacyGlobalObject::defineNetConnection(CorePlayer& player, ScriptObject* global)
{
    // defineClass has just given the constructor its prototype, so the result is not null. The
    // methods go on it and are shared by all connections.
    ScriptObject* prototype = prototypeOf(defineClass(player, global, "NetConnection", constructNetConnection));
    setText(player, prototype, "proxyType", "none", 0);
    // The place in the list is the native method number, from "connect" at 0 to "farNonce" at 10.
    // Moving or inserting a name would tie the names after it to other natives.
    uint32_t method = 0;
    for (const char* name : kNetConnectionMethods)
        defineNative(player, prototype, name, kNetConnectionClass, method++, false);
}

// Each object the global holds knows it as its parent, so that an
// instance of a global class is named after the class.
void LegacyGlobalObject::nameMembers(ScriptObject* global)
{
    // The table pointer is fetched once, so nothing in the loop may add variables to the global,
    // which could move the table. Holes have no value to read, and plain values such as NaN have
    // no parent to set.
    ScriptVariable* records = global->variables();
    for (uint32_t i = 0; i < global->count(); ++i) {
        ScriptObject* member = records[i].isHole() ? nullptr : records[i].value.seen().asObject();
        if (member)
            member->setParentObject(global);
    }
}

void LegacyGlobalObject::hideEverything(ScriptObject* global)
{
    // The count includes holes, which deleted variables can leave behind, so each record is
    // checked before its flags are set.
    ScriptVariable* records = global->variables();
    for (uint32_t i = 0; i < global->count(); ++i) {
        if (!records[i].isHole())
            records[i].setFlags(*global, ScriptVariable::kDontEnum);
    }
}

} // namespace coreplayer
