// ApplicationDomain as the code of movies of chosen sandboxes sees it: fresh
// objects naming domain environments, definitions by name, the domain's
// memory, and refusals across sandboxes.

#include <string>

#include "api/loading/ApplicationDomainObject.h"
#include "tests/api/SandboxCallerFixture.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/DomainEnv.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Reads, constructs and queries application domains while a chosen sandbox is the caller, and
// compares both the answers and the environments behind them. The fixture sets up one remote
// sandbox and the class object. Its helpers run code as that caller and turn the resulting atoms
// into native objects, so a test can look at the script's view and the internal state together.
// Since wrapper objects are made anew, tests recognise a domain by its domainEnv and not by its
// object.
class ApplicationDomainApiTest : public SandboxCallerFixture {
protected:
    void SetUp() override
    {
        // The base comes first, since the sandbox and the class lookup below rely on what it sets
        // up.
        SandboxCallerFixture::SetUp();
        remote = sandbox("http://a.example/a.swf", kSandboxRemote);
        domainClass = apiClassAtom(classes::zephyl_system_ApplicationDomain);
    }

    // Null and values that are no objects give nullptr, but the cast itself is unchecked, so pass
    // only atoms known to hold an ApplicationDomain.
    ApplicationDomainObject* domainOf(Atom value)
    {
        return razuvez::isObjectAtom(value) && !razuvez::isNull(value)
            ? static_cast<ApplicationDomainObject*>(razuvez::atomObject(value))
            : nullptr;
    }

    // currentDomain as the caller's code reads it.
    ApplicationDomainObject* currentDomainOf(SecurityContext* caller)
    {
        // The lambda stores the atom outside itself because the test needs the object, not just
        // the text of the outcome. If the read fails, the atom stays null and the result is
        // nullptr.
        Atom answer = razuvez::nullObjectAtom;
        asCallerIn(caller, [&] { return answer = get(domainClass, "currentDomain"); });
        ApplicationDomainObject* domain = domainOf(answer);
        return domain ? hold(domain) : nullptr;
    }

    razuvez::ByteArrayObject* newBytes(uint32_t length)
    {
        razuvez::VmObject* bytesClass = toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray);
        // The class goes in slot 0 even with no arguments, and the length is set afterwards on the
        // new array.
        Atom argv[1] = {bytesClass->toAtom()};
        auto* bytes = static_cast<razuvez::ByteArrayObject*>(hold(razuvez::atomObject(bytesClass->construct(0, argv))));
        bytes->byteArray().setLength(length);
        return bytes;
    }

    SecurityContext* remote = nullptr;
    Atom domainClass = razuvez::nullObjectAtom;
};

TEST_F(ApplicationDomainApiTest, EachReadMakesANewObjectAndOnlyChildrenHaveAParent)
{
    ApplicationDomainObject* first = currentDomainOf(remote);
    ApplicationDomainObject* second = currentDomainOf(remote);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Two reads give two objects over one environment, so comparing the objects would not tell
    // whether the domains are the same.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->domainEnv(), second->domainEnv());
    EXPECT_EQ(first->securityContext(), remote);
    EXPECT_EQ(first->securityDomainRecord(), remote->effectiveRecord());
    EXPECT_EQ(getAs(remote, first->toAtom(), "parentDomain"), "null");
    EXPECT_EQ(get(domainClass, "MIN_DOMAIN_MEMORY_LENGTH"), razuvez::intAtom(1024));

    const Atom child = constructAs(remote, classes::zephyl_system_ApplicationDomain, {first->toAtom()});
    ApplicationDomainObject* made = domainOf(child);
    ASSERT_NE(made, nullptr);
    // base(1) is the direct parent in the chain of environments, here the domain passed to the
    // constructor.
    EXPECT_EQ(made->domainEnv()->base(1), first->domainEnv());
    // A constructed domain has no security context yet, whereas the one read from currentDomain
    // carries its caller's. The empty answers below go with this state.
    EXPECT_EQ(made->securityContext(), nullptr);
    Atom parent = razuvez::nullObjectAtom;
    asCallerIn(remote, [&] { return parent = get(child, "parentDomain"); });
    ASSERT_NE(domainOf(parent), nullptr);
    EXPECT_EQ(domainOf(parent)->domainEnv(), first->domainEnv());
    // Until a Loader binds it, a constructed domain answers nothing.
    EXPECT_EQ(callAs(remote, child, "getDefinition", {str("zephyl.system.ApplicationDomain")}), "null");
    EXPECT_EQ(callAs(remote, child, "hasDefinition", {str("zephyl.system.ApplicationDomain")}), "false");
    EXPECT_EQ(callAs(remote, child, "getQualifiedDefinitionNames", {}), "null");
    EXPECT_EQ(getAs(remote, child, "domainMemory"), "null");
}

TEST_F(ApplicationDomainApiTest, ADomainWithoutAParentGetsAToplevelOfItsOwn)
{
    ApplicationDomainObject* current = currentDomainOf(remote);
    // With no parent given, the new domain is not placed under the caller's. It hangs below the
    // environment of a toplevel made for it, and that environment has no parent of its own.
    ApplicationDomainObject* made = domainOf(constructAs(remote, classes::zephyl_system_ApplicationDomain, {}));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->playerToplevel(), current->playerToplevel());
    razuvez::DomainEnv* ownEnv = made->playerToplevel()->codeContext()->domainEnv();
    EXPECT_EQ(made->domainEnv()->base(1), ownEnv);
    // The security record still comes from the sandbox that constructed the domain, even though
    // the toplevel is a new one.
    EXPECT_EQ(made->securityDomainRecord(), remote->effectiveRecord());
    Atom parent = razuvez::nullObjectAtom;
    asCallerIn(remote, [&] { return parent = get(made->toAtom(), "parentDomain"); });
    ASSERT_NE(domainOf(parent), nullptr);
    EXPECT_EQ(domainOf(parent)->domainEnv(), ownEnv);
    EXPECT_EQ(getAs(remote, parent, "parentDomain"), "null");
}

TEST_F(ApplicationDomainApiTest, DefinitionsAreFoundByEitherSeparatorAndVectorsAreApplied)
{
    const Atom domain = currentDomainOf(remote)->toAtom();
    Atom byColons = razuvez::nullObjectAtom;
    Atom byDot = razuvez::nullObjectAtom;
    asCallerIn(remote, [&] { return byColons = call(domain, "getDefinition", {str("zephyl.system::ApplicationDomain")}); });
    asCallerIn(remote, [&] { return byDot = call(domain, "getDefinition", {str("zephyl.system.ApplicationDomain")}); });
    EXPECT_EQ(byColons, domainClass);
    EXPECT_EQ(byDot, domainClass);

    struct Case {
        Atom name;
        const char* definition;
        const char* has;
    };
    // getDefinition and hasDefinition are asked for the same names: where the first raises, the
    // second answers false, even for null. For a vector of an unknown type the error names the
    // element type, Nothing, and not the vector.
    const Case cases[] = {
        {str("Vector.<String>"), "[class Vector.<String>]", "true"},
        {str("__AS3__.vec::Vector.<zephyl.system.ApplicationDomain>"), "[class Vector.<zephyl.system::ApplicationDomain>]",
         "true"},
        {str("String"), "[class String]", "true"},
        {str("no.such::Thing"), "ReferenceError: Error #2131: Definition no.such::Thing cannot be found.", "false"},
        {str("Vector.<Nothing>"), "ReferenceError: Error #2131: Definition Nothing cannot be found.", "false"},
        {razuvez::nullObjectAtom, "TypeError: Error #2007: Parameter definitionName must be non-null.", "false"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(callAs(remote, domain, "getDefinition", {c.name}), c.definition) << text(c.name);
        EXPECT_EQ(callAs(remote, domain, "hasDefinition", {c.name}), c.has) << text(c.name);
    }
}

TEST_F(ApplicationDomainApiTest, TheToplevelsOwnDomainListsNoDefinitions)
{
    Atom names = razuvez::nullObjectAtom;
    asCallerIn(remote, [&] { return names = call(currentDomainOf(remote)->toAtom(), "getQualifiedDefinitionNames", {}); });
    ASSERT_TRUE(razuvez::isObjectAtom(names));
    // An empty list, not null: a bound domain answers with a vector even when it has nothing to
    // list, unlike the constructed domain above.
    EXPECT_EQ(text(get(names, "length")), "0");
}

TEST_F(ApplicationDomainApiTest, DomainMemoryTakesArraysOfAtLeast1024BytesAndNullRestoresItsOwn)
{
    ApplicationDomainObject* domain = currentDomainOf(remote);
    razuvez::DomainEnv* env = domain->domainEnv();
    // One byte below the minimum and exactly at it, so the limit of 1024 is tested from both
    // sides.
    razuvez::ByteArrayObject* tooShort = newBytes(1023);
    razuvez::ByteArrayObject* enough = newBytes(1024);

    EXPECT_EQ(setAs(remote, domain->toAtom(), "domainMemory", tooShort->toAtom()), "Error: Error #1504: End of file.");
    // The refused array leaves nothing behind, and the property still reads null.
    EXPECT_EQ(getAs(remote, domain->toAtom(), "domainMemory"), "null");

    EXPECT_EQ(setAs(remote, domain->toAtom(), "domainMemory", enough->toAtom()), "undefined");
    Atom installed = razuvez::nullObjectAtom;
    asCallerIn(remote, [&] { return installed = get(domain->toAtom(), "domainMemory"); });
    EXPECT_EQ(installed, enough->toAtom());
    // The environment points straight at the array's own bytes, not at a copy, so code using
    // domain memory and code using the array see the same data.
    EXPECT_EQ(env->memoryBase(), enough->byteArray().dataPointer());

    // Null makes the environment fall back to its own block of the minimum size. Script reads null
    // from then on, although the environment still has memory.
    EXPECT_EQ(setAs(remote, domain->toAtom(), "domainMemory", razuvez::nullObjectAtom), "undefined");
    EXPECT_EQ(getAs(remote, domain->toAtom(), "domainMemory"), "null");
    EXPECT_EQ(env->memorySize(), razuvez::DomainEnv::kMinimumMemorySize);
    EXPECT_NE(env->memoryBase(), enough->byteArray().dataPointer());
}

TEST_F(ApplicationDomainApiTest, AnotherSandboxIsRefusedByOperationName)
{
    const Atom domain = currentDomainOf(remote)->toAtom();
    SecurityContext* stranger = sandbox("http://b.example/b.swf", kSandboxRemote);
    // The expected message is put together as refusal, operation name, parties, with the stranger
    // named first and the domain's owner second.
    const std::string refusal = "SecurityError: Error #2047: Security sandbox violation: ";
    const std::string parties = ": http://b.example/b.swf cannot access http://a.example/a.swf.";
    EXPECT_EQ(callAs(stranger, domain, "getDefinition", {str("String")}), refusal + "getDefinition" + parties);
    EXPECT_EQ(callAs(stranger, domain, "getQualifiedDefinitionNames", {}),
              refusal + "getQualifidDefinitionNames" + parties);
    // Reading and writing domainMemory are both refused under the operation name globalMemory, not
    // the property's name. Writing null is refused as well.
    EXPECT_EQ(getAs(stranger, domain, "domainMemory"), refusal + "globalMemory" + parties);
    EXPECT_EQ(setAs(stranger, domain, "domainMemory", razuvez::nullObjectAtom), refusal + "globalMemory" + parties);
    // hasDefinition does not raise for a stranger. It answers false even for String, which the
    // domain's own sandbox can find.
    EXPECT_EQ(callAs(stranger, domain, "hasDefinition", {str("String")}), "false");
}

} // namespace
} // namespace coreplayer::api
