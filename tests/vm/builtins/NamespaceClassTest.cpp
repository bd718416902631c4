/*
 * Makes Namespace values through the class object's construct and call and reads back their uri
 * and prefix. The fixture creates the class object by hand, and the construct and prefixOf helpers
 * convert between C++ lists, atoms and text so that the cases can be written as a table.
 * Construction always yields a new value, while a call hands back a namespace it is given.
 */
#include <gtest/gtest.h>

#include "vm/builtins/ClassObjectFixture.h"
#include "vm/builtins/NamespaceClass.h"
#include "vm/core/Namespace.h"
#include "vm/core/VmCore.h"

namespace razuvez {
namespace {

class NamespaceClassTest : public ClassObjectFixture {
protected:
    void SetUp() override
    {
        ClassObjectFixture::SetUp();
        DispatchTable* classes = classTableOf("Other");
        // Allocates the C++ object plus whatever the traits need beyond it. Without the extra
        // size, slots declared by the traits would lie past the end of the allocation.
        namespaceClass = static_cast<NamespaceClass*>(
            hold(new (gc, classes->traits()->totalSize() - sizeof(NamespaceClass)) NamespaceClass(classes)));
    }

    Atom construct(std::initializer_list<Atom> args)
    {
        // Slot 0 is left for the receiver and arguments start at 1, so the array has room for at
        // most two of them. For {p, u} argc ends at 2.
        Atom argv[3] = {0, 0, 0};
        int32_t argc = 0;
        for (Atom a : args)
            argv[++argc] = a;
        return namespaceClass->construct(argc, argv);
    }

    // The prefix as text: "undefined" for none.
    std::string prefixOf(Atom ns)
    {
        // No prefix and the empty prefix are different answers, "undefined" and "", and the cases
        // below depend on telling them apart.
        const Atom prefix = NamespaceClass::getPrefix(atomNamespace(ns), env);
        return prefix == undefinedAtom ? "undefined" : text(atomString(prefix));
    }

    NamespaceClass* namespaceClass = nullptr;
};

TEST_F(NamespaceClassTest, TheClassObjectIsRegisteredWithAPrototype)
{
    // SetUp does no more than construct the object, so both lookups succeed only because
    // construction registers it.
    EXPECT_EQ(ClassClosure::builtinClass(toplevel, ClassClosure::kNamespaceClassId), namespaceClass);
    EXPECT_EQ(toplevel->coreClass(Toplevel::CoreClass::Namespace), namespaceClass);
    ASSERT_NE(namespaceClass->prototype(), nullptr);
    EXPECT_EQ(namespaceClass->prototype()->delegate(), objectClass->prototype());
}

TEST_F(NamespaceClassTest, ConstructionFromAUriOrAPrefixAndAUri)
{
    // A single argument is the uri, and with two the prefix comes first. A lone uri leaves the
    // prefix undefined unless the uri is empty, which gives the empty prefix. A prefix that is not
    // an XML name, such as "1p", is dropped without an error.
    const struct {
        const char* what;
        std::initializer_list<Atom> args;
        const char* uri;
        const char* prefix;
    } cases[] = {
        {"nothing", {}, "", ""},
        {"a uri", {stringAtom("u")}, "u", "undefined"},
        {"the empty uri", {stringAtom("")}, "", ""},
        {"a prefix and a uri", {stringAtom("p"), stringAtom("u")}, "u", "p"},
        {"the empty prefix and a uri", {stringAtom(""), stringAtom("u")}, "u", ""},
        {"no prefix and a uri", {undefinedAtom, stringAtom("u")}, "u", "undefined"},
        {"a prefix that is no XML name", {stringAtom("1p"), stringAtom("u")}, "u", "undefined"},
        {"the empty prefix and the empty uri", {stringAtom(""), stringAtom("")}, "", ""},
    };
    for (const auto& c : cases) {
        const Atom made = construct(c.args);
        // Stops the test here if the result is something else, since atomNamespace below expects a
        // namespace atom.
        ASSERT_TRUE(isNamespaceAtom(made)) << c.what;
        EXPECT_EQ(text(NamespaceClass::getUri(atomNamespace(made), env)), c.uri) << c.what;
        EXPECT_EQ(prefixOf(made), c.prefix) << c.what;
    }
}

TEST_F(NamespaceClassTest, APrefixForNoNamespaceIsRefused)
{
    attachDebugger();
    // The empty uri means no namespace, and only the empty prefix may go with it. A named prefix
    // raises error 1098, whose message names it.
    EXPECT_EQ(errorOf([&] { construct({stringAtom("p"), stringAtom("")}); }), 1098);
    EXPECT_NE(IdErrorClass::lastMessage().find("p"), std::string::npos) << IdErrorClass::lastMessage();
}

TEST_F(NamespaceClassTest, CallAnswersANamespaceItIsGivenAndMakesOneOtherwise)
{
    const Atom ns = construct({stringAtom("p"), stringAtom("u")});
    Atom argv[2] = {0, ns};
    EXPECT_EQ(namespaceClass->call(1, argv), ns);
    // Given the same argument, construct makes a distinct value that carries over both uri and
    // prefix.
    const Atom copy = namespaceClass->construct(1, argv);
    EXPECT_NE(copy, ns);
    EXPECT_EQ(text(atomNamespace(copy)->uri()), "u");
    EXPECT_EQ(prefixOf(copy), "p");
    argv[1] = stringAtom("v");
    EXPECT_EQ(text(atomNamespace(namespaceClass->call(1, argv))->uri()), "v");
}

} // namespace
} // namespace razuvez
