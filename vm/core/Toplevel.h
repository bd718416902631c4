#pragma once

// The global environment of one domain, and the one place where the VM's
// script errors are raised: each error function takes the error class by its
// builtin class id from the class table, has it build the error object from
// the id's message and throws it. None of them returns.

#include <cstddef>
#include <cstdint>

#include "vm/abc/Binding.h"
#include "vm/core/Atom.h"
#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

class ClassAliasRegistry;
class DispatchTable;
class Multiname;
class NativeClassTable;
class String;
class Traits;
class VmCore;
class VmObject;

class Toplevel : public TVgc::GCTraceableObject {
public:
    // Builtin class ids of the error classes (class indices of the builtin block).
    enum ErrorClassId : int32_t {
        kErrorClass = 17,
        kRangeErrorClass = 20,
        kReferenceErrorClass = 21,
        kTypeErrorClass = 24,
        kURIErrorClass = 25,
        kVerifyErrorClass = 26,
        kArgumentErrorClass = 28,
        kIOErrorClass = 29,
        kMemoryErrorClass = 30,
        kIllegalOperationErrorClass = 31,
        kEOFErrorClass = 32,
    };

    static Toplevel* create(VmCore* core);
    explicit Toplevel(VmCore* core);
    ~Toplevel() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    VmCore* core() const { return m_core; }
    NativeClassTable* builtinClasses() const { return m_builtinClasses; }
    // Made on first use.
    ClassAliasRegistry* classAliases();

    // ---- Property access through bindings ------------------------------------
    // Bindings of methods and accessors are entered through method
    // environments, which this VM does not have yet: reaching one stops the
    // process, as does a primitive base, whose class prototypes are not made.

    // 0 without traits and for attribute names, run-time names and names
    // without a name or namespace; TypeError 1008 for an ambiguous name.
    Binding getBinding(Traits* traits, const Multiname& name);
    Binding findBinding(Traits* traits, const Multiname& name) { return getBinding(traits, name); }
    // argv[0] is the receiver slot.
    Atom callByBinding(Atom base, const Multiname* name, int32_t argc, Atom* argv, DispatchTable* table,
                       Binding binding);
    Atom readProperty(Atom object, const Multiname* name, DispatchTable* table);
    void writeProperty(Atom object, const Multiname* name, Atom value, DispatchTable* table);
    void writePropertyByBinding(Atom object, const Multiname* name, Atom value, DispatchTable* table,
                                Binding binding);

    // ---- Error raising -------------------------------------------------------

    [[noreturn]] void throwError(int32_t id);
    [[noreturn]] void throwErrorArg(int32_t id, String* arg);
    [[noreturn]] void throwTypeError(int32_t id);
    [[noreturn]] void throwTypeErrorArg(int32_t id, String* arg);
    [[noreturn]] void throwTypeErrorArgs(int32_t id, String* arg1, String* arg2);
    // The name is shown as the text of a public multiname.
    [[noreturn]] void throwTypeErrorName(int32_t id, const char* name);
    [[noreturn]] void throwRangeError(int32_t id);
    [[noreturn]] void throwRangeErrorArgs(int32_t id, String* arg1, String* arg2 = nullptr, String* arg3 = nullptr);
    // The multiname's text and the traits' name.
    [[noreturn]] void throwReferenceError(int32_t id, const Multiname* name, const Traits* traits);
    [[noreturn]] void throwReferenceErrorName(int32_t id, const Multiname* name);
    // A public name's text and, when given, the traits' name.
    [[noreturn]] void throwReferenceErrorOnTraits(int32_t id, String* name, const Traits* traits = nullptr);
    [[noreturn]] void throwVerifyError(int32_t id);
    [[noreturn]] void throwVerifyErrorArgs(int32_t id, String* arg1, String* arg2 = nullptr, String* arg3 = nullptr);
    [[noreturn]] void throwArgumentError(int32_t id);
    [[noreturn]] void throwArgumentErrorArg(int32_t id, String* arg);
    [[noreturn]] void throwArgumentErrorArgs(int32_t id, String* arg1, String* arg2);
    [[noreturn]] void throwArgumentErrorCString(int32_t id, const char* arg);
    [[noreturn]] void throwIOError(int32_t id);
    [[noreturn]] void throwMemoryError(int32_t id);
    [[noreturn]] void throwIllegalOperationError(int32_t id);
    [[noreturn]] void throwEOFError(int32_t id);
    [[noreturn]] void throwURIErrorArg(int32_t id, String* arg);

    // With the core's verify-failure-exit setting on, prints the message and
    // ends the process with status 1; otherwise nothing.
    static void reportVerifyFailure(VmCore* core, String* message);

private:
    [[noreturn]] void throwErrorOfClass(int32_t classId, int32_t id, String* arg1 = nullptr, String* arg2 = nullptr,
                                        String* arg3 = nullptr);
    [[noreturn]] void throwVerifyErrorOfId(int32_t id, String* arg1, String* arg2, String* arg3);
    String* publicNameText(const char* name);
    Atom callValue(Atom function, int32_t argc, Atom* argv);

    VmCore* const m_core;
    NativeClassTable* m_builtinClasses;
    ClassAliasRegistry* m_classAliases = nullptr;
};

} // namespace razuvez
