#pragma once

// The global environment of one domain: its builtin class table, class
// aliases and wrappers of native objects; the VM's generic property
// operations, which follow the kind of a name's binding; and the one place
// where script errors are raised: each error function takes the error class
// by its builtin class id from the class table, has it build the error
// object from the id's message and throws it. None of them returns.

#include <cstddef>
#include <cstdint>

#include "vm/abc/Binding.h"
#include "vm/core/Atom.h"
#include "vm/core/Multiname.h"
#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

class AbcEnv;
class Amf3CustomTypes;
class ByteArrayObject;
class ClassAliasRegistry;
class DataInput;
class DataOutput;
class DispatchTable;
class DomainEnv;
class Namespace;
class NamespaceSet;
class NativeClassTable;
class QNameObject;
class ScriptEnv;
class ScriptValueObject;
class String;
class Traits;
class VmCore;
class VmObject;
class WeakValueHashtable;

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

    // Builtin class ids of the primitive classes and of those the toplevel
    // reaches without a name lookup.
    enum BuiltinClassId : uint32_t {
        kObjectClassId = 0,
        kClassClassId = 1,
        kFunctionClassId = 2,
        kNamespaceClassId = 3,
        kBooleanClassId = 4,
        kNumberClassId = 5,
        kIntClassId = 6,
        kUintClassId = 7,
        kStringClassId = 8,
        kMethodClosureClassId = 15,
        kQNameClassId = 39,
    };

    // The class objects each core class's constructor stores when the class
    // is first made, so that the hot paths skip the class table.
    enum class CoreClass : uint8_t { Object, Class, Function, Namespace, Boolean, Number, Int, Uint, String };
    static constexpr uint32_t kCoreClassCount = 9;

    static Toplevel* create(VmCore* core);
    explicit Toplevel(VmCore* core);
    ~Toplevel() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    VmCore* core() const { return m_core; }
    NativeClassTable* builtinClasses() const { return m_builtinClasses; }
    // Made on first use.
    ClassAliasRegistry* classAliases();

    // The environment of the block the toplevel was made for, and that of its
    // entry script, whose global object is the toplevel's global object.
    AbcEnv* abcEnv() const { return m_abcEnv; }
    void setAbcEnv(AbcEnv* env);
    ScriptEnv* scriptEnv() const { return m_scriptEnv; }
    void setScriptEnv(ScriptEnv* env);

    // Null until the class's constructor stored it.
    VmObject* coreClass(CoreClass which) const { return m_coreClasses[uint32_t(which)]; }
    void setCoreClass(CoreClass which, VmObject* classObject);

    // The script object that stands for a native object, made from the
    // object's own value on first request and held weakly.
    Atom wrapperFor(const void* key, ScriptValueObject* object);
    // Undefined when none is held.
    Atom findWrapper(const void* key);

    // ---- Class aliases and AMF ------------------------------------------------

    // The key under which the running code registers class aliases: the
    // domain environment of the innermost compiled frame, else that of the
    // toplevel's own block.
    virtual DomainEnv* runningDomainEnv();
    // The alias of the class whose instances have the traits; the empty
    // string when none.
    String* aliasForTraits(Traits* instanceTraits);
    // The class registered for the alias in the running code's domains, else
    // the Object class.
    VmObject* classForAlias(String* alias);
    // One value in the encoding: 3 is AMF3; lower encodings raise
    // ArgumentError 1508 naming "objectEncoding" here and belong to the
    // player's toplevel.
    virtual Atom readAmfObject(uint8_t encoding, DataInput& input);
    virtual void writeAmfObject(uint8_t encoding, DataOutput& output, Atom value);
    // The kinds of object this toplevel adds to AMF3; the base adds none.
    virtual Amf3CustomTypes* amf3CustomTypes();

    // ---- Byte arrays: what the player's toplevel adds -------------------------

    // Every new ByteArray object; the player binds one of an embedded
    // binary-data class to the movie's bytes. The base does nothing.
    virtual void byteArrayCreated(ByteArrayObject* object);
    // The code page of a character-set name; the base knows none (0).
    virtual uint32_t charsetToCodePage(String* charSet);
    // Bytes as text of the system code page where the player reads text so;
    // the base answers null.
    virtual String* decodeSystemCodePage(const uint8_t* bytes, uint32_t length);
    // length bytes of the stream (available) as text of the code page; the
    // base reads nothing and answers the empty string.
    virtual String* readMultiByte(uint32_t codePage, uint32_t length, DataInput& input);
    // The text in the code page; the base writes nothing.
    virtual void writeMultiByte(uint32_t codePage, String* value, DataOutput& output);

    // Whether workers, Mutex and Condition work here: without an isolate a
    // core has no worker to block or wake.
    virtual bool isConcurrencySupported() const;

    // Whether the calling code may read the sampler's records of the whole
    // core; a host with sandboxes narrows it, the base trusts every caller.
    virtual bool isSamplerTrusted();

    // ---- Values and their types ----------------------------------------------

    // An object's own table; for a primitive, the instance table of its
    // builtin class. TypeError 1009 for null, 1010 for undefined.
    DispatchTable* toDispatchTable(Atom value);
    // The Traits of the value's type (those of toDispatchTable).
    Traits* traitsOfAtom(Atom value);
    // An object's delegate; for a primitive, its builtin class's prototype.
    // TypeError 1009 for null, 1010 for undefined.
    VmObject* protoOf(Atom value);
    // TypeError 1010 for undefined, 1009 for other non-objects, 1041 for an
    // object that is not a class.
    Traits* classInstanceTraits(Atom classValue);
    // `value instanceof type`: the true or false atom.
    Atom instanceOf(Atom value, Atom type);
    // An object of the builtin Class or Function type or of a subtype.
    static bool isClassOrFunction(Atom value);
    // The class object of a builtin class id, made when it is missing.
    VmObject* builtinClass(uint32_t classId);

    // ---- Property access through bindings ------------------------------------

    // 0 without traits and for attribute names, run-time names and names
    // without a name or namespace; TypeError 1008 for an ambiguous name.
    Binding getBinding(Traits* traits, const Multiname& name);
    Binding findBinding(Traits* traits, const Multiname& name) { return getBinding(traits, name); }
    Binding lookupBinding(Traits* traits, const Multiname& name) { return getBinding(traits, name); }
    // argv[0] is the receiver slot; argc counts the arguments after it.
    Atom callByBinding(Atom base, const Multiname* name, int32_t argc, Atom* argv, DispatchTable* table,
                       Binding binding);
    Atom readProperty(Atom object, const Multiname* name, DispatchTable* table);
    void writeProperty(Atom object, const Multiname* name, Atom value, DispatchTable* table);
    void writePropertyByBinding(Atom object, const Multiname* name, Atom value, DispatchTable* table,
                                Binding binding);
    // The closure of the method binding's environment in the table over the
    // receiver, the same one while it lives.
    Atom methodClosure(DispatchTable* table, Binding binding, Atom receiver);
    // The getter of an accessor binding, run on the receiver with no arguments.
    Atom invokeGetter(DispatchTable* table, Binding binding, Atom receiver);
    // In the public namespace of the running code's API version.
    Atom getPublicProperty(Atom object, String* name);
    void setPublicProperty(Atom object, String* name, Atom value);
    // `name in object`.
    bool hasProperty(Atom name, Atom object);
    bool hasPropertyByMultiname(Atom object, const Multiname* name, DispatchTable* table);

    // ---- E4X names -------------------------------------------------------------

    // Never null: TypeError 1082 when no default XML namespace is in force.
    Namespace* defaultXmlNamespace();
    // The element or attribute name a value stands for. TypeError 1010 for
    // null and undefined.
    void toXmlName(Atom value, Multiname& name);
    // The source's namespaces widened by the default XML namespace, its name
    // read with the "*" and "@" forms of E4X.
    void toXmlMultiname(const Multiname& source, Multiname& name);
    // A QName marked as an attribute name. TypeError 1010 for null,
    // undefined, booleans and numbers.
    QNameObject* toAttributeName(Atom value);

    // ABC variable-length unsigned integer; VerifyError 1107 beyond 30 bits.
    uint32_t readU30(const uint8_t*& position);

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
    VmObject* builtinPrototype(uint32_t classId);
    uint32_t primitiveClassId(Atom value);
    Atom readPrimitiveProperty(Atom value, const Multiname* name, DispatchTable* table);
    void invokeSetter(DispatchTable* table, Binding binding, Atom receiver, Atom value);
    bool hasFixedPublicBinding(Atom object, String* name);
    Multiname publicMultiname(String* name);
    void readXmlNameText(String* text, Multiname& name);
    NamespaceSet* namespacesWith(const Multiname& source, Namespace* extra);
    QNameObject* newAttributeQName(Atom value);

    VmCore* const m_core;
    AbcEnv* m_abcEnv = nullptr;
    ScriptEnv* m_scriptEnv = nullptr;
    NativeClassTable* m_builtinClasses;
    VmObject* m_coreClasses[kCoreClassCount] = {};
    ClassAliasRegistry* m_classAliases = nullptr;
    WeakValueHashtable* m_wrappers = nullptr;
};

} // namespace razuvez
