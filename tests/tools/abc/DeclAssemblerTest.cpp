/*
 * Feeds declaration text through the parser and assembler and examines the resulting block and its
 * symbols. One test compares the complete bytes with a block built by hand; the others look at
 * particular tables, following indices from traits to names, namespaces, values and methods. Pool
 * indices count from 1, with 0 meaning no entry, so lookups subtract one, while methods, classes
 * and scripts count from 0. The error tests compare whole messages, including the file and line
 * they start with.
 */
#include <gtest/gtest.h>

#include <map>

#include "AbcTestSupport.h"
#include "tools/abc/AbcBuilder.h"
#include "tools/abc/AbcWriter.h"
#include "tools/abc/DeclError.h"
#include "tools/abc/IndexHeaderWriter.h"

namespace abcasm::test {
namespace {

using NamespaceName = std::pair<uint8_t, std::string>;

// Keys method symbols by the identifier the header writer makes from their name parts, so tests
// can look up a method without knowing its index. Two symbols with the same identifier would share
// one entry, with the later index winning.
std::map<std::string, uint32_t> methodIndices(const Assembly& assembly)
{
    std::map<std::string, uint32_t> indices;
    for (const BlockSymbol& symbol : assembly.symbols) {
        if (symbol.kind == BlockSymbol::Kind::Method)
            indices[IndexHeaderWriter::identifier(symbol.nameParts)] = symbol.index;
    }
    return indices;
}

TEST(DeclAssemblerTest, DeclarationAssemblesToTheBlockOfTheEquivalentBuilderCalls)
{
    const Assembly assembly = assembleText(R"(
        package p {
            [Meta(k="v")] public class A {
                public function A(x:int);
                public static const K:int = 3;
                public native function get v():Number;
                public function f(s:String = "d", ...rest):void;
            }
            public function g():void;
        })");

    // The final comparison covers the order of pool entries and methods as well as their content.
    // Moving a call that adds a name, value or method can therefore change indices and break the
    // match, even if the block would mean the same.
    AbcBuilder b;
    const uint32_t p = b.ns(NamespaceKind::Package, "p");
    const uint32_t nameA = b.qname(p, "A");
    const uint32_t pub = b.ns(NamespaceKind::Package, "");
    InstanceInfo a;
    a.name = nameA;
    a.superName = b.qname(pub, "Object");
    // The class is not declared dynamic, so it is sealed. Its protected namespace is named by
    // package and class, joined by a colon.
    a.flags = InstanceFlag::Sealed | InstanceFlag::ProtectedNs;
    a.protectedNs = b.ns(NamespaceKind::Protected, "p:A");
    const uint32_t intType = b.qname(pub, "int");
    MethodSpec ctor;
    ctor.params = {Parameter{intType, "x", {}}};
    ctor.name = "A";
    a.iinit = b.addMethod(ctor);
    b.addBody(a.iinit);
    // The source declares no class initialiser, yet the assembler supplies one with a generated
    // name and a body.
    MethodSpec cinit;
    cinit.name = "A$cinit";
    ClassInfo c;
    c.cinit = b.addMethod(cinit);
    b.addBody(c.cinit);
    const uint32_t k = b.qname(pub, "K");
    // Static members become traits of the class, instance members traits of the instance, so K
    // goes into c and the getter into a.
    c.traits.push_back(Trait::constant(k, intType, b.intValue(3)));
    const uint32_t v = b.qname(pub, "v");
    MethodSpec getter;
    getter.returnType = b.qname(pub, "Number");
    getter.name = "v";
    // A native method gets the flag and no addBody call.
    getter.flags = MethodFlag::Native;
    a.traits.push_back(Trait::getter(v, b.addMethod(getter)));
    const uint32_t f = b.qname(pub, "f");
    MethodSpec fSpec;
    // The rest parameter is expressed by the NeedRest flag alone; only s is listed as a parameter,
    // with its default value.
    fSpec.params = {Parameter{b.qname(pub, "String"), "s", b.stringValue("d")}};
    fSpec.returnType = b.qname(pub, "void");
    fSpec.name = "f";
    fSpec.flags = MethodFlag::NeedRest;
    const uint32_t fMethod = b.addMethod(fSpec);
    b.addBody(fMethod);
    a.traits.push_back(Trait::method(f, fMethod));
    const uint32_t classA = b.addClass(a, c);
    // Metadata written before the class hangs on the script's trait for the class, not on the
    // class or instance record.
    std::vector<Trait> traits{Trait::classSlot(nameA, classA).withMetadata({b.addMetadata("Meta", {{"k", "v"}})})};
    const uint32_t g = b.qname(p, "g");
    MethodSpec gSpec;
    gSpec.returnType = b.qname(pub, "void");
    gSpec.name = "g";
    const uint32_t gMethod = b.addMethod(gSpec);
    b.addBody(gMethod);
    traits.push_back(Trait::method(g, gMethod));
    // The script initialiser is added after the methods of the script's definitions and has no
    // name in the block, although its symbol has one.
    const uint32_t init = b.addMethod({});
    b.addBody(init);
    b.addScript(init, traits);

    EXPECT_EQ(AbcWriter::write(assembly.block), b.bytes());
}

TEST(DeclAssemblerTest, IndicesFollowDeclarationOrder)
{
    // A's constructor is written last but still takes index 0, because a class first claims its
    // instance and class initialisers and then its other methods in written order. A script's
    // initialiser follows everything in that script, so first_init is 7 and h in the next script
    // is 8.
    const Assembly assembly = assembleText(R"(
        script first {
            package p {
                public class A { public function m():void; public static function s():void; public function A(); }
                public function g():void;
                public class B extends A {}
            }
        }
        script second { package { public function h():void; } })");
    const AbcBlock& block = assembly.block;

    const std::map<std::string, uint32_t> expected = {
        {"p_A_iinit", 0}, {"p_A_cinit", 1}, {"p_A_m", 2}, {"p_A_static_s", 3}, {"p_g", 4},
        {"p_B_iinit", 5}, {"p_B_cinit", 6}, {"first_init", 7}, {"h", 8}, {"second_init", 9},
    };
    EXPECT_EQ(methodIndices(assembly), expected);
    ASSERT_EQ(block.instances.size(), 2u);
    EXPECT_EQ(block.instances[1].iinit, 5u);
    // Equal indices show that the extends clause and the class definition share one pool entry,
    // rather than two entries with the same text.
    EXPECT_EQ(block.instances[1].superName, block.instances[0].name);
    EXPECT_EQ(block.classes[0].traits[0].index, 3u);
    ASSERT_EQ(block.scripts.size(), 2u);
    EXPECT_EQ(block.scripts[0].init, 7u);
    EXPECT_EQ(block.scripts[1].init, 9u);
    ASSERT_EQ(block.scripts[0].traits.size(), 3u);
    EXPECT_EQ(block.scripts[0].traits[2].kind, TraitKind::Class);
    // This is a class index, not a trait position: B is the third trait but the second class.
    EXPECT_EQ(block.scripts[0].traits[2].index, 1u);
    // Nothing here is native or an interface method, so each method has a body, and bodies come in
    // method order.
    for (uint32_t i = 0; i < block.bodies.size(); ++i)
        EXPECT_EQ(block.bodies[i].method, i);
}

// An interface's class initialiser is the one method of an interface with a
// body (code that does nothing).
TEST(DeclAssemblerTest, NativeAndInterfaceMethodsHaveNoBodies)
{
    const Assembly assembly = assembleText(R"(
        package {
            public interface I { function f():void; }
            public class C implements I { public function C(a:int, b:int); public native function n():void; public function f():void; }
        })");
    const std::map<std::string, uint32_t> methods = methodIndices(assembly);
    // Maps each method that has a body to its local count. Comparing the whole map also proves
    // that absent methods, such as the native n and the interface's f, have no body.
    std::map<uint32_t, uint32_t> locals;
    for (const MethodBody& body : assembly.block.bodies)
        locals[body.method] = body.localCount;
    // One local is reserved for the receiver, and parameters follow it: C's constructor with a and
    // b needs 1 + 2 = 3.
    const std::map<uint32_t, uint32_t> expected = {
        {methods.at("I_cinit"), 1}, {methods.at("C_iinit"), 3}, {methods.at("C_cinit"), 1},
        {methods.at("C_f"), 1},     {methods.at("t_init"), 1},
    };
    EXPECT_EQ(locals, expected);
    EXPECT_EQ(assembly.block.methods[methods.at("C_n")].flags, MethodFlag::Native);
}

// A library assembled with a default API version marks its public names
// that declare none; other names and explicit versions stay as written.
TEST(DeclAssemblerTest, ADefaultApiVersionMarksThePublicNamesWithoutOne)
{
    // The last argument is the default version, and 0 is a real version here, not a way to switch
    // marking off. The mark is one character appended to the namespace name, U+E294 plus the
    // version: version 0 gives EE 8A 94 and the explicit 3 gives EE 8A 97.
    const AbcBlock block = DeclAssembler::assemble({DeclParser::parse("t.decl", R"(
        package p {
            public class C { public var a; [API(3)] public var b; var c; }
        })")},
                                                   AbcVersion::V46_16, 0)
                               .block;
    const InstanceInfo& c = block.instances[0];
    EXPECT_EQ(namespaceOf(block, c.name), NamespaceName(NamespaceKind::Package, "p\xEE\x8A\x94"));
    std::vector<NamespaceName> names;
    for (const Trait& trait : c.traits)
        names.push_back(namespaceOf(block, trait.name));
    // Public members lie in the unnamed public namespace, so after marking only the mark is left
    // of the name. The class itself lies in package p and keeps that prefix. The internal c is
    // untouched.
    const std::vector<NamespaceName> expected = {
        {NamespaceKind::Package, "\xEE\x8A\x94"},
        {NamespaceKind::Package, "\xEE\x8A\x97"},
        {NamespaceKind::PackageInternal, "p"},
    };
    EXPECT_EQ(names, expected);
}

TEST(DeclAssemblerTest, NamesAreInTheNamespacesOfTheirAccess)
{
    const Assembly assembly = assembleText(R"(
        package p {
            public namespace ns = "http://u";
            public interface I { function f():void; }
            public dynamic final class C {
                public var a; var b; internal var c; private var d; protected var e; ns var f;
                [API(3)] public var h;
                static var g;
            }
        })");
    const AbcBlock& block = assembly.block;
    const InstanceInfo& c = block.instances[1];
    // Collects instance traits only. The static g is a trait of the class and is checked
    // separately below.
    std::vector<NamespaceName> names;
    for (const Trait& trait : c.traits)
        names.push_back(namespaceOf(block, trait.name));
    // A member without a modifier gets the same namespace as one marked internal. Private and
    // protected share the name p:C and differ by kind, and a user namespace contributes its URI
    // instead of its declared name.
    const std::vector<NamespaceName> expected = {
        {NamespaceKind::Package, ""},
        {NamespaceKind::PackageInternal, "p"},
        {NamespaceKind::PackageInternal, "p"},
        {NamespaceKind::Private, "p:C"},
        {NamespaceKind::Protected, "p:C"},
        {NamespaceKind::Namespace, "http://u"},
        {NamespaceKind::Package, "\xEE\x8A\x97"},
    };
    EXPECT_EQ(names, expected);
    EXPECT_EQ(namespaceOf(block, block.classes[1].traits[0].name), NamespaceName(NamespaceKind::PackageInternal, "p"));
    EXPECT_EQ(namespaceOf(block, c.name), NamespaceName(NamespaceKind::Package, "p"));
    // Being dynamic removes the Sealed flag that other classes have, so Final is not combined with
    // it.
    EXPECT_EQ(c.flags, InstanceFlag::Final | InstanceFlag::ProtectedNs);
    EXPECT_EQ(block.pools.strings.at(block.pools.namespaces.at(c.protectedNs - 1).uri - 1), "p:C");
    // API is consumed by the assembler to mark the name and leaves no metadata entry behind.
    EXPECT_TRUE(block.metadata.empty());

    const InstanceInfo& i = block.instances[0];
    EXPECT_EQ(i.flags, InstanceFlag::Sealed | InstanceFlag::Interface);
    // Zero means no superclass: unlike a class without an extends clause, an interface does not
    // get Object.
    EXPECT_EQ(i.superName, 0u);
    EXPECT_EQ(namespaceOf(block, i.traits[0].name), NamespaceName(NamespaceKind::Namespace, "p:I"));

    const Trait& ns = block.scripts[0].traits[0];
    // A namespace declaration turns into a constant trait of type Namespace whose value points
    // into the namespace pool.
    EXPECT_EQ(ns.kind, TraitKind::Const);
    EXPECT_EQ(localNameOf(block, ns.typeName), "Namespace");
    EXPECT_EQ(ns.value.kind, ValueKind::Namespace);
    EXPECT_EQ(block.pools.strings.at(block.pools.namespaces.at(ns.value.index - 1).uri - 1), "http://u");
}

TEST(DeclAssemblerTest, ConstantsGoToThePoolOfTheirKind)
{
    // Numbers take the first kind that can hold them. 4294967295 is too large for int but fits
    // uint; adding one exceeds 32 bits and gives a double, as does the fraction 0.5. The lower int
    // limit, -2147483648, still goes to the int pool.
    const Assembly assembly = assembleText(R"(
        package {
            public namespace n = "u";
            const a = 1; const b = -2147483648; const c = 4294967295; const d = 4294967296; const e = 0.5;
            const f = "s"; const g = true; const h = false; const i = null; const j = undefined; const k = n; var l:int;
        })");
    const AbcBlock& block = assembly.block;
    const std::vector<Trait>& traits = block.scripts[0].traits;
    // The namespace n is trait 0 and the constants start at 1, so a wrong count would shift every
    // value(i) below.
    ASSERT_EQ(traits.size(), 13u);
    auto value = [&](size_t i) { return traits[i].value; };
    EXPECT_EQ(value(1).kind, ValueKind::Int);
    EXPECT_EQ(block.pools.ints.at(value(1).index - 1), 1);
    EXPECT_EQ(block.pools.ints.at(value(2).index - 1), -2147483648);
    EXPECT_EQ(value(3).kind, ValueKind::UInt);
    EXPECT_EQ(block.pools.uints.at(value(3).index - 1), 4294967295u);
    EXPECT_EQ(value(4).kind, ValueKind::Double);
    EXPECT_EQ(block.pools.doubles.at(value(4).index - 1), 4294967296.0);
    EXPECT_EQ(block.pools.doubles.at(value(5).index - 1), 0.5);
    EXPECT_EQ(value(6).kind, ValueKind::Utf8);
    EXPECT_EQ(block.pools.strings.at(value(6).index - 1), "s");
    EXPECT_EQ(value(7), AbcBuilder::trueValue());
    EXPECT_EQ(value(8), AbcBuilder::falseValue());
    EXPECT_EQ(value(9), AbcBuilder::nullValue());
    EXPECT_EQ(value(10), AbcBuilder::undefinedValue());
    // A constant initialised with a namespace name refers to the very same pool entry as the
    // declaration.
    EXPECT_EQ(value(11), value(0));
    EXPECT_EQ(value(12), ConstantValue{});
    // A var without an initialiser is a slot, and the default ConstantValue checked above means it
    // has no value.
    EXPECT_EQ(traits[12].kind, TraitKind::Slot);
}

TEST(DeclAssemblerTest, TypeNamesResolveThroughPackageImportsAndThePublicPackage)
{
    const FileDecl library = DeclParser::parse("lib.decl", R"(
        package lib { public class Pub {} class Hidden {} }
        package other { public class Pub {} })");
    // Each field of User takes a different route: own package, wildcard import, single import,
    // public package, qualified name, type argument and the untyped star. Nothing declares
    // ext.Thing, so an explicit import is enough to name a type outside the assembly.
    const FileDecl app = DeclParser::parse("app.decl", R"(
        package app {
            import lib.*;
            import ext.Thing;
            class Local {}
            public class User {
                public var a:Local; public var b:Pub; public var c:Thing; public var d:Number;
                public var e:other.Pub; public var f:Vector.<Pub>; public var g:lib.Hidden; public var h:*;
            }
        })");
    const Assembly assembly = DeclAssembler::assemble({library, app});
    const AbcBlock& block = assembly.block;
    // User is declared last, so it is the last instance whatever classes come before it.
    const std::vector<Trait>& traits = block.instances.back().traits;
    auto typeOf = [&](size_t i) {
        const uint32_t type = traits[i].typeName;
        return std::tuple(namespaceOf(block, type).first, namespaceOf(block, type).second, localNameOf(block, type));
    };
    using T = std::tuple<uint8_t, std::string, std::string>;
    EXPECT_EQ(typeOf(0), T(NamespaceKind::PackageInternal, "app", "Local"));
    EXPECT_EQ(typeOf(1), T(NamespaceKind::Package, "lib", "Pub"));
    EXPECT_EQ(typeOf(2), T(NamespaceKind::Package, "ext", "Thing"));
    // Number is neither in app nor imported, so it falls through to the unnamed public package.
    EXPECT_EQ(typeOf(3), T(NamespaceKind::Package, "", "Number"));
    EXPECT_EQ(typeOf(4), T(NamespaceKind::Package, "other", "Pub"));
    // Qualifying a name gives the package's public namespace, even though Hidden is declared
    // without public.
    EXPECT_EQ(typeOf(6), T(NamespaceKind::Package, "lib", "Hidden"));
    // The star type has no name to point at and is stored as 0.
    EXPECT_EQ(traits[7].typeName, 0u);

    // A parameterised type is an entry of its own kind that refers to the generic type and a list
    // of arguments. That is why field 5 is left out of the typeOf checks above.
    const MultinameEntry& vector = block.pools.multinames.at(traits[5].typeName - 1);
    ASSERT_EQ(vector.kind, MultinameKind::TypeName);
    EXPECT_EQ(namespaceOf(block, vector.generic), NamespaceName(NamespaceKind::Package, "__AS3__.vec"));
    // The type argument resolves like a plain type, down to the same pool entry that field b uses.
    EXPECT_EQ(vector.params, std::vector<uint32_t>{traits[1].typeName});
}

TEST(DeclAssemblerTest, PrivatePackageDefinitionsBelongToTheirScript)
{
    const Assembly assembly = assembleText(R"(
        script builtin.as$0 { package { private final class MethodClosure {} public var a:MethodClosure; } }
        script other { package { public var b:MethodClosure; } })");
    const AbcBlock& block = assembly.block;
    // A private definition at package level is scoped by the script's name rather than the
    // package's.
    const NamespaceName privateNs(NamespaceKind::Private, "builtin.as$0");
    EXPECT_EQ(namespaceOf(block, block.instances[0].name), privateNs);
    EXPECT_EQ(namespaceOf(block, block.scripts[0].traits[0].name), privateNs);
    EXPECT_EQ(namespaceOf(block, block.scripts[0].traits[1].typeName), privateNs);
    // The other script cannot see the private class, so the same type name falls back to the
    // public package instead of failing.
    EXPECT_EQ(namespaceOf(block, block.scripts[1].traits[0].typeName), NamespaceName(NamespaceKind::Package, ""));
}

TEST(DeclAssemblerTest, GettersAndSettersShareTheirName)
{
    const Assembly assembly = assembleText(R"(
        package {
            public function get x():int; public function set x(v:int):void;
            class A { function get y():int; function set y(v:int):void; }
        })");
    const std::vector<Trait>& traits = assembly.block.scripts[0].traits;
    EXPECT_EQ(traits[0].kind, TraitKind::Getter);
    EXPECT_EQ(traits[1].kind, TraitKind::Setter);
    // The pair shares one name entry but remains two traits of different kinds, which is why the
    // repeated name is no duplicate here.
    EXPECT_EQ(traits[0].name, traits[1].name);
    EXPECT_EQ(assembly.block.instances[0].traits.size(), 2u);
}

TEST(DeclAssemblerTest, ErrorsNameFileAndLine)
{
    // The reported line is that of the offending declaration, not of the one it conflicts with;
    // where the earlier place matters, the message adds it. A bare member and an internal one
    // clash because both land in the same namespace, and a function clashes with a getter although
    // a getter and setter may pair up.
    const std::pair<const char*, const char*> cases[] = {
        {"package {\n public class A extends B {}\n public class B {} }", "t.decl:2: 'B' must be declared before 'A', which extends it"},
        {"package { public interface I {}\n public class A extends I {} }", "t.decl:2: class 'A' cannot extend interface 'I'"},
        {"package { public final class F {} public class A extends F {} }", "t.decl:1: class 'A' cannot extend final class 'F'"},
        {"package { public class K {} public class A implements K {} }", "t.decl:1: 'A' cannot implement 'K', which is not an interface"},
        {"package { public interface J extends I {} public interface I {} }", "t.decl:1: 'I' must be declared before 'J', which implements it"},
        {"package { public class A {} }\npackage { class A {} }", "t.decl:2: 'A' is already defined at t.decl:1"},
        {"package { function f(); function get f(); }", "t.decl:1: 'f' is already defined at t.decl:1"},
        {"package { class A { var x;\n internal function x(); } }", "t.decl:2: 'A' already declares 'x'"},
        {"package { class A { function A();\n function A(a); } }", "t.decl:2: class 'A' already has a constructor at t.decl:1"},
        {"package { class A { [M] function A(); } }", "t.decl:1: a constructor has no trait to carry metadata"},
        {"package { class A {\n n var x; } }", "t.decl:2: 'n' is not a namespace declared in the assembly"},
        {"package { const c = nothing; }", "t.decl:1: 'nothing' is not a namespace declared in the assembly"},
        {"package a { public class T {} } package b { public class T {} }\npackage c { import a.*; import b.*; var v:T; }",
            "t.decl:2: 'T' is ambiguous: packages 'a' and 'b' both define it"},
        {"package { [API(67)] var x; }", "t.decl:1: API takes one version number from 0 to 66"},
        {"package { [API(1)] [API(2)] var x; }", "t.decl:1: a declaration has one API version"},
        {"package { var v:Vector.<int, int>; }", "t.decl:1: 'Vector' takes one type argument"},
    };
    // A text that assembles without an error is recorded as a failure, and the loop goes on to the
    // remaining cases.
    for (const auto& [text, message] : cases) {
        try {
            assembleText(text);
            ADD_FAILURE() << "no error for " << text;
        } catch (const DeclError& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
}

TEST(DeclAssemblerTest, ScriptNamesAreUniqueAcrossFiles)
{
    // Without a script block, the script is named after the file without directory or extension.
    // Both paths give lib, and the error is placed in the second file.
    const FileDecl first = DeclParser::parse("a/lib.decl", "package {}");
    const FileDecl second = DeclParser::parse("b/lib.decl", "package {}");
    try {
        DeclAssembler::assemble({first, second});
        FAIL() << "no error";
    } catch (const DeclError& error) {
        EXPECT_STREQ(error.what(), "b/lib.decl:1: script 'lib' is already defined at a/lib.decl:1");
    }
}

}
}
