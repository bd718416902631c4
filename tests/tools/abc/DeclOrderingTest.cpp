/*
 * Assembles small sources and checks which indices methods, classes and scripts end up with, and
 * that the tables referring to them agree. Indices are looked up by symbol name, then compared
 * with traits, bodies, initialisers and the generated header. Pinned entries keep their number,
 * unpinned ones fill the free numbers in order, and gaps left in methods or classes are padded.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AbcTestSupport.h"
#include "tools/abc/DeclError.h"
#include "tools/abc/DeclParser.h"
#include "tools/abc/IndexHeaderWriter.h"

// Index pins, scripts in several parts and closure functions: the forms that
// let a library's declarations keep the indices its runtime tables expect.

namespace abcasm::test {
namespace {

// Collects the symbols of one kind under their header identifiers. Symbols without name parts have
// nothing to serve as a key and are passed over.
std::map<std::string, uint32_t> indicesOf(const Assembly& assembly, BlockSymbol::Kind kind)
{
    std::map<std::string, uint32_t> indices;
    for (const BlockSymbol& symbol : assembly.symbols) {
        if (symbol.kind == kind && !symbol.nameParts.empty())
            indices[IndexHeaderWriter::identifier(symbol.nameParts)] = symbol.index;
    }
    return indices;
}

using Files = std::vector<std::pair<const char*, const char*>>;

Assembly assembleFiles(const Files& files)
{
    // File order matters: it decides the numbering of unpinned definitions and which of two
    // conflicting declarations counts as the earlier.
    std::vector<FileDecl> parsed;
    for (const auto& [path, text] : files)
        parsed.push_back(DeclParser::parse(path, text));
    return DeclAssembler::assemble(parsed);
}

std::string errorOf(const Files& files)
{
    try {
        assembleFiles(files);
    } catch (const DeclError& error) {
        return error.what();
    }
    // An empty result means the files assembled without an error, which matches none of the
    // expected messages.
    return "";
}

TEST(DeclOrderingTest, PinnedMethodsTakeTheirIndicesAndTheOthersFillTheRestInOrder)
{
    const Assembly assembly = assembleText(R"(
        package {
            function a();
            [Index(0)] function b();
            function c();
            [Index(2)] function d();
        })");

    // With 0 and 2 taken, a gets 1 and c gets 3. The script's initialiser is unpinned as well and
    // takes the next number, 4.
    const auto methods = indicesOf(assembly, BlockSymbol::Kind::Method);
    EXPECT_EQ(methods.at("b"), 0u);
    EXPECT_EQ(methods.at("a"), 1u);
    EXPECT_EQ(methods.at("d"), 2u);
    EXPECT_EQ(methods.at("c"), 3u);
    EXPECT_EQ(methods.at("t_init"), 4u);
    const AbcBlock& block = assembly.block;
    ASSERT_EQ(block.scripts.size(), 1u);
    EXPECT_EQ(block.scripts[0].init, 4u);
    // Reordering must not separate a trait from its method, so the method's own name is compared
    // with the local name of the trait that points to it.
    for (const Trait& trait : block.scripts[0].traits)
        EXPECT_EQ(block.pools.strings[block.methods[trait.index].name - 1], block.pools.strings[block.pools.multinames[trait.name - 1].name - 1]);
    // The five methods end at index 4, so a body for 5 would refer past the table.
    for (const MethodBody& body : block.bodies)
        EXPECT_NE(body.method, 5u);
}

TEST(DeclOrderingTest, APinBeyondTheDeclaredMethodsIsReachedWithFillers)
{
    const Assembly assembly = assembleText(R"(
        package {
            public class A {
                [Index(6)] public function f():void;
            }
        })");

    const AbcBlock& block = assembly.block;
    // Three methods are needed besides f, at 0 to 2. Reaching the pin at 6 takes three more, which
    // makes seven in total.
    ASSERT_EQ(block.methods.size(), 7u);
    EXPECT_EQ(indicesOf(assembly, BlockSymbol::Kind::Method).at("A_f"), 6u);
    EXPECT_EQ(block.instances[0].traits[0].index, 6u);
    // iinit, cinit and the script's initialiser come first; 3 to 5 are fillers.
    for (uint32_t filler = 3; filler < 6; ++filler) {
        EXPECT_EQ(block.methods[filler].name, 0u);
        for (const MethodBody& body : block.bodies)
            EXPECT_NE(body.method, filler);
    }
    const std::string header = IndexHeaderWriter::write(assembly.symbols, "ns");
    // The header's count includes the fillers, so it matches the size of the block's method table.
    EXPECT_NE(header.find("kMethodCount = 7;"), std::string::npos);
}

TEST(DeclOrderingTest, ScriptPartsInSeveralFilesFormOneScriptAtItsPinnedIndex)
{
    // The two parts of main are joined although lib stands between them, and a pin on any one part
    // places the whole script. Classes are still numbered across the files in order, so main owns
    // classes 0 and 2.
    const Assembly assembly = assembleFiles({
        {"a.decl", "script main { package { public class A {} } }"},
        {"b.decl", "[Index(0)] script lib { package { public class B {} } }"},
        {"c.decl", "[Index(1)] script main { package { public class C {} } }"},
    });

    const auto classes = indicesOf(assembly, BlockSymbol::Kind::Class);
    EXPECT_EQ(classes.at("A"), 0u);
    EXPECT_EQ(classes.at("B"), 1u);
    EXPECT_EQ(classes.at("C"), 2u);
    const auto scripts = indicesOf(assembly, BlockSymbol::Kind::Script);
    EXPECT_EQ(scripts.at("lib"), 0u);
    EXPECT_EQ(scripts.at("main"), 1u);
    const AbcBlock& block = assembly.block;
    ASSERT_EQ(block.scripts.size(), 2u);
    ASSERT_EQ(block.scripts[1].traits.size(), 2u);
    EXPECT_EQ(block.scripts[1].traits[0].index, 0u);
    EXPECT_EQ(block.scripts[1].traits[1].index, 2u);
    // The joined script has a single initialiser, not one for each part.
    EXPECT_EQ(block.scripts[1].init, indicesOf(assembly, BlockSymbol::Kind::Method).at("main_init"));
}

TEST(DeclOrderingTest, PinnedClassesTakeTheirIndicesAndPrivateFillersHoldTheGaps)
{
    const Assembly assembly = assembleText(R"(
        package {
            public class Base {}
            [Index(4)] public class Pinned extends Base {}
            public class Free {}
            [Index(1)] public class Early {}
        })");

    // Base takes the first free index, 0, Early has 1 pinned, and Free gets 2. Pinned sits at 4,
    // which leaves 3 to be filled.
    const auto classes = indicesOf(assembly, BlockSymbol::Kind::Class);
    EXPECT_EQ(classes.at("Base"), 0u);
    EXPECT_EQ(classes.at("Early"), 1u);
    EXPECT_EQ(classes.at("Free"), 2u);
    EXPECT_EQ(classes.at("Pinned"), 4u);
    const AbcBlock& block = assembly.block;
    ASSERT_EQ(block.instances.size(), 5u);
    ASSERT_EQ(block.classes.size(), 5u);
    auto nameOf = [&](uint32_t multiname) { return block.pools.strings[block.pools.multinames[multiname - 1].name - 1]; };
    EXPECT_EQ(nameOf(block.instances[4].name), "Pinned");
    EXPECT_EQ(nameOf(block.instances[3].name), "$filler3");
    // The private namespace keeps the filler's name apart from public definitions.
    const uint32_t fillerNs = block.pools.multinames[block.instances[3].name - 1].ns;
    EXPECT_EQ(block.pools.namespaces[fillerNs - 1].kind, NamespaceKind::Private);
    EXPECT_TRUE(block.instances[3].traits.empty());
    // A filler class still needs an instance and a class initialiser, and they must be two
    // separate methods.
    EXPECT_NE(block.instances[3].iinit, block.classes[3].cinit);
    // Class traits must follow their class to its final index, so the names on both sides are
    // compared.
    for (const Trait& trait : block.scripts[0].traits) {
        if (trait.kind == TraitKind::Class) {
            EXPECT_EQ(nameOf(block.instances[trait.index].name), nameOf(trait.name));
        }
    }
    const std::string header = IndexHeaderWriter::write(assembly.symbols, "ns");
    EXPECT_NE(header.find("kClassCount = 5;"), std::string::npos);
    // Fillers count towards the total but get no constant of their own in the header.
    EXPECT_EQ(header.find("filler"), std::string::npos);
}

TEST(DeclOrderingTest, AClosureFunctionIsAMethodWithABodyAndNoTrait)
{
    const Assembly assembly = assembleText(R"(
        package {
            public class A {
                public function toString():String;
                closure function toString():String;
            }
        })");

    const auto methods = indicesOf(assembly, BlockSymbol::Kind::Method);
    // The symbol name contains closure, which keeps it apart from the ordinary method A_toString.
    const uint32_t closure = methods.at("A_closure_toString");
    const AbcBlock& block = assembly.block;
    // Only the ordinary toString is a trait. The closure can be reached by its method index alone,
    // though both carry the same name in the block.
    EXPECT_EQ(block.instances[0].traits.size(), 1u);
    EXPECT_NE(block.instances[0].traits[0].index, closure);
    EXPECT_EQ(block.pools.strings[block.methods[closure].name - 1], "toString");
    bool hasBody = false;
    for (const MethodBody& body : block.bodies)
        hasBody = hasBody || body.method == closure;
    EXPECT_TRUE(hasBody);
}

TEST(DeclOrderingTest, MisplacedFormsAreRefused)
{
    // Inheritance is judged by final index, not by position in the text: with A pinned at 3, B
    // takes 0 and so precedes its base. Scripts are not padded, so a pin must be below the number
    // of scripts. Parts join only when each is written as a script block; a script named after its
    // file clashes with an existing one.
    const std::pair<Files, const char*> cases[] = {
        {{{"t.decl", "package { [Index(0)] function a();\n [Index(0)] function b(); }"}},
            "t.decl:2: method index 0 is already taken at t.decl:1"},
        {{{"t.decl", "package { [Index(x)] function a(); }"}}, "t.decl:1: Index takes one decimal number"},
        {{{"t.decl", "package { [Index(1)] var v; }"}}, "t.decl:1: only functions, classes and scripts take an index"},
        {{{"t.decl", "package { [Index(3)] class A {}\n [Index(3)] class B {} }"}}, "t.decl:2: class index 3 is already taken at t.decl:1"},
        {{{"t.decl", "package { [Index(3)] class A {}\n class B extends A {} }"}},
            "t.decl:2: 'A' must be declared before 'B', which extends it"},
        {{{"t.decl", "[Index(1)] script s { }"}}, "t.decl:1: script 's' has the index 1, but the block has 1 scripts"},
        {{{"t.decl", "[Index(0)] script s { }\n[Index(0)] script r { }"}}, "t.decl:2: script 'r' has the index 0 of script 's'"},
        {{{"t.decl", "[Index(0)] script s { }\n[Index(1)] script s { }"}}, "t.decl:2: script 's' already has the index 0"},
        {{{"t.decl", "[M] script s { }"}}, "t.decl:1: a script takes no metadata but [Index(n)]"},
        {{{"t.decl", "script s { }"}, {"s.decl", "package { }"}}, "s.decl:1: script 's' is already defined at t.decl:1"},
        {{{"t.decl", "package { class A {\n [M] closure function f(); } }"}}, "t.decl:2: a closure function has no trait to carry metadata"},
        {{{"t.decl", "package { closure function f(); }"}}, "t.decl:1: 'closure' makes a plain function of a class body, with no other modifier"},
        {{{"t.decl", "package { class A { static closure function f(); } }"}},
            "t.decl:1: 'closure' makes a plain function of a class body, with no other modifier"},
        {{{"t.decl", "package { class A { closure function get f(); } }"}},
            "t.decl:1: 'closure' makes a plain function of a class body, with no other modifier"},
    };
    for (const auto& [files, message] : cases)
        EXPECT_EQ(errorOf(files), message);
}

}
}
