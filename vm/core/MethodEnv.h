#pragma once

// A method bound to the scope chain it runs in. Every call of script code
// goes through one: the class dispatch tables hold one per method index.
// This form carries the entry, the method and the chain; object creation,
// scope search and the debugger frames come with their users.

#include <cstdint>

#include "vm/core/Atom.h"
#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

class AbcEnv;
class ArrayObject;
class CallStackEntry;
class ClassClosure;
class DispatchTable;
class FunctionObject;
class MethodInfo;
class Multiname;
class Namespace;
class ScopeChain;
class ScriptEnv;
class Toplevel;
class Traits;
class VmCore;
class VmObject;
class WeakValueHashtable;

class MethodEnv : public TVgc::GCTraceableObject {
public:
    // The execution manager gives the environment its first entry.
    static MethodEnv* create(TVgc::GC* gc, MethodInfo* method, ScopeChain* scope);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // Called like the method's machine entry, with unboxed arguments.
    const void* implEntry() const { return m_implEntry; }
    void setImplEntry(const void* entry) { m_implEntry = entry; }

    // A frame of this method on the call stack, kept while a debugger is
    // attached; the entry lives in the caller's frame.
    void debugEnter(CallStackEntry* entry, Atom* frameValues, const uint8_t* frameKinds, void* extra);
    // Leaves the frame; the debugger hears of the line the caller was on.
    void debugExit(CallStackEntry* entry);
    // Tells the debugger of the entry; argv: the receiver, then the
    // arguments (none for a frame that holds them unboxed).
    void onEntry(int32_t argc, const Atom* argv);
    // The entries into the method counted while a debugger was attached
    // (by onEntry), shared by every environment of the method in its block.
    int32_t invocationCount() const;

    MethodInfo* method() const { return m_method; }
    ScopeChain* scope() const { return m_scope; }
    DispatchTable* dispatchTable() const;
    Toplevel* toplevel() const;
    // The value's own table, or its builtin class's instance table for a
    // primitive; TypeError 1009 for null, 1010 for undefined.
    DispatchTable* toDispatchTable(Atom value) const;
    AbcEnv* abcEnv() const;
    VmCore* core() const;

    // ArgumentError 1063 with the method's name, the required count and the
    // given one.
    [[noreturn]] void throwArgumentCountError(int32_t argc);

    // Access through the base class of the running method's dispatch table
    // (the super expressions of script code); defined in MethodEnvSuper.cpp.
    Atom callSuper(Atom receiver, const Multiname* name, int32_t argc, Atom* argv);
    Atom getSuper(Atom receiver, const Multiname* name);
    void setSuper(Atom receiver, const Multiname* name, Atom value);

    // The object a name is looked up on: the with scopes of the scope stack
    // from its top down to withBase (null: none), the other local scopes and
    // the captured values of the outer chain by binding, then the global
    // object. Nothing found: ReferenceError 1065 when strict, else the
    // global object (undefined for an attribute name). Defined in
    // MethodEnvScopeSearch.cpp.
    Atom findProperty(ScopeChain* outer, Atom* scopes, int32_t depth, const Multiname* name, bool strict,
                      Atom* withBase);
    // The global itself when it or an object it delegates to has the name,
    // else null.
    Atom findGlobalProperty(Atom global, const Multiname* name);
    // The global object of the script that defines the name, the script
    // initialised first when it is not (ReferenceError 1065 when no script
    // defines it, 1008 when the name is ambiguous).
    Atom findDefinition(const Multiname* name);
    // The scope value when its Traits bind the name or it or its delegates
    // have the name, else null.
    Atom searchScopeObject(Atom scopeValue, const Multiname* name);

    // TypeError 1009 for null, 1010 for undefined.
    [[noreturn]] void throwNullOrUndefined(Atom value);

    // Writes through the binding like a store, except that a constant slot
    // takes the value when this method is the initialiser of the receiver's
    // Traits or of a base (ReferenceError 1074 otherwise). Defined in
    // MethodEnvProperties.cpp.
    void initProperty(Atom receiver, const Multiname* name, Atom value, DispatchTable* table);
    // A namespace atom's namespace, interned; TypeError 1080 for anything else.
    Namespace* internRuntimeNamespace(Atom value);
    // Indexed access: objects by index (negative ints by their decimal name);
    // null and undefined raise 1009/1010; a read from another primitive
    // searches its class's prototype chain (ReferenceError 1069), a write
    // to one raises ReferenceError 1056.
    Atom getIndexUint(Atom value, uint32_t index);
    Atom getIndexInt(Atom value, int32_t index);
    void setIndexUint(Atom value, uint32_t index, Atom newValue);
    void setIndexInt(Atom value, int32_t index, Atom newValue);
    // The `delete` operator: ReferenceError 1120 on non-objects; false for a
    // name the receiver's Traits bind (bar public methods of XML values).
    Atom deleteProperty(Atom receiver, const Multiname* name);
    // The `..` operator: TypeError 1016 on values that are not objects.
    Atom getDescendants(Atom value, const Multiname* name);

    // The enumeration steps of for-in and for-each loops; defined in
    // MethodEnvIteration.cpp.
    int32_t hasNext(Atom value, int32_t index);
    Atom nextName(Atom value, int32_t index);
    Atom nextValue(Atom value, int32_t index);
    // Moves to the next enumerable index of the value or, when it has no
    // more, of the objects it delegates to (value becomes that object);
    // false, with value null, when none is left.
    bool nextForInIndex(Atom& value, int32_t& index);

    // Creation of the values script code makes; defined in
    // MethodEnvCreation.cpp.

    // A plain Object of count name/value pairs read downwards from top (the
    // value of the last pair); a name that is not a string raises TypeError
    // 1009.
    VmObject* newObject(Atom* top, int32_t count);
    // A function closure of the method over this chain and the scope values.
    FunctionObject* newFunction(MethodInfo* method, Atom* scopeValues);
    // The class object of the class Traits, its class initialiser run; the
    // base must be the declared one (TypeError 1009 when missing, else
    // VerifyError 1108).
    ClassClosure* newClass(Traits* classTraits, ClassClosure* base, ScopeChain* outer, Atom* scopeValues);
    // The activation object of this method, with its initialiser run or not.
    VmObject* newActivation();
    VmObject* newActivationObject();
    // The scope object of a catch block of the Traits.
    VmObject* newCatchScope(Traits* traits);

    // The Array of argv[1..argc] with a not enumerable "callee": a method
    // closure over argv[0] for a method of a class, the function object
    // for a function. Defined in MethodEnvArguments.cpp.
    ArrayObject* createArguments(Atom* argv, int32_t argc);
    // The Array of the values beyond the declared parameters.
    ArrayObject* createRest(Atom* argv, int32_t argc);

    // The method closures of this method by receiver, closures held weakly;
    // null until the first closure is made.
    WeakValueHashtable* methodClosureTable() const { return m_methodClosureTable; }
    void setMethodClosureTable(WeakValueHashtable* table);

protected:
    MethodEnv(MethodInfo* method, ScopeChain* scope) : m_method(method), m_scope(scope) {}

private:
    DispatchTable* activationTable();
    // The environment of the script that defines the name, as this code's
    // domain environment holds it; null when no script of the domain defines
    // the name, or when the defining block was loaded through another
    // environment of the same domain, which this code cannot reach either.
    ScriptEnv* definingScriptEnv(const Multiname* name);

    // Right behind the virtual table pointer: callers reach the entry of any
    // slot content at the same place.
    const void* m_implEntry = nullptr;
    MethodInfo* const m_method;
    ScopeChain* const m_scope;
    uintptr_t m_activationOrClosureTable = 0;
    WeakValueHashtable* m_methodClosureTable = nullptr;
};

} // namespace razuvez
