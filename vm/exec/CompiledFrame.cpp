/*
 * Gives compiled methods written in C++ their frame: a link on the core's list, a small scope
 * stack, names built from the method's pool, and wrappers that hand the work to the aot helpers.
 * The method environment supplies the pool and the toplevel. Scopes pushed here are passed,
 * together with a parallel array of their types, when a function or class is created.
 */
#include "vm/exec/CompiledFrame.h"

#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/NamespaceSet.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/gc/GC.h"

namespace razuvez {

namespace {

// A with scope would carry bit 0; compiled code written in C++ pushes none.
uintptr_t scopeTypeOf(Atom value)
{
    return isObjectAtom(value) ? reinterpret_cast<uintptr_t>(atomObject(value)->traits()) : 0;
}

} // namespace

CompiledFrame::CompiledFrame(MethodEnv* env) : m_env(env), m_core(env->core())
{
    // The link is filled in before it becomes the head, and it remembers the old head for the
    // destructor to restore. Frames must therefore end in the reverse order of their construction.
    m_link.envOrContext = AotFrameLink::envWord(env);
    m_link.previous = m_core->frameLinkHead();
    m_core->setFrameLinkHead(&m_link);
}

CompiledFrame::~CompiledFrame() { m_core->setFrameLinkHead(m_link.previous); }

Toplevel* CompiledFrame::toplevel() const { return m_env->toplevel(); }

PoolObject* CompiledFrame::pool() const { return m_env->method()->pool(); }

String* CompiledFrame::string(uint32_t poolIndex) const { return aotPoolString(pool(), poolIndex); }

const Multiname& CompiledFrame::name(uint32_t multinameIndex) const
{
    return *pool()->precomputedMultiname(int32_t(multinameIndex));
}

// A native pool uses the fixed kNativeApiVersion in place of its own version. The result picks the
// public namespace for publicName, runtimeName and packageName, so all three agree for one block.
int32_t CompiledFrame::blockApiIndex() const
{
    const PoolObject* block = pool();
    return block->isNative() ? PoolObject::kNativeApiVersion : block->apiVersion();
}

Multiname CompiledFrame::publicName(const char* text) const
{
    return Multiname(m_core->publicNamespaces()->at(blockApiIndex()), m_core->internCString(text));
}

Multiname CompiledFrame::runtimeName(const char* text, int32_t length) const
{
    return Multiname(m_core->publicNamespaces()->at(blockApiIndex()), m_core->internLatin1(text, length));
}

Multiname CompiledFrame::packageName(const char* package, const char* text) const
{
    Namespace* ns =
        m_core->internNamespace(m_core->newNamespace(m_core->internCString(package), Namespace::kPublic, blockApiIndex()));
    return Multiname(ns, m_core->internCString(text));
}

void CompiledFrame::pushScope(Atom value)
{
    // Depths 0 to 15 leave room; a push at depth 16 throws before anything is written past the
    // array.
    if (m_scopeDepth == kMaxScopes)
        toplevel()->throwVerifyError(kErrCorruptAbc);
    m_scopes[m_scopeDepth++] = value;
}

void CompiledFrame::popScope()
{
    if (m_scopeDepth == 0)
        toplevel()->throwVerifyError(kErrCorruptAbc);
    --m_scopeDepth;
}

Atom CompiledFrame::findDefinition(const Multiname& name) { return m_env->findDefinition(&name); }

Atom CompiledFrame::getLex(const Multiname& name)
{
    // The name is used twice, first to find the defining global object and then to read the
    // property from it. The global must be an object atom, since its dispatch table is taken
    // directly.
    const Atom global = findDefinition(name);
    return toplevel()->readProperty(global, &name, atomObject(global)->dispatchTable());
}

Atom CompiledFrame::newObject(std::initializer_list<Property> properties)
{
    // Scratch memory is a root: the names stay alive while the object grows.
    TVgc::ScratchMark mark;
    // Names and values alternate, so two properties give a count of 4 and a request for 5 atoms.
    // An empty list still requests one atom.
    const size_t count = 2 * properties.size();
    auto* values = static_cast<Atom*>(m_core->gc()->stackAllocPush(count * sizeof(Atom) + sizeof(Atom), mark));
    Atom* out = values;
    for (const Property& property : properties) {
        *out++ = m_core->internCString(property.name)->toAtom();
        *out++ = property.value;
    }
    const Atom object = aotNewObject(&m_link, int32_t(count), values);
    // Popped only after the object is built, because aotNewObject reads the names and values from
    // this memory.
    m_core->gc()->stackAllocPop(mark);
    return object;
}

Atom CompiledFrame::newFunction(int32_t methodIndex)
{
    // Entry i describes m_scopes[i]. Only the first m_scopeDepth entries are set, and the same
    // depth is passed along with both arrays.
    uintptr_t types[kMaxScopes];
    for (int32_t i = 0; i < m_scopeDepth; ++i)
        types[i] = scopeTypeOf(m_scopes[i]);
    return aotNewFunction(m_env, methodIndex, types, nullptr, m_scopeDepth, m_scopes);
}

Atom CompiledFrame::newClass(int32_t classIndex, Atom baseClass)
{
    // The base counts as a scope for this call only: with one scope pushed, aotNewClass sees a
    // depth of 2, and the depth is 1 again afterwards. It needs a free entry, so a full stack
    // throws here. Without a base object nothing is pushed and a null pointer is passed.
    const bool hasBase = isObjectAtom(baseClass);
    if (hasBase)
        pushScope(baseClass);
    uintptr_t types[kMaxScopes];
    for (int32_t i = 0; i < m_scopeDepth; ++i)
        types[i] = scopeTypeOf(m_scopes[i]);
    const Atom classObject = aotNewClass(m_env, classIndex, types, hasBase ? atomObject(baseClass) : nullptr,
                                         nullptr, m_scopeDepth, m_scopes);
    if (hasBase)
        popScope();
    return classObject;
}

void CompiledFrame::throwValue(Atom value) { aotThrow(&m_link, value); }

void CompiledFrame::throwError(int32_t errorClassId, int32_t id, String* arg1, String* arg2)
{
    VmObject* errorClass = toplevel()->builtinClasses()->getOrCreateClass(uint32_t(errorClassId));
    m_core->throwErrorWithClass(errorClass, id, arg1, arg2);
}

// A null pointer has no object to ask for its atom, so it maps to the null string atom.
Atom CompiledFrame::toAtom(String* value) const { return value ? value->toAtom() : nullStringAtom; }

} // namespace razuvez
