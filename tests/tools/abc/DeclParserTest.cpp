/*
 * Feeds declaration text to DeclParser::parse as strings and compares the resulting tree, or the
 * exact text of the DeclError, with what is expected. The first argument is only a name here: it
 * supplies the default script name and the prefix of error messages. Results are walked from
 * FileDecl through scripts and packages to definitions, whose body is a variant read with
 * std::get, which throws if the parser chose another kind of declaration. Where a size is asserted
 * first, it guards the indexing after it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tools/abc/DeclError.h"
#include "tools/abc/DeclParser.h"

namespace abcasm::test {
namespace {

TEST(DeclParserTest, TopLevelPackagesFormOneScriptNamedAfterTheFile)
{
    // The folder and the extension are both dropped, so lib/display.decl yields the script name
    // display.
    const FileDecl file = DeclParser::parse("lib/display.decl", "import a.*;\npackage p { import b.C; }\npackage q {}");
    ASSERT_EQ(file.scripts.size(), 1u);
    EXPECT_EQ(file.scripts[0].name, "display");
    EXPECT_EQ(file.scripts[0].line, 2);
    ASSERT_EQ(file.scripts[0].packages.size(), 2u);
    EXPECT_EQ(file.imports[0].package, "a");
    // An empty name stands for the wildcard: a.* keeps only the package, while b.C is split into
    // package b and name C.
    EXPECT_EQ(file.imports[0].name, "");
    EXPECT_EQ(file.scripts[0].packages[0].imports[0].package, "b");
    EXPECT_EQ(file.scripts[0].packages[0].imports[0].name, "C");
}

TEST(DeclParserTest, ScriptBlocksNameTheirScripts)
{
    const FileDecl file = DeclParser::parse("t.decl", "script one { package {} }\nscript two.parts { package p {} }");
    ASSERT_EQ(file.scripts.size(), 2u);
    EXPECT_EQ(file.scripts[0].name, "one");
    EXPECT_EQ(file.scripts[1].name, "two.parts");
    EXPECT_EQ(file.scripts[1].packages[0].name, "p");
}

TEST(DeclParserTest, FunctionSignatureWithDefaultsRestAndTypeArguments)
{
    const FileDecl file = DeclParser::parse("t.decl",
        "package { [M(k=\"v\", x)] public native function f(a:Vector.<a.B>, b = -0x10, c:* = 1.5e1, d = -Infinity, ...r):void; }");
    const Definition& definition = file.scripts[0].packages[0].definitions[0];
    EXPECT_EQ(definition.modifiers.access, Access::Public);
    EXPECT_TRUE(definition.modifiers.isNative);
    ASSERT_EQ(definition.metadata.size(), 1u);
    EXPECT_EQ(definition.metadata[0].items, (std::vector<std::pair<std::string, std::string>>{{"k", "v"}, {"", "x"}}));
    const auto& f = std::get<FunctionDecl>(definition.body);
    // The rest parameter r is not among the params: a, b, c and d make four, and r shows only in
    // hasRest.
    ASSERT_EQ(f.params.size(), 4u);
    EXPECT_EQ(f.params[0].type->name, "Vector");
    EXPECT_EQ(f.params[0].type->arguments[0].name, "a.B");
    EXPECT_EQ(f.params[1].defaultValue->kind, Literal::Kind::Integer);
    // The sign is folded into the literal and hexadecimal is accepted: -0x10 is -16 and still an
    // Integer.
    EXPECT_EQ(f.params[1].defaultValue->integer, -16);
    EXPECT_TRUE(f.params[2].type->any);
    EXPECT_EQ(f.params[2].defaultValue->number, 15.0);
    EXPECT_EQ(f.params[3].defaultValue->number, -INFINITY);
    EXPECT_TRUE(f.hasRest);
    EXPECT_EQ(f.returnType->name, "void");
}

TEST(DeclParserTest, IntegersBeyondSixtyFourBitsBecomeDoubles)
{
    // The number is 2 to the power 64, one more than an unsigned 64-bit integer holds. As a power
    // of two it is exact in a double, so plain equality works. Only the decimal form is widened
    // like this: a hexadecimal number that is too large is an error, as the last case of
    // ErrorsNameFileAndLine shows.
    const FileDecl file = DeclParser::parse("t.decl", "package { const c = 18446744073709551616; }");
    const auto& c = std::get<VarDecl>(file.scripts[0].packages[0].definitions[0].body);
    EXPECT_EQ(c.value->kind, Literal::Kind::Double);
    EXPECT_EQ(c.value->number, 18446744073709551616.0);
}

TEST(DeclParserTest, ErrorsNameFileAndLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"package {", "t.decl:1: expected a declaration, found end of file"},
        {"package p {\n  public function f() {}\n}", "t.decl:2: declarations have no function bodies"},
        {"package p {\n  public var x:int\n}", "t.decl:3: expected ';' after the declaration, found '}'"},
        {"package p { class C {\n function get x(a:int):int; } }", "t.decl:2: getter 'x' takes no parameters"},
        {"package p { class C { function set x():void; } }", "t.decl:1: setter 'x' takes exactly one parameter without a default"},
        {"package p { class C { static function C(); } }", "t.decl:1: a constructor is a plain instance function"},
        {"package p { class C { function C():void; } }", "t.decl:1: a constructor has no return type"},
        {"package p { public private var x; }", "t.decl:1: 'private' conflicts with public"},
        {"package p { static static var x; }", "t.decl:1: duplicate 'static'"},
        {"package p { static var x; }", "t.decl:1: 'static' is not allowed on package definitions"},
        {"package p { protected class C {} }", "t.decl:1: 'protected' is not allowed on package definitions"},
        {"package p { dynamic function f(); }", "t.decl:1: 'dynamic' is not allowed here: only classes are dynamic"},
        {"package p { native var x; }", "t.decl:1: 'native' is not allowed here: only functions are native"},
        {"package p { class C { override static function f(); } }", "t.decl:1: 'override' is not allowed here: only instance methods override"},
        {"package p { interface I { public function f(); } }", "t.decl:1: interface members take no modifiers"},
        {"package p { interface I { var x; } }", "t.decl:1: interfaces declare only functions"},
        {"package p { class C { class D {} } }", "t.decl:1: classes and interfaces are declared only in packages"},
        {"package p {\n function f(a = 1,\n b); }", "t.decl:3: parameter 'b' needs a default value, as the one before it has one"},
        {"package p { namespace n; }", "t.decl:1: expected '=' after the namespace name: a namespace needs its URI, found ';'"},
        {"package p { const c = -x; }", "t.decl:1: expected a number after '-', found 'x'"},
        {"import C;", "t.decl:1: import needs a package: write 'import pkg.Name;' or 'import pkg.*;'"},
        {"script s { package {} }\npackage {}", "t.decl:2: a file with script blocks cannot have packages outside them"},
        {"package {}\nscript s {}", "t.decl:2: a file with packages outside script blocks cannot have script blocks"},
        {"class C {}", "t.decl:1: expected 'package', 'script' or 'import', found 'class'"},
        {"package { const c = 0x1FFFFFFFFFFFFFFFF; }", "t.decl:1: number 0x1FFFFFFFFFFFFFFFF is out of range"},
    };
    for (const auto& [text, message] : cases) {
        try {
            DeclParser::parse("t.decl", text);
            // This is reached only if parse returned. It records a failure without leaving the
            // loop, so one accepted text does not hide the results of the later cases.
            ADD_FAILURE() << "no error for " << text;
        } catch (const DeclError& error) {
            // EXPECT_STREQ compares the characters; EXPECT_EQ on two const char pointers would
            // compare their addresses.
            EXPECT_STREQ(error.what(), message);
        }
    }
}

}
}
