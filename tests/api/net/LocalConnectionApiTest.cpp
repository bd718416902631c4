// LocalConnection on this platform: a stub that keeps its client and whose
// other members answer their fixed values and raise nothing.

#include <gtest/gtest.h>

#include <string>

#include "api/ApiIndices.h"
#include "tests/api/SandboxCallerFixture.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

class LocalConnectionApiTest : public SandboxCallerFixture {
protected:
    Atom newLocalConnection()
    {
        Atom made = razuvez::nullObjectAtom;
        EXPECT_FALSE(raised([&] {
            Atom argv[1] = {apiClassAtom(classes::zephyl_net_LocalConnection)};
            made = hold(razuvez::atomObject(razuvez::atomObject(argv[0])->construct(0, argv)))->toAtom();
        }).raised);
        return made;
    }
};

TEST_F(LocalConnectionApiTest, KeepsItsClientAndDoesNothingElse)
{
    const Atom connection = newLocalConnection();
    ASSERT_TRUE(razuvez::isObjectAtom(connection));
    EXPECT_EQ(outcome([&] { return get(apiClassAtom(classes::zephyl_net_LocalConnection), "isSupported"); }), "false");
    EXPECT_EQ(outcome([&] { return get(connection, "client"); }), "null");

    const struct {
        const char* member;
        std::initializer_list<Atom> arguments;
    } calls[] = {
        {"connect", {str("_movie")}},
        {"send", {str("_movie"), str("f"), razuvez::intAtom(1), razuvez::intAtom(2)}},
        {"allowDomain", {str("*"), str("www.host.example")}},
        {"allowInsecureDomain", {}},
        {"close", {}},
    };
    for (const auto& c : calls)
        EXPECT_EQ(outcome([&] { return call(connection, c.member, c.arguments); }), "undefined") << c.member;

    Atom client = razuvez::nullObjectAtom;
    ASSERT_FALSE(raised([&] {
        razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
        Atom argv[1] = {objectClass->toAtom()};
        client = hold(razuvez::atomObject(objectClass->construct(0, argv)))->toAtom();
        toplevel->setPublicProperty(connection, core->internLatin1("client"), client);
        toplevel->setPublicProperty(connection, core->internLatin1("isPerUser"), razuvez::trueAtom);
    }).raised);
    EXPECT_EQ(get(connection, "client"), client);
    EXPECT_EQ(outcome([&] { return get(connection, "isPerUser"); }), "false");
    EXPECT_EQ(outcome([&] { return get(connection, "domain"); }), "null");
    // A second connection has a client of its own.
    EXPECT_EQ(outcome([&] { return get(newLocalConnection(), "client"); }), "null");
}

} // namespace
} // namespace coreplayer::api
