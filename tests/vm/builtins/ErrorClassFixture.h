/*
 * Sets up Object, Error and TypeError class objects for tests of the native error classes. SetUp
 * declares the classes, loads the block with bindings that attach a native factory and sizes to
 * each error class, then makes the class objects from the top of the hierarchy down. Each class
 * needs its parent's instance table as a base, so the order Object, Error, TypeError cannot
 * change. The class indexes recorded during declaration link the two halves, since the bindings
 * refer to classes by index.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "vm/abc/NativeAbcLoader.h"
#include "vm/abc/NativeClassBinding.h"
#include "vm/abc/PoolObject.h"
#include "vm/abc/TraitsFixture.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/ErrorClass.h"
#include "vm/builtins/NativeErrorClass.h"
#include "vm/core/ErrorObject.h"
#include "vm/exec/DispatchTable.h"

namespace razuvez {

// A block with Object, Error (dynamic, with its three slots) and a standard
// subclass bound to the native error class, loaded with the error bindings;
// the class objects are made as their class factories make them.
class ErrorClassFixture : public TraitsFixture {
protected:
    void SetUp() override
    {
        TraitsFixture::SetUp();
        addBuiltinTypeClasses();
        // The returned index is kept for the binding table. The three slots are placed in the
        // native ErrorObject from kSlotsOffset on, so their order and types have to fit its
        // fields.
        errorIndex = addClass("Error", "Object",
                              {Trait::slot(name("message"), 0), Trait::slot(name("name"), 0),
                               Trait::slot(name("_errorID"), name("int"))},
                              0);
        typeErrorIndex = addClass("TypeError", "Error", {}, 0);
        // Must follow the last addClass, as the load takes the bytes written so far and the
        // bindings need both indexes.
        loadWithErrorBindings();
        applyBuiltinTypes();
        instance("Error")->setBuiltinType(BuiltinType::Error);

        objectClass = makeObjectClass();
        errorClass = static_cast<ErrorClass*>(makeClass("Error", objectClass->instanceTable()));
        // Error's instance table is the base, so TypeError instances inherit its three slots.
        typeErrorClass = static_cast<ErrorClass*>(makeClass("TypeError", errorClass->instanceTable()));
    }

    // Searches by instance name and returns the class traits. It gives null for an unknown name,
    // which tablesOf and makeClass do not check.
    Traits* classTraits(std::string_view className) const
    {
        for (int32_t i = 0; i < pool->classCount(); ++i) {
            if (text(pool->classAt(i)->instanceTraits()->name()) == className)
                return pool->classAt(i);
        }
        return nullptr;
    }

    // The class object its class factory makes.
    ClassClosure* makeClass(std::string_view className, DispatchTable* instanceBase)
    {
        DispatchTable* classes = tablesOf(className, instanceBase);
        // The factory comes from the binding that the loader attached to the traits, so this works
        // for Error and TypeError but not for Object, which has no binding.
        return static_cast<ClassClosure*>(hold(classTraits(className)->classFactory()(classes)));
    }

    Atom stringAtom(std::string_view s) { return intern(s)->toAtom(); }

    uint32_t errorIndex = 0;
    uint32_t typeErrorIndex = 0;
    ClassClosure* objectClass = nullptr;
    ErrorClass* errorClass = nullptr;
    ErrorClass* typeErrorClass = nullptr;

    // Makes the class table and the instance table together and links them, since a class object
    // reaches its instance table through the class table. A null base is for the root class.
    DispatchTable* tablesOf(std::string_view className, DispatchTable* instanceBase)
    {
        Traits* ct = classTraits(className);
        ct->resolveTraitsSignatures(toplevel);
        DispatchTable* instances = DispatchTable::create(core, resolved(className), instanceBase, toplevel);
        DispatchTable* classes = DispatchTable::create(core, ct, nullptr, toplevel);
        classes->setInstanceTable(instances);
        hold(classes);
        return classes;
    }

private:
    void loadWithErrorBindings()
    {
        const Bytes bytes = abc.bytes();
        CompiledAbcRecord& record = recordFor(bytes);
        // Built on each call because the indexes are known only after the classes are declared.
        // Error's row gives its class size, its instance size and where its slots begin;
        // TypeError's row leaves the instance values at zero, as it adds no native instance
        // layout. The kEndOfTable row ends the list.
        const NativeClassBinding bindings[] = {
            {&ErrorClass::createClass, int32_t(errorIndex), uint16_t(sizeof(ErrorClass)),
             uint16_t(sizeof(ErrorClass)), uint16_t(sizeof(ErrorObject)), ErrorObject::kSlotsOffset(), 0, 0, 0, 0},
            {&NativeErrorClass::createClass, int32_t(typeErrorIndex), uint16_t(sizeof(NativeErrorClass)),
             uint16_t(sizeof(NativeErrorClass)), 0, 0, 0, 0, 0, 0},
            {nullptr, NativeClassBinding::kEndOfTable, 0, 0, 0, 0, 0, 0, 0, 0},
        };
        NativeAbcLoader loader(core, nullptr, &record, 0, 16);
        loader.addClassBindings(bindings);
        pool = heldPool = load(bytes, &loader);
    }

    // Object has no native factory bound, so its class object is allocated by hand, with extra
    // room for what the class traits need beyond the C++ object.
    ClassClosure* makeObjectClass()
    {
        DispatchTable* classes = tablesOf("Object", nullptr);
        auto* closure = new (gc, classes->traits()->totalSize() - sizeof(ClassClosure))
            ClassClosure(classes, &ClassClosure::plainObjectFactory);
        hold(closure);
        toplevel->builtinClasses()->setClass(ClassClosure::kObjectClassId, closure);
        // The prototype is a plain instance made by the class itself, so the closure has to be
        // complete by this point.
        closure->setPrototype(closure->createInstance());
        return closure;
    }
};

} // namespace razuvez
