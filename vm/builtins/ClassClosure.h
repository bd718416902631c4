#pragma once

// The class object of a script class: the value script code gets for a class
// name. Calling it coerces a value to the class's type, constructing it makes
// an instance whose delegate is the class's prototype. Function objects share
// this layout.

#include <cstdint>

#include "vm/core/VmObject.h"
#include "vm/exec/DispatchTable.h"

namespace razuvez {

class MethodEnv;
enum class BuiltinType : uint8_t;

class ClassClosure : public VmObject {
public:
    // Builtin class ids the creation machinery reaches the core classes by.
    static constexpr uint32_t kObjectClassId = 0;
    static constexpr uint32_t kClassClassId = 1;
    static constexpr uint32_t kFunctionClassId = 2;
    static constexpr uint32_t kNamespaceClassId = 3;
    static constexpr uint32_t kMethodClosureClassId = 15;

    // The Array class's instance factory and the two variants chosen for the
    // classes that use it: sealed subclasses, and the Array class itself.
    struct ArrayInstanceFactories {
        InstanceFactory general = nullptr;
        InstanceFactory sealedSubclass = nullptr;
        InstanceFactory arrayClass = nullptr;
    };
    // Registered by the Array class's module before any core exists.
    static void registerArrayInstanceFactories(const ArrayInstanceFactories& factories);

    // Takes the instance factory that the class factory has just stored in
    // the instance table (plain objects when there is none).
    explicit ClassClosure(DispatchTable* classTable);
    // The instance table may be absent (function objects).
    ClassClosure(DispatchTable* classTable, InstanceFactory factory);
    ~ClassClosure() override;

    // The class factory of every class without a native binding: a bare class
    // object with the class Traits' slots and a prototype.
    static ClassClosure* createClassClosure(DispatchTable* classTable);

    // The saved factory of the base class object that the class definition
    // left as the innermost scope of the class initialiser; plain objects
    // when there is none. A scope value that is not an object raises
    // VerifyError 1107.
    static InstanceFactory inheritedInstanceFactory(DispatchTable* classTable);
    // The factory a class object keeps: the Array variants for Array and its
    // sealed subclasses, a refusing one for subclasses of a restricted class
    // of another block, else the factory given.
    static InstanceFactory chooseInstanceFactory(DispatchTable* instanceTable, InstanceFactory factory);

    // ---- Instance factories --------------------------------------------------

    // Installed until the first instance: gives a class without a prototype
    // Object's, then puts the saved factory in place and calls it.
    static VmObject* lazyPrototypeFactory(ClassClosure* classObject);
    // A plain object with the class's prototype as delegate.
    static VmObject* plainObjectFactory(ClassClosure* classObject);
    // For classes whose class object makes its instances itself: TypeError 1107.
    [[noreturn]] static VmObject* impossibleInstanceFactory(ClassClosure* classObject);
    // For classes that cannot be instantiated: ArgumentError 2012.
    [[noreturn]] static VmObject* refuseInstanceFactory(ClassClosure* classObject);

    // The builtin class of the id as a class object, null while not made.
    static ClassClosure* builtinClass(Toplevel* toplevel, uint32_t classId);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;
    size_t approximateSize() override;
    Atom call(int32_t argc, Atom* argv) override;
    Atom construct(int32_t argc, Atom* argv) override;
    String* toObjectString() override;
    VmObject* asCallable() override { return this; }
    void debugFormat(TextWriter& writer) const override;

    VmObject* prototype() const { return m_prototype; }
    // Null re-arms the fix-up that gives the next instance Object's prototype.
    void setPrototype(VmObject* prototype);
    // A new plain Object, made by the toplevel's Object class.
    void createPrototype();
    // The prototype's "constructor" is this class object, not enumerable.
    void initPrototypeConstructor();

    DispatchTable* instanceTable() const { return dispatchTable()->instanceTable(); }
    Traits* instanceTraits() const;
    InstanceFactory savedInstanceFactory() const { return m_instanceFactory; }

    // A plain object of the instance table with the prototype as delegate;
    // nothing else runs.
    VmObject* createInstance();
    // construct with no arguments; a result that is not an object raises
    // ArgumentError 2012.
    VmObject* constructObject();
    // The instance the creator makes, initialised with the arguments; argv[0]
    // is the receiver's room.
    Atom constructWithCreator(InstanceFactory creator, int32_t argc, Atom* argv);
    bool isInstance(Atom value) const;
    // The value when it is an instance, else null.
    Atom asInstance(Atom value) const;

    // The value as a value of the type (null: any type): kinds the type takes
    // unchanged, null for reference types, objects of subtypes; anything
    // else raises TypeError 1034.
    static Atom coerceTo(Toplevel* toplevel, Atom value, Traits* type);
    // Whether a value of the atom's kind is a value of the builtin type as it is.
    static bool kindIsAcceptedUnchanged(Atom value, BuiltinType type);
    // The value coerced to the instance type, as a call does after checking
    // the argument count.
    Atom coerce(Atom value);

    // What the instance initialisers of the builtin classes do first: the
    // base class's initialiser runs on the receiver.
    static void runBaseInitialiser(MethodEnv* initEnv, Atom receiver);

    // ---- Natives of Class.prototype and Function.prototype -------------------

    // Undefined when there is none.
    static Atom getPrototypeAtom(ClassClosure* self, MethodEnv* env);
    // Null and undefined clear it; other non-objects raise TypeError 1049.
    static void setPrototypeAtom(ClassClosure* self, Atom value, MethodEnv* env);

protected:
    // argv[0] := the instance; the instance initialiser runs with argc
    // arguments and its result is ignored.
    Atom initialiseInstance(VmObject* instance, int32_t argc, Atom* argv);

private:
    static ClassClosure* objectClassOf(const VmObject* object);

    VmObject* m_prototype = nullptr;
    InstanceFactory m_instanceFactory;
};

} // namespace razuvez
