#pragma once

// The builtin toplevel of the programs that measure builtin classes, apart
// from BenchCore.h so that the programs of the core alone need no builtins.

#include "BenchCore.h"
#include "vm/builtins/BuiltinLibrary.h"
#include "vm/core/Toplevel.h"

namespace bench {

// The core is never deleted, as the collector it runs on is not: cases keep
// its objects alive until the program exits. The caller roots what it keeps.
inline razuvez::Toplevel* newBuiltinToplevel(TVgc::GC* gc)
{
    auto* core = new BenchCore(gc);
    razuvez::loadBuiltinAbc(core);
    return core->initBuiltinToplevel();
}

} // namespace bench
