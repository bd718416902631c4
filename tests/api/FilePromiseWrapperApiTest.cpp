// The adapter a drag of file promises reads them through: it forwards to
// its promise and follows an asynchronous promise's data source.

#include <map>
#include <string>

#include "tests/api/SandboxCallerFixture.h"
#include "tests/vm/builtins/CompiledBlock.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// What the test's promise answers, and what it was asked.
struct PromiseState {
    bool async = false;
    Atom source = razuvez::nullObjectAtom;
    int closes = 0;
};
PromiseState* promiseState = nullptr;

razuvez::String* promisePath(razuvez::VmObject*, razuvez::MethodEnv* env) { return env->core()->internCString("a/b.txt"); }
bool promiseIsAsync(razuvez::VmObject*, razuvez::MethodEnv*) { return promiseState->async; }
razuvez::VmObject* promiseOpen(razuvez::VmObject*, razuvez::MethodEnv*)
{
    return razuvez::atomObject(promiseState->source);
}
Atom promiseClose(razuvez::VmObject*, razuvez::MethodEnv*)
{
    ++promiseState->closes;
    return razuvez::undefinedAtom;
}
Atom promiseReportError(razuvez::VmObject*, razuvez::VmObject*, razuvez::MethodEnv*) { return razuvez::undefinedAtom; }

Atom promiseScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    defineClass(frame, global->toAtom(), 0);
    return razuvez::undefinedAtom;
}

constexpr const char* kPromiseBlock = R"(
import zephyl.desktop.IFilePromise;
import zephyl.events.ErrorEvent;
import zephyl.utils.IDataInput;
package {
    public class TestPromise implements IFilePromise {
        public function TestPromise();
        public function get relativePath():String;
        public function get isAsync():Boolean;
        public function open():IDataInput;
        public function close():void;
        public function reportError(e:ErrorEvent):void;
    }
}
)";

class FilePromiseWrapperApiTest : public SandboxCallerFixture {
protected:
    void SetUp() override
    {
        SandboxCallerFixture::SetUp();
        application = sandbox("app:/main.swf", kSandboxApplication);
        promiseState = &state;
        state.source = constructAs(application, classes::zephyl_net_URLStream, {});
    }

    void TearDown() override
    {
        promiseState = nullptr;
        SandboxCallerFixture::TearDown();
    }

    Atom wrapper(Atom promise) { return constructAs(application, classes::zephyl_desktop_FilePromiseWrapper, {promise}); }

    Atom promise()
    {
        const std::map<std::string, const void*> code = {
            {"TestPromise_init", reinterpret_cast<const void*>(&promiseScript)},
            {"TestPromise_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
            {"TestPromise_iinit", reinterpret_cast<const void*>(&superOnlyInstanceInit)},
            {"TestPromise_relativePath_get", reinterpret_cast<const void*>(&promisePath)},
            {"TestPromise_isAsync_get", reinterpret_cast<const void*>(&promiseIsAsync)},
            {"TestPromise_open", reinterpret_cast<const void*>(&promiseOpen)},
            {"TestPromise_close", reinterpret_cast<const void*>(&promiseClose)},
            {"TestPromise_reportError", reinterpret_cast<const void*>(&promiseReportError)},
        };
        razuvez::VmObject* global = nullptr;
        const RaisedError loaded = raised(
            [&] { global = block.load(toplevel, "TestPromise.decl", kPromiseBlock, code, 0, core->apiDomainEnv()); });
        EXPECT_FALSE(loaded.raised) << loaded.text;
        const Atom promiseClass = get(global->toAtom(), "TestPromise");
        Atom argv[1] = {promiseClass};
        return hold(razuvez::atomObject(razuvez::atomObject(promiseClass)->construct(0, argv)))->toAtom();
    }

    std::string listening(const char* type) { return callAs(application, state.source, "hasEventListener", {str(type)}); }

    razuvez::CompiledBlock block;
    PromiseState state;
    SecurityContext* application = nullptr;
};

TEST_F(FilePromiseWrapperApiTest, ASynchronousPromiseOpensItsSourceAndFollowsNothing)
{
    const Atom made = wrapper(promise());
    EXPECT_EQ(callAs(application, made, "relativePath", {}), "a/b.txt");
    EXPECT_EQ(callAs(application, made, "isAsync", {}), "false");
    EXPECT_EQ(call(made, "open", {}), state.source);
    EXPECT_EQ(listening("complete"), "false");
    EXPECT_EQ(callAs(application, made, "close", {}), "undefined");
    EXPECT_EQ(state.closes, 1);
}

TEST_F(FilePromiseWrapperApiTest, AnAsynchronousPromisesSourceIsFollowedUntilItCloses)
{
    state.async = true;
    const Atom made = wrapper(promise());
    EXPECT_EQ(call(made, "open", {}), state.source);
    for (const char* type : {"open", "close", "complete", "progress", "socketData", "ioError", "securityError",
                             "httpStatus", "httpResponseStatus"})
        EXPECT_EQ(listening(type), "true") << type;
    EXPECT_EQ(callAs(application, made, "close", {}), "undefined");
    for (const char* type : {"complete", "progress", "httpStatus"})
        EXPECT_EQ(listening(type), "false") << type;
    EXPECT_EQ(state.closes, 1);
}

TEST_F(FilePromiseWrapperApiTest, AWrapperWithoutAPromiseRefusesEveryForward)
{
    const Atom made = wrapper(razuvez::nullObjectAtom);
    EXPECT_EQ(getAs(application, made, "filePromise"), "null");
    for (const char* member : {"isAsync", "relativePath", "open", "close"})
        EXPECT_NE(callAs(application, made, member, {}).find("Error #1009"), std::string::npos) << member;
}

} // namespace
} // namespace coreplayer::api
