#pragma once

// Opened by each of the player's entries into script code: while it lives,
// the code context is the innermost one on the core's frame links, with the
// public namespace as the default XML namespace.

#include "vm/exec/AotFrameLink.h"

namespace razuvez {
class VmCore;
}

namespace coreplayer {

class PlayerCodeContext;

class CodeContextScope {
public:
    CodeContextScope(razuvez::VmCore* core, PlayerCodeContext* context);
    ~CodeContextScope();
    CodeContextScope(const CodeContextScope&) = delete;
    CodeContextScope& operator=(const CodeContextScope&) = delete;

private:
    razuvez::VmCore* m_core;
    razuvez::AotFrameLink m_link;
};

} // namespace coreplayer
