#pragma once

// Builds an AbcBlock a few calls at a time. Pool entries are entered once: the
// same value, namespace, set or multiname asked for twice gives the same index
// (only entries made through the builder are looked at). The append... calls
// skip that search, for distinct private namespaces and for malformed entries.
//
// Malformed blocks: every field of the model is raw (block() gives it), and
// AbcImage edits the written bytes. For the reader's refusals:
//   1042  block().majorVersion / minorVersion
//   1107  image().truncate...(); patchU30 of a count beyond the bytes left or of
//         any u30 to 2^30 or more; MethodInfo::options empty or longer than the
//         parameters under HasOptional; a TypeName with params.size() != 1, whose
//         generic is a TypeName, or in a cycle (appendMultiname with forward
//         indices); a trait metadata index beyond the metadata; one method in two
//         traits lists; patchU30 of an interface_count above 0x0FFFFFFF
//   1032  any pool index at or beyond its pool's count
//   1033  appendNamespace / appendMultiname with an unknown kind byte; a class or
//         trait name that is not a QName, or a QName whose ns or name is 0
//   1045  a Trait whose kind is Function or 7 to 15
//   1059, 1060  Trait::classSlot naming a later class, or one beyond the classes
//   1079  MethodFlag::Native on a method the loader does not bind
//   1080  a namespace set member 0
//   1103, 1110, 1111  superName or interfaces naming a final class, an interface
//         or a class; an interface with a superName
//   1121, 1122  two bodies of one method; a body of an interface's method

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/abc/AbcBlock.h"
#include "tools/abc/AbcImage.h"

namespace abcasm {

struct Parameter {
    uint32_t type = 0;
    // Written (with the HasParamNames flag) when any parameter has a name.
    std::string name;
    std::optional<ConstantValue> defaultValue;
};

struct MethodSpec {
    std::vector<Parameter> params;
    uint32_t returnType = 0;
    std::string name;
    // Any flags but HasOptional and HasParamNames, which follow from params.
    uint8_t flags = 0;
};

class AbcBuilder {
public:
    explicit AbcBuilder(AbcVersion version = AbcVersion::V46_16);

    AbcBlock& block() { return m_block; }
    const AbcBlock& block() const { return m_block; }

    uint32_t intConstant(int32_t value);
    uint32_t uintConstant(uint32_t value);
    // Doubles are told apart by their bits: 0.0 and -0.0 are two entries.
    uint32_t doubleConstant(double value);
    uint32_t string(std::string_view text);
    uint32_t ns(uint8_t kind, std::string_view uri);
    uint32_t nsSet(const std::vector<uint32_t>& members);
    uint32_t qname(uint32_t ns, std::string_view name);
    uint32_t multiname(const MultinameEntry& entry);
    uint32_t typeName(uint32_t generic, uint32_t param);

    uint32_t appendNamespace(NamespaceEntry entry);
    uint32_t appendNsSet(std::vector<uint32_t> members);
    uint32_t appendMultiname(MultinameEntry entry);

    ConstantValue intValue(int32_t value) { return {intConstant(value), ValueKind::Int}; }
    ConstantValue uintValue(uint32_t value) { return {uintConstant(value), ValueKind::UInt}; }
    ConstantValue doubleValue(double value) { return {doubleConstant(value), ValueKind::Double}; }
    ConstantValue stringValue(std::string_view text) { return {string(text), ValueKind::Utf8}; }
    // The value kind is the namespace's own kind byte.
    ConstantValue namespaceValue(uint32_t ns) const;
    // The index of these is not looked at by the reader but must not be 0,
    // which would mean "the type's default" on a slot.
    static ConstantValue trueValue() { return {ValueKind::True, ValueKind::True}; }
    static ConstantValue falseValue() { return {ValueKind::False, ValueKind::False}; }
    static ConstantValue nullValue() { return {ValueKind::Null, ValueKind::Null}; }
    static ConstantValue undefinedValue() { return {0, ValueKind::Undefined}; }

    // Throws std::invalid_argument when a parameter without a default follows
    // one with a default.
    uint32_t addMethod(const MethodSpec& spec);
    uint32_t addMethodInfo(MethodInfo method);
    // An empty body: no code, no stack, one local for the receiver and one per
    // parameter (and one for the rest array or arguments object).
    uint32_t addBody(uint32_t method);
    uint32_t addBody(MethodBody body);

    // Items with an empty key are keyless (key index 0). Equal entries are
    // entered once.
    uint32_t addMetadata(std::string_view name, const std::vector<std::pair<std::string, std::string>>& items);
    uint32_t addClass(InstanceInfo instance, ClassInfo classInfo);
    uint32_t addScript(uint32_t init, std::vector<Trait> traits);

    std::vector<uint8_t> bytes() const;
    AbcImage image() const;

private:
    AbcBlock m_block;
    std::map<int32_t, uint32_t> m_ints;
    std::map<uint32_t, uint32_t> m_uints;
    std::map<uint64_t, uint32_t> m_doubles;
    std::map<std::string, uint32_t, std::less<>> m_strings;
    std::map<std::pair<uint8_t, uint32_t>, uint32_t> m_namespaces;
    std::map<std::vector<uint32_t>, uint32_t> m_nsSets;
    std::map<std::vector<uint32_t>, uint32_t> m_multinames;
};

}
