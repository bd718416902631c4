#pragma once

// The collector's weak-reference table: most collectors hold few weak
// references, so it starts on the shared empty entries and allocates at its
// first insertion.

#include "vm/gc/PointerTable.h"

namespace TVgc {

class GCPointerTable : public PointerTable {
public:
    GCPointerTable() : PointerTable(kMinCapacity) {}
};

} // namespace TVgc
