/*
 * Fills and reads the interface slots of a dispatch table. The slots start out sharing one lazy
 * stub; the first dispatch through a slot builds it from the class's own interfaces or, when those
 * add nothing there, from the nearest base that can fill it. A slot then holds a method
 * environment for a single interface method, or a table stub when several share it. The kinds are
 * told apart by the entry pointer in their second word.
 */
#include "vm/exec/InterfaceDispatch.h"

#include <cstdio>
#include <cstdlib>

#include "vm/abc/Binding.h"
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/core/MultinameHashtable.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/InterfaceTableStub.h"
#include "vm/exec/LazyInterfaceStub.h"

namespace razuvez {

namespace {

struct SlotEntry {
    uintptr_t iid;
    uint32_t methodIndex;
};

uintptr_t iidOf(const TraitsBindings* interfaceBindings, uint32_t methodIndex)
{
    return reinterpret_cast<uintptr_t>(interfaceBindings->method(methodIndex));
}

// Visits the (iid, method index) pairs that the interfaces of the table's
// Traits put into the slot.
template <typename Visit>
void forEachSlotEntry(DispatchTable* table, int32_t slot, Visit visit)
{
    Traits* traits = table->traits();
    if (!traits->hasFlag(Traits::kHasOwnInterfaces))
        return;
    const TraitsBindings* own = traits->getBindings();
    for (Traits* const* p = traits->secondarySupertypes(); *p; ++p) {
        if (!(*p)->isInterface())
            continue;
        const TraitsBindings* declared = (*p)->getBindings();
        const MultinameHashtable& names = declared->names();
        for (int32_t i = names.next(0); i != 0; i = names.next(i)) {
            const MultinameHashtable::Quad& quad = names.quadAt(i);
            const Binding b = quad.value;
            Binding implementation = kBindingNone;
            bool looked = false;
            // Resolution refuses a class that leaves a member out; a missing
            // one still never dispatches to an unrelated method index.
            const auto implemented = [&] {
                // The class lookup waits until a slot matches, and its result is kept because an
                // accessor may ask twice, once for each half.
                if (!looked)
                    implementation = own->findBinding(quad.name, quad.ns);
                looked = true;
                return implementation != kBindingAmbiguous &&
                       (isMethodBinding(implementation) || isAccessorBinding(implementation));
            };
            if (isMethodBinding(b) || hasGetter(b)) {
                const uintptr_t iid = iidOf(declared, bindingIndex(b));
                if (InterfaceDispatch::slotOf(iid) == slot && implemented())
                    visit(SlotEntry{iid, bindingIndex(implementation)});
            }
            // A setter's method index follows its getter's, in the interface and in the class
            // alike: for an accessor with index 8, method 9 supplies the iid here.
            if (hasSetter(b)) {
                const uintptr_t iid = iidOf(declared, bindingIndex(b) + 1);
                if (InterfaceDispatch::slotOf(iid) == slot && implemented())
                    visit(SlotEntry{iid, bindingIndex(implementation) + 1});
            }
        }
    }
}

// The method index whose environment the table holds in the slot, or -1.
int64_t methodIndexHolding(const DispatchTable* table, const void* content)
{
    for (uint32_t i = 0; i < table->methodCount(); ++i) {
        if (InterfaceDispatch::contentOf(table->methodEnv(i)) == content)
            return i;
    }
    return -1;
}

void copyBaseSlot(DispatchTable* table, int32_t slot)
{
    void* content = table->base()->interfaceSlot(slot);
    // A table stub stores method indexes, not environments, so the base and the derived table can
    // share it. A single environment belongs to the base and is swapped for this table's
    // environment at the same index, which is the override if there is one.
    if (!InterfaceDispatch::isTableStub(content)) {
        const int64_t index = methodIndexHolding(table->base(), content);
        if (index >= 0)
            content = InterfaceDispatch::contentOf(table->methodEnv(uint32_t(index)));
    }
    table->setInterfaceSlot(slot, content);
}

[[noreturn]] void failUnresolvedDispatch()
{
    std::fputs("Interface method not implemented by the receiver's class\n", stderr);
    std::abort();
}

} // namespace

int32_t InterfaceDispatch::slotOf(uintptr_t iid)
{
    // The modulo is unsigned, so the slot is in range for any address: iid 4096 gives 4096 - 7 *
    // 585 = 1.
    return int32_t(iid % DispatchTable::kInterfaceSlotCount);
}

InterfaceEntry InterfaceDispatch::entryOf(const void* content)
{
    if (!content)
        failUnresolvedDispatch();
    return reinterpret_cast<const InterfaceEntry*>(content)[1];
}

bool InterfaceDispatch::isLazy(const void* content)
{
    return content && entryOf(content) == &LazyInterfaceStub::enter;
}

bool InterfaceDispatch::isTableStub(const void* content)
{
    return content && entryOf(content) == &InterfaceTableStub::enter;
}

void InterfaceDispatch::installInterfaceStubs(DispatchTable* table)
{
    // One stub serves all slots because it need not know where it sits; resolveSlot works the slot
    // out again from the iid.
    LazyInterfaceStub* stub = LazyInterfaceStub::create(table->collector(), table);
    for (int32_t slot = 0; slot < DispatchTable::kInterfaceSlotCount; ++slot)
        table->setInterfaceSlot(slot, stub);
}

bool InterfaceDispatch::buildInterfaceSlot(DispatchTable* table, int32_t slot)
{
    int32_t count = 0;
    SlotEntry only = {};
    forEachSlotEntry(table, slot, [&](SlotEntry entry) {
        only = entry;
        ++count;
    });
    if (count == 0)
        return false;
    if (count == 1) {
        table->setInterfaceSlot(slot, contentOf(table->methodEnv(only.methodIndex)));
        return true;
    }
    // The pairs are visited a second time to fill the stub. Both passes must yield the same
    // number, or setPair would write past the pairs allocated.
    InterfaceTableStub* stub = InterfaceTableStub::create(table->collector(), table, count);
    int32_t filled = 0;
    forEachSlotEntry(table, slot, [&](SlotEntry entry) { stub->setPair(filled++, entry.iid, entry.methodIndex); });
    stub->sortByIid();
    table->setInterfaceSlot(slot, stub);
    return true;
}

void InterfaceDispatch::inheritInterfaceSlot(DispatchTable* table, int32_t slot)
{
    DispatchTable* base = table->base();
    if (!base)
        return;
    // The base is filled first, so its other subclasses find the work done. When it has nothing of
    // its own for the slot, the call climbs one level further.
    if (isLazy(base->interfaceSlot(slot)) && !buildInterfaceSlot(base, slot))
        inheritInterfaceSlot(base, slot);
    // A slot that is still lazy here means no class up the chain fills it, and this table keeps
    // its own lazy stub.
    if (!isLazy(base->interfaceSlot(slot)))
        copyBaseSlot(table, slot);
}

void* InterfaceDispatch::resolveSlot(DispatchTable* table, uintptr_t iid)
{
    const int32_t slot = slotOf(iid);
    if (isLazy(table->interfaceSlot(slot)) && !buildInterfaceSlot(table, slot))
        inheritInterfaceSlot(table, slot);
    void* content = table->interfaceSlot(slot);
    return isLazy(content) ? nullptr : content;
}

MethodEnv* InterfaceDispatch::findInterfaceMethod(void* content, DispatchTable* receiverTable, uintptr_t iid)
{
    if (isLazy(content))
        content = resolveSlot(static_cast<LazyInterfaceStub*>(content)->owner(), iid);
    // A lazy slot that could not be resolved has turned into null by now, and it goes back as a
    // null environment.
    if (!isTableStub(content))
        return envOf(content);
    return receiverTable->methodEnv(static_cast<InterfaceTableStub*>(content)->methodIndexOf(iid));
}

} // namespace razuvez
