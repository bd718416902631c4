#pragma once

// The player's side of the script debugger, in its first form: the core of
// a player in debugger mode has one from its construction, so that error
// messages carry their texts there. No remote debugger connects to it yet:
// no exception is kept as heard, and uncaught ones are reported as usual.

#include "vm/exec/VmDebugger.h"

namespace coreplayer {

class PlayerDebuggerAgent final : public razuvez::VmDebugger {
public:
    bool filterException(razuvez::ExceptionRecord* record, bool willBeCaught) override;
};

} // namespace coreplayer
