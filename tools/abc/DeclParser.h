#pragma once

// Reads a declaration file into its syntax tree (see docs/tools-abc.md, "ABC
// blocks and the assembler", for the language). Placement rules that need no
// other file (which modifiers go where, accessor and constructor shapes,
// default values only at the end of a parameter list) are checked here.

#include <string_view>
#include <vector>

#include "tools/abc/DeclLexer.h"
#include "tools/abc/DeclSyntax.h"

namespace abcasm {

class DeclParser {
public:
    // Throws DeclError.
    static FileDecl parse(std::string_view path, std::string_view text);

private:
    enum class Place { Package, Class, Interface };

    DeclParser(std::string_view path, std::vector<DeclToken> tokens) : m_path(path), m_tokens(std::move(tokens)) {}

    FileDecl file();
    ScriptDecl script();
    PackageDecl package();
    ImportDecl importDecl();
    Definition definition(Place place, const std::string& className);
    std::vector<MetadataDecl> metadataList();
    MetadataDecl metadata();
    std::string metadataValue();
    Modifiers modifiers();
    void setModifier(Modifiers& modifiers, const DeclToken& word);
    void setAccess(Modifiers& modifiers, Access access, const DeclToken& word);
    ClassDecl classDecl(bool isInterface);
    FunctionDecl functionDecl();
    void parameters(FunctionDecl& function);
    VarDecl varDecl();
    NamespaceDecl namespaceDecl();
    TypeRef type();
    Literal literal();
    Literal numberLiteral(const DeclToken& token, bool negative);
    std::string dottedName(std::string_view what);
    void endDeclaration();

    void checkPlacement(const Definition& definition, Place place, const std::string& className, int line);
    void checkFunction(const FunctionDecl& function, const Modifiers& modifiers, bool isConstructor, int line);

    const DeclToken& peek(size_t ahead = 0) const;
    const DeclToken& next();
    bool accept(std::string_view punct);
    void expect(std::string_view punct, std::string_view context);
    std::string expectIdentifier(std::string_view what);
    [[noreturn]] void fail(int line, std::string_view message) const;
    [[noreturn]] void unexpected(std::string_view expected) const;

    std::string_view m_path;
    std::vector<DeclToken> m_tokens;
    size_t m_pos = 0;
};

}
