/*
 * Builds a small set of class objects for tests of the primitive classes and Math from a block
 * assembled in SetUp. The order there is fixed: the classes are declared, the block is loaded, and
 * then the class objects are made from the loaded traits, Object first because the other instance
 * tables and newObject build on it. classTable makes the pair of dispatch tables for a class, and
 * make and plainClass turn that pair into a class object. Tests reach the results through the
 * pointer members and make further instances with newObject.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "vm/abc/NativeAbcLoader.h"
#include "vm/abc/NativeClassBinding.h"
#include "vm/abc/TraitsFixture.h"
#include "vm/builtins/BooleanClass.h"
#include "vm/builtins/IntClass.h"
#include "vm/builtins/MathClass.h"
#include "vm/builtins/NumberClass.h"
#include "vm/builtins/ObjectClass.h"
#include "vm/builtins/UIntClass.h"
#include "vm/core/Namespace.h"
#include "vm/exec/DispatchTable.h"

namespace razuvez {

// The class objects of Object, the primitive classes and Math over a block
// that declares them (String with a length getter, Number with a toFixed
// method), with error classes whose construction answers the error's id.
class ValueClassFixture : public TraitsFixture {
protected:
    void SetUp() override
    {
        TraitsFixture::SetUp();
        // These are in place before the block is loaded and the class objects are made, so the
        // error classes already exist at the first step that could raise.
        for (int32_t id : {Toplevel::kTypeErrorClass, Toplevel::kArgumentErrorClass, Toplevel::kRangeErrorClass,
                           Toplevel::kReferenceErrorClass})
            toplevel->builtinClasses()->setClass(uint32_t(id), new (gc) IdErrorClass());
        // Sealed instances take no dynamic properties and final classes no subclasses. Class and
        // Plain get 0 instead, so a Plain object has its declared slot and can take dynamic
        // properties too.
        constexpr uint8_t kFinal = abcasm::InstanceFlag::Sealed | abcasm::InstanceFlag::Final;
        addClass("Class", "Object", {}, 0);
        addClass("Namespace", "Object", {}, kFinal);
        addClass("Boolean", "Object", {}, kFinal);
        addClass("Number", "Object", {Trait::method(name("toFixed"), method())}, kFinal);
        addClass("int", "Object", {}, kFinal);
        addClass("uint", "Object", {}, kFinal);
        addClass("String", "Object", {Trait::getter(name("length"), method())}, kFinal);
        // kMathClassIndex relies on this position: with Object at index 0, Class is 1, Namespace 2
        // and so on up to Math at 8. A class inserted above this line moves Math, and the object
        // size bound in loadWithMathLayout would then go to the wrong class.
        addClass("Math", "Object", {}, kFinal);
        addClass("Plain", "Object", {Trait::slot(name("fixed"), 0)}, 0);
        // Loading takes the bytes of the block as they are now, so a class added after this call
        // would not be in the pool.
        loadWithMathLayout();
        instance("Class")->setBuiltinType(BuiltinType::Class);

        // Has to come first. While objectClass is still null, classTable gives Object's instance
        // table no base; for the later classes it uses Object's table as the base.
        objectClass = make<ObjectClass>("Object");
        classClass = plainClass("Class", ClassClosure::kClassClassId);
        namespaceClass = plainClass("Namespace", 3);
        booleanClass = make<BooleanClass>("Boolean");
        numberClass = make<NumberClass>("Number");
        intClass = make<IntClass>("int");
        uintClass = make<UIntClass>("uint");
        stringClass = plainClass("String", 8);
        mathClass = make<MathClass>("Math");
        // make has no registering step of its own, unlike plainClass, so Math is entered here
        // under its id.
        toplevel->builtinClasses()->setClass(MathClass::kClassId, mathClass);
    }

    // A new object of the class whose delegate is Object.prototype.
    VmObject* newObject(std::string_view className = "Object")
    {
        // A new table is made on each call, so two objects of one class share their traits but not
        // their table. The base is Object's instance table or none, which suits classes that
        // extend Object directly.
        auto* table = static_cast<DispatchTable*>(hold(DispatchTable::create(
            core, resolved(className), className == "Object" ? nullptr : objectClass->instanceTable(), toplevel)));
        return static_cast<VmObject*>(hold(VmObject::create(gc, table, objectClass->prototype())));
    }

    Atom str(std::string_view s) { return intern(s)->toAtom(); }
    Atom number(double d) { return core->atomFromDouble(d); }
    Atom namespaceAtom(std::string_view uri)
    {
        return hold(Namespace::create(gc, undefinedAtom, intern(uri), Namespace::kPublic, 0))->toAtom();
    }

    template <typename Body>
    int32_t errorOf(Body body)
    {
        return verifyErrorOf(body);
    }

    ObjectClass* objectClass = nullptr;
    ClassClosure* classClass = nullptr;
    ClassClosure* namespaceClass = nullptr;
    BooleanClass* booleanClass = nullptr;
    NumberClass* numberClass = nullptr;
    IntClass* intClass = nullptr;
    UIntClass* uintClass = nullptr;
    ClassClosure* stringClass = nullptr;
    MathClass* mathClass = nullptr;

private:
    // The search compares the name of the instance traits but returns the class traits. It gives
    // null for a name the block does not declare, and classTable uses the result without a check,
    // so the name must have been added in SetUp.
    Traits* classTraits(std::string_view className) const
    {
        for (int32_t i = 0; i < pool->classCount(); ++i) {
            if (text(pool->classAt(i)->instanceTraits()->name()) == className)
                return pool->classAt(i);
        }
        return nullptr;
    }

    // Makes two linked tables: one for the instances, based on Object's instance table once that
    // exists, and one for the class object itself, without a base. The class traits are resolved
    // before a table is built over them.
    DispatchTable* classTable(std::string_view className)
    {
        Traits* ct = classTraits(className);
        ct->resolveTraitsSignatures(toplevel);
        DispatchTable* base = objectClass ? objectClass->instanceTable() : nullptr;
        DispatchTable* instances = DispatchTable::create(core, resolved(className), base, toplevel);
        DispatchTable* classes = DispatchTable::create(core, ct, nullptr, toplevel);
        classes->setInstanceTable(instances);
        return classes;
    }

    // For classes with a C++ type of their own, whose createClass builds the object from the
    // tables. T must be the type that createClass really makes, since the cast is not checked.
    template <typename T>
    T* make(std::string_view className)
    {
        return hold(static_cast<T*>(T::createClass(classTable(className))));
    }

    // For classes that need no C++ type here: a bare ClassClosure with a prototype, registered
    // under the given id. Its instance factory is the impossible one, so tests cannot expect to
    // construct instances through it.
    ClassClosure* plainClass(std::string_view className, uint32_t id)
    {
        DispatchTable* classes = classTable(className);
        classes->instanceTable()->setInstanceFactory(&ClassClosure::impossibleInstanceFactory);
        // The extra size leaves room behind the closure for what the class traits lay out beyond
        // it: the total size less the part that ClassClosure itself takes.
        auto* closure = hold(new (gc, classes->traits()->totalSize() - sizeof(ClassClosure)) ClassClosure(classes));
        closure->createPrototype();
        toplevel->builtinClasses()->setClass(id, closure);
        return closure;
    }

    // Math's class object carries its generator behind the class closure.
    void loadWithMathLayout()
    {
        const Bytes bytes = abc.bytes();
        CompiledAbcRecord& record = recordFor(bytes);
        // The first entry gives the size of MathClass to the class at Math's index, so its class
        // object gets room for more than a plain closure. The second entry ends the table and has
        // to stay last.
        static const NativeClassBinding bindings[] = {
            {nullptr, kMathClassIndex, uint16_t(sizeof(MathClass)), uint16_t(sizeof(MathClass)), 0, 0, 0, 0, 0, 0},
            {nullptr, NativeClassBinding::kEndOfTable, 0, 0, 0, 0, 0, 0, 0, 0},
        };
        NativeAbcLoader loader(core, nullptr, &record, 0, 16);
        loader.addClassBindings(bindings);
        // At the API version of code running outside any frame, so that the
        // natives' public-name lookups see the block's names.
        AbcByteSource* source = AbcByteSource::create(gc, record.abcBytes, uint32_t(record.abcLength));
        pool = heldPool = AbcReader::parse(core, source, toplevel, nullptr, &loader, core->currentApiVersion());
    }

    // Its place among the classes added in SetUp.
    static constexpr int32_t kMathClassIndex = 8;
};

} // namespace razuvez
