#pragma once

// A VM core for benchmarks: nothing to interrupt, no overflow handling.

#include "vm/core/VmCore.h"

namespace bench {

class BenchCore : public razuvez::VmCore {
public:
    explicit BenchCore(TVgc::GC* gc) : VmCore(gc, 0) {}
    void interrupt(razuvez::Toplevel*, int32_t) override {}
    void stackOverflow(razuvez::Toplevel*) override {}
};

} // namespace bench
