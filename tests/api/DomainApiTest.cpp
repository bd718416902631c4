// Loader contexts and SecurityDomain, made as the code of movies of each
// sandbox.

#include <string>

#include "tests/api/SandboxCallerFixture.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

class DomainApiTest : public SandboxCallerFixture {
protected:
    std::string field(Atom object, const char* name) { return text(get(object, name)); }
};

TEST_F(DomainApiTest, LoaderContextsStartFromTheirArgumentsAndTheCallersSandbox)
{
    struct Case {
        int32_t sandboxType;
        uint32_t classId;
        const char* allowCodeImport;
    };
    const Case cases[] = {
        {kSandboxApplication, classes::zephyl_system_LoaderContext, "false"},
        {kSandboxRemote, classes::zephyl_system_LoaderContext, "true"},
        {kSandboxRuntime, classes::zephyl_system_JPEGLoaderContext, "true"},
        {kSandboxApplication, classes::zephyl_system_JPEGLoaderContext, "false"},
    };
    for (const Case& c : cases) {
        const Atom made = constructAs(sandbox("http://a.example/a.swf", c.sandboxType), c.classId, {});
        ASSERT_TRUE(razuvez::isObjectAtom(made));
        EXPECT_EQ(field(made, "allowCodeImport"), c.allowCodeImport) << c.sandboxType;
        EXPECT_EQ(field(made, "allowLoadBytesCodeExecution"), c.allowCodeImport) << c.sandboxType;
        EXPECT_EQ(field(made, "checkPolicyFile"), "false");
        EXPECT_EQ(field(made, "applicationDomain"), "null");
        EXPECT_EQ(field(made, "securityDomain"), "null");
        EXPECT_EQ(field(made, "requestedContentParent"), "null");
        EXPECT_EQ(field(made, "parameters"), "null");
        EXPECT_EQ(field(made, "imageDecodingPolicy"), "onDemand");
    }
}

TEST_F(DomainApiTest, LoaderContextArgumentsAndTheCodeImportPairAgree)
{
    SecurityContext* remote = sandbox("http://a.example/a.swf", kSandboxRemote);
    const Atom context = constructAs(remote, classes::zephyl_system_LoaderContext, {razuvez::trueAtom, str("app"), razuvez::nullObjectAtom});
    ASSERT_TRUE(razuvez::isObjectAtom(context));
    EXPECT_EQ(field(context, "checkPolicyFile"), "true");
    EXPECT_EQ(field(context, "applicationDomain"), "app");

    EXPECT_EQ(setAs(remote, context, "allowLoadBytesCodeExecution", razuvez::falseAtom), "undefined");
    EXPECT_EQ(field(context, "allowCodeImport"), "false");
    EXPECT_EQ(setAs(remote, context, "allowCodeImport", razuvez::trueAtom), "undefined");
    EXPECT_EQ(field(context, "allowLoadBytesCodeExecution"), "true");

    const Atom jpeg = constructAs(remote, classes::zephyl_system_JPEGLoaderContext, {razuvez::intAtom(3), razuvez::trueAtom});
    ASSERT_TRUE(razuvez::isObjectAtom(jpeg));
    EXPECT_EQ(field(jpeg, "deblockingFilter"), "3");
    EXPECT_EQ(field(jpeg, "checkPolicyFile"), "true");
    const Atom plainJpeg = constructAs(remote, classes::zephyl_system_JPEGLoaderContext, {});
    EXPECT_EQ(field(plainJpeg, "deblockingFilter"), "0");
    EXPECT_EQ(field(plainJpeg, "checkPolicyFile"), "false");
}

TEST_F(DomainApiTest, EachDomainHasOneSecurityDomainThatOnlyThePlayerMakes)
{
    SecurityContext* first = sandbox("http://a.example/a.swf", kSandboxRemote);
    SecurityContext* sameDomain = sandbox("http://a.example/other.swf", kSandboxRemote);
    SecurityContext* other = sandbox("http://b.example/b.swf", kSandboxRemote);
    const Atom domainClass = apiClassAtom(classes::zephyl_system_SecurityDomain);
    Atom answers[3] = {};
    SecurityContext* callers[3] = {first, sameDomain, other};
    for (int32_t i = 0; i < 3; ++i) {
        asCallerIn(callers[i], [&] { return answers[i] = get(domainClass, "currentDomain"); });
        ASSERT_TRUE(razuvez::isObjectAtom(answers[i])) << i;
        hold(razuvez::atomObject(answers[i]));
    }
    asCallerIn(first, [&] {
        EXPECT_EQ(get(domainClass, "currentDomain"), answers[0]);
        return razuvez::undefinedAtom;
    });
    EXPECT_EQ(answers[1], answers[0]);
    EXPECT_NE(answers[2], answers[0]);
    EXPECT_EQ(field(answers[0], "domainID"), "null");

    std::string refused;
    constructAs(first, classes::zephyl_system_SecurityDomain, {}, &refused);
    EXPECT_EQ(refused, "ArgumentError: Error #2012: zephyl.system::SecurityDomain class cannot be instantiated.");
    EXPECT_EQ(getAs(nullptr, domainClass, "currentDomain"), "SecurityError: Error #2000: No active security context.");
}

} // namespace
} // namespace coreplayer::api
