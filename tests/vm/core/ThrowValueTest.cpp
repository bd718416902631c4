#include <gtest/gtest.h>

#include "ExceptionTestSupport.h"
#include "vm/core/StackTrace.h"

namespace razuvez {
namespace {

class ThrowValueTest : public ExceptionFixture {
protected:
    void SetUp() override
    {
        ExceptionFixture::SetUp();
        core->setTelemetry(&telemetry);
    }

    ExceptionRecord* throwInFrame(Atom value)
    {
        return catchIn(core, TryFrame::kCatchesAll, [&] { core->throwValue(value); });
    }

    RecordingTelemetry telemetry;
};

TEST_F(ThrowValueTest, PrimitiveValueArrivesInAFreshRecord)
{
    for (Atom value : {stringAtom("oops"), core->atomFromInt32(-5), undefinedAtom, nullObjectAtom}) {
        ExceptionRecord* record = throwInFrame(value);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->value(), value);
        EXPECT_EQ(record->flags(), 0u);
        // No call-stack entries and no frame links: a trace without frames.
        ASSERT_NE(record->stackTrace(), nullptr);
        EXPECT_EQ(record->stackTrace()->depth(), 0);
        EXPECT_EQ(core->currentException(), record);
    }
}

TEST_F(ThrowValueTest, RecordKeepsItsValueCounted)
{
    String* message = core->newStringFromUtf8CString("kept");
    const uint32_t before = message->refCount();
    ExceptionRecord* record = throwInFrame(message->toAtom());
    EXPECT_EQ(message->refCount(), before + 1);
    EXPECT_EQ(text(atomString(record->value())), "kept");
}

TEST_F(ThrowValueTest, TelemetryHearsTheValueOfEachReportableRaise)
{
    throwInFrame(stringAtom("boom"));
    throwInFrame(core->atomFromInt32(42));
    ExceptionRecord* quiet = ExceptionRecord::create(core, stringAtom("quiet"));
    quiet->setFlag(ExceptionRecord::kNotReportedToTelemetry);
    catchIn(core, TryFrame::kCatchesAll, [&] { core->raiseException(quiet); });

    ASSERT_EQ(telemetry.records.size(), 2u);
    EXPECT_EQ(telemetry.records[0].name, ".as.exception");
    EXPECT_EQ(telemetry.records[0].text, "boom\n");
    EXPECT_EQ(telemetry.records[1].text, "42\n");
}

TEST_F(ThrowValueTest, InactiveOrAbsentTelemetryHearsNothing)
{
    telemetry.active = false;
    throwInFrame(stringAtom("boom"));
    EXPECT_TRUE(telemetry.records.empty());
    core->setTelemetry(nullptr);
    EXPECT_NE(throwInFrame(stringAtom("boom")), nullptr);
}

} // namespace
} // namespace razuvez
