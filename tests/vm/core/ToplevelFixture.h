#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "RaisedText.h"
#include "vm/abc/NativeAbcLoader.h"
#include "vm/abc/NativeClassBinding.h"
#include "vm/abc/TraitsFixture.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/FunctionObject.h"
#include "vm/builtins/MethodClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Multiname.h"
#include "vm/core/NativeClassTable.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/ScopeChain.h"
#include "vm/exec/ScopeTypes.h"

namespace razuvez {

// An error class whose instances are "<class name> <id>", so that a test
// reads the class and the id of a raised error at once.
class LabelErrorClass : public VmObject {
public:
    explicit LabelErrorClass(const char* label) : VmObject(nullptr, nullptr, 0), m_label(label) {}

    Atom construct(int32_t, Atom* argv) override
    {
        const std::string text = std::string(m_label) + " " + std::to_string(atomInt(argv[2]));
        return currentPlayerVmCore()->newStringFromUtf8CString(text.c_str())->toAtom();
    }

private:
    const char* m_label;
};

// What the methods entered through the recording invoker received, and what
// each answers.
struct Invocations {
    struct Call {
        MethodInfo* method;
        int32_t argc;
        Atom receiver;
        Atom firstArgument;
    };

    std::vector<Call> calls;
    std::map<MethodInfo*, Atom> answers;

    static Invocations& current()
    {
        static Invocations invocations;
        return invocations;
    }

    static Atom record(MethodEnv* env, int32_t argc, Atom* argv)
    {
        Invocations& self = current();
        self.calls.push_back({env->method(), argc, argv[0], argc > 0 ? argv[1] : 0});
        const auto answer = self.answers.find(env->method());
        return answer == self.answers.end() ? undefinedAtom : answer->second;
    }
};

// A callable object that answers a fixed value from call and construct.
class Callable : public VmObject {
public:
    Callable(DispatchTable* table, Atom answer) : VmObject(table, nullptr), m_answer(answer) {}

    Atom call(int32_t argc, Atom* argv) override
    {
        ++calls;
        receiver = argv[0];
        argumentCount = argc;
        return m_answer;
    }

    Atom construct(int32_t argc, Atom* argv) override
    {
        ++constructs;
        argumentCount = argc;
        return m_answer;
    }

    int calls = 0;
    int constructs = 0;
    Atom receiver = 0;
    int32_t argumentCount = -1;

private:
    Atom m_answer;
};

// An object whose number-hint primitive and string form are given.
class Primitive : public VmObject {
public:
    // The text is counted and traced, as a script object's field would be;
    // the value is a primitive, with nothing to keep.
    Primitive(DispatchTable* table, Atom value, String* text) : VmObject(table, nullptr), m_value(value), m_text(text)
    {
        m_text->incrementRef();
    }

    bool gcTrace(TVgc::GC* gc, size_t cursor) override
    {
        gc->markReference(m_text);
        return VmObject::gcTrace(gc, cursor);
    }
    Atom defaultValue() override { return m_value; }
    String* toString() override { return m_text; }

private:
    Atom m_value;
    String* m_text;
};

// A block with the core classes, the primitive classes and a sealed class
// Widget with a member of every binding kind, whose methods run through the
// recording invoker:
//   var v:*; const k:*; function m(); function get g(); function set s(x);
//   function get gs(); function set gs(x);
// and a sealed class Plain without members. Class objects of Object, Class,
// Function, Namespace, Boolean, Number, int, uint, String, MethodClosure and
// Widget exist, and the toplevel raises labelled errors.
class ToplevelFixture : public TraitsFixture {
protected:
    static constexpr uint32_t kFunctionIndex = 2;
    static constexpr uint32_t kMethodClosureIndex = 3;

    void SetUp() override
    {
        TraitsFixture::SetUp();
        // Native code sees the members of the loaded block, which are public at the native API version.
        core->apiVersion = PoolObject::kNativeApiVersion;
        Invocations::current() = Invocations{};
        setErrorClasses();
        addClass("Class", "Object", {}, 0);
        addClass("Function", "Object", {}, 0);
        addClass("MethodClosure", "Function", {}, 0);
        addBuiltinTypeClasses();
        addClass("Namespace", "Object", {}, abcasm::InstanceFlag::Sealed | abcasm::InstanceFlag::Final);
        addClass("Widget", "Object", widgetTraits());
        addClass("Plain", "Object", {});
        addTestClasses();
        loadWidgetBlock();
        makeClassObjects();
        widgetTable = widgetClass->instanceTable();
        giveRecordingEnvs(widgetTable);
        plainTable = hold(DispatchTable::create(core, resolved("Plain"), objectClass->instanceTable(), toplevel));
    }

    // Classes of a test, added to the block after those above.
    virtual void addTestClasses() {}

    // The text of the error the body raised, or "" when it returned.
    template <typename Body>
    std::string raised(Body body)
    {
        return raisedText(core, body);
    }

    Multiname publicName(std::string_view member) { return Multiname(publicNamespace(), intern(member)); }

    VmObject* newWidget() { return hold(widgetClass->createInstance()); }
    Callable* newCallable(Atom answer) { return hold(new (gc) Callable(plainTable, answer)); }

    // The method of Widget's member (the getter of an accessor).
    MethodInfo* widgetMethod(std::string_view member, bool setter = false)
    {
        const Binding b = bindingOf("Widget", member);
        return instance("Widget")->getBindings()->method(bindingIndex(b) + (setter ? 1 : 0));
    }

    ClassClosure* builtin(uint32_t id) { return ClassClosure::builtinClass(toplevel, id); }

    Atom str(std::string_view s) { return intern(s)->toAtom(); }
    // For messages: runs no script code.
    std::string describe(Atom a) { return text(core->describeAtom(a)); }

    ClassClosure* objectClass = nullptr;
    ClassClosure* widgetClass = nullptr;
    DispatchTable* widgetTable = nullptr;
    // Sealed and without slots: the table of test objects with native fields.
    DispatchTable* plainTable = nullptr;

private:
    void setErrorClasses()
    {
        const std::pair<int32_t, const char*> labels[] = {
            {Toplevel::kErrorClass, "Error"},
            {Toplevel::kRangeErrorClass, "RangeError"},
            {Toplevel::kReferenceErrorClass, "ReferenceError"},
            {Toplevel::kTypeErrorClass, "TypeError"},
            {Toplevel::kArgumentErrorClass, "ArgumentError"},
        };
        for (const auto& [id, label] : labels)
            toplevel->builtinClasses()->setClass(uint32_t(id), new (gc) LabelErrorClass(label));
    }

    std::vector<Trait> widgetTraits()
    {
        return {
            Trait::slot(name("v"), 0),
            Trait::constant(name("k"), 0),
            Trait::method(name("m"), method()),
            Trait::getter(name("g"), method()),
            Trait::setter(name("s"), setterMethod()),
            Trait::getter(name("gs"), method()),
            Trait::setter(name("gs"), setterMethod()),
        };
    }

    void loadWidgetBlock()
    {
        const Bytes bytes = abc.bytes();
        CompiledAbcRecord& record = recordFor(bytes);
        static const NativeClassBinding bindings[] = {
            {nullptr, kFunctionIndex, 0, 0, uint16_t(sizeof(FunctionObject)), uint16_t(sizeof(FunctionObject)), 0, 0,
             0, 0},
            {nullptr, kMethodClosureIndex, 0, 0, uint16_t(sizeof(MethodClosure)), uint16_t(sizeof(MethodClosure)), 0,
             0, 0, 0},
            {nullptr, NativeClassBinding::kEndOfTable, 0, 0, 0, 0, 0, 0, 0, 0},
        };
        NativeAbcLoader loader(core, nullptr, &record, 0, 16);
        loader.addClassBindings(bindings);
        pool = heldPool = AbcLoadFixture::load(bytes, &loader);
        applyBuiltinTypes();
        instance("Class")->setBuiltinType(BuiltinType::Class);
        instance("Function")->setBuiltinType(BuiltinType::Function);
        instance("Namespace")->setBuiltinType(BuiltinType::Namespace);
        instance("Object")->setBuiltinType(BuiltinType::Object);
    }

    Traits* classTraitsOf(std::string_view className) const
    {
        for (int32_t i = 0; i < pool->classCount(); ++i) {
            if (text(pool->classAt(i)->instanceTraits()->name()) == className)
                return pool->classAt(i);
        }
        return nullptr;
    }

    ClassClosure* makeClass(std::string_view className, DispatchTable* instanceBase)
    {
        Traits* ct = classTraitsOf(className);
        ct->resolveTraitsSignatures(toplevel);
        DispatchTable* instances = DispatchTable::create(core, resolved(className), instanceBase, toplevel);
        DispatchTable* classes = DispatchTable::create(core, ct, nullptr, toplevel);
        classes->setInstanceTable(instances);
        auto* closure = new (gc, ct->totalSize() - sizeof(ClassClosure))
            ClassClosure(classes, &ClassClosure::plainObjectFactory);
        return hold(closure);
    }

    void makeClassObjects()
    {
        objectClass = makeClass("Object", nullptr);
        toplevel->builtinClasses()->setClass(ClassClosure::kObjectClassId, objectClass);
        objectClass->createPrototype();
        const std::pair<uint32_t, const char*> builtins[] = {
            {ClassClosure::kClassClassId, "Class"},     {ClassClosure::kFunctionClassId, "Function"},
            {Toplevel::kNamespaceClassId, "Namespace"}, {Toplevel::kBooleanClassId, "Boolean"},
            {Toplevel::kNumberClassId, "Number"},       {Toplevel::kIntClassId, "int"},
            {Toplevel::kUintClassId, "uint"},           {Toplevel::kStringClassId, "String"},
        };
        DispatchTable* objects = objectClass->instanceTable();
        for (const auto& [id, className] : builtins) {
            ClassClosure* closure = makeClass(className, objects);
            toplevel->builtinClasses()->setClass(id, closure);
            closure->createPrototype();
        }
        ClassClosure* closures = makeClass("MethodClosure", builtin(ClassClosure::kFunctionClassId)->instanceTable());
        toplevel->builtinClasses()->setClass(Toplevel::kMethodClosureClassId, closures);
        closures->createPrototype();
        widgetClass = makeClass("Widget", objects);
        widgetClass->createPrototype();
    }

    void giveRecordingEnvs(DispatchTable* table)
    {
        Traits* traits = table->traits();
        ScopeTypes* types = hold(ScopeTypes::create(gc, traits, nullptr, nullptr, 0, nullptr, nullptr));
        ScopeChain* chain = hold(ScopeChain::create(gc, table, nullptr, types, nullptr, nullptr));
        TraitsBindings* bindings = traits->getBindings();
        for (uint32_t i = 0; i < table->methodCount(); ++i) {
            // A setter without a getter leaves the getter's id empty.
            MethodInfo* m = bindings->method(i);
            if (!m)
                continue;
            table->setMethodEnv(i, MethodEnv::create(gc, m, chain));
            m->setEntries(&Invocations::record, nullptr);
        }
    }
};

} // namespace razuvez
