/*
 * Exercises property access through Multiname: reads, writes, queries, deletes and calls, on a
 * dynamic object and on a sealed one. Before each test the dynamic object holds the single
 * property a = 1, and most names are built around that same a, so the namespace or the attribute
 * flag decides the outcome and not the text. Failures are compared as whole texts, which carry the
 * error class, the id and the arguments.
 */
#include <gtest/gtest.h>

#include "VmObjectFixture.h"
#include "vm/core/Multiname.h"

namespace razuvez {
namespace {

// Access by multiname: only plain public names reach the dynamic properties.
class VmObjectNameTest : public VmObjectFixture {
protected:
    void SetUp() override
    {
        VmObjectFixture::SetUp();
        addClass("Sealed", "", {});
        addClass("Fn", "", {});
        loadClasses();
        dyn = make("Object");
        dyn->setByAtom(interned("a"), intAtom(1));
    }

    Namespace* ns(const char* uri, Namespace::Kind kind = Namespace::kPublic)
    {
        return core->internNamespace(core->newNamespace(intern(uri), kind, 0));
    }

    NamespaceSet* set(std::initializer_list<Namespace*> members)
    {
        // The set is created at its final size and then filled by index, so each place gets a
        // namespace.
        NamespaceSet* s = core->newNamespaceSet(int32_t(members.size()));
        int32_t i = 0;
        for (Namespace* member : members)
            s->setAt(i++, member);
        return s;
    }

    Multiname publicName(const char* name) { return Multiname(core->publicNamespace(), intern(name)); }

    VmObject* dyn = nullptr;
};

TEST_F(VmObjectNameTest, PlainPublicNamesReadAndWriteDynamicProperties)
{
    const Multiname single = publicName("a");
    // The public namespace does not have to come first: pkg stands before it in the set, and the
    // name still finds a = 1.
    const Multiname inSet(set({ns("pkg"), core->publicNamespace()}), intern("a"));
    EXPECT_EQ(dyn->getByName(&single), intAtom(1));
    EXPECT_EQ(dyn->getByName(&inSet), intAtom(1));
    EXPECT_TRUE(dyn->hasByName(&inSet));

    const Multiname b = publicName("b");
    dyn->setByName(&b, intAtom(2));
    EXPECT_EQ(dyn->getByAtom(interned("b")), intAtom(2));
    EXPECT_TRUE(dyn->deleteByName(&b));
    EXPECT_FALSE(dyn->hasByName(&b));
}

TEST_F(VmObjectNameTest, OtherNamesAreNotFoundAndCannotBeCreated)
{
    Multiname attribute = publicName("a");
    attribute.setAttribute(true);
    const Multiname qualified(ns("pkg"), intern("a"));
    const Multiname privateName(core->newNamespace(intern("p"), Namespace::kPrivate, 0), intern("a"));
    // Neither member is the public namespace, so the name misses like the qualified one. The read
    // error differs, though: 1081 with a bare a, where a single namespace gives 1069 with pkg::a.
    const Multiname inSet(set({ns("pkg"), ns("other")}), intern("a"));

    struct Case {
        const char* what;
        const Multiname* name;
        const char* readError;
        const char* writeError;
    };
    const Case cases[] = {
        {"attribute", &attribute,
         "ReferenceError: Error #1069: Property @a not found on Object and there is no default value.",
         "ReferenceError: Error #1056: Cannot create property @a on Object."},
        {"qualified", &qualified,
         "ReferenceError: Error #1069: Property pkg::a not found on Object and there is no default value.",
         "ReferenceError: Error #1056: Cannot create property pkg::a on Object."},
        {"private", &privateName,
         "ReferenceError: Error #1069: Property p::a not found on Object and there is no default value.",
         "ReferenceError: Error #1056: Cannot create property p::a on Object."},
        {"set", &inSet,
         "ReferenceError: Error #1081: Property a not found on Object and there is no default value.",
         "ReferenceError: Error #1056: Cannot create property a on Object."},
    };
    for (const Case& c : cases) {
        // Only reading and writing raise; hasByName() and deleteByName() answer false for the same
        // names.
        EXPECT_EQ(raised([&] { dyn->getByName(c.name); }), c.readError) << c.what;
        EXPECT_EQ(raised([&] { dyn->setByName(c.name, intAtom(3)); }), c.writeError) << c.what;
        EXPECT_FALSE(dyn->hasByName(c.name)) << c.what;
        EXPECT_FALSE(dyn->deleteByName(c.name)) << c.what;
    }
    // The public a still holds 1, so neither the refused writes of 3 nor the deletes reached it by
    // way of the shared text.
    EXPECT_EQ(dyn->getByAtom(interned("a")), intAtom(1));
}

TEST_F(VmObjectNameTest, SealedObjectsTakeNoNewNames)
{
    // With dyn as the delegate, a can be read through the sealed object. It is still not a
    // property of that object, so the write is refused and the query and the delete answer false.
    VmObject* sealed = make("Sealed", dyn);
    const Multiname a = publicName("a");
    EXPECT_EQ(sealed->getByName(&a), intAtom(1));
    EXPECT_EQ(raised([&] { sealed->setByName(&a, intAtom(3)); }),
              "ReferenceError: Error #1056: Cannot create property a on Sealed.");
    EXPECT_FALSE(sealed->hasByName(&a));
    EXPECT_FALSE(sealed->deleteByName(&a));
}

TEST_F(VmObjectNameTest, CallByNameCallsTheValueWithThisObjectAsReceiver)
{
    FixedAnswer* method = new (gc) FixedAnswer(tableOf("Fn"), intAtom(7));
    dyn->setByAtom(interned("f"), method->toAtom());
    const Multiname f = publicName("f");
    // The first atom is the receiver's place and is not counted, so an argument count of 2 goes
    // with three atoms. The null put here is not what the callee sees: it finds dyn in argv[0].
    Atom argv[3] = {nullObjectAtom, intAtom(1), intAtom(2)};
    EXPECT_EQ(dyn->callByName(&f, 2, argv), intAtom(7));
    EXPECT_EQ(method->receiver, dyn->toAtom());
    EXPECT_EQ(method->argumentCount, 2);

    // The name is found, but its value is the integer 1, so the failure is a TypeError about
    // calling and not a ReferenceError about a missing property.
    const Multiname a = publicName("a");
    EXPECT_EQ(raised([&] { dyn->callByName(&a, 0, argv); }), "TypeError: Error #1006: a is not a function.");
}

} // namespace
} // namespace razuvez
