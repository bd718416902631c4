/*
 * Converts property operations on a proxy into calls of script methods. Multinames become QName
 * objects and indices become Strings, after which reads, writes, deletes and tests pass through
 * the by-atom methods to route. Calls need an argument area of variable size, taken from the C++
 * stack or the collector's scratch stack. Answers are converted back to what the native caller
 * expects.
 */
#include "vm/builtins/ProxyInstance.h"

#include "vm/builtins/e4x/QNameClass.h"
#include "vm/builtins/e4x/QNameObject.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/ScratchStack.h"

namespace razuvez {

namespace {

constexpr int32_t kErrOutOfMemory = 1000;
// Argument areas up to this size stay on the C++ stack.
constexpr size_t kStackArgumentBytes = 4000;

// An argument area on the collector's scratch stack, popped when the call
// returns.
class ScratchArguments {
public:
    // Members are initialised in declaration order, so m_mark must stay declared before m_area:
    // stackAllocPush writes the mark while m_area is being initialised.
    ScratchArguments(TVgc::GC* gc, size_t bytes) : m_gc(gc), m_area(gc->stackAllocPush(bytes, m_mark)) {}
    ~ScratchArguments() { m_gc->stackAllocPop(m_mark); }
    // A copy would pop the same mark a second time.
    ScratchArguments(const ScratchArguments&) = delete;
    ScratchArguments& operator=(const ScratchArguments&) = delete;

    Atom* atoms() const { return static_cast<Atom*>(m_area); }

private:
    TVgc::GC* m_gc;
    TVgc::ScratchMark m_mark;
    void* m_area;
};

} // namespace

// The binding comes from the Proxy class, but the method comes from this instance's dispatch
// table, which is how overrides are found. argv needs argc + 1 entries, because argc leaves out
// the receiver, and argv[0] is overwritten.
Atom ProxyInstance::route(ProxyClass::Method method, int32_t argc, Atom* argv)
{
    const Binding binding = ProxyClass::of(toplevel())->binding(method);
    MethodEnv* env = dispatchTable()->methodEnv(methodIdOf(binding));
    argv[0] = toAtom();
    return env->method()->invoker()(env, argc, argv);
}

Atom ProxyInstance::route(ProxyClass::Method method, Atom name)
{
    Atom argv[] = {toAtom(), name};
    return route(method, 1, argv);
}

Atom ProxyInstance::qname(const Multiname* name) { return QNameClass::of(toplevel())->fromMultiname(*name)->toAtom(); }

// Indices below 2^31 come from the core's integer strings; larger ones are
// printed as Numbers and interned.
Atom ProxyInstance::indexName(uint32_t index)
{
    VmCore* core = this->core();
    // 2147483647 still fits an int32_t and takes the integer path; 2147483648 would turn negative
    // in that cast, so it goes through double and prints as "2147483648".
    if (index <= uint32_t(INT32_MAX))
        return core->internInt(int32_t(index))->toAtom();
    return core->internDouble(double(index))->toAtom();
}

Atom ProxyInstance::getDescendants(const Multiname* name) { return route(ProxyClass::kGetDescendants, qname(name)); }

Atom ProxyInstance::callByName(const Multiname* name, int32_t argc, Atom* argv)
{
    // Two more entries than argc: the receiver and the property name. The sum and the size check
    // are done in 64 bits so that neither can wrap before the comparison.
    const uint64_t count = uint64_t(argc) + 2;
    if (count * sizeof(Atom) > UINT32_MAX)
        toplevel()->throwMemoryError(kErrOutOfMemory);
    const size_t bytes = size_t(count) * sizeof(Atom);
    const Atom propertyName = qname(name);
    if (bytes <= kStackArgumentBytes) {
        // With 8-byte atoms the area has 500 entries, enough for calls of up to 498 arguments.
        Atom area[kStackArgumentBytes / sizeof(Atom)];
        return callPropertyWith(area, propertyName, argc, argv);
    }
    // The guard has to outlive the call below, since the callee reads its arguments from this
    // area. Its destructor pops the area after the result has been obtained.
    ScratchArguments scratch(gc(), bytes);
    if (!scratch.atoms())
        toplevel()->throwMemoryError(kErrOutOfMemory);
    return callPropertyWith(scratch.atoms(), propertyName, argc, argv);
}

// area: room for the receiver, the name and the call's arguments.
Atom ProxyInstance::callPropertyWith(Atom* area, Atom propertyName, int32_t argc, const Atom* argv)
{
    area[1] = propertyName;
    // Shifts the arguments up one place to make room for the name. For argc 2, argv {receiver, a,
    // b} becomes {unset, name, a, b}, and route is called with argc 3 and fills in entry 0.
    for (int32_t i = 1; i <= argc; ++i)
        area[i + 1] = argv[i];
    return route(ProxyClass::kCallProperty, argc + 1, area);
}

Atom ProxyInstance::getByAtom(Atom name) { return route(ProxyClass::kGetProperty, name); }

void ProxyInstance::setByAtom(Atom name, Atom value)
{
    Atom argv[] = {toAtom(), name, value};
    // Whatever the script's setProperty returns is dropped.
    route(ProxyClass::kSetProperty, 2, argv);
}

// Only the atom false counts as failure. A deleteProperty that returns undefined, null or 0 makes
// the delete answer true; hasByAtom reads its answer the same way.
bool ProxyInstance::deleteByAtom(Atom name) { return notFalse(route(ProxyClass::kDeleteProperty, name)); }

bool ProxyInstance::hasByAtom(Atom name) { return notFalse(route(ProxyClass::kHasProperty, name)); }

Atom ProxyInstance::getByName(const Multiname* name) { return getByAtom(qname(name)); }

void ProxyInstance::setByName(const Multiname* name, Atom value) { setByAtom(qname(name), value); }

bool ProxyInstance::deleteByName(const Multiname* name) { return deleteByAtom(qname(name)); }

bool ProxyInstance::hasByName(const Multiname* name) { return hasByAtom(qname(name)); }

Atom ProxyInstance::getByIndex(uint32_t index) { return getByAtom(indexName(index)); }

void ProxyInstance::setByIndex(uint32_t index, Atom value) { setByAtom(indexName(index), value); }

bool ProxyInstance::deleteByIndex(uint32_t index) { return deleteByAtom(indexName(index)); }

bool ProxyInstance::hasByIndex(uint32_t index) { return hasByAtom(indexName(index)); }

Atom ProxyInstance::nameAtIndex(int32_t index) { return route(ProxyClass::kNextName, intAtom(index)); }

Atom ProxyInstance::valueAtIndex(int32_t index) { return route(ProxyClass::kNextValue, intAtom(index)); }

int32_t ProxyInstance::nextIndex(int32_t index)
{
    // The answer may be any script value, so it is converted to an unsigned 32-bit number first
    // and then reinterpreted as signed: -1 becomes 4294967295 and comes back as -1.
    return int32_t(core()->convertToUint32(route(ProxyClass::kNextNameIndex, intAtom(index))));
}

} // namespace razuvez
