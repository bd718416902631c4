// The constants a class declares with a value read as that value from
// script once the class exists: its compiled class initialiser stores them.

#include <string>

#include "api/ApiIndices.h"
#include "tests/api/ApiCallFixture.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {
namespace {

// Reads constants from class objects as script does and compares their text with a table, then
// checks a live message channel against the same state constants. Each row names a property and
// says whether its class index belongs to the API's classes or to the builtin ones.
struct DeclaredConstant {
    bool api;
    uint32_t classId;
    const char* name;
    const char* value;
};

// Strings and numbers share one column because both are compared as text. The uint maximum is one
// that a signed 32-bit value could not hold.
const DeclaredConstant kDeclaredConstants[] = {
    {true, classes::zephyl_system_MessageChannelState, "OPEN", "open"},
    {true, classes::zephyl_system_MessageChannelState, "CLOSING", "closing"},
    {true, classes::zephyl_system_MessageChannelState, "CLOSED", "closed"},
    {true, classes::zephyl_events_Event, "ENTER_FRAME", "enterFrame"},
    {true, classes::zephyl_events_EventPhase, "BUBBLING_PHASE", "3"},
    {false, razuvez::Toplevel::kObjectClassId, "length", "1"},
    {false, razuvez::Toplevel::kIntClassId, "MAX_VALUE", "2147483647"},
    {false, razuvez::Toplevel::kUintClassId, "MAX_VALUE", "4294967295"},
};

class DeclaredConstantApiTest : public ApiCallFixture {
protected:
    // The two sets of classes are numbered separately, so an index means nothing without the row's
    // flag.
    razuvez::Atom classAtom(const DeclaredConstant& constant)
    {
        return (constant.api ? toplevel->apiClass(constant.classId) : toplevel->builtinClass(constant.classId))
            ->toAtom();
    }
};

TEST_F(DeclaredConstantApiTest, DeclaredConstantsReadAsTheirValues)
{
    for (const DeclaredConstant& constant : kDeclaredConstants) {
        const razuvez::Atom value = get(classAtom(constant), constant.name);
        // Checks the type as well, since text alone would not tell the number 3 from the string
        // "3" or from another value that prints alike.
        EXPECT_TRUE(razuvez::isStringAtom(value) || razuvez::isNumberAtom(value)) << constant.name;
        EXPECT_EQ(text(value), constant.value) << constant.name;
    }
}

// MessageChannel's state getter answers the same texts as the constants.
TEST_F(DeclaredConstantApiTest, AChannelsStateIsOneOfTheStateConstants)
{
    const razuvez::Atom stateClass = toplevel->apiClass(classes::zephyl_system_MessageChannelState)->toAtom();
    const razuvez::Atom worker = get(toplevel->apiClass(classes::zephyl_system_Worker)->toAtom(), "current");
    // The current worker serves as both ends of the channel, so no second one has to be started.
    const razuvez::Atom channel = call(worker, "createMessageChannel", {worker});
    // Compares the atoms directly, not their texts.
    EXPECT_EQ(get(channel, "state"), get(stateClass, "OPEN"));
    call(channel, "close", {});
    EXPECT_EQ(get(channel, "state"), get(stateClass, "CLOSED"));
}

} // namespace
} // namespace coreplayer::api
