// The values a stopped player shows its debugger: variable records, the
// variables of a frame, named members and their listing.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <csetjmp>
#include <string>
#include <cstdio>
#include <unordered_set>
#include <optional>

#include "player/core/debugger/DataRecorder.h"
#include "player/core/debugger/DebuggerMessageWriter.h"
#include "player/core/debugger/DebuggerMessages.h"
#include "player/core/debugger/DebuggerPayloadReader.h"
#include "player/core/debugger/DebuggerPlayerLink.h"
#include "player/core/debugger/DebuggerRequests.h"
#include "player/core/debugger/DebuggerSessionOptions.h"
#include "player/core/debugger/PlayerDebugger.h"
#include "player/core/vm/PlayerVmDebugger.h"

#include "player/core/vm/DebuggerEvaluationGuard.h"
#include "vm/abc/Binding.h"
#include "vm/builtins/e4x/XmlListObject.h"
#include "vm/builtins/e4x/XmlObject.h"
#include "vm/abc/Traits.h"
#include "vm/core/CallStackEntry.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/Multiname.h"
#include "vm/core/MultinameHashtable.h"
#include "vm/core/MethodInfo.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/core/Namespace.h"
#include "vm/core/StringOutputBuffer.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/TextWriter.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/DebugFrame.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/NativeArgumentBuffer.h"
#include "vm/exec/RuntimeHelpers.h"
#include "vm/exec/ScopeChain.h"
#include "vm/exec/ScopeTypes.h"

namespace coreplayer {

namespace {

using enum debugger::ValueType;

std::string utf8Of(razuvez::String* text) { return razuvez::StringUtf8View(text).c_str(); }

} // namespace

std::string PlayerVmDebugger::typeNameOf(razuvez::Atom value)
{
    razuvez::VmObject* object = razuvez::atomObject(value);
    if (isFunction(value))
        return object->traits() ? utf8Of(object->traits()->qualifiedName()) : std::string();
    razuvez::StringOutputBuffer buffer(core()->gc());
    razuvez::TextWriter writer(&buffer);
    object->debugFormat(writer);
    return buffer.text();
}

bool PlayerVmDebugger::isFunction(razuvez::Atom value) { return utf8Of(core()->typeOf(value)) == "function"; }

void PlayerVmDebugger::appendVariable(DataRecorder& out, uint64_t parent, std::string_view name, razuvez::Atom value,
                                      uint32_t flags)
{
    out.appendU64(parent);
    out.appendText(name);
    if (razuvez::isNumberAtom(value)) {
        out.appendU16(kNumberValue);
        out.appendU32(flags);
        out.appendText(utf8Of(core()->convertToString(value)));
    } else if (razuvez::isBooleanAtom(value)) {
        out.appendU16(kBooleanValue);
        out.appendU32(flags);
        out.appendByte(value == razuvez::trueAtom ? 1 : 0);
    } else if (razuvez::isStringAtom(value)) {
        out.appendU16(kStringValue);
        out.appendU32(flags);
        out.appendText(utf8Of(core()->convertToString(value)));
    } else if (razuvez::isObjectAtom(value)) {
        m_held->hold(value);
        out.appendU16(kObjectValue);
        out.appendU32(flags);
        out.appendU64(uint64_t(value));
        out.appendU32(0);
        out.appendU16(isFunction(value) ? 1 : 0);
        out.appendU16(0);
        out.appendText(typeNameOf(value));
    } else if (razuvez::isNamespaceAtom(value)) {
        m_held->hold(value);
        out.appendU16(kNamespaceValue);
        out.appendU32(flags);
        out.appendU64(uint64_t(value));
        out.appendU32(0);
        out.appendU16(0);
        out.appendU16(0);
        out.appendText("Namespace@" + std::to_string(int64_t(value)));
    } else if (razuvez::isNull(value)) {
        out.appendU16(kNullValue);
        out.appendU32(flags);
    } else {
        out.appendU16(kUndefinedValue);
        out.appendU32(flags);
    }
}

// A name the debugger sent, interned as a copy: an interned C text is a
// static string over its bytes, and these bytes go with the request.
razuvez::String* PlayerVmDebugger::internName(const std::string& text)
{
    if (razuvez::String* name = core()->internUtf8(text.data(), int32_t(text.size())))
        return name;
    return core()->internLatin1(text.data(), int32_t(text.size()));
}

bool PlayerVmDebugger::findFrameVariable(const std::string& name, razuvez::Atom& value)
{
    razuvez::DebugFrame frame;
    if (!frameAt(core(), 0, frame) || !frame.hasValues())
        return false;
    const int32_t arguments = frame.argumentCount();
    for (int32_t i = 0; i < frame.localCount(); ++i) {
        if (razuvez::String* local = frame.registerName(1 + arguments + i); local && utf8Of(local) == name) {
            value = frame.local(i);
            return true;
        }
    }
    for (int32_t i = 0; i < arguments; ++i) {
        if (razuvez::String* argument = frame.registerName(1 + i); argument && utf8Of(argument) == name) {
            value = frame.argument(i);
            return true;
        }
    }
    return false;
}

bool PlayerVmDebugger::setFrameVariable(const std::string& name, razuvez::Atom value)
{
    razuvez::DebugFrame frame;
    if (!frameAt(core(), 0, frame) || !frame.hasValues()
        || (razuvez::isStringAtom(value) && utf8Of(core()->convertToString(value)) == "undefined"))
        return false;
    const int32_t arguments = frame.argumentCount();
    for (int32_t i = 0; i < frame.localCount(); ++i) {
        if (razuvez::String* local = frame.registerName(1 + arguments + i); local && utf8Of(local) == name)
            return frame.setLocal(i, value);
    }
    for (int32_t i = 0; i < arguments; ++i) {
        if (razuvez::String* argument = frame.registerName(1 + i); argument && utf8Of(argument) == name)
            return frame.setArgument(i, value);
    }
    return false;
}

// Inside a VM exception frame: a thrown value or an interruption ends the
// evaluation with the value's text and the thrown-text flag.
razuvez::Atom PlayerVmDebugger::runCatching(uint32_t& flags, const Evaluation& evaluate)
{
    razuvez::TryFrame frame;
    frame.enter(core());
    if (setjmp(frame.jmpbuf()) == 0) {
        const razuvez::Atom value = evaluate();
        frame.leave();
        return value;
    }
    razuvez::ExceptionRecord* record = core()->currentException();
    frame.resumeInCatch();
    frame.leave();
    flags |= kThrownText;
    return core()->convertToString(record->value())->toAtom();
}

// Script code the debugger runs, under the evaluation guard with the limit.
razuvez::Atom PlayerVmDebugger::evaluateGuarded(int32_t limitMs, uint32_t& flags, const Evaluation& evaluate)
{
    const DebuggerEvaluationGuard guard(m_session->link(), limitMs);
    return runCatching(flags, evaluate);
}

// A write watch on the held object's slot of that public name; kind 0
// removes the watch, whatever the object.
DebuggerWatches::Result PlayerVmDebugger::setWatch(uint64_t id, const std::string& name, uint16_t kind,
                                                   uint16_t watchId)
{
    const razuvez::Atom object = razuvez::Atom(id);
    if (kind == 0)
        return m_watches->remove(object, name);
    if (!m_held->holds(id) || !razuvez::isObjectAtom(object))
        return {};
    razuvez::VmObject* holder = razuvez::atomObject(object);
    const razuvez::Multiname multiname(core()->publicNamespaces(), internName(name));
    uint32_t flags = 0;
    const razuvez::Atom binding = runCatching(flags, [&] {
        return razuvez::Atom(holder->toplevel()->getBinding(holder->traits(), multiname));
    });
    if ((flags & kThrownText) || !razuvez::isSlotBinding(razuvez::Binding(binding)))
        return {};
    return m_watches->watch(object, name, razuvez::slotIndexOf(razuvez::Binding(binding)), kind, watchId);
}

void PlayerVmDebugger::serveWatch(PlayerDebugger& session, uint32_t type, const std::vector<uint8_t>& payload)
{
    DebuggerPayloadReader reader(payload.data(), payload.size());
    const bool wide = type == debugger::kAddWatchWide || type == debugger::kRemoveWatchWide;
    const bool adds = type == debugger::kAddWatch || type == debugger::kAddWatchWide;
    const uint64_t id = wide ? reader.readU64() : reader.readU16();
    const std::string name = reader.readText();
    const uint16_t kind = adds ? reader.readU16() : 0;
    const uint16_t watchId = adds ? reader.readU16() : 0;
    const DebuggerWatches::Result result = setWatch(id, name, kind, watchId);
    DataRecorder reply;
    reply.appendU16(result.ok ? 1 : 0);
    reply.appendU16(result.previousKind);
    reply.appendU16(result.previousId);
    reply.appendU16(kind);
    reply.appendU16(watchId);
    if (wide)
        reply.appendU64(id);
    else
        reply.appendU16(uint16_t(id));
    reply.appendText(name);
    debugger::appendMessage(session.recorder(), wide ? debugger::kWatchResultWide : debugger::kWatchResult, reply);
    session.flushMessage();
}

razuvez::Atom PlayerVmDebugger::readMember(razuvez::Atom object, const std::string& name, uint32_t& flags)
{
    razuvez::VmObject* holder = holderOf(razuvez::atomObject(object), name);
    razuvez::Toplevel* toplevel = holder->toplevel();
    std::optional<razuvez::Multiname> multiname = memberOf(holder, name);
    if (!multiname)
        return razuvez::undefinedAtom;
    const razuvez::Atom from = holder->toAtom();
    return evaluateGuarded(m_getterTimeLimitMs, flags, [&] {
        return toplevel->readProperty(from, &*multiname, toplevel->toDispatchTable(from));
    });
}

// A member's name as the debugger writes it: plain for a public member,
// else "uri@id::name" with the namespace's id; "uri::name" names a
// namespace by its URI. None for an id that names no namespace reported
// during this stop.
std::optional<razuvez::Multiname> PlayerVmDebugger::memberMultiname(const std::string& text)
{
    const size_t separator = text.rfind("::");
    if (separator == std::string::npos)
        return razuvez::Multiname(core()->publicNamespaces(), internName(text));
    razuvez::String* local = internName(text.substr(separator + 2));
    const size_t at = text.rfind('@', separator);
    if (at == std::string::npos) {
        razuvez::String* uri = internName(text.substr(0, separator));
        return razuvez::Multiname(core()->newNamespaceFromUri(uri->toAtom(), razuvez::Namespace::kPublic), local);
    }
    const std::string_view digits = std::string_view(text).substr(at + 1, separator - at - 1);
    uint64_t id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id, 16);
    if (error != std::errc() || end != digits.data() + digits.size() || !m_held->holds(id)
        || !razuvez::isNamespaceAtom(razuvez::Atom(id)))
        return std::nullopt;
    return razuvez::Multiname(razuvez::atomNamespace(razuvez::Atom(id)), local);
}

// The script environment of an operator: that of an operand that is an
// object, else that of the innermost frame's receiver.
razuvez::Toplevel* PlayerVmDebugger::toplevelFor(razuvez::Atom first, razuvez::Atom second)
{
    for (razuvez::Atom value : {first, second}) {
        if (razuvez::isObjectAtom(value) && razuvez::atomObject(value))
            return razuvez::atomObject(value)->toplevel();
    }
    razuvez::DebugFrame frame;
    if (frameAt(core(), 0, frame) && razuvez::isObjectAtom(frame.thisValue()) && razuvez::atomObject(frame.thisValue()))
        return razuvez::atomObject(frame.thisValue())->toplevel();
    return nullptr;
}

razuvez::Atom PlayerVmDebugger::evaluateOperator(uint8_t op, razuvez::Atom left, razuvez::Atom right, uint32_t& flags)
{
    razuvez::Toplevel* toplevel = toplevelFor(right, left);
    if (!toplevel)
        return razuvez::undefinedAtom;
    return evaluateGuarded(m_session->link().scriptTimeLimitMs(), flags, [&] {
        switch (op) {
        case kOperatorIs:
            return razuvez::booleanAtom(core()->atomIsOfType(left, toplevel->classInstanceTraits(right)));
        case kOperatorInstanceOf:
            return toplevel->instanceOf(left, right);
        case kOperatorIn:
            return razuvez::booleanAtom(toplevel->hasProperty(left, right));
        case kOperatorAs:
            return core()->atomIsOfType(left, toplevel->classInstanceTraits(right)) ? left : razuvez::nullObjectAtom;
        default:
            return razuvez::undefinedAtom;
        }
    });
}

namespace {

// The debugger's flags for the namespace a member lives in.
uint32_t namespaceScopeFlags(const razuvez::Namespace* ns)
{
    switch (ns->kind()) {
    case razuvez::Namespace::kPublic:
        return ns->uri() && !utf8Of(ns->uri()).empty() ? 0x2000000 : 0;
    case razuvez::Namespace::kProtected:
    case razuvez::Namespace::kStaticProtected:
        return 0x1000000;
    case razuvez::Namespace::kPackageInternal:
        return 0x1800000;
    case razuvez::Namespace::kPrivate:
        return 0x800000;
    default:
        return 0;
    }
}

} // namespace

std::string PlayerVmDebugger::memberName(razuvez::Namespace* ns, razuvez::String* name)
{
    const std::string uri = ns->uri() ? utf8Of(ns->uri()) : std::string();
    if (ns->kind() == razuvez::Namespace::kPublic && uri.empty())
        return utf8Of(name);
    // Held, so that the name sent back finds the namespace again.
    m_held->hold(ns->toAtom());
    char id[24];
    std::snprintf(id, sizeof id, "%llx", static_cast<unsigned long long>(ns->toAtom()));
    return uri + "@" + id + "::" + utf8Of(name);
}

// A method or an accessor as a function-like record that is not evaluated:
// an id the debugger cannot use as an object, and a type name.
void PlayerVmDebugger::appendCodeMember(DataRecorder& out, uint64_t parent, const std::string& name, uint32_t flags,
                                        uint64_t id, const std::string& typeName)
{
    out.appendU64(parent);
    out.appendText(name);
    out.appendU16(kObjectValue);
    out.appendU32(flags);
    out.appendU64(id);
    out.appendU32(0);
    out.appendU16(1);
    out.appendU16(0);
    out.appendText(typeName);
}

// The members its class and each base class declare, the most derived
// first, so that a member a subclass overrides is listed once.
template <typename Visit>
void PlayerVmDebugger::forEachDeclaredMember(razuvez::VmObject* object, Visit visit)
{
    forEachDeclaredMember(object, [](razuvez::TraitsBindings&) {}, visit);
}

template <typename BeginClass, typename Visit>
void PlayerVmDebugger::forEachDeclaredMember(razuvez::VmObject* object, BeginClass beginClass, Visit visit)
{
    if (!object->traits())
        return;
    for (razuvez::TraitsBindings* bindings = object->traits()->getBindings(); bindings; bindings = bindings->base()) {
        beginClass(*bindings);
        const razuvez::MultinameHashtable& names = bindings->names();
        for (int32_t i = names.next(0); i > 0; i = names.next(i))
            visit(*bindings, names.quadAt(i));
    }
}

// A plain name the public namespace does not declare may name a member of
// another namespace: the first declared member of that local name.
std::optional<razuvez::Multiname> PlayerVmDebugger::declaredMultiname(razuvez::VmObject* object,
                                                                      const std::string& name)
{
    std::optional<razuvez::Multiname> exact;
    std::optional<razuvez::Multiname> qualified;
    forEachDeclaredMember(object, [&](razuvez::TraitsBindings&, const razuvez::MultinameHashtable::Quad& quad) {
        if (exact || utf8Of(quad.name) != name)
            return;
        if (quad.ns->kind() == razuvez::Namespace::kPublic && (!quad.ns->uri() || utf8Of(quad.ns->uri()).empty()))
            exact.emplace(quad.ns, quad.name);
        else if (!qualified)
            qualified.emplace(quad.ns, quad.name);
    });
    return exact ? exact : qualified;
}

// The member a name sent by the debugger names: a plain name is looked for
// among the declared members first, so that it finds a member of another
// namespace too.
std::optional<razuvez::Multiname> PlayerVmDebugger::memberOf(razuvez::VmObject* object, const std::string& name)
{
    if (name.find("::") == std::string::npos) {
        if (std::optional<razuvez::Multiname> declared = declaredMultiname(object, name))
            return declared;
    }
    return memberMultiname(name);
}

namespace {

bool isClassObject(razuvez::Atom value)
{
    if (!razuvez::isObjectAtom(value) || !razuvez::atomObject(value))
        return false;
    razuvez::Traits* traits = razuvez::atomObject(value)->traits();
    return traits && traits->kind() == razuvez::TraitsPosType::Class;
}

} // namespace

// The class objects on the scope chain the object's class was made in,
// innermost first, without the global object at its foot and without
// `with` scopes: those whose static members a listing shows.
std::vector<razuvez::VmObject*> PlayerVmDebugger::classScopeChain(razuvez::VmObject* object)
{
    std::vector<razuvez::VmObject*> classes;
    razuvez::DispatchTable* table = object->dispatchTable();
    razuvez::MethodEnv* init = table ? table->initEnv() : nullptr;
    razuvez::ScopeChain* chain = init ? init->scope() : nullptr;
    if (!chain)
        return classes;
    for (int32_t i = chain->size() - 1; i >= 1; --i) {
        if (!chain->scopeTypes()->isWithScope(i) && isClassObject(chain->value(i)))
            classes.push_back(razuvez::atomObject(chain->value(i)));
    }
    return classes;
}

// Whether a static member of the class is one a listing leaves out: a
// class the slot holds is listed where it is declared, "prototype" is the
// class's own machinery, and a class with a static initialiser declares
// "length" for its constructor's arity.
bool PlayerVmDebugger::isHiddenStatic(razuvez::VmObject* classObject, const razuvez::MultinameHashtable::Quad& quad)
{
    const razuvez::Binding binding = razuvez::Binding(quad.value);
    const std::string name = utf8Of(quad.name);
    if (razuvez::isSlotBinding(binding) && isClassObject(classObject->readSlot(razuvez::slotIndexOf(binding))))
        return true;
    if (razuvez::isAccessorBinding(binding) && name == "prototype")
        return true;
    return razuvez::bindingKind(binding) == razuvez::BindingKind::ConstSlot && name == "length"
           && classObject->traits()->init();
}

// The static members a listing shows, each with the class that holds it,
// the innermost class first.
template <typename Visit>
void PlayerVmDebugger::forEachStaticMember(razuvez::VmObject* object, Visit visit)
{
    for (razuvez::VmObject* classObject : classScopeChain(object)) {
        razuvez::TraitsBindings* bindings = classObject->traits()->getBindings();
        const razuvez::MultinameHashtable& names = bindings->names();
        for (int32_t i = names.next(0); i > 0; i = names.next(i)) {
            if (!isHiddenStatic(classObject, names.quadAt(i)))
                visit(classObject, *bindings, names.quadAt(i));
        }
    }
}

// The object that holds the member a listing showed under that name: the
// object itself for what it declares, holds or is lent, else the class on
// its class's scope chain whose static member it is.
razuvez::VmObject* PlayerVmDebugger::holderOf(razuvez::VmObject* object, const std::string& name)
{
    if (declaredMultiname(object, name))
        return object;
    razuvez::Atom value = razuvez::undefinedAtom;
    const razuvez::Atom key = internName(name)->toAtom();
    int32_t steps = 0;
    for (razuvez::VmObject* o = object; o && steps <= kMaxPrototypeSteps; o = o->delegate(), ++steps) {
        if (o->findOwnDynamic(key, value))
            return object;
    }
    razuvez::VmObject* found = nullptr;
    forEachStaticMember(object, [&](razuvez::VmObject* classObject, razuvez::TraitsBindings&,
                                    const razuvez::MultinameHashtable::Quad& quad) {
        if (!found && (memberName(quad.ns, quad.name) == name || utf8Of(quad.name) == name))
            found = classObject;
    });
    return found ? found : object;
}

// A class header goes by the class's name, "URI::Name" for a class of a
// package; a class without a name by its description's address.
void PlayerVmDebugger::appendClassHeader(DataRecorder& out, uint64_t parent, razuvez::Traits* traits)
{
    std::string name;
    if (!traits || !traits->name()) {
        char text[32];
        std::snprintf(text, sizeof text, "Traits@%llx",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(traits)));
        name = text;
    } else {
        razuvez::Namespace* ns = traits->ns();
        const std::string uri = ns && ns->uri() ? utf8Of(ns->uri()) : std::string();
        name = ns && ns->kind() == razuvez::Namespace::kPublic && !uri.empty() ? uri + "::" + utf8Of(traits->name())
                                                                              : utf8Of(traits->name());
    }
    out.appendU64(parent);
    out.appendText(name);
    out.appendU16(kClassHeaderValue);
    out.appendU32(0);
}

// One binding of the holder's class as its record: a slot by its value, a
// method or an accessor by what it is, with the member's namespace flags
// and the extra flags given; a method only with functions, a name already
// listed not again.
void PlayerVmDebugger::appendBinding(DataRecorder& out, uint64_t parent, razuvez::VmObject* holder,
                                     razuvez::TraitsBindings& bindings, const razuvez::MultinameHashtable::Quad& quad,
                                     bool withFunctions, uint32_t extraFlags, std::unordered_set<std::string>& written)
{
    const razuvez::Binding binding = razuvez::Binding(quad.value);
    const razuvez::BindingKind kind = razuvez::bindingKind(binding);
    const bool shown = razuvez::isSlotBinding(binding) || razuvez::isAccessorBinding(binding)
                       || (kind == razuvez::BindingKind::Method && withFunctions);
    if (!shown)
        return;
    const std::string name = memberName(quad.ns, quad.name);
    if (!written.insert(name).second)
        return;
    const uint32_t scope = namespaceScopeFlags(quad.ns) | extraFlags;
    if (razuvez::isSlotBinding(binding)) {
        const uint32_t constant = kind == razuvez::BindingKind::ConstSlot ? kConstantSlot : 0;
        appendVariable(out, parent, name, holder->readSlot(razuvez::slotIndexOf(binding)), scope | constant);
    } else if (kind == razuvez::BindingKind::Method) {
        razuvez::MethodInfo* method = bindings.method(razuvez::methodIdOf(binding));
        appendCodeMember(out, parent, name, scope, uint64_t(reinterpret_cast<uintptr_t>(method)),
                         method ? utf8Of(method->qualifiedName()) : std::string());
    } else {
        const uint32_t access = (razuvez::hasGetter(binding) ? kGetterMember : 0)
                                | (razuvez::hasSetter(binding) ? kSetterMember : kReadOnlyMember);
        appendCodeMember(out, parent, name, scope | access, uint64_t(binding), name);
    }
}

void PlayerVmDebugger::listDeclaredMembers(DataRecorder& out, uint64_t parent, razuvez::VmObject* object,
                                           bool withFunctions, bool headers, std::unordered_set<std::string>& written)
{
    const auto beginClass = [&](razuvez::TraitsBindings& bindings) {
        if (headers)
            appendClassHeader(out, parent, bindings.owner());
    };
    forEachDeclaredMember(object, beginClass, [&](razuvez::TraitsBindings& bindings,
                                                  const razuvez::MultinameHashtable::Quad& quad) {
        appendBinding(out, parent, object, bindings, quad, withFunctions, 0, written);
    });
}

void PlayerVmDebugger::listStaticMembers(DataRecorder& out, uint64_t parent, razuvez::VmObject* object,
                                         bool withFunctions, std::unordered_set<std::string>& written)
{
    forEachStaticMember(object, [&](razuvez::VmObject* classObject, razuvez::TraitsBindings& bindings,
                                    const razuvez::MultinameHashtable::Quad& quad) {
        appendBinding(out, parent, classObject, bindings, quad, withFunctions, kStaticMember, written);
    });
}

// An XML value's children by their index, read-only: its "*" property,
// the list of them, read inside an exception frame.
void PlayerVmDebugger::listXmlChildren(DataRecorder& out, uint64_t parent, razuvez::VmObject* xml,
                                       bool withFunctions, std::unordered_set<std::string>& written)
{
    uint32_t flags = 0;
    const razuvez::Atom children = runCatching(flags, [&] {
        return xml->toplevel()->getPublicProperty(xml->toAtom(), core()->internCString("*"));
    });
    razuvez::XmlListObject* list = flags & kThrownText ? nullptr : razuvez::XmlListObject::fromAtom(children);
    if (!list)
        return;
    for (uint32_t i = 0; i < list->length(); ++i) {
        const razuvez::Atom child = list->getByIndex(i);
        const std::string name = std::to_string(i);
        if ((withFunctions || !isFunction(child)) && written.insert(name).second)
            appendVariable(out, parent, name, child, kReadOnlyMember);
    }
}

// An XML value's children first; declared members; the dynamic properties
// in their table's order, functions among them whatever the request asks
// (they are values the object holds, as slots are), not for XML, whose
// only index names itself; what the prototypes lend; the static members
// of the classes its class was made in, not for XML. Names already listed
// are not listed again.
void PlayerVmDebugger::listMembers(DataRecorder& out, uint64_t parent, razuvez::Atom value, bool withFunctions,
                                   bool headers)
{
    razuvez::VmObject* object = razuvez::atomObject(value);
    const bool xml = razuvez::XmlObject::fromAtom(value) != nullptr;
    std::unordered_set<std::string> written;
    if (xml)
        listXmlChildren(out, parent, object, withFunctions, written);
    listDeclaredMembers(out, parent, object, withFunctions, headers, written);
    for (int32_t index = xml ? 0 : object->nextIndex(0); index > 0; index = object->nextIndex(index)) {
        const razuvez::Atom key = object->nameAtIndex(index);
        const razuvez::Atom member = object->valueAtIndex(index);
        const std::string name = razuvez::isObjectAtom(key) ? typeNameOf(key) : utf8Of(core()->convertToString(key));
        if (written.insert(name).second)
            appendVariable(out, parent, name, member, kDynamicMember);
    }
    // What the prototypes lend, nearest first: read-only from here, and
    // shadowed by the object's own members.
    int32_t steps = 0;
    for (razuvez::VmObject* proto = object->delegate(); proto && steps < kMaxPrototypeSteps;
         proto = proto->delegate(), ++steps) {
        for (int32_t index = proto->nextIndex(0); index > 0; index = proto->nextIndex(index)) {
            const razuvez::Atom member = proto->valueAtIndex(index);
            const std::string name = utf8Of(core()->convertToString(proto->nameAtIndex(index)));
            if (name == "constructor" || (!withFunctions && isFunction(member)))
                continue;
            if (written.insert(name).second)
                appendVariable(out, parent, name, member, kReadOnlyMember);
        }
    }
    if (!xml)
        listStaticMembers(out, parent, object, withFunctions, written);
}

void PlayerVmDebugger::getVariable(DataRecorder& out, uint64_t parent, const std::string& name, uint32_t flags)
{
    razuvez::Atom value = razuvez::undefinedAtom;
    uint32_t recordFlags = 0;
    if (parent == 0) {
        razuvez::DebugFrame frame;
        if (DebuggerSessionOptions::namesEqual(name, "this")) {
            if (frameAt(core(), 0, frame))
                value = frame.thisValue();
        } else {
            findFrameVariable(name, value);
        }
    } else if (m_held->holds(parent) && razuvez::isObjectAtom(razuvez::Atom(parent))) {
        if (name.empty())
            value = razuvez::Atom(parent);
        else if (flags & GetVariableRequest::kInvokeGetters)
            value = readMember(razuvez::Atom(parent), name, recordFlags);
    } else if (m_held->holds(parent) && razuvez::isNamespaceAtom(razuvez::Atom(parent))) {
        razuvez::Namespace* ns = razuvez::atomNamespace(razuvez::Atom(parent));
        if (name.empty())
            value = razuvez::Atom(parent);
        else if (DebuggerSessionOptions::namesEqual(name, "uri"))
            value = ns->uri() ? ns->uri()->toAtom() : razuvez::nullStringAtom;
        else if (DebuggerSessionOptions::namesEqual(name, "prefix"))
            value = ns->prefix();
    }
    appendVariable(out, parent, name, value, recordFlags);
    if ((flags & GetVariableRequest::kWithMembers) && razuvez::isObjectAtom(value) && !(recordFlags & kThrownText))
        listMembers(out, parent, value, !(flags & kWithoutFunctions), flags & kWithClassHeaders);
}

void PlayerVmDebugger::getFrameVariables(DataRecorder& out, int32_t frameIndex)
{
    razuvez::DebugFrame frame;
    if (frameIndex < 0 || frameIndex >= std::min(frameCount(core()), kMaxFrames) || !frameAt(core(), frameIndex, frame)) {
        out.appendU32(0xffffffffu);
        return;
    }
    const razuvez::Atom frameId = core()->internInt(frameIndex)->toAtom();
    const uint64_t parent = uint64_t(frameId);
    out.appendU32(uint32_t(frameIndex));
    out.appendU32(0);
    appendVariable(out, parent, "frame", frameId, 0);
    if (!frame.hasValues())
        return;
    if (frame.thisValue() != razuvez::undefinedAtom)
        appendVariable(out, parent, "this", frame.thisValue(), 0);
    const int32_t arguments = frame.argumentCount();
    for (int32_t i = 0; i < frame.localCount(); ++i) {
        if (razuvez::String* local = frame.registerName(1 + arguments + i))
            appendVariable(out, parent, utf8Of(local), frame.local(i), 0);
    }
    appendVariable(out, parent, "$arguments", razuvez::intAtom(arguments), 0);
    for (int32_t i = 0; i < arguments; ++i) {
        if (razuvez::String* argument = frame.registerName(1 + i))
            appendVariable(out, parent, utf8Of(argument), frame.argument(i), 0);
    }
    appendVariable(out, parent, "$scopechain", razuvez::intAtom(0), 0);
    // The scope objects by their place in the chain, innermost "0"; a class
    // object is marked as one.
    struct ScopeList : razuvez::ScopeObjectVisitor {
        void visit(razuvez::Atom scope) override { scopes.push_back(scope); }
        std::vector<razuvez::Atom> scopes;
    } chain;
    frame.visitScopeObjects(chain);
    for (size_t i = 0; i < chain.scopes.size(); ++i)
        appendVariable(out, parent, std::to_string(i), chain.scopes[i], isClassObject(chain.scopes[i]) ? kScopeClass : 0);
}

void PlayerVmDebugger::serveGetVariable(PlayerDebugger& session, uint32_t type, const std::vector<uint8_t>& payload)
{
    DebuggerPayloadReader reader(payload.data(), payload.size());
    const GetVariableRequest request = GetVariableRequest::read(type, reader);
    DataRecorder reply;
    getVariable(reply, request.parent, request.name, request.flags);
    debugger::appendMessage(session.recorder(), debugger::kVariable, reply);
    session.flushMessage();
}

void PlayerVmDebugger::serveGetFrame(PlayerDebugger& session, const std::vector<uint8_t>& payload)
{
    DebuggerPayloadReader reader(payload.data(), payload.size());
    DataRecorder reply;
    getFrameVariables(reply, int32_t(reader.readU32()));
    debugger::appendMessage(session.recorder(), debugger::kFrame, reply);
    session.flushMessage();
}

void PlayerVmDebugger::serveEvaluateOperator(PlayerDebugger& session, const std::vector<uint8_t>& payload)
{
    DebuggerPayloadReader reader(payload.data(), payload.size());
    const uint32_t requestId = reader.readU32();
    const uint8_t op = reader.readByte();
    const std::string leftType = reader.readText();
    const std::string leftText = reader.readText();
    const std::string rightType = reader.readText();
    const std::string rightText = reader.readText();
    const razuvez::Atom left = valueFromText(leftType, leftText);
    const razuvez::Atom right = valueFromText(rightType, rightText);
    uint32_t flags = 0;
    const razuvez::Atom result = evaluateOperator(op, left, right, flags);
    DataRecorder reply;
    reply.appendU32(requestId);
    appendVariable(reply, 0, "", result, flags);
    debugger::appendMessage(session.recorder(), debugger::kExpressionResult, reply);
    session.flushMessage();
}

// 48: a call, or with flag bit 0 a construction, of a named member of the
// target, or of the frame's receiver when the target is undefined or null.
void PlayerVmDebugger::serveCallFunction(PlayerDebugger& session, const std::vector<uint8_t>& payload)
{
    DebuggerPayloadReader reader(payload.data(), payload.size());
    const bool construct = (reader.readU32() & kCallConstructs) != 0;
    const int32_t frameIndex = int32_t(reader.readU32());
    const std::string targetType = reader.readText();
    const std::string targetText = reader.readText();
    const std::string name = reader.readText();
    // An argument is two texts, at least their two zero bytes: a count the
    // payload cannot hold reads no more than it does.
    const uint32_t count = uint32_t(std::min<uint64_t>(reader.readU32(), reader.remaining() / 2));
    const razuvez::Atom target = valueFromText(targetType, targetText);
    // The receiver slot, then the arguments, where the collector sees them.
    razuvez::NativeArgumentBuffer arguments(core()->gc(), uint64_t(count) + 1);
    razuvez::Atom* argv = reinterpret_cast<razuvez::Atom*>(arguments.slots());
    argv[0] = razuvez::undefinedAtom;
    for (uint32_t i = 1; i <= count; ++i) {
        const std::string type = reader.readText();
        argv[i] = valueFromText(type, reader.readText());
    }
    uint32_t flags = 0;
    const razuvez::Atom result = callFunction(frameIndex, target, name, int32_t(count), argv, construct, flags);
    DataRecorder reply;
    appendVariable(reply, uint64_t(target), name, result, flags);
    debugger::appendMessage(session.recorder(), debugger::kCallResult, reply);
    session.flushMessage();
}

razuvez::Atom PlayerVmDebugger::callFunction(int32_t frameIndex, razuvez::Atom target, const std::string& name,
                                             int32_t argc, razuvez::Atom* argv, bool construct, uint32_t& flags)
{
    razuvez::Atom receiver = target;
    if (razuvez::isNullOrUndefined(target)) {
        razuvez::DebugFrame frame;
        if (!frameAt(core(), frameIndex, frame))
            return razuvez::undefinedAtom;
        receiver = frame.thisValue();
    }
    razuvez::Toplevel* toplevel = toplevelFor(receiver, razuvez::undefinedAtom);
    if (!toplevel || razuvez::isNullOrUndefined(receiver))
        return razuvez::undefinedAtom;
    const razuvez::Multiname multiname(core()->publicNamespaces(), internName(name));
    argv[0] = receiver;
    return evaluateGuarded(m_session->link().scriptTimeLimitMs(), flags, [&] {
        razuvez::DispatchTable* table = toplevel->toDispatchTable(receiver);
        if (construct)
            return razuvez::constructByBinding(toplevel, &multiname, argc, argv, table);
        return toplevel->callByBinding(receiver, &multiname, argc, argv, table,
                                       toplevel->getBinding(table->traits(), multiname));
    });
}

// An object id as written in a record: decimal, or hexadecimal after "0x",
// at most 64 characters. Only an id reported during this stop names the
// object; any other number, which would be an address the debugger made
// up, names nothing.
razuvez::Atom PlayerVmDebugger::objectFromText(const std::string& text) const
{
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string_view digits = std::string_view(text).substr(hex ? 2 : 0);
    uint64_t word = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), word, hex ? 16 : 10);
    if (text.size() > 64 || digits.empty() || error != std::errc() || end != digits.data() + digits.size()
        || (word & 7) == 0 || !m_held->holds(word))
        return razuvez::undefinedAtom;
    return razuvez::Atom(word);
}

razuvez::Atom PlayerVmDebugger::valueFromText(const std::string& type, const std::string& text)
{
    if (DebuggerSessionOptions::namesEqual(type, "object"))
        return objectFromText(text);
    if (DebuggerSessionOptions::namesEqual(type, "string"))
        return core()->newStringFromUtf8CString(text.c_str())->toAtom();
    if (DebuggerSessionOptions::namesEqual(type, "number"))
        return core()->atomFromDouble(numberFromValueText(text));
    if (DebuggerSessionOptions::namesEqual(type, "boolean"))
        return DebuggerSessionOptions::namesEqual(text, "true") ? razuvez::trueAtom : razuvez::falseAtom;
    if (DebuggerSessionOptions::namesEqual(type, "null"))
        return razuvez::nullObjectAtom;
    return razuvez::undefinedAtom;
}

// A held object's member is written through the VM's property write, its
// setter running under the setter time limit; what the setter throws is
// dropped. False when the parent names no held object or the name no
// namespace.
bool PlayerVmDebugger::writeMember(uint64_t parent, const std::string& name, razuvez::Atom value)
{
    const razuvez::Atom object = razuvez::Atom(parent);
    if (!m_held->holds(parent) || !razuvez::isObjectAtom(object))
        return false;
    std::optional<razuvez::Multiname> multiname = memberOf(razuvez::atomObject(object), name);
    if (!multiname)
        return false;
    razuvez::Toplevel* toplevel = razuvez::atomObject(object)->toplevel();
    uint32_t flags = 0;
    evaluateGuarded(m_setterTimeLimitMs, flags, [&] {
        toplevel->writeProperty(object, &*multiname, value, toplevel->toDispatchTable(object));
        return razuvez::undefinedAtom;
    });
    return true;
}

// A named local or argument of the innermost frame takes the value, and the
// reply tells the value as the player holds it afterwards; a held object's
// member is written, and the reply tells the value sent.
void PlayerVmDebugger::serveSetVariable(PlayerDebugger& session, const std::vector<uint8_t>& payload)
{
    DebuggerPayloadReader reader(payload.data(), payload.size());
    const uint64_t parent = reader.readU64();
    const std::string name = reader.readText();
    const std::string type = reader.readText();
    const std::string text = reader.readText();
    razuvez::Atom value = razuvez::undefinedAtom;
    if (parent == 0) {
        if (!findFrameVariable(name, value))
            return;
        setFrameVariable(name, valueFromText(type, text));
        findFrameVariable(name, value);
    } else {
        value = valueFromText(type, text);
        if (!writeMember(parent, name, value))
            return;
    }
    DataRecorder reply;
    reply.appendU64(parent);
    reply.appendText(name);
    if (razuvez::isStringAtom(value)) {
        reply.appendU16(kStringValue);
        reply.appendU32(0);
        reply.appendText(utf8Of(core()->convertToString(value)));
        debugger::appendMessage(session.recorder(), debugger::kVariableText, reply);
    } else {
        const razuvez::Atom number = razuvez::isNumberAtom(value) ? value : razuvez::undefinedAtom;
        const uint16_t code = razuvez::isNumberAtom(value)       ? kNumberValue
                              : razuvez::isBooleanAtom(value)    ? kBooleanValue
                              : razuvez::isObjectAtom(value)     ? kObjectValue
                              : razuvez::isNull(value)           ? kNullValue
                                                                 : kUndefinedValue;
        reply.appendU16(code);
        reply.appendU32(0);
        if (code == kNumberValue)
            reply.appendDouble(core()->convertToNumber(number));
        else if (code == kBooleanValue)
            reply.appendByte(value == razuvez::trueAtom ? 1 : 0);
        else if (code == kObjectValue) {
            m_held->hold(value);
            reply.appendU64(uint64_t(value));
        }
        debugger::appendMessage(session.recorder(), debugger::kVariableTyped, reply);
    }
    session.flushMessage();
}

} // namespace coreplayer
