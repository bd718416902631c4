#pragma once

// Finds, in the receiver's class, the method that implements an interface
// method. The method's id (iid) is the address of the interface's
// MethodInfo; its slot in every table is iid mod 7, filled on the first
// dispatch through it.

#include <cstdint>

#include "vm/exec/InterfaceStub.h"

namespace razuvez {

class DispatchTable;
class MethodEnv;

class InterfaceDispatch {
public:
    // Puts one lazy stub of the table into all seven slots.
    static void installInterfaceStubs(DispatchTable* table);

    // The environment implementing iid for a receiver of receiverTable,
    // reached through a slot content of that table.
    static MethodEnv* findInterfaceMethod(void* content, DispatchTable* receiverTable, uintptr_t iid);

    // The content of iid's slot in the table, built first when still lazy.
    static void* resolveSlot(DispatchTable* table, uintptr_t iid);

    // Fills the slot from the class's own interfaces; false when they put
    // nothing into it.
    static bool buildInterfaceSlot(DispatchTable* table, int32_t slot);
    // Fills the slot from the nearest base that has or can build it, making
    // its environments this table's own (overrides are called).
    static void inheritInterfaceSlot(DispatchTable* table, int32_t slot);

    static int32_t slotOf(uintptr_t iid);
    static InterfaceEntry entryOf(const void* content);
    static bool isLazy(const void* content);
    static bool isTableStub(const void* content);
    static void* contentOf(MethodEnv* env) { return env; }
    static MethodEnv* envOf(void* content) { return static_cast<MethodEnv*>(content); }
};

} // namespace razuvez
