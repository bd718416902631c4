#pragma once

// The class object of a script class: the value script code gets for a class
// name. Calling it coerces a value to the class's type, constructing it makes
// an instance whose delegate is the class's prototype. Function objects share
// this layout.

#include <cstdint>

#include "vm/core/VmObject.h"
#include "vm/exec/DispatchTable.h"

namespace razuvez {

class ClassClosure : public VmObject {
public:
    // Builtin class ids the creation machinery reaches the core classes by.
    static constexpr uint32_t kObjectClassId = 0;
    static constexpr uint32_t kClassClassId = 1;
    static constexpr uint32_t kFunctionClassId = 2;

    // Takes the instance factory that the class factory has just stored in
    // the instance table (plain objects when there is none yet).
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

    // Plain objects with the delegate given; the factory of Object and of
    // instances that `new f()` makes of a function.
    static VmObject* plainObjectFactory(TVgc::GC* gc, DispatchTable* instanceTable, VmObject* delegate);

    // The builtin class of the id as a class object, null while not made.
    static ClassClosure* builtinClass(Toplevel* toplevel, uint32_t classId);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;
    Atom call(int32_t argc, Atom* argv) override;
    Atom construct(int32_t argc, Atom* argv) override;
    String* toString() override;

    VmObject* prototype() const { return m_prototype; }
    // Null re-arms the fix-up that gives the next instance Object's prototype.
    void setPrototype(VmObject* prototype);
    // A new plain Object, made by the toplevel's Object class.
    void createPrototype();
    // The prototype's "constructor" is this class object, not enumerable.
    void setupPrototypeConstructor();

    DispatchTable* instanceTable() const { return dispatchTable()->instanceTable(); }
    Traits* instanceTraits() const;
    InstanceFactory savedInstanceFactory() const { return m_instanceFactory; }

    // The value as a value of the type (null: any type): kinds the type takes
    // unchanged, null for reference types, objects of subtypes; anything
    // else raises TypeError 1034.
    static Atom coerceTo(Toplevel* toplevel, Atom value, Traits* type);

    // A plain object of the instance table with the prototype as delegate;
    // nothing else runs.
    VmObject* createInstance();
    // The value coerced to the instance type, as a call does after checking
    // the argument count.
    Atom coerce(Atom value);

protected:
    // The instance made through the instance table's factory, once the
    // missing prototype has been fixed.
    VmObject* newInstance();
    // argv[0] := the instance; the instance initialiser runs with argc
    // arguments and its result is ignored.
    Atom initialiseInstance(VmObject* instance, int32_t argc, Atom* argv);

private:
    void adoptObjectPrototype();

    VmObject* m_prototype = nullptr;
    InstanceFactory m_instanceFactory;
};

} // namespace razuvez
