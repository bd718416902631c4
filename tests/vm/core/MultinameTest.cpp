/*
 * Checks how a Multiname compares with a qualified name, how it exposes its namespaces and how its
 * flags change. A multiname holds either one namespace or a set, and its flags tell which, so the
 * setters have to keep flags and content in step. The matching test is a table of pairs, and the
 * others call the accessors directly.
 */
#include <gtest/gtest.h>

#include "NamingFixture.h"
#include "vm/core/Multiname.h"

namespace razuvez {
namespace {

class MultinameTest : public NamingFixture {
protected:
    // Takes its argument by value, so a constant such as ax can be passed on and stays a plain
    // name.
    static Multiname attribute(Multiname m)
    {
        m.setAttribute(true);
        return m;
    }
    static Multiname withFlags(Multiname m, uint32_t flags)
    {
        m.setFlags(m.flags() | flags);
        return m;
    }
};

struct MatchCase {
    const char* what;
    Multiname m;
    // May be null, meaning there is no qualified name to compare with; otherwise it points to a
    // local of the test.
    const Multiname* q;
    bool expected;
};

TEST_F(MultinameTest, MatchesQualifiedNamesByNamePointerAndNamespaceUriAndKind)
{
    String* x = name("x");
    Namespace* a = ns("a");
    Namespace* aLater = ns("a", Namespace::kPublic, 5);
    Namespace* b = ns("b");
    Namespace* protectedA = ns("a", Namespace::kProtected);
    const Multiname ax(a, x);
    const Multiname bx(b, x);
    const Multiname ay(a, name("y"));
    const Multiname aLaterX(aLater, x);
    const Multiname attributeAx = attribute(ax);
    // Used as the right-hand side, where just its first member, a, is compared: a set of a matches
    // it and a set of b does not.
    const Multiname overAb(set({a, b}), x);

    // With any name and no qualification the namespaces are not looked at, so a set of b matches
    // a::x and even a null q. A qualified any name does not match null. Otherwise the attribute
    // flags, the name pointer and then a namespace have to agree. Namespaces agree by URI and
    // kind: version 5 of a still matches, protected a does not, and an empty set matches nothing.
    const MatchCase cases[] = {
        {"any name without qualification, no q", Multiname(set({a}), nullptr), nullptr, true},
        {"any name without qualification", Multiname(set({b}), nullptr), &ax, true},
        {"any name of a qualified multiname, no q", Multiname(a, nullptr), nullptr, false},
        {"a name, no q", ax, nullptr, false},
        {"attribute against a plain name", attribute(ax), &ax, false},
        {"attribute against an attribute", attribute(ax), &attributeAx, true},
        {"another name", ax, &ay, false},
        {"named, any namespace", [&] { Multiname m; m.setName(x); return m; }(), &bx, true},
        {"named, any namespace, other name", [&] { Multiname m; m.setName(x); return m; }(), &ay, false},
        {"a member of the set", Multiname(set({a, b}), x), &bx, true},
        {"no member of the set", Multiname(set({a}), x), &bx, false},
        {"an empty set", Multiname(set({}), x), &ax, false},
        {"API versions are not compared", ax, &aLaterX, true},
        {"kinds are", Multiname(protectedA, x), &ax, false},
        {"a run-time name filled in", withFlags(Multiname(a, x), Multiname::kRuntimeName), &ax, true},
        {"q's first member stands for q", Multiname(set({a}), x), &overAb, true},
        {"only q's first member", Multiname(set({b}), x), &overAb, false},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(c.m.matches(c.q), c.expected) << c.what;
}

TEST_F(MultinameTest, NamespaceAtReadsTheSingleNamespaceOrASetMember)
{
    Namespace* a = ns("a");
    Namespace* b = ns("b");
    const Multiname single(a, name("x"));
    EXPECT_EQ(single.namespaceCount(), 1);
    EXPECT_EQ(single.namespaceAt(0), a);
    EXPECT_EQ(single.namespaceSet(), nullptr);

    const Multiname overSet(set({a, b}), name("x"));
    EXPECT_EQ(overSet.namespaceCount(), 2);
    EXPECT_EQ(overSet.namespaceAt(1), b);
    // Each accessor answers null for the form that is not in use, so a set is not mistaken for a
    // single namespace.
    EXPECT_EQ(overSet.singleNamespace(), nullptr);

    Multiname missingSet;
    // A null set is still a set: it has no members and reads as null at index 0, but it must not
    // pass for the any namespace, which would match everything.
    missingSet.setNamespaceSet(nullptr);
    EXPECT_EQ(missingSet.namespaceCount(), 0);
    EXPECT_EQ(missingSet.namespaceAt(0), nullptr);
    EXPECT_FALSE(missingSet.isAnyNamespace());
}

TEST_F(MultinameTest, SwitchingBetweenNamespaceAndSetKeepsTheOtherFlags)
{
    Multiname m(ns("a"), name("x"));
    m.setAttribute(true);
    m.setNamespaceSet(set({ns("b")}));
    // The flags are compared as a whole, so a bit lost or added by the switch would show. The
    // qualified bit comes from the constructor and survives both switches.
    EXPECT_EQ(m.flags(), Multiname::kAttribute | Multiname::kQualified | Multiname::kNamespaceSet);
    m.setNamespace(ns("c"));
    EXPECT_EQ(m.flags(), Multiname::kAttribute | Multiname::kQualified);
    // The type parameter and the flag that announces it are set together.
    m.setTypeParameter(9);
    EXPECT_TRUE(m.isParameterized());
    EXPECT_EQ(m.typeParameter(), 9u);
}

TEST_F(MultinameTest, KnowsWhenItCouldNameAPublicProperty)
{
    EXPECT_TRUE(Multiname(core->publicNamespace(), name("x")).containsAnyPublicNamespace());
    // Namespace a is of the public kind too, but it has a URI; what counts here is the unnamed
    // public namespace, alone or as a member of a set.
    EXPECT_FALSE(Multiname(ns("a"), name("x")).containsAnyPublicNamespace());
    EXPECT_TRUE(Multiname(set({ns("a"), core->publicNamespace()}), name("x")).containsAnyPublicNamespace());
    EXPECT_FALSE(Multiname(set({ns("a")}), name("x")).containsAnyPublicNamespace());
}

} // namespace
} // namespace razuvez
