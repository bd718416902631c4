// Native processes on a platform that starts none.

#include <string>
#include <utility>

#include "tests/api/SandboxCallerFixture.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Fixture for the process test, which needs nothing beyond a caller in the application sandbox.
class NativeProcessApiTest : public SandboxCallerFixture {
protected:
    void SetUp() override
    {
        SandboxCallerFixture::SetUp();
        application = sandbox("app:/main.swf", kSandboxApplication);
    }

    SecurityContext* application = nullptr;
};

TEST_F(NativeProcessApiTest, AProcessNeverStartsAndItsInformationKeepsNothing)
{
    const Atom processClass = apiClassAtom(classes::zephyl_desktop_NativeProcess);
    EXPECT_EQ(getAs(application, processClass, "isSupported"), "false");
    const Atom process = constructAs(application, classes::zephyl_desktop_NativeProcess, {});
    const Atom info = constructAs(application, classes::zephyl_desktop_NativeProcessStartupInfo, {});
    // A process object can be constructed even though isSupported is false; the refusal comes only
    // from start, as a raised error.
    EXPECT_EQ(callAs(application, process, "start", {info}),
              "Error: Error #3219: The NativeProcess could not be started. 'Not supported in current profile.'");
    const std::pair<const char*, const char*> answers[] = {
        {"running", "false"}, {"standardOutput", "null"}, {"standardInput", "null"}, {"standardError", "null"}};
    for (const auto& [name, answer] : answers)
        EXPECT_EQ(getAs(application, process, name), answer) << name;
    // Neither call raises on a process that never ran.
    EXPECT_EQ(callAs(application, process, "exit", {razuvez::trueAtom}), "undefined");
    EXPECT_EQ(callAs(application, process, "closeInput", {}), "undefined");

    const Atom folder = constructAs(application, classes::zephyl_filesystem_File, {});
    // The two path properties are given a real File and still read back as null, so the assignment
    // is accepted but not kept. For arguments the value set is itself null, so that pass shows
    // only that setting and reading do not raise. The name is compared through std::string because
    // comparing two character pointers would compare addresses.
    for (const char* name : {"executable", "workingDirectory", "arguments"}) {
        setAs(application, info, name, name == std::string("arguments") ? razuvez::nullObjectAtom : folder);
        EXPECT_EQ(getAs(application, info, name), "null") << name;
    }
}

} // namespace
} // namespace coreplayer::api
