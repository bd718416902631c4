#pragma once

#include <csetjmp>
#include <map>
#include <string>
#include <string_view>

#include "RaisedText.h"
#include "vm/abc/TraitsFixture.h"
#include "vm/core/AtomHashTable.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmObject.h"
#include "vm/exec/DispatchTable.h"

namespace razuvez {

// An error class whose instances are the text "<class name>: <message>", so
// that a test reads the class, the id and the message arguments at once.
class NamedErrorClass : public VmObject {
public:
    explicit NamedErrorClass(const char* name) : VmObject(nullptr, nullptr), m_name(name) {}

    Atom construct(int32_t, Atom* argv) override
    {
        VmCore* core = currentPlayerVmCore();
        String* prefix = core->newStringFromUtf8CString(m_name);
        prefix = core->concatStrings(prefix, core->newStringLatin1CString(": "));
        return core->concatStrings(prefix, atomString(argv[1]))->toAtom();
    }

private:
    const char* m_name;
};

// Objects of the classes of a loaded block: "Object" is dynamic and has no
// base; subclasses declare their classes before loadClasses().
class VmObjectFixture : public TraitsFixture {
protected:
    void SetUp() override
    {
        TraitsFixture::SetUp();
        // With a debugger attached, messages carry their texts and arguments.
        attachDebugger();
        NativeClassTable* classes = toplevel->builtinClasses();
        classes->setClass(Toplevel::kTypeErrorClass, new (gc) NamedErrorClass("TypeError"));
        classes->setClass(Toplevel::kReferenceErrorClass, new (gc) NamedErrorClass("ReferenceError"));
        classes->setClass(Toplevel::kArgumentErrorClass, new (gc) NamedErrorClass("ArgumentError"));
    }

    void loadClasses()
    {
        addBuiltinTypeClasses();
        loadBlock();
        applyBuiltinTypes();
    }

    Trait slot(std::string_view slotName, std::string_view typeName)
    {
        return Trait::slot(name(slotName), typeName == "*" ? 0 : name(typeName));
    }

    DispatchTable* tableOf(const std::string& className)
    {
        DispatchTable*& table = tables[className];
        if (!table)
            table = hold(DispatchTable::create(core, resolved(className), nullptr, toplevel));
        return table;
    }

    VmObject* make(const std::string& className, VmObject* delegate = nullptr)
    {
        return VmObject::create(gc, tableOf(className), delegate);
    }

    // The text of the value the body raised, or "" when it returned.
    template <typename Body>
    std::string raised(Body body)
    {
        return raisedText(core, body);
    }

    Atom interned(std::string_view s) { return intern(s)->toAtom(); }
    // A string that is not interned.
    Atom fresh(const char* s) { return core->newStringFromUtf8CString(s)->toAtom(); }
    std::string textOf(Atom a) { return text(core->convertToString(a)); }

    // Each class's table, made once and held.
    std::map<std::string, DispatchTable*> tables;
};

// A function whose call answers a fixed value and notes the receiver.
class FixedAnswer : public VmObject {
public:
    FixedAnswer(DispatchTable* table, Atom answer) : VmObject(table, nullptr), m_answer(answer) {}

    Atom call(int32_t argc, Atom* argv) override
    {
        ++calls;
        receiver = argv[0];
        argumentCount = argc;
        return m_answer;
    }

    int calls = 0;
    Atom receiver = 0;
    int32_t argumentCount = -1;

private:
    Atom m_answer;
};

} // namespace razuvez
