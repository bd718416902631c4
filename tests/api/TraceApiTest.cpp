// Trace's natives over the VM's debugger: the file and listener levels, the
// listener, and how nothing is kept without a debugger.

#include <gmock/gmock.h>

#include <string>

#include "tests/api/SandboxCallerFixture.h"
#include "vm/exec/VmDebugger.h"

namespace coreplayer::api {
namespace {

using ::testing::HasSubstr;
using razuvez::Atom;
using razuvez::intAtom;

class TraceApiTest : public SandboxCallerFixture {
protected:
    Atom trace() { return apiClassAtom(classes::zephyl_trace_Trace); }
    SecurityContext* remote() { return sandbox("http://a.test/m.swf", kSandboxRemote); }
    std::string level(int32_t target) { return callAs(remote(), trace(), "getLevel", {intAtom(target)}); }
    // Any function will do as a listener: none of these levels calls it.
    Atom someFunction() { return get(trace(), "getLevel"); }
};

TEST_F(TraceApiTest, TheLevelsAndTargetsAreNamed)
{
    const std::pair<const char*, const char*> constants[] = {
        {"OFF", "0"}, {"METHODS", "1"}, {"METHODS_WITH_ARGS", "2"}, {"METHODS_AND_LINES", "3"},
        {"METHODS_AND_LINES_WITH_ARGS", "4"}, {"FILE", "1"}, {"LISTENER", "2"},
    };
    for (const auto& [name, value] : constants)
        EXPECT_EQ(text(get(trace(), name)), value) << name;
}

// Targets below 2 set the file level; the rest, the default among them,
// set the listener's.
TEST_F(TraceApiTest, ALevelGoesToTheFileOrTheListenerByItsTarget)
{
    struct Case {
        const char* label;
        int32_t target; // -1: left to its default
        const char* fileLevel;
        const char* listenerLevel;
    };
    const Case cases[] = {
        {"target 1", 1, "3", "0"},
        {"target 0", 0, "3", "0"},
        {"target 2", 2, "0", "3"},
        {"target 5", 5, "0", "3"},
        {"default target", -1, "0", "3"},
    };
    ASSERT_NE(core->debugger(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        core->debugger()->setConsoleTraceLevel(0);
        core->debugger()->setCallbackTraceLevel(0);
        const std::string answer = c.target < 0 ? callAs(remote(), trace(), "setLevel", {intAtom(3)})
                                                : callAs(remote(), trace(), "setLevel", {intAtom(3), intAtom(c.target)});
        EXPECT_EQ(answer, "undefined");
        EXPECT_EQ(level(1), c.fileLevel);
        EXPECT_EQ(level(2), c.listenerLevel);
        EXPECT_EQ(callAs(remote(), trace(), "getLevel", {}), c.listenerLevel) << "the default target";
    }
    core->debugger()->setCallbackTraceLevel(0);
}

TEST_F(TraceApiTest, TheListenerIsAFunctionOrNothing)
{
    const Atom listener = someFunction();
    EXPECT_EQ(callAs(remote(), trace(), "getListener", {}), "null");
    EXPECT_EQ(callAs(remote(), trace(), "setListener", {listener}), "undefined");
    EXPECT_EQ(call(trace(), "getListener", {}), listener);

    for (Atom refused : {intAtom(5), str("f"), apiClassAtom(classes::zephyl_trace_Trace)}) {
        EXPECT_THAT(callAs(remote(), trace(), "setListener", {refused}),
                    HasSubstr("ArgumentError: Error #1508"));
        EXPECT_EQ(call(trace(), "getListener", {}), listener) << "a refused value leaves the listener";
    }
    // The cleared listener is held by nothing: each round sets a new one.
    for (Atom clearing : {razuvez::nullObjectAtom, razuvez::undefinedAtom}) {
        callAs(remote(), trace(), "setListener", {someFunction()});
        EXPECT_EQ(callAs(remote(), trace(), "setListener", {clearing}), "undefined");
        EXPECT_EQ(callAs(remote(), trace(), "getListener", {}), "null");
    }
}

// A player started without debugging keeps no levels and no listener, and
// refuses nothing.
TEST_F(TraceApiTest, WithoutADebuggerNothingIsKept)
{
    texts.reset();
    ASSERT_EQ(core->debugger(), nullptr);
    EXPECT_EQ(callAs(remote(), trace(), "setLevel", {intAtom(3), intAtom(1)}), "undefined");
    EXPECT_EQ(callAs(remote(), trace(), "setLevel", {intAtom(3)}), "undefined");
    EXPECT_EQ(level(1), "0");
    EXPECT_EQ(level(2), "0");
    EXPECT_EQ(callAs(remote(), trace(), "setListener", {someFunction()}), "undefined");
    EXPECT_EQ(callAs(remote(), trace(), "setListener", {intAtom(5)}), "undefined");
    EXPECT_EQ(callAs(remote(), trace(), "getListener", {}), "null");
}

} // namespace
} // namespace coreplayer::api
