#pragma once

// While it lives, the errors the core raises carry their messages' full
// texts, so that tests read the parameter or value a message names.

#include "vm/core/VmCore.h"
#include "vm/exec/VmDebugger.h"

namespace coreplayer::api {

class MessageTexts {
public:
    explicit MessageTexts(razuvez::VmCore* core) : m_core(core), m_debugger(core) { core->setDebugger(&m_debugger); }
    ~MessageTexts() { m_core->setDebugger(nullptr); }
    MessageTexts(const MessageTexts&) = delete;
    MessageTexts& operator=(const MessageTexts&) = delete;

private:
    class KeepingDebugger : public razuvez::VmDebugger {
    public:
        using razuvez::VmDebugger::VmDebugger;

        bool filterException(razuvez::ExceptionRecord*, bool) override { return false; }
    };

    razuvez::VmCore* m_core;
    KeepingDebugger m_debugger;
};

} // namespace coreplayer::api
