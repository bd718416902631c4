/*
 * Turns the token list into a tree of scripts, packages and definitions by recursive descent.
 * parse() has the whole text split into tokens first, then file() works down through script(),
 * package() and definition() to the readers for bodies, types and literals. They share one
 * position in the list, which moves forward only, and a reader leaves it just past what it read. A
 * definition is read whole before checkPlacement() decides whether its modifiers suit the place.
 * The first error throws with file and line, so callers get a full tree or none.
 */
#include "tools/abc/DeclParser.h"

#include <charconv>
#include <filesystem>
#include <limits>

#include "tools/abc/DeclError.h"

namespace abcasm {

namespace {

bool isDefinitionKeyword(const DeclToken& token)
{
    // These words end a run of modifiers, so none of them can be used there as a namespace name.
    for (const char* word : {"class", "interface", "function", "var", "const", "namespace"}) {
        if (token.isWord(word))
            return true;
    }
    return false;
}

std::string describe(const DeclToken& token)
{
    switch (token.kind) {
    case DeclToken::Kind::End:
        return "end of file";
    case DeclToken::Kind::String:
        return "string \"" + token.text + "\"";
    default:
        return "'" + token.text + "'";
    }
}

const char* accessWord(Access access)
{
    switch (access) {
    case Access::Public: return "public";
    case Access::Internal: return "internal";
    case Access::Private: return "private";
    case Access::Protected: return "protected";
    default: return "a namespace";
    }
}

}

FileDecl DeclParser::parse(std::string_view path, std::string_view text)
{
    DeclParser parser(path, DeclLexer(path, text).tokenize());
    return parser.file();
}

FileDecl DeclParser::file()
{
    FileDecl result;
    result.path = std::string(m_path);
    // Packages written outside script blocks are gathered into this one script, named after the
    // file without directory and extension: 'lib/core.decl' gives 'core'. It is added at the end,
    // and only when it holds a package, so a file of imports alone yields no script.
    ScriptDecl implicit;
    implicit.name = std::filesystem::path(std::string(m_path)).stem().string();
    implicit.implicit = true;
    bool explicitScripts = false;
    while (peek().kind != DeclToken::Kind::End) {
        if (accept(";"))
            continue;
        // Metadata is read before the kind of block is known, as it stands in front of the word
        // 'script'. At this level nothing else may carry it; definitions inside a package read
        // their own.
        std::vector<MetadataDecl> metadata = metadataList();
        if (!metadata.empty() && !peek().isWord("script"))
            unexpected("'script' after its metadata");
        if (peek().isWord("import")) {
            result.imports.push_back(importDecl());
        } else if (peek().isWord("script")) {
            // The two file layouts exclude each other. This test catches packages that came first,
            // and explicitScripts catches the opposite order.
            if (!implicit.packages.empty())
                fail(peek().line, "a file with packages outside script blocks cannot have script blocks");
            explicitScripts = true;
            result.scripts.push_back(script());
            result.scripts.back().metadata = std::move(metadata);
        } else if (peek().isWord("package")) {
            if (explicitScripts)
                fail(peek().line, "a file with script blocks cannot have packages outside them");
            if (implicit.packages.empty())
                implicit.line = peek().line;
            implicit.packages.push_back(package());
        } else {
            unexpected("'package', 'script' or 'import'");
        }
    }
    if (!implicit.packages.empty())
        result.scripts.push_back(std::move(implicit));
    return result;
}

ScriptDecl DeclParser::script()
{
    ScriptDecl result;
    result.line = next().line;
    result.name = dottedName("a script name");
    expect("{", "after the script name");
    // At the end of the file accept() fails and the last branch throws, so an unclosed block
    // cannot loop for ever.
    while (!accept("}")) {
        if (accept(";"))
            continue;
        if (peek().isWord("import"))
            result.imports.push_back(importDecl());
        else if (peek().isWord("package"))
            result.packages.push_back(package());
        else
            unexpected("'package', 'import' or '}'");
    }
    return result;
}

PackageDecl DeclParser::package()
{
    PackageDecl result;
    result.line = next().line;
    // The name may be left out: 'package {' opens a package whose name stays empty.
    if (peek().kind == DeclToken::Kind::Identifier)
        result.name = dottedName("a package name");
    expect("{", "to open the package");
    while (!accept("}")) {
        if (accept(";"))
            continue;
        if (peek().isWord("import"))
            result.imports.push_back(importDecl());
        else
            result.definitions.push_back(definition(Place::Package, ""));
    }
    return result;
}

ImportDecl DeclParser::importDecl()
{
    ImportDecl result;
    result.line = next().line;
    std::string path = expectIdentifier("a package name");
    bool wildcard = false;
    // The words are joined first and split after the semicolon, when it is known which one is
    // last: 'a.b.C' becomes package 'a.b' and name 'C', while 'a.b.*' becomes package 'a.b' with
    // no name.
    while (accept(".")) {
        if (accept("*")) {
            wildcard = true;
            break;
        }
        path += '.';
        path += expectIdentifier("a name");
    }
    expect(";", "after the import");
    if (wildcard) {
        result.package = path;
    } else {
        const size_t dot = path.rfind('.');
        if (dot == std::string::npos)
            fail(result.line, "import needs a package: write 'import pkg.Name;' or 'import pkg.*;'");
        result.package = path.substr(0, dot);
        result.name = path.substr(dot + 1);
    }
    return result;
}

Definition DeclParser::definition(Place place, const std::string& className)
{
    Definition result;
    result.metadata = metadataList();
    result.modifiers = modifiers();
    // The reference stays good after next(), which moves the position and leaves the token list
    // unchanged.
    const DeclToken& keyword = peek();
    result.line = keyword.line;
    if (keyword.isWord("class") || keyword.isWord("interface")) {
        if (place != Place::Package)
            fail(keyword.line, "classes and interfaces are declared only in packages");
        next();
        result.body = classDecl(keyword.isWord("interface"));
    } else if (keyword.isWord("function")) {
        next();
        result.body = functionDecl();
    } else if (keyword.isWord("var") || keyword.isWord("const")) {
        // The keyword is left for varDecl(), which needs it to tell 'const' from 'var'.
        result.body = varDecl();
    } else if (keyword.isWord("namespace")) {
        if (place != Place::Package)
            fail(keyword.line, "namespaces are declared only in packages");
        next();
        result.body = namespaceDecl();
    } else {
        unexpected("a declaration");
    }
    // Runs last because the rules depend on the body: 'final' suits a class but not a variable,
    // and a constructor is known by its name.
    checkPlacement(result, place, className, result.line);
    return result;
}

std::vector<MetadataDecl> DeclParser::metadataList()
{
    std::vector<MetadataDecl> result;
    while (peek().isPunct("["))
        result.push_back(metadata());
    return result;
}

MetadataDecl DeclParser::metadata()
{
    MetadataDecl result;
    result.line = next().line;
    result.name = expectIdentifier("a metadata name");
    if (accept("(") && !accept(")")) {
        do {
            std::string key;
            // The first text is taken as a value and becomes the key if '=' follows. '[M(a,
            // k="v")]' gives an item with an empty key and value 'a', then one with key 'k' and
            // value 'v'.
            std::string value = metadataValue();
            if (accept("=")) {
                key = std::move(value);
                value = metadataValue();
            }
            result.items.emplace_back(std::move(key), std::move(value));
        } while (accept(","));
        expect(")", "after the metadata items");
    }
    expect("]", "to close the metadata");
    return result;
}

std::string DeclParser::metadataValue()
{
    const DeclToken& token = peek();
    if (token.kind == DeclToken::Kind::Punct || token.kind == DeclToken::Kind::End)
        unexpected("a metadata key or value");
    return next().text;
}

Modifiers DeclParser::modifiers()
{
    Modifiers result;
    // Takes words up to a definition keyword, so unknown ones are consumed too and end up as a
    // namespace in setModifier().
    while (peek().kind == DeclToken::Kind::Identifier && !isDefinitionKeyword(peek()))
        setModifier(result, next());
    return result;
}

void DeclParser::setModifier(Modifiers& modifiers, const DeclToken& word)
{
    struct Flag {
        const char* word;
        bool Modifiers::*field;
    };
    static constexpr Flag flags[] = {
        {"static", &Modifiers::isStatic}, {"final", &Modifiers::isFinal}, {"dynamic", &Modifiers::isDynamic},
        {"native", &Modifiers::isNative}, {"override", &Modifiers::isOverride}, {"closure", &Modifiers::isClosure},
    };
    for (const Flag& flag : flags) {
        if (word.text == flag.word) {
            if (modifiers.*flag.field)
                fail(word.line, "duplicate '" + word.text + "'");
            modifiers.*flag.field = true;
            return;
        }
    }
    static constexpr std::pair<const char*, Access> accesses[] = {
        {"public", Access::Public}, {"internal", Access::Internal}, {"private", Access::Private}, {"protected", Access::Protected},
    };
    for (const auto& [text, access] : accesses) {
        if (word.text == text) {
            setAccess(modifiers, access, word);
            return;
        }
    }
    // A word that matches neither table is a namespace name, so a misspelt 'publc' is accepted
    // here as one. setAccess() must run before ns is set, because its error names the earlier
    // namespace: 'a b var' reports 'b' in conflict with 'a'.
    setAccess(modifiers, Access::Namespace, word);
    modifiers.ns = word.text;
}

void DeclParser::setAccess(Modifiers& modifiers, Access access, const DeclToken& word)
{
    // One access word is allowed per definition, so repeating 'public' is refused just like mixing
    // it with 'private'.
    if (modifiers.access != Access::Unspecified) {
        fail(word.line, std::string("'") + word.text + "' conflicts with " + accessWord(modifiers.access)
                + (modifiers.access == Access::Namespace ? " '" + modifiers.ns + "'" : ""));
    }
    modifiers.access = access;
}

ClassDecl DeclParser::classDecl(bool isInterface)
{
    ClassDecl result;
    result.isInterface = isInterface;
    result.name = expectIdentifier(isInterface ? "an interface name" : "a class name");
    if (peek().isWord("extends")) {
        next();
        // An interface may extend several others, which go into the same list a class uses for
        // 'implements'; base stays unset for it.
        if (isInterface) {
            do
                result.interfaces.push_back(type());
            while (accept(","));
        } else {
            result.base = type();
        }
    }
    if (!isInterface && peek().isWord("implements")) {
        next();
        do
            result.interfaces.push_back(type());
        while (accept(","));
    }
    expect("{", "to open the class body");
    while (!accept("}")) {
        if (accept(";"))
            continue;
        // The name goes along so that a function called the same as the class is taken as its
        // constructor.
        result.members.push_back(definition(isInterface ? Place::Interface : Place::Class, result.name));
    }
    return result;
}

FunctionDecl DeclParser::functionDecl()
{
    FunctionDecl result;
    // 'get' and 'set' count as accessor words only with a name behind them: 'function get size()'
    // is a getter, 'function get()' a plain function called 'get'.
    if ((peek().isWord("get") || peek().isWord("set")) && peek(1).kind == DeclToken::Kind::Identifier)
        result.kind = next().text == "get" ? FunctionDecl::Kind::Getter : FunctionDecl::Kind::Setter;
    result.name = expectIdentifier("a function name");
    expect("(", "to open the parameter list");
    parameters(result);
    if (accept(":"))
        result.returnType = type();
    if (peek().isPunct("{"))
        fail(peek().line, "declarations have no function bodies");
    endDeclaration();
    return result;
}

void DeclParser::parameters(FunctionDecl& function)
{
    if (accept(")"))
        return;
    do {
        if (accept("...")) {
            function.hasRest = true;
            function.restName = expectIdentifier("the rest parameter's name");
            if (accept(":"))
                type();
            // Leaving the loop here makes the rest parameter the last one, since the closing
            // parenthesis must follow.
            break;
        }
        ParamDecl param;
        param.line = peek().line;
        param.name = expectIdentifier("a parameter name");
        if (accept(":"))
            param.type = type();
        // Defaults must run on to the end of params: 'a = 1, b' is refused at b. Looking at the
        // previous parameter is enough, because a gap further back would already have been
        // refused. The rest parameter is not held to this.
        if (accept("="))
            param.defaultValue = literal();
        else if (!function.params.empty() && function.params.back().defaultValue)
            fail(param.line, "parameter '" + param.name + "' needs a default value, as the one before it has one");
        function.params.push_back(std::move(param));
    } while (accept(","));
    expect(")", "to close the parameter list");
}

VarDecl DeclParser::varDecl()
{
    VarDecl result;
    result.isConst = next().text == "const";
    result.name = expectIdentifier("a variable name");
    if (accept(":"))
        result.type = type();
    if (accept("="))
        result.value = literal();
    endDeclaration();
    return result;
}

NamespaceDecl DeclParser::namespaceDecl()
{
    NamespaceDecl result;
    result.name = expectIdentifier("a namespace name");
    expect("=", "after the namespace name: a namespace needs its URI");
    if (peek().kind != DeclToken::Kind::String)
        unexpected("the namespace URI as a string");
    result.uri = next().text;
    endDeclaration();
    return result;
}

TypeRef DeclParser::type()
{
    TypeRef result;
    result.line = peek().line;
    if (accept("*")) {
        result.any = true;
        return result;
    }
    result.name = expectIdentifier("a type");
    while (peek().isPunct(".")) {
        next();
        // After a dot comes either another part of the name or '<' with type arguments.
        // 'Vector.<a.B>' gives the name 'Vector' and one argument named 'a.B', and nested
        // arguments recurse through type(). The type ends at the closing '>'.
        if (accept("<")) {
            result.arguments.push_back(type());
            while (accept(","))
                result.arguments.push_back(type());
            expect(">", "to close the type arguments");
            break;
        }
        result.name += '.';
        result.name += expectIdentifier("a type name");
    }
    return result;
}

Literal DeclParser::literal()
{
    const DeclToken& token = next();
    Literal result;
    result.line = token.line;
    if (token.isPunct("-")) {
        // The lexer gives the sign as its own token, so it is applied here; it is refused before
        // anything but a number, Infinity or NaN.
        const DeclToken& operand = next();
        if (operand.kind == DeclToken::Kind::Number)
            return numberLiteral(operand, true);
        if (operand.isWord("Infinity") || operand.isWord("NaN")) {
            result.kind = Literal::Kind::Double;
            result.number = operand.text == "NaN" ? std::numeric_limits<double>::quiet_NaN() : -std::numeric_limits<double>::infinity();
            return result;
        }
        fail(operand.line, "expected a number after '-', found " + describe(operand));
    }
    switch (token.kind) {
    case DeclToken::Kind::Number:
        return numberLiteral(token, false);
    case DeclToken::Kind::String:
        result.kind = Literal::Kind::String;
        result.text = token.text;
        return result;
    case DeclToken::Kind::Identifier:
        break;
    default:
        fail(token.line, "expected a constant value, found " + describe(token));
    }
    static constexpr std::pair<const char*, Literal::Kind> words[] = {
        {"true", Literal::Kind::True}, {"false", Literal::Kind::False}, {"null", Literal::Kind::Null}, {"undefined", Literal::Kind::Undefined},
    };
    for (const auto& [word, kind] : words) {
        if (token.text == word) {
            result.kind = kind;
            return result;
        }
    }
    if (token.text == "NaN" || token.text == "Infinity") {
        result.kind = Literal::Kind::Double;
        result.number = token.text == "NaN" ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
        return result;
    }
    // An identifier that is not one of the constant words is kept by name as a namespace
    // reference; nothing here checks that the namespace exists.
    result.kind = Literal::Kind::NamespaceRef;
    result.text = token.text;
    return result;
}

Literal DeclParser::numberLiteral(const DeclToken& token, bool negative)
{
    Literal result;
    result.line = token.line;
    const std::string& text = token.text;
    const bool hex = text.size() > 1 && (text[1] == 'x' || text[1] == 'X');
    // Hex is decided first because E is a hex digit: '0x1E' is the integer 30, while '1E5' is a
    // double.
    const bool integral = hex || text.find_first_of(".eE") == std::string::npos;
    if (integral) {
        const char* first = text.data() + (hex ? 2 : 0);
        int64_t value = 0;
        auto [end, error] = std::from_chars(first, text.data() + text.size(), value, hex ? 16 : 10);
        if (error == std::errc() && end == text.data() + text.size()) {
            result.kind = Literal::Kind::Integer;
            // The digits are read without the sign, so value is zero or more and negating it
            // cannot overflow.
            result.integer = negative ? -value : value;
            return result;
        }
        // A decimal integer too large for 64 bits, such as 9223372036854775808, falls through and
        // is read again as a double. Hex has no such second reading, and a bare '0x' with no
        // digits also stops here.
        if (hex || first == end)
            fail(token.line, "number " + text + " is out of range");
    }
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        fail(token.line, "number " + text + " is out of range");
    result.kind = Literal::Kind::Double;
    result.number = negative ? -value : value;
    return result;
}

std::string DeclParser::dottedName(std::string_view what)
{
    std::string name = expectIdentifier(what);
    while (accept(".")) {
        name += '.';
        name += expectIdentifier("a name");
    }
    return name;
}

void DeclParser::endDeclaration()
{
    expect(";", "after the declaration");
}

void DeclParser::checkPlacement(const Definition& definition, Place place, const std::string& className, int line)
{
    const Modifiers& m = definition.modifiers;
    const auto* function = std::get_if<FunctionDecl>(&definition.body);
    const auto* classDecl = std::get_if<ClassDecl>(&definition.body);
    const bool isConstructor = place == Place::Class && function && function->name == className;
    auto refuse = [&](bool present, const char* word, const char* where) {
        if (present)
            fail(line, std::string("'") + word + "' is not allowed " + where);
    };
    if (place == Place::Interface) {
        if (!function)
            fail(line, "interfaces declare only functions");
        // 'closure' is not in this list because the closure check further down refuses it outside
        // class bodies.
        if (m.access != Access::Unspecified || m.isStatic || m.isFinal || m.isNative || m.isOverride || m.isDynamic)
            fail(line, "interface members take no modifiers");
    } else if (place == Place::Package) {
        refuse(m.access == Access::Protected || m.access == Access::Namespace,
            m.access == Access::Namespace ? m.ns.c_str() : accessWord(m.access), "on package definitions");
        refuse(m.isStatic, "static", "on package definitions");
        refuse(m.isOverride, "override", "on package definitions");
        // This lets a final interface through; the interface check near the end refuses it.
        refuse(m.isFinal && !classDecl, "final", "here: only classes and class methods are final");
        refuse(m.isDynamic && !(classDecl && !classDecl->isInterface), "dynamic", "here: only classes are dynamic");
    } else {
        refuse(m.isDynamic, "dynamic", "on class members");
        refuse(m.isFinal && !function, "final", "on variables");
        refuse(m.isOverride && (!function || m.isStatic), "override", "here: only instance methods override");
    }
    // A closure must stand alone: 'closure function f()' passes in a class body, but 'private
    // closure function f()' or a closure accessor does not.
    if (m.isClosure) {
        const bool bare = m.access == Access::Unspecified && !m.isStatic && !m.isFinal && !m.isNative && !m.isOverride;
        if (place != Place::Class || !function || function->kind != FunctionDecl::Kind::Plain || isConstructor || !bare)
            fail(line, "'closure' makes a plain function of a class body, with no other modifier");
    }
    refuse(m.isNative && !function, "native", "here: only functions are native");
    if (classDecl && classDecl->isInterface)
        refuse(m.isFinal, "final", "on interfaces");
    if (function)
        checkFunction(*function, m, isConstructor, line);
}

void DeclParser::checkFunction(const FunctionDecl& function, const Modifiers& modifiers, bool isConstructor, int line)
{
    if (isConstructor) {
        // A getter or setter named after its class counts as a constructor by name and is refused
        // here.
        if (function.kind != FunctionDecl::Kind::Plain || modifiers.isStatic || modifiers.isOverride || modifiers.isFinal)
            fail(line, "a constructor is a plain instance function");
        if (function.returnType)
            fail(line, "a constructor has no return type");
    }
    if (function.kind == FunctionDecl::Kind::Getter && (!function.params.empty() || function.hasRest))
        fail(line, "getter '" + function.name + "' takes no parameters");
    if (function.kind == FunctionDecl::Kind::Setter
        && (function.params.size() != 1 || function.hasRest || function.params[0].defaultValue))
        fail(line, "setter '" + function.name + "' takes exactly one parameter without a default");
}

// Looking past the end gives the last token, the End that tokenize() adds. The list must hold at
// least one token, or size() - 1 would wrap round.
const DeclToken& DeclParser::peek(size_t ahead) const
{
    return m_tokens[std::min(m_pos + ahead, m_tokens.size() - 1)];
}

const DeclToken& DeclParser::next()
{
    const DeclToken& token = peek();
    // The position stops at End, so reading on keeps returning it and callers need no bounds
    // check.
    if (m_pos < m_tokens.size() - 1)
        ++m_pos;
    return token;
}

// Consumes the token only on a match, so callers can try one mark after another. The string
// literal ";" does not match, because the kind is compared too.
bool DeclParser::accept(std::string_view punct)
{
    if (!peek().isPunct(punct))
        return false;
    next();
    return true;
}

void DeclParser::expect(std::string_view punct, std::string_view context)
{
    if (!accept(punct))
        fail(peek().line, "expected '" + std::string(punct) + "' " + std::string(context) + ", found " + describe(peek()));
}

// Keywords are plain identifiers to the lexer, so words such as 'class' or 'get' pass as names
// here.
std::string DeclParser::expectIdentifier(std::string_view what)
{
    if (peek().kind != DeclToken::Kind::Identifier)
        unexpected(what);
    return next().text;
}

void DeclParser::fail(int line, std::string_view message) const
{
    throw DeclError(m_path, line, message);
}

void DeclParser::unexpected(std::string_view expected) const
{
    fail(peek().line, "expected " + std::string(expected) + ", found " + describe(peek()));
}

}
