#include <gtest/gtest.h>

#include "ErrorObjectFixture.h"
#include "vm/core/StackTrace.h"

namespace razuvez {
namespace {

using ErrorObjectTest = ErrorObjectFixture;

TEST_F(ErrorObjectTest, ErrorsAreKnownByTheirTraitsWhateverTheSubclass)
{
    NamedError* error = newError(errorTable);
    NamedError* typeError = newError(typeErrorTable);
    EXPECT_EQ(ErrorObject::fromAtom(error->toAtom()), error);
    EXPECT_EQ(ErrorObject::fromAtom(typeError->toAtom()), typeError);
    for (Atom other : {newPlainObject()->toAtom(), stringAtom("Error"), core->atomFromInt32(17), nullObjectAtom,
                       undefinedAtom})
        EXPECT_EQ(ErrorObject::fromAtom(other), nullptr);
}

TEST_F(ErrorObjectTest, NewErrorHoldsNullInItsAtomSlotsAndAnEmptyTraceOutsideScriptCode)
{
    const ErrorObject* error = newError(errorTable);
    const auto* slots = reinterpret_cast<const ErrorObject::Slots*>(reinterpret_cast<const char*>(error)
                                                                    + sizeof(ErrorObject) - sizeof(ErrorObject::Slots));
    EXPECT_EQ(slots->message, nullObjectAtom);
    EXPECT_EQ(slots->name, nullObjectAtom);
    EXPECT_EQ(slots->errorId, 0);
    // Made outside script code: no frame to show.
    ASSERT_NE(error->stackTrace(), nullptr);
    EXPECT_EQ(error->stackTrace()->depth(), 0);
}

struct StackTraceCase {
    int32_t contentVersion;
    bool debugger;
    const char* expected;
};

class StackTraceTextTest : public ErrorObjectFixture, public testing::WithParamInterface<StackTraceCase> {};

TEST_P(StackTraceTextTest, NeedsTracingContentOrADebugger)
{
    const StackTraceCase& c = GetParam();
    core->contentVersion = c.contentVersion;
    if (c.debugger)
        attachDebugger();
    ErrorObject* error = newError(errorTable);
    if (!c.expected) {
        EXPECT_EQ(error->stackTrace(), nullptr) << "no trace is taken when none could be shown";
    }
    String* trace = error->getStackTrace();
    if (c.expected)
        EXPECT_EQ(text(trace), c.expected);
    else
        EXPECT_EQ(trace, nullptr);
}

INSTANTIATE_TEST_SUITE_P(ContentVersions, StackTraceTextTest,
                         testing::Values(StackTraceCase{8, false, nullptr}, StackTraceCase{8, true, "Error: boom\n"},
                                         StackTraceCase{9, false, "Error: boom\n"},
                                         StackTraceCase{29, false, "Error: boom\n"}));

TEST_F(ErrorObjectTest, TelemetryNamesTheClassOfAnObjectValue)
{
    RecordingTelemetry telemetry;
    core->setTelemetry(&telemetry);
    Traits* traits = typeErrorTable->traits();
    traits->setName(core->internCString("IOError"));
    catchIn(core, TryFrame::kCatchesAll, [&] { core->throwValue(newError(typeErrorTable)->toAtom()); });
    traits->setNamespace(core->newPlainNamespace(core->internCString("zephyl.errors"), Namespace::kPublic));
    catchIn(core, TryFrame::kCatchesAll, [&] { core->throwValue(newError(typeErrorTable)->toAtom()); });
    ASSERT_EQ(telemetry.records.size(), 2u);
    EXPECT_EQ(telemetry.records[0].text, "IOError\n");
    EXPECT_EQ(telemetry.records[1].text, "zephyl.errors::IOError\n");
    core->setTelemetry(nullptr);
}

} // namespace
} // namespace razuvez
