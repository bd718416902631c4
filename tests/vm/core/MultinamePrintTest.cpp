/*
 * Checks how multinames, namespaces, namespace sets and qualified names are written as text. Each
 * test runs a lambda through the fixture's written helper, which hands it a TextWriter and returns
 * what was written, and compares that with a literal. The first table covers Multiname::print in
 * its modes; the last covers the two VmCore functions, which put the attribute sign in another
 * place and can leave a namespace out.
 */
#include <gtest/gtest.h>

#include <functional>

#include "NamingFixture.h"
#include "vm/core/Multiname.h"

namespace razuvez {
namespace {

class MultinamePrintTest : public NamingFixture {
protected:
    // Works on a copy and adds to the flags already there, so what the constructor set, such as
    // the qualification of a single namespace, is kept.
    static Multiname with(Multiname m, uint32_t flags)
    {
        m.setFlags(m.flags() | flags);
        return m;
    }
};

struct PrintCase {
    const char* what;
    Multiname m;
    Multiname::PrintMode mode;
    const char* expected;
};

TEST_F(MultinamePrintTest, WritesEachFormOfMultiname)
{
    constexpr uint32_t kAttr = Multiname::kAttribute;
    // The qualified flag is spelled out so that these cases do not depend on which flags the
    // constructor sets for a null namespace.
    constexpr uint32_t kRtns = Multiname::kRuntimeNamespace | Multiname::kQualified;
    String* x = name("x");
    Namespace* a = ns("a");
    Namespace* pub = core->publicNamespace();
    // A default multiname stands for any name in any namespace; giving it a name leaves the
    // namespace open, hence *::x.
    Multiname anyNamespace;
    anyNamespace.setName(x);
    Multiname unqualifiedSingle;
    unqualifiedSingle.setName(x);
    // setNamespace does not mark the name as qualified, unlike the constructor that takes a
    // namespace. The result is printed like a set with one member, {a}::x, and not as a::x.
    unqualifiedSingle.setNamespace(a);
    // A value outside the named modes; for a set it has to write nothing at all.
    const auto mode = static_cast<Multiname::PrintMode>(3);

    // The attribute sign leads when the namespace is open, a run-time one or a set, but follows a
    // single one: @{public,a}::x against a::@x. A null name prints as * unless the run-time flag
    // makes it []. Short mode drops a set together with the sign, yet keeps both for a run-time
    // namespace. The casts of nullptr pick the constructor for a single namespace over the one for
    // a set.
    const PrintCase cases[] = {
        {"any namespace", anyNamespace, Multiname::kPrintFull, "*::x"},
        {"any namespace, attribute", with(anyNamespace, kAttr), Multiname::kPrintFull, "@*::x"},
        {"any name and namespace", Multiname(), Multiname::kPrintFull, "*::*"},
        {"run-time namespace", with(Multiname(static_cast<Namespace*>(nullptr), x), kRtns), Multiname::kPrintFull,
         "[]::x"},
        {"run-time namespace, attribute", with(Multiname(static_cast<Namespace*>(nullptr), x), kRtns | kAttr),
         Multiname::kPrintShort, "@[]::x"},
        {"run-time name and namespace",
         with(Multiname(static_cast<Namespace*>(nullptr), nullptr), kRtns | Multiname::kRuntimeName),
         Multiname::kPrintFull, "[]::[]"},
        {"public", Multiname(pub, x), Multiname::kPrintFull, "x"},
        {"public, attribute", with(Multiname(pub, x), kAttr), Multiname::kPrintFull, "@x"},
        {"qualified", Multiname(a, x), Multiname::kPrintShort, "a::x"},
        {"qualified, attribute", with(Multiname(a, x), kAttr), Multiname::kPrintFull, "a::@x"},
        {"qualified, any name", Multiname(a, nullptr), Multiname::kPrintFull, "a::*"},
        {"set, attribute", with(Multiname(set({pub, a}), x), kAttr), Multiname::kPrintFull, "@{public,a}::x"},
        {"set, any name", Multiname(set({a}), nullptr), Multiname::kPrintFull, "{a}::*"},
        {"empty set", Multiname(set({}), x), Multiname::kPrintFull, "{}::x"},
        {"set, short", with(Multiname(set({pub, a}), x), kAttr), Multiname::kPrintShort, "x"},
        {"set, namespaces only", Multiname(set({pub, a}), x), Multiname::kPrintNamespacesOnly, "public,a"},
        {"set, unknown mode", Multiname(set({pub, a}), x), mode, ""},
        {"single namespace without qualification", unqualifiedSingle, Multiname::kPrintFull, "{a}::x"},
    };
    for (const PrintCase& c : cases)
        EXPECT_EQ(written([&](TextWriter& w) { c.m.print(w, c.mode); }), c.expected) << c.what;
}

TEST_F(MultinamePrintTest, WritesNamespaceSetsInBraces)
{
    // The public namespace has no text of its own in front of a name, but inside the braces it
    // must be spelled out, or the list would begin with an empty member.
    EXPECT_EQ(written([&](TextWriter& w) { set({core->publicNamespace(), ns("a"), ns("b")})->print(w); }),
              "{public,a,b}");
    EXPECT_EQ(written([&](TextWriter& w) { set({})->print(w); }), "{}");
}

TEST_F(MultinamePrintTest, WriterPrintsNamesAndNullsInItsOwnForms)
{
    Namespace* a = ns("a");
    // The writer accepts null and writes the word null, so its callers need no check of their own;
    // the same goes for sets below.
    EXPECT_EQ(written([&](TextWriter& w) { w.writeNamespace(a).writeChar(' ').writeNamespace(nullptr); }), "a null");
    EXPECT_EQ(written([&](TextWriter& w) { w.writeNamespaceSet(set({a})).writeNamespaceSet(nullptr); }), "{a}null");
    EXPECT_EQ(written([&](TextWriter& w) { w.writeMultiname(Multiname(set({a}), name("x"))); }), "{a}::x");
}

struct QualifiedCase {
    const char* what;
    // The lambdas refer to locals of the test by reference, so they may be called just while that
    // test runs.
    std::function<void(TextWriter&)> write;
    const char* expected;
};

TEST_F(MultinamePrintTest, WritesQualifiedNamesOfTraitsAndMembers)
{
    String* x = name("x");
    Namespace* pub = core->publicNamespace();
    Namespace* a = ns("a");
    Namespace* protectedA = ns("a", Namespace::kProtected);
    // The first flag marks an attribute, and here the sign comes before the namespace, @a::x,
    // where Multiname::print gives a::@x; a public name drops the sign altogether. The second flag
    // hides namespaces that are not of the public kind, so protected a gives x while package a
    // stays. The traits function does this hiding without being asked. A missing name is written
    // as (null).
    const QualifiedCase cases[] = {
        {"public", [&](TextWriter& w) { VmCore::writeQualifiedName(w, pub, x, true, false); }, "x"},
        {"qualified", [&](TextWriter& w) { VmCore::writeQualifiedName(w, a, x, false, false); }, "a::x"},
        {"attribute", [&](TextWriter& w) { VmCore::writeQualifiedName(w, a, x, true, false); }, "@a::x"},
        {"hidden non-public kind",
         [&](TextWriter& w) { VmCore::writeQualifiedName(w, protectedA, x, true, true); }, "x"},
        {"hidden public kind", [&](TextWriter& w) { VmCore::writeQualifiedName(w, a, x, false, true); }, "a::x"},
        {"missing name", [&](TextWriter& w) { VmCore::writeQualifiedName(w, a, nullptr, false, false); },
         "a::(null)"},
        {"traits, public", [&](TextWriter& w) { VmCore::writeTraitsQualifiedName(w, pub, x); }, "x"},
        {"traits, package", [&](TextWriter& w) { VmCore::writeTraitsQualifiedName(w, a, x); }, "a::x"},
        {"traits, protected", [&](TextWriter& w) { VmCore::writeTraitsQualifiedName(w, protectedA, x); }, "x"},
    };
    for (const QualifiedCase& c : cases)
        EXPECT_EQ(written(c.write), c.expected) << c.what;
}

} // namespace
} // namespace razuvez
