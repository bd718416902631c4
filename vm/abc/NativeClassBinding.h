#pragma once

// One entry of a native class binding table: the factory of a script class
// whose objects have a native part, the sizes of that part and the offsets of
// the declared slots behind it. A table ends with class index -1.

#include <cstdint>

namespace razuvez {

class ClassClosure;
class DispatchTable;

// Creates the class object for its class dispatch table.
using ClassFactory = ClassClosure* (*)(DispatchTable* classTable);

struct NativeClassBinding {
    static constexpr int32_t kEndOfTable = -1;

    ClassFactory factory;
    int32_t classIndex;
    uint16_t classSize;
    uint16_t classSlotsOffset;
    uint16_t instanceSize;
    uint16_t instanceSlotsOffset;
    uint8_t classFlag;
    uint8_t restrictedInheritanceFlag;
    uint8_t instanceFlag;
    uint8_t reserved;
};

static_assert(sizeof(NativeClassBinding) == 24, "the binding tables are laid out in 24-byte entries");

} // namespace razuvez
