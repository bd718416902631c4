/*
 * Lets a test work on the builtin error classes with plain C++ values. Names are turned into
 * multinames and argument lists into a receiver followed by the values, and the calls then go
 * through the toplevel or the class closure. A script throw is a longjmp, so a test runs code that
 * may throw inside thrownBy, which gives it the thrown value back.
 */
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/core/ErrorObject.h"
#include "vm/core/String.h"
#include "vm/exec/VmDebugger.h"

namespace razuvez {

// A started core, and the script operations on its error classes: `new`,
// calls of classes, methods and properties, and what a body throws.
class ErrorLibraryFixture : public BuiltinCoreFixture {
protected:
    void SetUp() override
    {
        // The base comes first because it makes the core that the debugger is built on.
        BuiltinCoreFixture::SetUp();
        debugger.emplace(core);
    }

    void TearDown() override
    {
        // The core keeps a plain pointer to the debugger, so it is cleared before the debugger
        // goes, and the core itself goes last.
        core->setDebugger(nullptr);
        debugger.reset();
        BuiltinCoreFixture::TearDown();
    }

    // Setting up only creates the debugger; a test starts without one attached and calls this when
    // it wants full message texts.
    void attachDebugger() { core->setDebugger(&*debugger); }

    // The length is passed along because a string_view need not end in a zero.
    Atom str(std::string_view s) { return core->internLatin1(s.data(), int32_t(s.size()))->toAtom(); }
    Atom classAtom(uint32_t classId) { return builtinClass(classId)->toAtom(); }

    // Argument lists stay off the C++ heap: a throw jumps past their owners.
    using Args = std::initializer_list<Atom>;

    Atom construct(uint32_t classId, Args args = {}) { return constructWith(classId, args.begin(), args.size()); }
    // Takes a pointer and a count for tables whose number of arguments differs from case to case.
    Atom constructWith(uint32_t classId, const Atom* args, size_t count)
    {
        Arguments argv(nullObjectAtom, args, count);
        return builtinClass(classId)->construct(argv.count, argv.values);
    }
    Atom callClass(uint32_t classId, Args args)
    {
        Arguments argv(nullObjectAtom, args.begin(), args.size());
        return builtinClass(classId)->call(argv.count, argv.values);
    }
    // A public name of any API version, as script code of the newest one sees it.
    Multiname anyVersionName(std::string_view name) const
    {
        return Multiname(core->publicNamespaces(), core->internLatin1(name.data(), int32_t(name.size())));
    }

    Atom get(Atom object, std::string_view name)
    {
        const Multiname multiname = anyVersionName(name);
        return toplevel->readProperty(object, &multiname, toplevel->toDispatchTable(object));
    }
    Atom callMethod(Atom receiver, std::string_view name, Args args = {})
    {
        return callMethodWith(receiver, name, args.begin(), args.size());
    }
    Atom callMethodWith(Atom receiver, std::string_view name, const Atom* args, size_t count)
    {
        const Multiname multiname = anyVersionName(name);
        Arguments argv(receiver, args, count);
        DispatchTable* table = toplevel->toDispatchTable(receiver);
        // The receiver is needed twice, as the base of the lookup and as argv[0].
        return toplevel->callByBinding(receiver, &multiname, argv.count, argv.values, table,
                                       toplevel->getBinding(table->traits(), multiname));
    }
    // A function value called with the receiver, as Function's call does.
    Atom callFunction(Atom function, Atom receiver)
    {
        Atom argv[1] = {receiver};
        return atomObject(function)->call(0, argv);
    }
    void setProperty(Atom object, std::string_view name, Atom value)
    {
        const Multiname multiname = anyVersionName(name);
        toplevel->writeProperty(object, &multiname, value, toplevel->toDispatchTable(object));
    }

    std::string textOf(Atom value) { return text(core->convertToString(value)); }

    // The value the body threw; 0 when it returned.
    template <typename Body>
    Atom thrownBy(Body body)
    {
        TryFrame frame;
        frame.enter(core);
        // The first pass returns 0 and runs the body. A throw comes back here with another value
        // and skips destructors on its way, so a body should own nothing that needs one. The frame
        // is left on both paths.
        if (setjmp(frame.jmpbuf()) == 0) {
            body();
            frame.leave();
            return 0;
        }
        const Atom value = core->currentException()->value();
        frame.resumeInCatch();
        frame.leave();
        return value;
    }

    bool isInstanceOf(Atom value, uint32_t classId)
    {
        // Compares traits for identity, so an instance of a subclass does not count: an EOFError
        // is not an IOError here.
        return isObjectAtom(value) && atomObject(value)->traits() == builtinClass(classId)->instanceTraits();
    }

    // Optional because it needs the core, which does not exist yet when the fixture is
    // constructed.
    std::optional<QuietDebugger> debugger;

private:
    struct Arguments {
        static constexpr size_t kMax = 8;

        Arguments(Atom receiver, const Atom* args, size_t size) : count(int32_t(size))
        {
            // The receiver takes one of the eight places, which leaves room for seven arguments.
            EXPECT_LE(size, kMax - 1);
            values[0] = receiver;
            for (size_t i = 0; i < size && i + 1 < kMax; ++i)
                values[i + 1] = args[i];
        }

        Atom values[kMax] = {};
        // Leaves out the receiver, as construct and call expect: two arguments give a count of 2
        // and three filled values.
        int32_t count;
    };
};

} // namespace razuvez
