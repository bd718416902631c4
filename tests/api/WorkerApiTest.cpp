#include <string>

#include "api/ApiIndices.h"
#include "api/worker/WorkerObject.h"
#include "tests/api/ApiCallFixture.h"
#include "vm/builtins/Aggregate.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/FixedHeapRef.h"
#include "vm/builtins/Isolate.h"
#include "vm/core/VmObject.h"

namespace coreplayer::api {
namespace {

class WorkerApiTest : public ApiCallFixture {
protected:
    razuvez::Atom workerClassAtom() { return toplevel->apiClass(classes::zephyl_system_Worker)->toAtom(); }

    razuvez::Atom currentWorker() { return get(workerClassAtom(), "current"); }

    razuvez::Atom constructedWorker()
    {
        razuvez::Atom argv[1] = {workerClassAtom()};
        return toplevel->apiClass(classes::zephyl_system_Worker)->construct(0, argv);
    }
};

TEST_F(WorkerApiTest, TheMainPlayerIsThePrimordialWorkerAndRuns)
{
    razuvez::Atom current = razuvez::undefinedAtom;
    razuvez::Atom again = razuvez::undefinedAtom;
    const RaisedError error = raised([&] {
        current = currentWorker();
        again = currentWorker();
    });
    ASSERT_FALSE(error.raised) << error.text;
    ASSERT_TRUE(razuvez::isObjectAtom(current));
    EXPECT_EQ(again, current) << "one Worker per isolate and toplevel";
    EXPECT_EQ(static_cast<WorkerObject*>(razuvez::atomObject(current))->isolate(), core->isolate());
    EXPECT_EQ(get(current, "isPrimordial"), razuvez::trueAtom);
    EXPECT_EQ(text(get(current, "state")), "running");

    const RaisedError terminated = raised([&] { call(current, "terminate", {}); });
    EXPECT_TRUE(terminated.raised);
    EXPECT_NE(terminated.text.find("#3732"), std::string::npos) << terminated.text;
    EXPECT_EQ(text(get(current, "state")), "running");
}

TEST_F(WorkerApiTest, WorkersAreSupportedAboveApiVersion48)
{
    const razuvez::Atom domainClass = toplevel->apiClass(classes::zephyl_system_WorkerDomain)->toAtom();
    const struct {
        int32_t apiVersion;
        razuvez::Atom supported;
    } cases[] = {{66, razuvez::trueAtom}, {49, razuvez::trueAtom}, {48, razuvez::falseAtom}, {1, razuvez::falseAtom}};
    for (const auto& c : cases) {
        player->versions().apiVersion = c.apiVersion;
        EXPECT_EQ(get(workerClassAtom(), "isSupported"), c.supported) << c.apiVersion;
        EXPECT_EQ(get(domainClass, "isSupported"), c.supported) << c.apiVersion;
    }
}

TEST_F(WorkerApiTest, AWorkerMadeByItsConstructorStandsForNoIsolate)
{
    razuvez::Atom worker = razuvez::undefinedAtom;
    razuvez::Atom terminated = razuvez::undefinedAtom;
    razuvez::Atom property = razuvez::nullObjectAtom;
    razuvez::Atom channel = razuvez::undefinedAtom;
    const RaisedError error = raised([&] {
        worker = constructedWorker();
        call(worker, "setSharedProperty", {core->internCString("k")->toAtom(), razuvez::intAtom(5)});
        property = call(worker, "getSharedProperty", {core->internCString("k")->toAtom()});
        terminated = call(worker, "terminate", {});
        call(worker, "start", {});
        const razuvez::Atom type = core->internCString("workerState")->toAtom();
        const razuvez::Atom listener = get(currentWorker(), "getSharedProperty");
        call(worker, "addEventListener", {type, listener});
        call(worker, "removeEventListener", {type, listener});
        channel = call(worker, "createMessageChannel", {currentWorker()});
    });
    ASSERT_FALSE(error.raised) << error.text;
    EXPECT_EQ(text(get(worker, "state")), "aborted") << "start did nothing";
    EXPECT_EQ(text(get(channel, "state")), "open") << "a channel from no worker, which nobody can send on";
    EXPECT_NE(raised([&] { call(channel, "send", {razuvez::intAtom(1)}); }).text.find("#3736"), std::string::npos);
    EXPECT_EQ(get(worker, "isPrimordial"), razuvez::falseAtom);
    EXPECT_EQ(property, razuvez::undefinedAtom);
    EXPECT_EQ(terminated, razuvez::falseAtom);
}

TEST_F(WorkerApiTest, AWorkerNeverStartedStaysNewAndCannotBeTerminated)
{
    razuvez::Atom worker = razuvez::undefinedAtom;
    razuvez::Atom terminated = razuvez::undefinedAtom;
    const razuvez::Atom domain = get(toplevel->apiClass(classes::zephyl_system_WorkerDomain)->toAtom(), "current");
    const RaisedError error = raised([&] {
        razuvez::VmObject* byteArrayClass = toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray);
        razuvez::Atom argv[1] = {byteArrayClass->toAtom()};
        worker = call(domain, "createWorker", {byteArrayClass->construct(0, argv)});
        terminated = call(worker, "terminate", {});
    });
    ASSERT_FALSE(error.raised) << error.text;
    EXPECT_EQ(terminated, razuvez::falseAtom);
    EXPECT_EQ(text(get(worker, "state")), "new");
    razuvez::Isolate* isolate = static_cast<WorkerObject*>(razuvez::atomObject(worker))->isolate();
    // Never started, it must not hold up the core's end.
    isolate->aggregate()->setIsolateState(isolate, razuvez::Isolate::kTerminated);
}

TEST_F(WorkerApiTest, SharedPropertiesTravelAsChannelItems)
{
    razuvez::Atom current = razuvez::undefinedAtom;
    razuvez::Atom number = razuvez::undefinedAtom;
    razuvez::Atom firstCopy = razuvez::undefinedAtom;
    razuvez::Atom secondCopy = razuvez::undefinedAtom;
    razuvez::Atom missing = razuvez::nullObjectAtom;
    razuvez::Atom removed = razuvez::nullObjectAtom;
    razuvez::Atom original = razuvez::undefinedAtom;
    const RaisedError error = raised([&] {
        current = currentWorker();
        razuvez::Atom n = core->internCString("n")->toAtom();
        razuvez::Atom o = core->internCString("o")->toAtom();
        call(current, "setSharedProperty", {n, razuvez::intAtom(5)});
        number = call(current, "getSharedProperty", {n});
        razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
        razuvez::Atom argv[1] = {objectClass->toAtom()};
        original = objectClass->construct(0, argv);
        toplevel->setPublicProperty(original, core->internCString("a"), razuvez::intAtom(7));
        call(current, "setSharedProperty", {o, original});
        firstCopy = call(current, "getSharedProperty", {o});
        secondCopy = call(current, "getSharedProperty", {o});
        missing = call(current, "getSharedProperty", {core->internCString("never")->toAtom()});
        call(current, "setSharedProperty", {n, razuvez::undefinedAtom});
        removed = call(current, "getSharedProperty", {n});
    });
    ASSERT_FALSE(error.raised) << error.text;
    EXPECT_EQ(number, razuvez::intAtom(5));
    ASSERT_TRUE(razuvez::isObjectAtom(firstCopy));
    EXPECT_NE(firstCopy, original);
    EXPECT_NE(firstCopy, secondCopy) << "a new copy at every read";
    EXPECT_EQ(get(firstCopy, "a"), razuvez::intAtom(7));
    EXPECT_EQ(missing, razuvez::undefinedAtom);
    EXPECT_EQ(removed, razuvez::undefinedAtom);
}

TEST_F(WorkerApiTest, AWorkerCrossesAsItsIsolateAndArrivesAsTheToplevelsWorker)
{
    razuvez::Isolate* primordial = core->isolate();
    razuvez::FixedHeapRef<razuvez::Isolate> background = primordial->aggregate()->newIsolate(primordial);
    ASSERT_TRUE(background);
    const razuvez::Atom worker = WorkerObject::wrapperOf(toplevel, background.get())->toAtom();
    razuvez::Atom current = razuvez::undefinedAtom;
    razuvez::Atom received = razuvez::undefinedAtom;
    razuvez::Atom receivedSelf = razuvez::undefinedAtom;
    razuvez::Atom unbound = razuvez::undefinedAtom;
    razuvez::Atom receivedUnbound = razuvez::undefinedAtom;
    const RaisedError error = raised([&] {
        current = currentWorker();
        razuvez::Atom key = core->internCString("w")->toAtom();
        call(current, "setSharedProperty", {key, worker});
        received = call(current, "getSharedProperty", {key});
        call(current, "setSharedProperty", {key, current});
        receivedSelf = call(current, "getSharedProperty", {key});
        // Without an isolate it is an object like any other: a copy.
        unbound = constructedWorker();
        call(current, "setSharedProperty", {key, unbound});
        receivedUnbound = call(current, "getSharedProperty", {key});
    });
    ASSERT_FALSE(error.raised) << error.text;
    EXPECT_EQ(received, worker);
    EXPECT_EQ(receivedSelf, current);
    EXPECT_TRUE(razuvez::isObjectAtom(receivedUnbound));
    EXPECT_NE(receivedUnbound, unbound);
}

TEST_F(WorkerApiTest, AWorkersStateReadsAsScriptSeesIt)
{
    razuvez::Isolate* primordial = core->isolate();
    razuvez::Aggregate* aggregate = primordial->aggregate();
    razuvez::FixedHeapRef<razuvez::Isolate> background = aggregate->newIsolate(primordial);
    ASSERT_TRUE(background);
    razuvez::Atom worker = WorkerObject::wrapperOf(toplevel, background.get())->toAtom();
    EXPECT_EQ(get(worker, "isPrimordial"), razuvez::falseAtom);
    const struct {
        int32_t state;
        const char* text;
    } cases[] = {
        {razuvez::Isolate::kNew, "new"},          {razuvez::Isolate::kCanStart, "new"},
        {razuvez::Isolate::kStarting, "new"},     {razuvez::Isolate::kRunning, "running"},
        {razuvez::Isolate::kFinishing, "running"}, {razuvez::Isolate::kTerminated, "terminated"},
    };
    for (const auto& c : cases) {
        aggregate->setIsolateState(background.get(), c.state);
        EXPECT_EQ(text(get(worker, "state")), c.text) << c.state;
    }
    // Neither started nor running: nothing to terminate.
    razuvez::Atom terminated = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] { terminated = call(worker, "terminate", {}); }).raised);
    EXPECT_EQ(terminated, razuvez::falseAtom);
}

} // namespace
} // namespace coreplayer::api
