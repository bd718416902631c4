#pragma once

// The in-memory model of one ABC block. Every field holds exactly what the
// writer puts in the block: indices, counts-to-be and kind bytes are raw, so a
// test can set any of them to a wrong value and get the malformed block it
// wants. AbcBuilder fills the model consistently; AbcWriter serialises it.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace abcasm {

enum class AbcVersion : uint32_t {
    V46_16 = 0x002E0010,
    V47_12 = 0x002F000C,
};

// Kind bytes of the namespace pool.
namespace NamespaceKind {
inline constexpr uint8_t Private = 0x05;
inline constexpr uint8_t Namespace = 0x08;
inline constexpr uint8_t Package = 0x16;
inline constexpr uint8_t PackageInternal = 0x17;
inline constexpr uint8_t Protected = 0x18;
inline constexpr uint8_t Explicit = 0x19;
inline constexpr uint8_t StaticProtected = 0x1A;
}

// Kind bytes of the multiname pool; the ...A kinds are the attribute forms.
namespace MultinameKind {
inline constexpr uint8_t QName = 0x07;
inline constexpr uint8_t QNameA = 0x0D;
inline constexpr uint8_t RTQName = 0x0F;
inline constexpr uint8_t RTQNameA = 0x10;
inline constexpr uint8_t RTQNameL = 0x11;
inline constexpr uint8_t RTQNameLA = 0x12;
inline constexpr uint8_t Multiname = 0x09;
inline constexpr uint8_t MultinameA = 0x0E;
inline constexpr uint8_t MultinameL = 0x1B;
inline constexpr uint8_t MultinameLA = 0x1C;
inline constexpr uint8_t TypeName = 0x1D;
}

// Kind bytes of default values and slot values. The namespace kinds double as
// value kinds of namespace constants.
namespace ValueKind {
inline constexpr uint8_t Undefined = 0x00;
inline constexpr uint8_t Utf8 = 0x01;
inline constexpr uint8_t Int = 0x03;
inline constexpr uint8_t UInt = 0x04;
inline constexpr uint8_t PrivateNs = 0x05;
inline constexpr uint8_t Double = 0x06;
inline constexpr uint8_t Namespace = 0x08;
inline constexpr uint8_t False = 0x0A;
inline constexpr uint8_t True = 0x0B;
inline constexpr uint8_t Null = 0x0C;
inline constexpr uint8_t PackageNamespace = 0x16;
inline constexpr uint8_t PackageInternalNs = 0x17;
inline constexpr uint8_t ProtectedNamespace = 0x18;
inline constexpr uint8_t ExplicitNamespace = 0x19;
inline constexpr uint8_t StaticProtectedNs = 0x1A;
}

namespace MethodFlag {
inline constexpr uint8_t NeedArguments = 0x01;
inline constexpr uint8_t NeedActivation = 0x02;
inline constexpr uint8_t NeedRest = 0x04;
inline constexpr uint8_t HasOptional = 0x08;
inline constexpr uint8_t IgnoreRest = 0x10;
inline constexpr uint8_t Native = 0x20;
inline constexpr uint8_t SetDxns = 0x40;
inline constexpr uint8_t HasParamNames = 0x80;
}

namespace InstanceFlag {
inline constexpr uint8_t Sealed = 0x01;
inline constexpr uint8_t Final = 0x02;
inline constexpr uint8_t Interface = 0x04;
inline constexpr uint8_t ProtectedNs = 0x08;
}

// Low four bits of a trait's tag byte.
namespace TraitKind {
inline constexpr uint8_t Slot = 0;
inline constexpr uint8_t Method = 1;
inline constexpr uint8_t Getter = 2;
inline constexpr uint8_t Setter = 3;
inline constexpr uint8_t Class = 4;
inline constexpr uint8_t Function = 5;
inline constexpr uint8_t Const = 6;
}

// High four bits of a trait's tag byte.
namespace TraitAttr {
inline constexpr uint8_t Final = 0x10;
inline constexpr uint8_t Override = 0x20;
inline constexpr uint8_t Metadata = 0x40;
}

struct NamespaceEntry {
    uint8_t kind = NamespaceKind::Package;
    uint32_t uri = 0;
    bool operator==(const NamespaceEntry&) const = default;
};

// Which fields are written depends on the kind byte (see AbcWriter); a kind
// byte the format does not know is written alone.
struct MultinameEntry {
    uint8_t kind = MultinameKind::QName;
    uint32_t ns = 0;
    uint32_t name = 0;
    uint32_t nsSet = 0;
    uint32_t generic = 0;
    // TypeName parameters; the writer writes their count, so any count can be had.
    std::vector<uint32_t> params;
    bool operator==(const MultinameEntry&) const = default;
};

// Pool entry 0 is implicit: element k of each list is pool index k + 1. An
// empty pool is written with the count 0.
struct ConstantPools {
    std::vector<int32_t> ints;
    std::vector<uint32_t> uints;
    std::vector<double> doubles;
    std::vector<std::string> strings;
    std::vector<NamespaceEntry> namespaces;
    std::vector<std::vector<uint32_t>> nsSets;
    std::vector<MultinameEntry> multinames;
};

// A default value or a slot's value. Index 0 means "the type's default": a slot
// then gets no kind byte, an optional parameter still does.
struct ConstantValue {
    uint32_t index = 0;
    uint8_t kind = ValueKind::Undefined;
    bool operator==(const ConstantValue&) const = default;
};

struct MethodInfo {
    std::vector<uint32_t> paramTypes;
    uint32_t returnType = 0;
    uint32_t name = 0;
    uint8_t flags = 0;
    // Written, with their count, only when flags has HasOptional.
    std::vector<ConstantValue> options;
    // Written only when flags has HasParamNames; the count is not written.
    std::vector<uint32_t> paramNames;
};

struct MetadataEntry {
    uint32_t name = 0;
    std::vector<uint32_t> keys;
    std::vector<uint32_t> values;
    bool operator==(const MetadataEntry&) const = default;
};

struct Trait {
    uint32_t name = 0;
    uint8_t kind = TraitKind::Slot;
    uint8_t attributes = 0;
    // slot_id for slot, const, class and function traits; disp_id otherwise.
    uint32_t id = 0;
    // Method, class or function index.
    uint32_t index = 0;
    uint32_t typeName = 0;
    ConstantValue value;
    // Written only when attributes has TraitAttr::Metadata.
    std::vector<uint32_t> metadata;

    static Trait slot(uint32_t name, uint32_t typeName, ConstantValue value = {})
    {
        return dataTrait(TraitKind::Slot, name, typeName, value);
    }
    static Trait constant(uint32_t name, uint32_t typeName, ConstantValue value = {})
    {
        return dataTrait(TraitKind::Const, name, typeName, value);
    }
    static Trait method(uint32_t name, uint32_t method) { return codeTrait(TraitKind::Method, name, method); }
    static Trait getter(uint32_t name, uint32_t method) { return codeTrait(TraitKind::Getter, name, method); }
    static Trait setter(uint32_t name, uint32_t method) { return codeTrait(TraitKind::Setter, name, method); }
    static Trait function(uint32_t name, uint32_t method) { return codeTrait(TraitKind::Function, name, method); }
    static Trait classSlot(uint32_t name, uint32_t classIndex) { return codeTrait(TraitKind::Class, name, classIndex); }

    Trait& withAttributes(uint8_t added)
    {
        attributes |= added;
        return *this;
    }
    Trait& withMetadata(std::vector<uint32_t> entries)
    {
        metadata = std::move(entries);
        if (!metadata.empty())
            attributes |= TraitAttr::Metadata;
        return *this;
    }

private:
    static Trait dataTrait(uint8_t kind, uint32_t name, uint32_t typeName, ConstantValue value)
    {
        Trait t;
        t.name = name;
        t.kind = kind;
        t.typeName = typeName;
        t.value = value;
        return t;
    }
    static Trait codeTrait(uint8_t kind, uint32_t name, uint32_t index)
    {
        Trait t;
        t.name = name;
        t.kind = kind;
        t.index = index;
        return t;
    }
};

struct InstanceInfo {
    uint32_t name = 0;
    uint32_t superName = 0;
    uint8_t flags = InstanceFlag::Sealed;
    // Written only when flags has ProtectedNs.
    uint32_t protectedNs = 0;
    std::vector<uint32_t> interfaces;
    uint32_t iinit = 0;
    std::vector<Trait> traits;
};

struct ClassInfo {
    uint32_t cinit = 0;
    std::vector<Trait> traits;
};

struct ScriptInfo {
    uint32_t init = 0;
    std::vector<Trait> traits;
};

struct ExceptionEntry {
    uint32_t from = 0;
    uint32_t to = 0;
    uint32_t target = 0;
    uint32_t type = 0;
    uint32_t varName = 0;
};

// Instructions, labels and branches will be assembled into `code` by a code
// builder of their own; the block writer only needs the finished bytes.
struct MethodBody {
    uint32_t method = 0;
    uint32_t maxStack = 0;
    uint32_t localCount = 1;
    uint32_t initScopeDepth = 0;
    uint32_t maxScopeDepth = 0;
    std::vector<uint8_t> code;
    std::vector<ExceptionEntry> exceptions;
    std::vector<Trait> traits;
};

// The class count written is the number of instances; `classes` is written as
// it is, so the two can be made to disagree.
struct AbcBlock {
    uint16_t minorVersion = 16;
    uint16_t majorVersion = 46;
    ConstantPools pools;
    std::vector<MethodInfo> methods;
    std::vector<MetadataEntry> metadata;
    std::vector<InstanceInfo> instances;
    std::vector<ClassInfo> classes;
    std::vector<ScriptInfo> scripts;
    std::vector<MethodBody> bodies;
};

}
