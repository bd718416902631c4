// The test-automation configuration: the text the player was started with,
// and a device configuration that does not exist on this platform.

#include "api/ApiIndices.h"
#include "tests/api/ApiCallFixture.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

class AutomationConfigurationApiTest : public ApiCallFixture {
protected:
    // Both properties are read from the class object itself, not from an instance, so nothing has
    // to be constructed first.
    Atom configuration() { return toplevel->apiClass(classes::zephyl_automation_Configuration)->toAtom(); }
};

TEST_F(AutomationConfigurationApiTest, TheConfigurationIsTheTextThePlayerWasStartedWith)
{
    // The empty text must come back as an empty string rather than null. The last case is UTF-8:
    // the two bytes c3 a9 are one accented letter, which would come back as two characters if the
    // bytes were read as Latin-1.
    const struct {
        const char* given;
        const char* read;
    } cases[] = {{"", ""}, {"{\"suite\": \"smoke\"}", "{\"suite\": \"smoke\"}"}, {"caf\xc3\xa9", "caf\xc3\xa9"}};
    for (const auto& c : cases) {
        globals->testAutomationConfiguration = c.given;
        const Atom text = get(configuration(), "testAutomationConfiguration");
        // The type is checked apart from the text, because outcome turns any value into text and
        // would hide a value that is not a string.
        EXPECT_TRUE(razuvez::isStringAtom(text)) << c.given;
        EXPECT_EQ(outcome([&] { return text; }), c.read);
    }
}

TEST_F(AutomationConfigurationApiTest, TheDeviceConfigurationStaysNullWhateverIsSet)
{
    EXPECT_EQ(outcome([&] { return get(configuration(), "deviceConfiguration"); }), "null");
    // A setter that raised would leave null behind as well, so the absence of an error is asserted
    // before the second read.
    ASSERT_FALSE(raised([&] {
        toplevel->setPublicProperty(configuration(), core->internCString("deviceConfiguration"),
                                    core->internCString("phone")->toAtom());
    }).raised);
    EXPECT_EQ(outcome([&] { return get(configuration(), "deviceConfiguration"); }), "null");
}

} // namespace
} // namespace coreplayer::api
