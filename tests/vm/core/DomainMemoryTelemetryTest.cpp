#include <gtest/gtest.h>

#include "DomainMemoryFixture.h"
#include "ExceptionTestSupport.h"
#include "vm/core/Toplevel.h"

namespace razuvez {
namespace {

class DomainMemoryTelemetryTest : public DomainMemoryFixture {
protected:
    void SetUp() override
    {
        DomainMemoryFixture::SetUp();
        core->setTelemetry(&telemetry);
    }

    void TearDown() override
    {
        core->setTelemetry(nullptr);
        DomainMemoryFixture::TearDown();
    }

    RecordingTelemetry telemetry;
};

TEST_F(DomainMemoryTelemetryTest, SizeIsReportedInKibThroughTheToplevelOfTheChain)
{
    env->setToplevel(Toplevel::create(core));
    DomainEnv* child = DomainEnv::create(core, Domain::create(core, env->domain()), env);
    FakeByteArray* array = byteArray(3 * 1024 + 1000);
    ASSERT_TRUE(child->setProvider(array));

    ASSERT_EQ(telemetry.records.size(), 1u);
    EXPECT_EQ(telemetry.records[0].name, ".mem.bytearray.Brevane");
    EXPECT_EQ(telemetry.records[0].text, "3");
}

TEST_F(DomainMemoryTelemetryTest, NothingIsReportedWithoutAToplevelOrASession)
{
    FakeByteArray* array = byteArray(2048);
    env->setProvider(array);
    EXPECT_TRUE(telemetry.records.empty());

    env->setToplevel(Toplevel::create(core));
    telemetry.active = false;
    env->setProvider(nullptr);
    EXPECT_TRUE(telemetry.records.empty());
}

} // namespace
} // namespace razuvez
