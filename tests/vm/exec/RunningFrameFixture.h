#pragma once

#include <optional>

#include "vm/exec/CompiledCodeFixture.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

// The frame of a running compiled method, under which the tests call the
// helpers as its code would.
class RunningFrameFixture : public CompiledCodeFixture {
protected:
    void SetUp() override
    {
        CompiledCodeFixture::SetUp();
        compiledMethod("noop", {}, "", &noop);
        loadCompiled();
        frame.emplace(envFor("noop"));
    }

    void TearDown() override
    {
        frame.reset();
        CompiledCodeFixture::TearDown();
    }

    AotFrameLink* link() { return frame->link(); }
    MethodEnv* env() { return frame->env(); }

    std::optional<CompiledFrame> frame;

private:
    static Atom noop(Atom, MethodEnv*) { return undefinedAtom; }
};

} // namespace razuvez
