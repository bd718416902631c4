#pragma once

// Script calls from a fuzz body, each caught on its own, so that one call's
// refusal leaves the input's later calls to run. Callers keep heap memory
// out of the bodies: a refusal long-jumps past their destructors.

#include <csetjmp>
#include <cstdint>
#include <initializer_list>

#include "vm/core/ErrorIds.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"

namespace razuvez {

class ScriptCalls {
public:
    explicit ScriptCalls(Toplevel* toplevel) : m_toplevel(toplevel), m_core(toplevel->core()) {}

    VmCore* core() const { return m_core; }

    // False when the body raised.
    template <typename Body>
    bool completes(Body body)
    {
        TryFrame frame;
        frame.enter(m_core);
        if (setjmp(frame.jmpbuf()) == 0) {
            body();
            frame.leave();
            return true;
        }
        frame.resumeInCatch();
        frame.leave();
        return false;
    }

    // The public property, as script reads it.
    Atom property(Atom object, const char* name)
    {
        return m_toplevel->getPublicProperty(object, m_core->internCString(name));
    }
    void setProperty(Atom object, const char* name, Atom value)
    {
        m_toplevel->setPublicProperty(object, m_core->internCString(name), value);
    }

    // function.call(receiver, arguments...) into result; false when it raised.
    bool callFunction(Atom function, Atom receiver, std::initializer_list<Atom> arguments, Atom& result)
    {
        Atom argv[kMaxArguments + 1] = {receiver};
        int32_t argc = 0;
        for (Atom argument : arguments) {
            if (argc < kMaxArguments)
                argv[++argc] = argument;
        }
        return completes([&] {
            if (!isObjectAtom(function))
                m_toplevel->throwTypeError(kErrNotAFunction);
            result = atomObject(function)->call(argc, argv);
        });
    }
    // receiver.name(arguments...), the method found as script finds it.
    bool callMethod(Atom receiver, const char* name, std::initializer_list<Atom> arguments, Atom& result)
    {
        Atom function = undefinedAtom;
        return completes([&] { function = property(receiver, name); })
            && callFunction(function, receiver, arguments, result);
    }

private:
    static constexpr int32_t kMaxArguments = 4;

    Toplevel* m_toplevel;
    VmCore* m_core;
};

} // namespace razuvez
