/*
 * Builds a small class hierarchy by hand, loads it as an ABC block and makes live Object and Array
 * class objects from it, so that array tests run without a started core. SetUp works in a fixed
 * order: declare the classes, load the block, mark the Array traits, then create Object and, on
 * top of its instance table, Array. Tests then make arrays through the helpers, which hold each
 * result, and compare contents through elements().
 */
#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "vm/abc/NativeAbcLoader.h"
#include "vm/abc/NativeClassBinding.h"
#include "vm/abc/TraitsFixture.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinTraits.h"
#include "vm/builtins/ObjectClass.h"
#include "vm/core/NativeClassTable.h"
#include "vm/exec/DispatchTable.h"

namespace razuvez {

// The Object and Array class objects over a block that declares them, a
// sealed and a dynamic subclass of Array, and error classes whose
// construction answers the error's id.
class ArrayFixture : public TraitsFixture {
protected:
    void SetUp() override
    {
        TraitsFixture::SetUp();
        for (int32_t id : {Toplevel::kTypeErrorClass, Toplevel::kArgumentErrorClass, Toplevel::kRangeErrorClass,
                           Toplevel::kReferenceErrorClass})
            toplevel->builtinClasses()->setClass(uint32_t(id), new (gc) IdErrorClass());
        // The order counts: loadWithArrayLayout binds the native sizes to a class index, so a
        // class added ahead of Array would move them to the wrong class.
        addClass("Class", "Object", {}, 0);
        addClass("Array", "Object", {}, 0);
        addClass("SealedArray", "Array", {Trait::slot(name("tag"), 0)});
        addClass("DynamicArray", "Array", {Trait::slot(name("tag"), 0)}, 0);
        oneParameterMethod = method({abcasm::Parameter{}});
        // Loading takes the bytes of the block as they are now, so every class and method has to
        // be declared above.
        loadWithArrayLayout();
        Traits* arrayTraits = instance("Array");
        // Marked and registered before classTable builds the dispatch tables from these traits.
        arrayTraits->setBuiltinType(BuiltinType::Array);
        core->builtinTraits().setInstanceTraits(BuiltinType::Array, arrayTraits);

        // Object goes first, while objectClass is still null, so its instance table has no base.
        // The call for Array then finds objectClass set and builds on its instance table.
        objectClass = hold(static_cast<ObjectClass*>(ObjectClass::createClass(classTable("Object", nullptr))));
        arrayClass = hold(static_cast<ArrayClass*>(ArrayClass::createClass(classTable("Array"))));
    }

    ArrayObject* newArray() { return hold(arrayClass->newArray(0)); }
    ArrayObject* arrayOf(std::initializer_list<Atom> values)
    {
        const std::vector<Atom> copy(values);
        return hold(arrayClass->newArrayFromValues(copy.data(), uint32_t(copy.size())));
    }

    // The class object of a subclass of Array, made as a class definition
    // makes it: the factory inherited from Array, chosen again for the class.
    ClassClosure* subclass(std::string_view className)
    {
        DispatchTable* classes = classTable(className, arrayClass->instanceTable());
        // The extra bytes are the part of the traits' total size beyond the C++ object. The total
        // must not be smaller than ClassClosure, or the unsigned difference wraps.
        auto* closure = hold(new (gc, classes->traits()->totalSize() - sizeof(ClassClosure))
                                 ClassClosure(classes, &ArrayClass::arrayInstanceFactory));
        closure->createPrototype();
        // Links the new prototype to Array's, so that instances of the subclass inherit from
        // Array.prototype. The prototype has to be created first.
        closure->prototype()->setDelegate(arrayClass->prototype());
        return closure;
    }

    ArrayObject* instanceOf(ClassClosure* closure)
    {
        // Goes through the factory in the instance table, not the one given to the closure. The
        // cast is unchecked, so the closure must be a class whose instances are ArrayObjects.
        return hold(static_cast<ArrayObject*>(closure->instanceTable()->instanceFactory()(closure)));
    }

    // The elements 0 .. length - 1 as read by index (0 for a hole).
    std::vector<Atom> elements(ArrayObject* a)
    {
        // Asks hasByIndex first because getByIndex alone can't tell a hole from an undefined or an
        // inherited element. It visits every index, so it suits short arrays only.
        std::vector<Atom> out;
        for (uint32_t i = 0; i < a->getLength(); ++i)
            out.push_back(a->hasByIndex(i) ? a->getByIndex(i) : 0);
        return out;
    }

    static Atom n(int64_t value) { return intAtom(value); }
    Atom str(std::string_view s) { return intern(s)->toAtom(); }

    template <typename Body>
    int32_t errorOf(Body body)
    {
        return verifyErrorOf(body);
    }

    ObjectClass* objectClass = nullptr;
    ArrayClass* arrayClass = nullptr;
    // A method of no class with one declared parameter.
    uint32_t oneParameterMethod = 0;

private:
    // Their places among the classes added in SetUp.
    static constexpr int32_t kArrayClassIndex = 2;

    // Compares the name of the instance traits but answers the class traits that own them. The
    // result is null for an unknown name, and classTable uses it unchecked, so className must be a
    // declared class.
    Traits* classTraits(std::string_view className) const
    {
        for (int32_t i = 0; i < pool->classCount(); ++i) {
            if (text(pool->classAt(i)->instanceTraits()->name()) == className)
                return pool->classAt(i);
        }
        return nullptr;
    }

    // Makes the two tables of a class and links them: the instance table over the given base, or
    // else over Object's, and the class table over no base.
    DispatchTable* classTable(std::string_view className, DispatchTable* instanceBase = nullptr)
    {
        Traits* ct = classTraits(className);
        ct->resolveTraitsSignatures(toplevel);
        DispatchTable* base = instanceBase ? instanceBase : (objectClass ? objectClass->instanceTable() : nullptr);
        DispatchTable* instances = hold(DispatchTable::create(core, resolved(className), base, toplevel));
        DispatchTable* classes = hold(DispatchTable::create(core, ct, nullptr, toplevel));
        classes->setInstanceTable(instances);
        return classes;
    }

    void loadWithArrayLayout()
    {
        const Bytes bytes = abc.bytes();
        CompiledAbcRecord& record = recordFor(bytes);
        // Gives the class at kArrayClassIndex the C++ sizes of ArrayClass and ArrayObject. The
        // kEndOfTable row has to stay last, as it ends the table.
        static const NativeClassBinding bindings[] = {
            {nullptr, kArrayClassIndex, uint16_t(sizeof(ArrayClass)), uint16_t(sizeof(ArrayClass)),
             uint16_t(sizeof(ArrayObject)), uint16_t(sizeof(ArrayObject)), 0, 0, 0, 0},
            {nullptr, NativeClassBinding::kEndOfTable, 0, 0, 0, 0, 0, 0, 0, 0},
        };
        NativeAbcLoader loader(core, nullptr, &record, 0, 16);
        loader.addClassBindings(bindings);
        pool = heldPool = load(bytes, &loader);
    }
};

} // namespace razuvez
