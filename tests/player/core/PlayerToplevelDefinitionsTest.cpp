// Definitions found by their qualified names, vector types included.

#include <optional>
#include <string>

#include "api/ApiIndices.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
#include "tests/api/MessageTexts.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/ClassAliasRegistry.h"
#include "vm/core/Multiname.h"
#include "vm/core/Namespace.h"

namespace coreplayer {
namespace {

class PlayerToplevelDefinitionsTest : public PlayerVmCoreFixture {
protected:
    razuvez::String* string(const char* text) { return core->newStringFromUtf8CString(text); }
    std::string text(razuvez::Atom value) { return razuvez::StringUtf8View(core->convertToString(value)).c_str(); }
    // Makes a code context around the given domain. The domain may be null, which the tests use
    // for a lookup that has nowhere to search.
    PlayerCodeContext* contextIn(razuvez::DomainEnv* domainEnv)
    {
        return PlayerCodeContext::create(gc, domainEnv, 29, PlayerCompatibilityFlags::create(gc, 29), nullptr);
    }
    // What the lookup answers as text, or the error it raised.
    std::string lookup(PlayerCodeContext* context, razuvez::String* name)
    {
        razuvez::Atom found = razuvez::undefinedAtom;
        const RaisedError error = raised([&] { found = toplevel->getDefinition(context, name); });
        return error.raised ? error.text : text(found);
    }

    void SetUp() override
    {
        PlayerVmCoreFixture::SetUp();
        // Installed after the base SetUp because it needs the core, and removed before the base
        // TearDown for the same reason.
        texts.emplace(core);
    }
    void TearDown() override
    {
        texts.reset();
        PlayerVmCoreFixture::TearDown();
    }

    std::optional<api::MessageTexts> texts;
};

// A "::" takes precedence over any dot, even a later one: "a::b.C" splits into "a" and "b.C". Only
// without a "::" does the last dot split the name, and without either the uri is empty. A name
// that ends in its separator gets an empty local part and is not refused here.
TEST_F(PlayerToplevelDefinitionsTest, QualifiedNamesSplitAtTheLastSeparator)
{
    struct Case {
        const char* name;
        const char* uri;
        const char* local;
    };
    const Case cases[] = {
        {"a.b::C", "a.b", "C"}, {"a.b.C", "a.b", "C"}, {"C", "", "C"}, {"a::b.C", "a", "b.C"}, {"a.b::", "a.b", ""},
    };
    for (const Case& c : cases) {
        const razuvez::Multiname name = toplevel->parseQualifiedName(string(c.name));
        EXPECT_EQ(text(name.singleNamespace()->uri()->toAtom()), c.uri) << c.name;
        EXPECT_EQ(text(name.name()->toAtom()), c.local) << c.name;
        EXPECT_EQ(name.singleNamespace()->kind(), razuvez::Namespace::kPublic) << c.name;
        // Interning the name again has to give back the same string, which shows that the parser
        // had already interned it.
        EXPECT_EQ(name.name(), core->internStringObject(name.name())) << "interned: " << c.name;
    }
}

// A dot and a "::" name the same class, both at the top and inside a type parameter, and the
// answer is printed with "::". Vector is found without its package __AS3__.vec, a convenience that
// Point does not get.
TEST_F(PlayerToplevelDefinitionsTest, NamesResolveInTheContextsDomain)
{
    PlayerCodeContext* context = contextIn(core->apiDomainEnv());
    struct Case {
        const char* name;
        const char* expected;
    };
    // Vector types nest, so the inner name is resolved by the same rules before the outer type is
    // built. If the parameter is unknown, the error names the parameter and not the whole vector.
    // "Point<int>" lacks the dot before the bracket and is looked up as one plain name.
    const Case cases[] = {
        {"zephyl.geom::Point", "[class Point]"},
        {"zephyl.geom.Point", "[class Point]"},
        {"int", "[class int]"},
        {"Vector.<String>", "[class Vector.<String>]"},
        {"Vector.<zephyl.geom.Rectangle>", "[class Vector.<zephyl.geom::Rectangle>]"},
        {"Vector.<Vector.<int>>", "[class Vector.<__AS3__.vec::Vector.<int>>]"},
        {"__AS3__.vec::Vector.<int>", "[class Vector.<int>]"},
        {"__AS3__.vec.Vector.<zephyl.geom::Point>", "[class Vector.<zephyl.geom::Point>]"},
        {"__AS3__.vec::Vector", "[class Vector]"},
        {"zephyl.utils.ByteArray", "[class ByteArray]"},
        {"zephyl.geom.Nowhere", "ReferenceError: Error #1065: Variable zephyl.geom::Nowhere is not defined."},
        {"Point", "ReferenceError: Error #1065: Variable Point is not defined."},
        {"Point<int>", "ReferenceError: Error #1065: Variable Point<int> is not defined."},
        {"Vector.<Nowhere>", "ReferenceError: Error #1065: Variable Nowhere is not defined."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lookup(context, string(c.name)), c.expected) << c.name;

    // A null name and a missing domain have errors of their own, 1507 and 2131, distinct from the
    // 1065 for a name the domain does not define.
    EXPECT_EQ(lookup(context, nullptr), "ArgumentError: Error #1507: Argument name cannot be null.");
    EXPECT_EQ(lookup(contextIn(nullptr), string("a.b.C")),
              "ReferenceError: Error #2131: Definition a.b::C cannot be found.");
}

TEST_F(PlayerToplevelDefinitionsTest, ByNameTheCallingCodesDomainAnswers)
{
    // Has to run before the scope below is made: with no calling code there is no domain to
    // search, and the answer is null instead of an error.
    EXPECT_EQ(toplevel->getDefinitionByName(string("int")), razuvez::nullObjectAtom) << "no code context";

    // Makes the context current on the core for the rest of the test.
    CodeContextScope scope(core, contextIn(core->apiDomainEnv()));
    razuvez::ClassClosure* point = nullptr;
    ASSERT_FALSE(raised([&] { point = toplevel->getClassByName(string("zephyl.geom.Point")); }).raised);
    // The same class object as the api's own, not a second one with the same name.
    EXPECT_EQ(point->toAtom(), toplevel->apiClass(api::classes::zephyl_geom_Point)->toAtom());
    // isNaN is defined but is a function, so the lookup succeeds and the class check raises 1014.
    // A name that is not defined at all keeps its 1065, as the next check shows.
    EXPECT_EQ(raised([&] { toplevel->getClassByName(string("isNaN")); }).text,
              "ReferenceError: Error #1014: Class isNaN could not be found.");
    EXPECT_EQ(raised([&] { toplevel->getClassOrThrow(contextIn(core->apiDomainEnv()), string("Nowhere")); }).text,
              "ReferenceError: Error #1065: Variable Nowhere is not defined.");
}

// The failures that getDefinition reports as errors all come back as plain false here: an unknown
// class, an unknown vector parameter, type parameters on an unknown name, a null name and, at the
// end, a null domain.
TEST_F(PlayerToplevelDefinitionsTest, HasDefinitionAnswersWithoutRaising)
{
    struct Case {
        razuvez::String* name;
        bool expected;
    };
    const Case cases[] = {
        {string("zephyl.geom.Rectangle"), true}, {string("Vector.<int>"), true},
        {string("Vector.<Nowhere>"), false},     {string("Nowhere.<int>"), false},
        {string("a.b::C"), false},               {nullptr, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so a call that never assigns it cannot
        // pass.
        bool found = !c.expected;
        const RaisedError error = raised([&] { found = toplevel->hasDefinition(core->apiDomainEnv(), c.name); });
        EXPECT_FALSE(error.raised) << error.text;
        EXPECT_EQ(found, c.expected) << (c.name ? text(c.name->toAtom()) : "null");
    }
    EXPECT_FALSE(toplevel->hasDefinition(nullptr, string("int")));
}

// Aliases are registered and found in the calling code's domain; outside
// script, in the toplevel's own block's, and reading one does not fail.
TEST_F(PlayerToplevelDefinitionsTest, ClassAliasesBelongToTheCallingCodesDomain)
{
    razuvez::VmObject* point = toplevel->apiClass(api::classes::zephyl_geom_Point);
    razuvez::String* alias = string("geom.point");
    {
        // Confined to this block: once the scope goes, the code below runs with no calling code,
        // which is what the fallback checks need.
        CodeContextScope scope(core, contextIn(core->apiDomainEnv()));
        razuvez::DomainEnv* scopeEnv = nullptr;
        ASSERT_FALSE(raised([&] { scopeEnv = toplevel->runningDomainEnv(); }).raised);
        EXPECT_EQ(scopeEnv, core->apiDomainEnv());
        // The domain is passed in explicitly here, while classForAlias finds it on its own, so the
        // alias turns up only if both mean the same domain.
        ASSERT_FALSE(raised([&] { toplevel->classAliases()->registerAlias(alias, point, scopeEnv); }).raised);
        razuvez::VmObject* found = nullptr;
        ASSERT_FALSE(raised([&] { found = toplevel->classForAlias(alias); }).raised);
        EXPECT_EQ(found, point);
    }
    EXPECT_EQ(toplevel->runningDomainEnv(), toplevel->abcEnv()->domainEnv());
    // Checks only that the lookup does not raise; what it finds is left open.
    EXPECT_FALSE(raised([&] { toplevel->classForAlias(alias); }).raised);
}

TEST_F(PlayerToplevelDefinitionsTest, DefinitionNamesQualifyOnlyNamesWithANamespaceUri)
{
    // "int" has an empty namespace uri and so stays bare, while "a.b.C" comes back as "a.b::C"
    // whichever separator it was parsed from.
    const razuvez::Multiname definitions[] = {
        toplevel->parseQualifiedName(string("zephyl.geom::Point")),
        toplevel->parseQualifiedName(string("int")),
        toplevel->parseQualifiedName(string("a.b.C")),
    };
    razuvez::VmObject* names = toplevel->definitionNames(definitions);
    razuvez::Atom stringVector = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] {
        stringVector = toplevel->getDefinition(contextIn(core->apiDomainEnv()), string("Vector.<String>"));
    }).raised);
    // Equal traits show that the result is a real Vector.<String> and not a plain array. The cast
    // holds because the lookup above answered a class.
    EXPECT_EQ(names->traits(), static_cast<razuvez::ClassClosure*>(razuvez::atomObject(stringVector))->instanceTraits());
    // The vector's own string conversion joins the names with commas.
    EXPECT_EQ(text(names->toAtom()), "zephyl.geom::Point,int,a.b::C");
    // No definitions give an empty vector, not null, so callers can use the result without a
    // check.
    EXPECT_EQ(text(toplevel->definitionNames({})->toAtom()), "");
}

} // namespace
} // namespace coreplayer
