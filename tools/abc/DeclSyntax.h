#pragma once

// The syntax tree of a declaration file, as DeclParser reads it and
// DeclAssembler lowers it. Lines are kept for the messages of later checks.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace abcasm {

// "*" is any; otherwise a simple or dotted name, with a type argument for the
// Vector.<T> form.
struct TypeRef {
    int line = 0;
    bool any = false;
    std::string name;
    std::vector<TypeRef> arguments;
};

struct Literal {
    enum class Kind { Integer, Double, String, True, False, Null, Undefined, NamespaceRef };
    int line = 0;
    Kind kind = Kind::Undefined;
    int64_t integer = 0;
    double number = 0;
    // A string's value, or the name of the namespace referred to.
    std::string text;
};

struct MetadataDecl {
    int line = 0;
    std::string name;
    // Keyless items have an empty key.
    std::vector<std::pair<std::string, std::string>> items;
};

enum class Access { Unspecified, Public, Internal, Private, Protected, Namespace };

struct Modifiers {
    Access access = Access::Unspecified;
    // The namespace's name for Access::Namespace.
    std::string ns;
    bool isStatic = false;
    bool isFinal = false;
    bool isDynamic = false;
    bool isNative = false;
    bool isOverride = false;
    // A class's `closure function`: a method without a trait.
    bool isClosure = false;
};

struct ParamDecl {
    int line = 0;
    std::string name;
    std::optional<TypeRef> type;
    std::optional<Literal> defaultValue;
};

struct FunctionDecl {
    enum class Kind { Plain, Getter, Setter };
    Kind kind = Kind::Plain;
    std::string name;
    std::vector<ParamDecl> params;
    bool hasRest = false;
    std::string restName;
    std::optional<TypeRef> returnType;
};

struct VarDecl {
    bool isConst = false;
    std::string name;
    std::optional<TypeRef> type;
    std::optional<Literal> value;
};

struct NamespaceDecl {
    std::string name;
    std::string uri;
};

struct Definition;

// An interface's extended interfaces are its `interfaces`.
struct ClassDecl {
    bool isInterface = false;
    std::string name;
    std::optional<TypeRef> base;
    std::vector<TypeRef> interfaces;
    std::vector<Definition> members;
};

struct Definition {
    int line = 0;
    std::vector<MetadataDecl> metadata;
    Modifiers modifiers;
    std::variant<ClassDecl, FunctionDecl, VarDecl, NamespaceDecl> body;
};

// An empty name imports every definition of the package.
struct ImportDecl {
    int line = 0;
    std::string package;
    std::string name;
};

struct PackageDecl {
    int line = 0;
    std::string name;
    std::vector<ImportDecl> imports;
    std::vector<Definition> definitions;
};

// Explicit script blocks of one name, in any files, are parts of one script.
struct ScriptDecl {
    int line = 0;
    std::string name;
    // A file's packages outside script blocks: the script named after the file.
    bool implicit = false;
    std::vector<MetadataDecl> metadata;
    std::vector<ImportDecl> imports;
    std::vector<PackageDecl> packages;
};

struct FileDecl {
    std::string path;
    std::vector<ImportDecl> imports;
    std::vector<ScriptDecl> scripts;
};

}
