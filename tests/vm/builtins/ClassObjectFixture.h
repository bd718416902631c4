/*
 * Builds, for each test, a small loaded block with working class objects and a method environment
 * to run code in. SetUp first declares classes and methods in the assembler, then loads the block
 * with native sizes for Function and MethodClosure, and after that makes the class objects and the
 * environment from the loaded traits. Object's class object must come first, since its instance
 * table is the base for Class, Function and Host. What a recorded call received goes into one
 * static Entry, which is shared by the whole process and cleared at each SetUp.
 */
#pragma once

#include <array>
#include <optional>

#include "vm/abc/NativeAbcLoader.h"
#include "vm/abc/NativeClassBinding.h"
#include "vm/abc/PoolObject.h"
#include "vm/abc/TraitsFixture.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/FunctionObject.h"
#include "vm/builtins/MethodClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/ScopeChain.h"
#include "vm/exec/ScopeTypes.h"

namespace razuvez {

// What the last method entered through the recording invoker received.
struct Entry {
    int calls = 0;
    // Starts at -1 so that a method never entered differs from one entered with no arguments,
    // which records 0.
    int32_t argc = -1;
    Atom receiver = 0;
    Atom firstArgument = 0;
    // Handed back to the caller by record, so a test can set it before the call to choose what the
    // method returns.
    Atom result = undefinedAtom;

    static Entry& last()
    {
        static Entry entry;
        return entry;
    }

    // The receiver sits in argv[0] and argc does not count it, so the first argument is argv[1]
    // and exists only when argc is above 0. With argc 0 the recorded first argument is 0.
    static Atom record(MethodEnv*, int32_t argc, Atom* argv)
    {
        Entry& e = last();
        ++e.calls;
        e.argc = argc;
        e.receiver = argv[0];
        e.firstArgument = argc > 0 ? argv[1] : 0;
        return e.result;
    }
};

// A block with the core classes Object, Class and Function (Function laid out
// for function objects), their class objects in the toplevel, and a running
// environment: a method of Host, whose chain captures nothing.
class ClassObjectFixture : public TraitsFixture {
protected:
    void SetUp() override
    {
        TraitsFixture::SetUp();
        // The entry is static and outlives the fixture, so counts from an earlier test would
        // otherwise carry over.
        Entry::last() = Entry{};
        for (int32_t id : {Toplevel::kTypeErrorClass, Toplevel::kArgumentErrorClass})
            toplevel->builtinClasses()->setClass(uint32_t(id), new (gc) IdErrorClass());
        // The order of these calls decides the class indexes the bindings use. With Object at 0,
        // Class is 1, Function 2, Host 3, Foo 4, Bar 5, Other 6 and MethodClosure 7, the value of
        // kMethodClosureClassIndex. A class added before MethodClosure means changing that
        // constant.
        addClass("Class", "Object", {}, 0);
        addClass("Function", "Object", {}, 0);
        addClass("Host", "Object", {});
        addClass("Foo", "Object", {}, 0);
        addClass("Bar", "Foo", {}, 0);
        addClass("Other", "Object", {});
        addClass("MethodClosure", "Function", {}, 0);
        addClass("Array", "Object", {}, 0);
        functionMethod = method();
        abcasm::MethodSpec twoAndRest;
        twoAndRest.params = {abcasm::Parameter{}, abcasm::Parameter{}};
        twoAndRest.flags = 0x04;
        twoAndRestMethod = method(twoAndRest);
        abcasm::MethodSpec needsActivation;
        needsActivation.flags = 0x02;
        activationMethod = method(needsActivation);
        abcasm::MethodBody body;
        body.method = activationMethod;
        body.traits = {Trait::slot(name("local"), 0)};
        // The body goes in before the load, because loadWithFunctionLayout takes the block's bytes
        // as they are then.
        abc.addBody(std::move(body));
        loadWithFunctionLayout();
        instance("Class")->setBuiltinType(BuiltinType::Class);
        instance("Function")->setBuiltinType(BuiltinType::Function);

        // Assigned before the next two calls, which read objectClass for their base table.
        objectClass = makeBuiltinClass(ClassClosure::kObjectClassId, "Object");
        makeBuiltinClass(ClassClosure::kClassClassId, "Class");
        makeBuiltinClass(ClassClosure::kFunctionClassId, "Function");
        makeRunningEnv();
    }

    // Compares the names of the instance traits but returns the class traits that own them, the
    // static side of the class. An unknown name gives null, which the callers here dereference
    // unchecked, so they must pass a declared class.
    Traits* classTraits(std::string_view className) const
    {
        for (int32_t i = 0; i < pool->classCount(); ++i) {
            if (text(pool->classAt(i)->instanceTraits()->name()) == className)
                return pool->classAt(i);
        }
        return nullptr;
    }

    // The class dispatch table of the class with its instance table, for a
    // class object of a native class to be made over.
    DispatchTable* classTableOf(std::string_view className)
    {
        Traits* ct = classTraits(className);
        ct->resolveTraitsSignatures(toplevel);
        DispatchTable* classes = DispatchTable::create(core, ct, nullptr, toplevel);
        // The instance table has no base here, unlike in classObject, where the caller may pass
        // one.
        classes->setInstanceTable(DispatchTable::create(core, resolved(className), nullptr, toplevel));
        return classes;
    }

    // A class object of the class, as a class factory makes one.
    ClassClosure* classObject(std::string_view className, DispatchTable* instanceBase = nullptr)
    {
        Traits* it = resolved(className);
        Traits* ct = classTraits(className);
        ct->resolveTraitsSignatures(toplevel);
        DispatchTable* instances = DispatchTable::create(core, it, instanceBase, toplevel);
        DispatchTable* classes = DispatchTable::create(core, ct, nullptr, toplevel);
        classes->setInstanceTable(instances);
        // The extra bytes are the part of the traits' total size that lies beyond the C++ object,
        // so the signatures have to be resolved before the size is read.
        auto* closure = new (gc, ct->totalSize() - sizeof(ClassClosure))
            ClassClosure(classes, &ClassClosure::plainObjectFactory);
        return static_cast<ClassClosure*>(hold(closure));
    }

    template <typename Body>
    int32_t errorOf(Body body)
    {
        return verifyErrorOf(body);
    }

    Atom stringAtom(std::string_view s) { return intern(s)->toAtom(); }

    uint32_t functionMethod = 0;
    // (a, b, ...rest)
    uint32_t twoAndRestMethod = 0;
    // Needs an activation, which has one slot.
    uint32_t activationMethod = 0;
    ClassClosure* objectClass = nullptr;
    ScopeTypes* envTypes = nullptr;
    MethodEnv* env = nullptr;

private:
    // Its place among the classes added in SetUp.
    static constexpr int32_t kMethodClosureClassIndex = 7;

    void loadWithFunctionLayout()
    {
        const Bytes bytes = abc.bytes();
        CompiledAbcRecord& record = recordFor(bytes);
        // The rows give sizes for the instances and leave the class side at zero. Both instance
        // values are the size of the C++ object, so declared slots start right after it. The
        // kEndOfTable row ends the list and must stay last.
        static const NativeClassBinding bindings[] = {
            {nullptr, ClassClosure::kFunctionClassId, 0, 0, uint16_t(sizeof(FunctionObject)),
             uint16_t(sizeof(FunctionObject)), 0, 0, 0, 0},
            {nullptr, kMethodClosureClassIndex, 0, 0, uint16_t(sizeof(MethodClosure)),
             uint16_t(sizeof(MethodClosure)), 0, 0, 0, 0},
            {nullptr, NativeClassBinding::kEndOfTable, 0, 0, 0, 0, 0, 0, 0, 0},
        };
        NativeAbcLoader loader(core, nullptr, &record, 0, 16);
        loader.addClassBindings(bindings);
        pool = heldPool = load(bytes, &loader);
    }

    ClassClosure* makeBuiltinClass(uint32_t id, std::string_view className)
    {
        // Object is the root and has no base; when it is made, objectClass is still null and must
        // not be read.
        DispatchTable* base = id == ClassClosure::kObjectClassId ? nullptr : objectClass->instanceTable();
        ClassClosure* closure = classObject(className, base);
        toplevel->builtinClasses()->setClass(id, closure);
        closure->createPrototype();
        return closure;
    }

    void makeRunningEnv()
    {
        Traits* host = resolved("Host");
        auto* table = DispatchTable::create(core, host, objectClass->instanceTable(), toplevel);
        hold(table);
        envTypes = ScopeTypes::create(gc, host, nullptr, nullptr, 0, nullptr, nullptr);
        auto* chain = ScopeChain::create(gc, table, nullptr, envTypes, nullptr, nullptr);
        hold(envTypes);
        hold(chain);
        // The environment runs Host's instance initializer over the chain just built.
        hold(env = MethodEnv::create(gc, host->init(), chain));
    }
};

} // namespace razuvez
