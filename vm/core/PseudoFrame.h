#pragma once

// A pseudo frame on the call stack while a sampler is attached, so that VM
// work ("[newclass]", "[verify]"...) is charged to its own frame in samples;
// without a sampler it pushes nothing.

#include "vm/core/CallStackEntry.h"

namespace razuvez {

class VmCore;

class PseudoFrame {
public:
    PseudoFrame(VmCore* core, const char* name);
    PseudoFrame(const PseudoFrame&) = delete;
    PseudoFrame& operator=(const PseudoFrame&) = delete;

private:
    CallStackEntry m_entry;
};

} // namespace razuvez
