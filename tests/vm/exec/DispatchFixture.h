#pragma once

#include <array>
#include <string_view>

#include "vm/abc/TraitsFixture.h"
#include "vm/core/MultinameHashtable.h"
#include "vm/core/VmObject.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/InterfaceDispatch.h"
#include "vm/exec/InterfaceStub.h"

namespace razuvez {

// Stands for a method environment: a collector object whose second word is
// its entry, answering the tag it was made with.
class TaggedEnv : public TVgc::GCTraceableObject {
public:
    TaggedEnv(uintptr_t tag) : m_tag(tag) {}
    bool gcTrace(TVgc::GC*, size_t) override { return false; }

    MethodEnv* asEnv() { return reinterpret_cast<MethodEnv*>(static_cast<TVgc::GCTraceableObject*>(this)); }
    static uintptr_t tagOf(MethodEnv* env) { return reinterpret_cast<TaggedEnv*>(env)->m_tag; }

private:
    static uintptr_t enter(void* callee, int32_t, uintptr_t*, uintptr_t)
    {
        return static_cast<TaggedEnv*>(static_cast<TVgc::GCTraceableObject*>(callee))->m_tag;
    }

    [[maybe_unused]] const InterfaceEntry m_entry = &enter; // where the dispatcher reads an entry
    const uintptr_t m_tag;
};

// Tables over the classes of a loaded block, kept alive through collections.
class DispatchFixture : public TraitsFixture {
protected:
    void SetUp() override
    {
        TraitsFixture::SetUp();
        interfaceNs = abc.ns(abcasm::NamespaceKind::Namespace, "I");
    }

    uint32_t member(std::string_view memberName) { return abc.qname(interfaceNs, memberName); }

    DispatchTable* tableFor(std::string_view className, DispatchTable* base = nullptr)
    {
        return hold(DispatchTable::create(core, resolved(className), base, toplevel));
    }

    // Every method index of the table gets an environment tagged with the
    // table's tag plus the index.
    void giveOwnEnvs(DispatchTable* table, uintptr_t tag)
    {
        for (uint32_t i = 0; i < table->methodCount(); ++i)
            table->setMethodEnv(i, hold(new (gc) TaggedEnv(tag + i))->asEnv());
    }

    // The interface method id of an interface member.
    uintptr_t iidOf(std::string_view interfaceName, std::string_view memberName, bool setter = false)
    {
        TraitsBindings* tb = instance(interfaceName)->getBindings();
        const MultinameHashtable& names = tb->names();
        for (int32_t i = names.next(0); i; i = names.next(i)) {
            const auto& quad = names.quadAt(i);
            if (text(quad.name) == memberName)
                return reinterpret_cast<uintptr_t>(tb->method(bindingIndex(quad.value) + (setter ? 1 : 0)));
        }
        return 0;
    }

    VmObject* instanceOf(DispatchTable* table) { return hold(VmObject::create(gc, table, nullptr)); }

    // Calls the slot content for iid as compiled code does.
    uintptr_t call(VmObject* receiver, uintptr_t iid)
    {
        void* content = receiver->dispatchTable()->interfaceSlot(InterfaceDispatch::slotOf(iid));
        uintptr_t args[] = {reinterpret_cast<uintptr_t>(receiver)};
        return InterfaceDispatch::entryOf(content)(content, 0, args, iid);
    }

    uint32_t methodIndexOf(std::string_view className, std::string_view memberName)
    {
        return bindingIndex(bindingOf(className, memberName));
    }

    uint32_t interfaceNs = 0;
};

} // namespace razuvez
