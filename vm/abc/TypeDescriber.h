#pragma once

// The records behind the describe-type natives: type names, the metadata of a
// class or member, and the public members of a traits chain filtered by the
// describe flags. Lives on the native's stack, whose conservative scan keeps
// its key strings alive; the member records point only at strings and traits
// that their pools keep alive.

#include <cstdint>
#include <utility>
#include <vector>

#include "vm/abc/Binding.h"
#include "vm/core/Atom.h"

namespace razuvez {

class ArrayObject;
class MethodEnv;
class MethodInfo;
class Namespace;
class VmObject;
class PoolObject;
class String;
class Toplevel;
class Traits;
class TraitsBindings;
class TraitsMetadata;

class TypeDescriber {
public:
    // The builtin library's constants, same values.
    enum Flag : uint32_t {
        kHideNsUriMethods = 0x001,
        kIncludeBases = 0x002,
        kIncludeInterfaces = 0x004,
        kIncludeVariables = 0x008,
        kIncludeAccessors = 0x010,
        kIncludeMethods = 0x020,
        kIncludeMetadata = 0x040,
        kIncludeConstructor = 0x080,
        kIncludeTraits = 0x100,
        kUseItraits = 0x200,
        kHideObject = 0x400,
    };

    // In the order of the key table; Empty is the empty string.
    enum class Key : uint8_t {
        Access,
        Accessors,
        Api,
        Any,
        Bases,
        Constructor,
        DeclaredBy,
        Empty,
        Interfaces,
        IsDynamic,
        IsFinal,
        IsStatic,
        KeyName,
        Metadata,
        Method,
        Methods,
        Name,
        Native,
        Optional,
        Parameters,
        Readonly,
        Readwrite,
        ReturnType,
        Traits,
        Type,
        Uri,
        Value,
        Variables,
        Writeonly,
    };
    static constexpr uint32_t kKeyCount = uint32_t(Key::Writeonly) + 1;

    struct MetadataEntry {
        String* name;
        std::vector<std::pair<String*, String*>> values;
    };

    struct Parameter {
        String* type;
        bool optional;
    };

    struct Member {
        // Accessors, Methods or Variables: the array the member goes to.
        Key section;
        String* name;
        // Null for the empty URI.
        String* uri;
        // Readonly, Writeonly or Readwrite; Empty for methods.
        Key access;
        // The slot's or accessor's type, or the method's return type.
        String* type;
        // Null for variables.
        String* declaredBy;
        std::vector<Parameter> parameters;
        std::vector<MetadataEntry> metadata;
    };

    explicit TypeDescriber(Toplevel* toplevel);

    // ---- The natives of the builtin package (receiver: a global object) ------

    // The qualified name of the value's type; a class gives its own name.
    static String* getQualifiedClassName(VmObject* global, Atom value, MethodEnv* env);
    // The name of the base of the value's type (of the instance type for a
    // class); null for none and for Class.
    static Atom getQualifiedSuperclassName(VmObject* global, Atom value, MethodEnv* env);
    // The description as plain objects and arrays, null when USE_ITRAITS
    // asks for the instance type of a value that has none.
    static Atom describeTypeJSON(VmObject* global, Atom value, uint32_t flags, MethodEnv* env);

    // undefined: void; null: the null type; 32-bit integers: int; anything
    // else the traits of its type.
    Traits* typeOf(Atom value);

    Toplevel* toplevel() const { return m_toplevel; }

    // The interned key, made on first use.
    String* key(Key k);

    // The qualified name without a trailing "$", or "*" for the untyped case.
    String* typeName(Traits* traits);

    // The entries of a metadata list (count, then entry indexes); a native
    // pool's "Version", "native" and "API" entries are left out.
    std::vector<MetadataEntry> metadataList(PoolObject* pool, const uint8_t* position);
    // The metadata of the class itself.
    std::vector<MetadataEntry> classMetadata(Traits* traits);

    // The base chain's type names, nearest base first.
    std::vector<String*> baseNames(Traits* traits);
    // The interfaces of the secondary supertype list, in list order.
    std::vector<String*> interfaceNames(Traits* traits);

    // The public members of the chain and its interfaces whose API version is
    // not above apiVersion, as the member flags select them; the traits'
    // signatures must have been resolved.
    std::vector<Member> members(Traits* traits, uint32_t flags, int32_t apiVersion);

    // The initialiser's parameters; empty (described as null) when the
    // traits have no initialiser or it takes none.
    std::vector<Parameter> constructorParameters(Traits* traits);

    // The parameters of a method, by its resolved signature.
    std::vector<Parameter> parameters(MethodInfo* method);

private:
    Atom describe(Traits* traits, bool isStatic, uint32_t flags);
    Atom traitsObject(Traits* traits, uint32_t flags);
    Atom memberObject(const Member& member, uint32_t flags);
    Atom parametersArray(const std::vector<Parameter>& parameters);
    Atom metadataArray(const std::vector<MetadataEntry>& metadata);
    Atom namesArray(const std::vector<String*>& names);
    VmObject* newPlainObject();
    void put(VmObject* object, Key k, Atom value);
    ArrayObject* newArray(uint32_t capacity);

    struct Entry {
        String* name;
        Namespace* ns;
        Binding binding;
        Traits* holder;
    };

    std::vector<Entry> mergedEntries(Traits* traits, uint32_t flags, int32_t apiVersion);
    static void addOwnEntries(Traits* traits, int32_t apiVersion, std::vector<Entry>& entries);
    static std::vector<Namespace*> uriNamespacesOfChain(Traits* traits);
    bool describe(const Entry& entry, uint32_t flags, Member& member);
    void describeAccessor(const Entry& entry, TraitsBindings* tb, Member& member);
    void describeMethod(const Entry& entry, TraitsBindings* tb, Member& member);
    void describeVariable(const Entry& entry, TraitsBindings* tb, Member& member);
    void appendMetadata(const Entry& entry, Member& member);
    void appendMetadataAt(TraitsMetadata* metadata, bool slot, uint32_t index, Member& member);
    static bool isHiddenNativeMetadata(String* name);

    Toplevel* const m_toplevel;
    String* m_keys[kKeyCount] = {};
};

} // namespace razuvez
