#pragma once

// Lowers the syntax trees of a block's declaration files, in the order given,
// into one ABC block through AbcBuilder, and names every class, method and
// script it makes. The rules (names, namespaces, index order) are in
// docs/tools-abc.md, "ABC blocks and the assembler".

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/abc/AbcBuilder.h"
#include "tools/abc/BlockSymbol.h"
#include "tools/abc/DeclSyntax.h"

namespace abcasm {

struct Assembly {
    AbcBlock block;
    std::vector<BlockSymbol> symbols;
};

class DeclAssembler {
public:
    // Throws DeclError. With a default API version, public names declared
    // without [API(n)] carry that version's mark.
    static Assembly assemble(const std::vector<FileDecl>& files, AbcVersion version = AbcVersion::V46_16,
                             std::optional<int> defaultApiVersion = std::nullopt);

private:
    // A package-level definition of the assembly.
    struct Entry {
        enum class What { Class, Interface, Function, Variable, Namespace };
        What what = What::Class;
        std::string package;
        std::string name;
        bool isPublic = false;
        bool isPrivate = false;
        bool isFinal = false;
        // Functions: 1 plain, 2 getter, 4 setter, or'ed over its declarations.
        uint8_t functionKinds = 0;
        // The namespace of its name.
        uint8_t nsKind = 0;
        std::string nsUri;
        // Classes: the index in the block, once every pin is placed.
        uint32_t classIndex = 0;
        std::optional<uint32_t> classPin;
        // A namespace definition's own URI.
        std::string uri;
        std::string script;
        std::string file;
        int line = 0;
    };

    // Where a name is looked up: the package and the imports in force.
    struct Scope {
        std::string file;
        std::string script;
        std::string package;
        std::vector<const ImportDecl*> imports;
    };

    struct ClassContext {
        const Scope& scope;
        const ClassDecl& decl;
        // The class's private and protected namespaces and interface members'
        // namespace are named by this: "package:Name", or "Name".
        std::string uri;
        std::vector<std::string> symbolParts;
        int line;
    };

    // A type's qualified name; the entry when the assembly defines it.
    struct Resolved {
        uint8_t nsKind = 0;
        std::string nsUri;
        std::string name;
        const Entry* entry = nullptr;
    };

    // The parts of one script and what lowering them collected.
    struct ScriptState {
        std::string file;
        int line = 0;
        bool implicit = false;
        int partsLeft = 0;
        std::optional<uint32_t> pin;
        std::vector<Trait> traits;
        uint32_t init = 0;
    };

    // A method whose index the declarations fix.
    struct MethodPin {
        uint32_t index = 0;
        std::string file;
        int line = 0;
    };

    DeclAssembler(AbcVersion version, std::optional<int> defaultApiVersion)
        : m_builder(version), m_defaultApiVersion(defaultApiVersion)
    {
    }

    void collect(const FileDecl& file);
    static Scope scopeOf(const FileDecl& file, const ScriptDecl& script, const PackageDecl& package);
    std::pair<uint8_t, std::string> definitionNamespace(const Scope& scope, const Definition& definition) const;
    void collectDefinition(const Scope& scope, const Definition& definition);
    void collectScript(const FileDecl& file, const ScriptDecl& script);
    void lowerScript(const FileDecl& file, const ScriptDecl& script);
    void addScripts();
    std::vector<std::string> scriptOrder() const;
    void pinMethod(uint32_t method, const std::string& file, const std::vector<MetadataDecl>& entries);
    std::optional<uint32_t> indexPin(const std::string& file, const std::vector<MetadataDecl>& entries) const;
    void applyMethodPins();
    void placeClasses();
    void applyClassPins();
    void addFillerClass(uint32_t index);
    static void refuseIndex(const std::string& file, const std::vector<MetadataDecl>& entries);
    void addClosure(const ClassContext& cls, const Definition& member, const FunctionDecl& function);
    Trait lowerDefinition(const Scope& scope, const Definition& definition);
    uint32_t lowerClass(const Scope& scope, const Definition& definition, const ClassDecl& decl);
    InstanceInfo instanceHeader(const ClassContext& cls, const Definition& definition);
    uint32_t classInitialiser(const ClassContext& cls);
    uint32_t superName(const Scope& scope, const ClassDecl& decl, const Entry& self);
    std::vector<uint32_t> interfaceNames(const Scope& scope, const ClassDecl& decl, const Entry& self);
    uint32_t constructor(const ClassContext& cls, const ClassDecl& decl);
    void lowerMember(const ClassContext& cls, const Definition& member, InstanceInfo& instance, ClassInfo& classInfo);
    void checkNewMember(const ClassContext& cls, const Definition& member, std::map<std::string, uint8_t>& seen) const;
    std::vector<std::string> memberSymbol(const ClassContext& cls, const Definition& member, const std::string& name) const;
    Trait functionTrait(const Scope& scope, const Definition& definition, const FunctionDecl& function, uint32_t name,
        bool withBody, std::vector<std::string> symbolParts);
    Trait variableTrait(const Scope& scope, const VarDecl& var, uint32_t name);
    MethodSpec methodSpec(const Scope& scope, const Definition& definition, const FunctionDecl& function, bool native);
    static bool takesArguments(const std::string& file, const Definition& definition, const FunctionDecl& function);
    uint32_t memberNamespace(const ClassContext& cls, const Definition& member);
    std::vector<uint32_t> metadata(const std::vector<MetadataDecl>& entries);
    std::string apiMarker(const std::string& file, const std::vector<MetadataDecl>& entries) const;
    std::string publicApiMarker(const std::string& file, const std::vector<MetadataDecl>& entries) const;

    uint32_t typeName(const Scope& scope, const std::optional<TypeRef>& type);
    uint32_t typeName(const Scope& scope, const TypeRef& type);
    Resolved resolveType(const Scope& scope, const TypeRef& type) const;
    const Entry& resolveNamespace(const Scope& scope, const std::string& name, int line) const;
    // The visible definition of the name; when a single-name import names it,
    // `imported` is set to that import whether the assembly defines it or not.
    const Entry* findVisible(const Scope& scope, const std::string& name, bool wantNamespace, int line, const ImportDecl** imported) const;
    const Entry* find(const std::string& package, const std::string& name, bool wantNamespace) const;
    static bool isVisible(const Entry& entry, const Scope& scope);
    ConstantValue constant(const Scope& scope, const std::optional<Literal>& literal);
    uint32_t publicName(std::string_view name);

    void addSymbol(BlockSymbol::Kind kind, uint32_t index, std::vector<std::string> parts, bool native, const std::string& file, int line);

    AbcBuilder m_builder;
    std::optional<int> m_defaultApiVersion;
    std::map<std::pair<std::string, std::string>, Entry> m_entries;
    std::map<std::string, ScriptState> m_scripts;
    // Script names in the order of their first part.
    std::vector<std::string> m_scriptNames;
    std::map<uint32_t, MethodPin> m_methodPins;
    uint32_t m_classCount = 0;
    // Declaration order to block index, and the indices left to fillers.
    std::vector<uint32_t> m_classIndices;
    std::vector<uint32_t> m_fillerClasses;
    std::vector<BlockSymbol> m_symbols;
};

}
