#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "TraitsFixture.h"
#include "vm/abc/TypeDescriber.h"
#include "vm/core/Toplevel.h"

namespace razuvez {
namespace {

using Member = TypeDescriber::Member;
using Key = TypeDescriber::Key;

constexpr uint32_t kAllMembers =
    TypeDescriber::kIncludeVariables | TypeDescriber::kIncludeAccessors | TypeDescriber::kIncludeMethods;
constexpr int32_t kAnyApiVersion = 1 << 20;

class TypeDescriberTest : public TraitsFixture {
protected:
    std::vector<Member> membersOf(std::string_view className, uint32_t flags)
    {
        return describer().members(resolved(className), flags, kAnyApiVersion);
    }

    static const Member* find(const std::vector<Member>& members, std::string_view memberName)
    {
        for (const Member& m : members) {
            if (text(m.name) == memberName)
                return &m;
        }
        return nullptr;
    }

    static std::vector<std::string> names(const std::vector<Member>& members)
    {
        std::vector<std::string> all;
        for (const Member& m : members)
            all.push_back(text(m.name));
        std::sort(all.begin(), all.end());
        return all;
    }

    TypeDescriber& describer()
    {
        if (!held)
            held.emplace(toplevel);
        return *held;
    }

    std::optional<TypeDescriber> held;
};

TEST_F(TypeDescriberTest, KeysAreTheTableTextsInterned)
{
    loadBlock();
    const std::pair<Key, const char*> cases[] = {
        {Key::Access, "access"}, {Key::Any, "*"},           {Key::Empty, ""},
        {Key::KeyName, "key"},   {Key::Native, "native"},   {Key::Writeonly, "writeonly"},
        {Key::Api, "API"},       {Key::DeclaredBy, "declaredBy"},
    };
    for (const auto& [k, expected] : cases) {
        SCOPED_TRACE(expected);
        String* made = describer().key(k);
        EXPECT_EQ(text(made), expected);
        EXPECT_EQ(made, intern(expected)) << "interned";
        EXPECT_EQ(describer().key(k), made) << "made once";
    }
}

TEST_F(TypeDescriberTest, AccessorsTellTheirAccessAndTypeFromTheGetterOrElseTheSetter)
{
    addBuiltinTypeClasses();
    addClass("A", "Object",
             {Trait::getter(name("readOnly"), method({}, name("int"))),
              Trait::setter(name("writeOnly"), method({abcasm::Parameter{name("String"), {}, {}}})),
              Trait::getter(name("both"), method({}, name("Boolean"))),
              Trait::setter(name("both"), method({abcasm::Parameter{name("String"), {}, {}}}))},
             0);
    loadBlock();
    applyBuiltinTypes();
    const std::vector<Member> members = membersOf("A", TypeDescriber::kIncludeAccessors);
    struct Case {
        const char* name;
        Key access;
        const char* type;
    };
    const Case cases[] = {
        {"readOnly", Key::Readonly, "int"},
        {"writeOnly", Key::Writeonly, "String"},
        {"both", Key::Readwrite, "Boolean"},
    };
    ASSERT_EQ(members.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Member* m = find(members, c.name);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->section, Key::Accessors);
        EXPECT_EQ(m->access, c.access);
        EXPECT_EQ(text(m->type), c.type);
        EXPECT_EQ(text(m->declaredBy), "A");
        EXPECT_EQ(m->uri, nullptr);
    }
}

TEST_F(TypeDescriberTest, MembersAreSortedIntoTheirSectionsByTheFlags)
{
    addBuiltinTypeClasses();
    addClass("A", "Object",
             {Trait::slot(name("v"), name("int")), Trait::constant(name("c"), name("String")),
              Trait::method(name("f"), method({abcasm::Parameter{name("int"), {}, {}},
                                               abcasm::Parameter{0, "", abcasm::ConstantValue{}}},
                                              name("String"))),
              Trait::getter(name("g"), method({}, name("int")))},
             0);
    loadBlock();
    applyBuiltinTypes();
    const std::pair<uint32_t, std::vector<std::string>> cases[] = {
        {TypeDescriber::kIncludeVariables, {"c", "v"}},
        {TypeDescriber::kIncludeMethods, {"f"}},
        {TypeDescriber::kIncludeAccessors, {"g"}},
        {kAllMembers, {"c", "f", "g", "v"}},
        {TypeDescriber::kIncludeBases, {}},
    };
    for (const auto& [flags, expected] : cases) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(names(membersOf("A", flags)), expected);
    }
    const std::vector<Member> all = membersOf("A", kAllMembers);
    EXPECT_EQ(find(all, "v")->access, Key::Readwrite);
    EXPECT_EQ(find(all, "c")->access, Key::Readonly);
    EXPECT_EQ(text(find(all, "c")->type), "String");
    const Member* f = find(all, "f");
    EXPECT_EQ(text(f->type), "String") << "the return type";
    ASSERT_EQ(f->parameters.size(), 2u);
    EXPECT_EQ(text(f->parameters[0].type), "int");
    EXPECT_FALSE(f->parameters[0].optional);
    EXPECT_EQ(text(f->parameters[1].type), "*");
    EXPECT_TRUE(f->parameters[1].optional);
}

TEST_F(TypeDescriberTest, HidingFlagsAndNamespaceKindsDecideWhatIsListed)
{
    const uint32_t privateNs = abc.ns(abcasm::NamespaceKind::Private, "");
    const uint32_t protectedNs = abc.ns(abcasm::NamespaceKind::Protected, "A");
    const uint32_t internalNs = abc.ns(abcasm::NamespaceKind::PackageInternal, "");
    const uint32_t uriNs = abc.ns(abcasm::NamespaceKind::Namespace, "http://example.org/ns");
    addClass("Base", "", {Trait::method(name("rootMethod"), method())}, 0);
    addClass("A", "Base",
             {Trait::method(name("own"), method()), Trait::method(abc.qname(privateNs, "secret"), method()),
              Trait::method(abc.qname(protectedNs, "family"), method()),
              Trait::slot(abc.qname(internalNs, "inside"), 0), Trait::method(abc.qname(uriNs, "qualified"), method())},
             0);
    loadBlock();
    const std::pair<uint32_t, std::vector<std::string>> cases[] = {
        {kAllMembers, {"own", "qualified", "rootMethod"}},
        {kAllMembers | TypeDescriber::kHideObject, {"own", "qualified"}},
        {kAllMembers | TypeDescriber::kHideNsUriMethods, {"own", "rootMethod"}},
    };
    for (const auto& [flags, expected] : cases) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(names(membersOf("A", flags)), expected);
    }
    EXPECT_EQ(text(find(membersOf("A", kAllMembers), "qualified")->uri), "http://example.org/ns");
}

TEST_F(TypeDescriberTest, NearerDeclarationReplacesTheBaseOne)
{
    addClass("A", "Object", {Trait::method(name("f"), method())}, 0);
    addClass("B", "A", {Trait::method(name("f"), method()).withAttributes(abcasm::TraitAttr::Override)}, 0);
    loadBlock();
    const std::vector<Member> members = membersOf("B", TypeDescriber::kIncludeMethods);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(text(members[0].declaredBy), "B");
}

TEST_F(TypeDescriberTest, NativePoolsHideTheirBuildMetadata)
{
    const uint32_t native = abc.addMetadata("native", {{"cls", "AClass"}});
    const uint32_t version = abc.addMetadata("Version", {});
    const uint32_t api = abc.addMetadata("API", {{"", "670"}});
    const uint32_t shown = abc.addMetadata("Event", {{"name", "change"}, {"type", "Event"}});
    addClass("A", "Object",
             {Trait::method(name("f"), method()).withMetadata({native, version, api, shown})}, 0);
    loadBlock();
    for (bool isNative : {false, true}) {
        SCOPED_TRACE(isNative);
        pool->setNative(isNative);
        const std::vector<Member> members =
            membersOf("A", TypeDescriber::kIncludeMethods | TypeDescriber::kIncludeMetadata);
        ASSERT_EQ(members.size(), 1u);
        std::vector<std::string> entryNames;
        for (const auto& entry : members[0].metadata)
            entryNames.push_back(text(entry.name));
        const std::vector<std::string> expected =
            isNative ? std::vector<std::string>{"Event"} : std::vector<std::string>{"native", "Version", "API", "Event"};
        EXPECT_EQ(entryNames, expected);
        const auto& event = members[0].metadata.back();
        ASSERT_EQ(event.values.size(), 2u);
        EXPECT_EQ(text(event.values[1].first), "type");
        EXPECT_EQ(text(event.values[1].second), "Event");
    }
    EXPECT_TRUE(membersOf("A", TypeDescriber::kIncludeMethods)[0].metadata.empty()) << "without the metadata flag";
}

TEST_F(TypeDescriberTest, ClassMetadataComesFromItsScriptTraitAndHidesNativeOnesInNativePools)
{
    const uint32_t native = abc.addMetadata("native", {{"cls", "AClass"}});
    const uint32_t shown = abc.addMetadata("Bindable", {});
    const uint32_t classIndex = addClass("A", "Object", {}, 0);
    abc.addScript(method(), {Trait::classSlot(name("A"), classIndex).withMetadata({native, shown})});
    loadBlock();
    for (bool isNative : {false, true}) {
        SCOPED_TRACE(isNative);
        pool->setNative(isNative);
        std::vector<std::string> entryNames;
        for (const auto& entry : describer().classMetadata(resolved("A")))
            entryNames.push_back(text(entry.name));
        const std::vector<std::string> expected =
            isNative ? std::vector<std::string>{"Bindable"} : std::vector<std::string>{"native", "Bindable"};
        EXPECT_EQ(entryNames, expected);
    }
}

TEST_F(TypeDescriberTest, ConstructorParametersComeFromTheInitialiser)
{
    addBuiltinTypeClasses();
    addClass("NoArgs", "Object", {}, 0);
    abcasm::InstanceInfo instance;
    instance.name = name("WithArgs");
    instance.superName = name("Object");
    instance.iinit = method({abcasm::Parameter{name("int"), {}, {}}, abcasm::Parameter{0, "", abcasm::ConstantValue{}}});
    abcasm::ClassInfo classInfo;
    classInfo.cinit = method();
    abc.addClass(std::move(instance), std::move(classInfo));
    loadBlock();
    applyBuiltinTypes();
    EXPECT_TRUE(describer().constructorParameters(resolved("NoArgs")).empty());
    const auto params = describer().constructorParameters(resolved("WithArgs"));
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(text(params[0].type), "int");
    EXPECT_FALSE(params[0].optional);
    EXPECT_TRUE(params[1].optional);
}

TEST_F(TypeDescriberTest, BasesNearestFirstAndInterfacesOfTheSecondaryList)
{
    addInterface("I", {});
    addClass("A", "Object", {}, 0);
    addClass("B", "A", {}, 0, {name("I")});
    loadBlock();
    Traits* b = resolved("B");
    std::vector<std::string> bases;
    for (String* s : describer().baseNames(b))
        bases.push_back(text(s));
    EXPECT_EQ(bases, (std::vector<std::string>{"A", "Object"}));
    std::vector<std::string> interfaces;
    for (String* s : describer().interfaceNames(b))
        interfaces.push_back(text(s));
    EXPECT_EQ(interfaces, std::vector<std::string>{"I"});
    EXPECT_EQ(text(describer().typeName(nullptr)), "*");
}

} // namespace
} // namespace razuvez
