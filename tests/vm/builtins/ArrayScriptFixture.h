#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/builtins/FunctionObject.h"
#include "vm/core/String.h"

namespace razuvez {

// A script function whose body is the test's: it runs ScriptCallback::body()
// with the call's arguments (argv[0] the receiver). There is one body at a
// time: the last one given serves every such function.
class ScriptCallback : public FunctionObject {
public:
    using Body = std::function<Atom(int32_t argc, Atom* argv)>;
    using FunctionObject::FunctionObject;

    static Body& body()
    {
        static Body current;
        return current;
    }

    Atom call(int32_t argc, Atom* argv) override { return body()(argc, argv); }
};

// Arrays, plain objects and functions in a started core, and the functions
// on Array.prototype called on any receiver, as `call` does.
class ArrayScriptFixture : public DebuggedBuiltinCoreFixture {
protected:
    void TearDown() override
    {
        ScriptCallback::body() = nullptr;
        DebuggedBuiltinCoreFixture::TearDown();
    }

    ArrayClass* arrayClass() { return static_cast<ArrayClass*>(builtinClass(builtin::classes::Array)); }
    Atom arrayPrototype() { return arrayClass()->prototype()->toAtom(); }

    // Values the test keeps in its own containers are held: only the rooted
    // list keeps them alive across a collection.
    static Atom n(int64_t value) { return intAtom(value); }
    Atom number(double value)
    {
        const Atom a = core->atomFromDouble(value);
        heldObjects->holdWord(a);
        return a;
    }
    Atom str(const char* s) { return hold(core->newStringFromUtf8CString(s))->toAtom(); }
    // An element value that the array leaves out.
    static constexpr Atom kHole = 0;

    ArrayObject* array(const std::vector<Atom>& values)
    {
        ArrayObject* a = hold(arrayClass()->newArray(uint32_t(values.size())));
        for (size_t i = 0; i < values.size(); ++i) {
            if (values[i] != kHole)
                a->setByIndex(uint32_t(i), values[i]);
        }
        a->setLength(uint32_t(values.size()));
        return a;
    }

    // A plain object with the properties.
    VmObject* object(const std::vector<std::pair<const char*, Atom>>& properties)
    {
        Atom argv[1] = {nullObjectAtom};
        VmObject* o = hold(atomObject(builtinClass(builtin::classes::Object)->construct(0, argv)));
        for (const auto& [name, value] : properties)
            o->setByAtom(core->internCString(name)->toAtom(), value);
        return o;
    }

    // A Function whose calls run the body (from now on, for every such Function).
    Atom function(ScriptCallback::Body body)
    {
        ScriptCallback::body() = std::move(body);
        auto* model = static_cast<FunctionObject*>(atomObject(property(arrayPrototype(), "push")));
        DispatchTable* table = model->dispatchTable();
        const size_t extra = table->traits()->totalSize() - sizeof(FunctionObject);
        return hold(new (gc, extra) ScriptCallback(table, model->callEnvironment()))->toAtom();
    }

    // Array.prototype[name].call(receiver, args...): its result, or what it
    // raised in `raised`.
    Atom callPrototype(const char* name, Atom receiver, std::vector<Atom> args, std::string& raised)
    {
        const Atom f = property(arrayPrototype(), name);
        std::vector<Atom> argv{receiver};
        argv.insert(argv.end(), args.begin(), args.end());
        Atom result = undefinedAtom;
        raised = raisedText([&] { result = atomObject(f)->call(int32_t(args.size()), argv.data()); });
        return result;
    }
    Atom callPrototype(const char* name, Atom receiver, std::vector<Atom> args = {})
    {
        std::string raised;
        const Atom result = callPrototype(name, receiver, std::move(args), raised);
        EXPECT_EQ(raised, "") << name;
        return result;
    }
    // What the call raised, "" when it returned.
    std::string raisedBy(const char* name, Atom receiver, std::vector<Atom> args = {})
    {
        std::string raised;
        callPrototype(name, receiver, std::move(args), raised);
        return raised;
    }

    std::string textOf(Atom value) { return text(core->convertToString(value)); }

    // The elements up to the length joined with "|", a hole as "_".
    std::string elements(Atom value)
    {
        if (!isObjectAtom(value))
            return textOf(value);
        VmObject* o = atomObject(value);
        std::string joined;
        const uint32_t length = o->getLengthProperty();
        for (uint32_t i = 0; i < length; ++i) {
            joined += i ? "|" : "";
            joined += o->hasByIndex(i) ? textOf(o->getByIndex(i)) : "_";
        }
        return joined;
    }
};

} // namespace razuvez
