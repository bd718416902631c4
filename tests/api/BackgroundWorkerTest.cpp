// Background workers made and started through WorkerDomain and Worker: each
// plays its movie on a player and core of its own, on its own thread, until
// it is terminated.

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "api/ApiIndices.h"
#include "api/worker/WorkerObject.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/sensors/PermissionManager.h"
#include "player/view/WorkerComponentFactory.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/EventRecorder.h"
#include "tests/player/swf/InstalledCompiledBlock.h"
#include "tests/vm/builtins/concurrent/WorkerTestSupport.h"
#include "tools/abc/AbcBuilder.h"
#include "tools/abc/CodeBuilder.h"
#include "tools/abc/CompiledCodeStub.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/Aggregate.h"
#include "vm/builtins/Isolate.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/VmObject.h"

namespace coreplayer::api {
namespace {

using swfbuild::hexOperand;

// The platform's factory of a main player, which gives each worker a factory
// of its own and hears on which threads those are made and go.
class WorkerGivingFactory final : public ComponentFactory {
public:
    // Holds its giver by reference, so the giver has to outlive the factories it hands out.
    class Given final : public ComponentFactory {
    public:
        explicit Given(WorkerGivingFactory& giver) : m_giver(giver) {}
        // Runs on whichever thread lets go of the factory, which is what the test wants to know.
        ~Given() override { m_giver.goneOn.store(std::this_thread::get_id()); }
        DragManager* createDragManager(CorePlayer&) override { return nullptr; }

    private:
        WorkerGivingFactory& m_giver;
    };

    DragManager* createDragManager(CorePlayer&) override { return nullptr; }
    std::unique_ptr<ComponentFactory> createWorkerFactory() override
    {
        // The count and the thread id are plain members: they are written during createWorker and
        // read by the test after that call has returned. goneOn is written from a worker's thread
        // and so is atomic.
        ++made;
        madeOn = std::this_thread::get_id();
        return std::make_unique<Given>(*this);
    }

    int32_t made = 0;
    std::thread::id madeOn;
    // A default-constructed id names no thread, so that value means no factory has gone yet.
    std::atomic<std::thread::id> goneOn;
};

// A main player's platform that gives its workers the worker platform's
// own factory, as the device does.
class WorkerPlatformFactory final : public ComponentFactory {
public:
    DragManager* createDragManager(CorePlayer&) override { return nullptr; }
    std::unique_ptr<ComponentFactory> createWorkerFactory() override
    {
        return std::make_unique<WorkerComponentFactory>(WorkerSurfaceSettings{});
    }
};

// A request that counts its answers.
class CountedRequest final : public PermissionRequest {
public:
    void onPermissionStatus(PermissionRequest*, int32_t, int32_t) override { ++answers; }
    // Counts answers of either kind, so zero means that neither a grant nor a denial came back.
    int32_t answers = 0;
};

// Tests build a movie, wrap its bytes in a ByteArray, create a worker from it and start it, then
// watch it from the main thread. The worker runs concurrently, so its effects are polled with
// eventually, and tests that start one wait for the live count to fall back to 1, the main worker
// alone, before they end.
class BackgroundWorkerTest : public RecordingFixture<ApiCallFixture> {
protected:
    // The process-wide record list is emptied before the base teardown, since the record and the
    // block it was installed from are members of this fixture and go away with it.
    void TearDown() override
    {
        razuvez::kCompiledAbcRecords = {};
        RecordingFixture<ApiCallFixture>::TearDown();
    }

    razuvez::Atom domain() { return get(toplevel->apiClass(classes::zephyl_system_WorkerDomain)->toAtom(), "current"); }

    // Makes a script ByteArray by constructing the builtin class with no arguments; argv[0] is the
    // receiver slot and is not counted in argc.
    razuvez::Atom byteArrayOf(const std::vector<uint8_t>& bytes)
    {
        razuvez::VmObject* byteArrayClass = toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray);
        razuvez::Atom argv[1] = {byteArrayClass->toAtom()};
        const razuvez::Atom made = byteArrayClass->construct(0, argv);
        auto* array = static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(made));
        // The length is set before the data pointer is taken, so there is room for the whole copy.
        array->byteArray().setLength(uint32_t(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), array->byteArray().dataPointer());
        return made;
    }

    // The name in the public namespace, which is the package with the empty name. It adds to abc's
    // constants, so it has to be called before movieRunning takes abc.bytes().
    uint32_t publicName(const char* name) { return abc.qname(abc.ns(abcasm::NamespaceKind::Package, ""), name); }

    // Pushes the running worker's Worker.
    void pushCurrentWorker(abcasm::CodeBuilder& code)
    {
        using namespace razuvez;
        // Leaves one value on the operand stack. Callers use it as the receiver of the next
        // property call, so they push that call's arguments straight after it.
        code.op(OP_getlex, {abc.qname(abc.ns(abcasm::NamespaceKind::Package, "zephyl.system"), "Worker")})
            .op(OP_getproperty, {publicName("current")});
    }

    // A movie whose one block's entry script is the code the body adds, the
    // block installed as the process's one compiled-code record.
    template <typename Body>
    std::vector<uint8_t> movieRunning(Body body)
    {
        // The builder is a fixture member and is not reset here: a second call in one test would
        // add another script to the same abc and replace the contents of block. A test that needs
        // two workers therefore gives both the same movie.
        abcasm::MethodSpec spec;
        const uint32_t init = abc.addMethod(spec);
        using namespace razuvez;
        abcasm::CodeBuilder code;
        // The script's global object goes on the scope stack first, because getlex in the body
        // looks names up through the scopes.
        code.op(OP_getlocal0).op(OP_pushscope);
        body(code);
        code.op(OP_returnvoid);
        abc.addBody(code.finish(init, {}));
        abc.addScript(init, {});
        // Kept in a member rather than a local, since the installed record has to stay usable
        // while worker threads run the code, long after this function has returned.
        block = abc.bytes();
        // The movie carries the bytes answered here, not the block itself.
        const std::vector<uint8_t> stub = test::installCompiledBlock(block, record, recordList);
        return swfbuild::MovieWriter::write(
            swfbuild::MovieDescription::build("w.swfd",
                                              "movie version 30\nabc data " + hexOperand(stub) + "\nframe\n",
                                              ".")
                .movie);
    }

    // Worker.current.setSharedProperty("ran", true)
    std::vector<uint8_t> movieSettingRan()
    {
        return movieRunning([&](abcasm::CodeBuilder& code) {
            using namespace razuvez;
            pushCurrentWorker(code);
            // The stack holds the Worker, the name and the value, in that order, and the 2 counts
            // the last two as arguments. callpropvoid drops the result, so the stack is empty
            // again when returnvoid is reached.
            code.op(OP_pushstring, {abc.string("ran")})
                .op(OP_pushtrue)
                .op(OP_callpropvoid, {publicName("setSharedProperty"), 2});
        });
    }

    // A started worker of the movie, made and started by the main worker.
    razuvez::Atom startedWorker(const std::vector<uint8_t>& movie, std::initializer_list<std::pair<const char*, razuvez::Atom>> shared = {})
    {
        razuvez::Atom worker = razuvez::undefinedAtom;
        const RaisedError error = raised([&] {
            worker = call(domain(), "createWorker", {byteArrayOf(movie)});
            // Shared before start, so the movie's script finds the properties on its first run
            // instead of racing the parent for them.
            for (const auto& [key, value] : shared)
                call(worker, "setSharedProperty", {core->internCString(key)->toAtom(), value});
            call(worker, "start", {});
        });
        // EXPECT and not ASSERT, as ASSERT returns without a value and cannot be used in a
        // function that answers one. After a failure the worker may still be undefined.
        EXPECT_FALSE(error.raised) << error.text;
        return worker;
    }

    // Worker.current.setSharedProperty("status", FileReference.permissionStatus)
    std::vector<uint8_t> movieSharingTheStoragePermission()
    {
        return movieRunning([&](abcasm::CodeBuilder& code) {
            using namespace razuvez;
            pushCurrentWorker(code);
            // The permission is read on the worker's side while the arguments are being pushed:
            // getlex and getproperty together leave one value, the second argument of
            // setSharedProperty.
            code.op(OP_pushstring, {abc.string("status")})
                .op(OP_getlex, {abc.qname(abc.ns(abcasm::NamespaceKind::Package, "zephyl.net"), "FileReference")})
                .op(OP_getproperty, {publicName("permissionStatus")})
                .op(OP_callpropvoid, {publicName("setSharedProperty"), 2});
        });
    }

    // throw "failed"
    std::vector<uint8_t> movieThrowing()
    {
        return movieRunning([&](abcasm::CodeBuilder& code) {
            using namespace razuvez;
            // The throw leaves the script, so the returnvoid that movieRunning appends is never
            // reached.
            code.op(OP_pushstring, {abc.string("failed")}).op(OP_throw);
        });
    }

    // Adding and removing a listener take the same two arguments, so the method name is a
    // parameter and the tests use this for both.
    void listen(razuvez::Atom target, const char* type, razuvez::Atom listener, const char* how = "addEventListener")
    {
        const RaisedError error =
            raised([&] { call(target, how, {core->internCString(type)->toAtom(), listener}); });
        EXPECT_FALSE(error.raised) << error.text;
    }

    // The types of the events heard, after what the workers posted was delivered.
    std::vector<std::string> heardTypes()
    {
        // The main player has no loop of its own in the test, so events reach the recorder when it
        // is serviced here. Nothing clears heard, so the answer is cumulative: a worker that ran
        // and then ended gives one type at the first call and two at the next.
        player->serviceAsync(100);
        std::vector<std::string> types;
        for (razuvez::VmObject* event : heard)
            types.push_back(text(get(event->toAtom(), "type")));
        return types;
    }

    razuvez::Isolate* isolateOf(razuvez::Atom worker)
    {
        // The cast is unchecked: the atom has to be a Worker. An undefined one, left by a
        // createWorker that failed, must be caught by an assertion first.
        return static_cast<WorkerObject*>(razuvez::atomObject(worker))->isolate();
    }

    std::string stateOf(razuvez::Atom worker) { return text(get(worker, "state")); }

    // Gathers the constants, methods and scripts of the one movie a test builds.
    abcasm::AbcBuilder abc;
    std::vector<uint8_t> block;
    razuvez::CompiledAbcRecord record{};
    const razuvez::CompiledAbcRecord* recordList = nullptr;
};

TEST_F(BackgroundWorkerTest, AStartedWorkerRunsItsMovieOnItsOwnThreadUntilTerminated)
{
    razuvez::Atom worker = razuvez::undefinedAtom;
    RaisedError error = raised([&] {
        worker = call(domain(), "createWorker", {byteArrayOf(movieSettingRan())});
        // Creating the worker does not run it; the state is read here, between creation and start.
        EXPECT_EQ(stateOf(worker), "new");
        call(worker, "start", {});
    });
    ASSERT_FALSE(error.raised) << error.text;
    razuvez::Isolate* isolate = isolateOf(worker);
    ASSERT_NE(isolate, nullptr);
    // The worker belongs to the isolate that called createWorker.
    EXPECT_EQ(isolate->parentId(), core->isolate()->id());
    const razuvez::Atom key = core->internCString("ran")->toAtom();
    // The shared property is the sign that the script ran. It is set on the worker's thread at
    // some moment after start returns, hence the polling.
    EXPECT_TRUE(eventually([&] { return call(worker, "getSharedProperty", {key}) == razuvez::trueAtom; }));
    EXPECT_EQ(stateOf(worker), "running") << "it ticks until it is stopped";

    razuvez::Atom listed = razuvez::undefinedAtom;
    razuvez::Atom terminated = razuvez::undefinedAtom;
    error = raised([&] {
        listed = call(domain(), "listWorkers", {});
        terminated = call(worker, "terminate", {});
    });
    ASSERT_FALSE(error.raised) << error.text;
    // The main worker is listed too, so one background worker makes two.
    EXPECT_EQ(get(listed, "length"), razuvez::intAtom(2));
    EXPECT_EQ(terminated, razuvez::trueAtom);
    // terminate can answer before the worker's thread has wound down, so the count is polled, and
    // the final state is read once the worker is no longer live.
    EXPECT_TRUE(eventually([&] { return isolate->aggregate()->liveCount() == 1; }));
    EXPECT_EQ(stateOf(worker), "terminated");
}

TEST_F(BackgroundWorkerTest, AMovieThatCannotBeReadEndsItsWorker)
{
    razuvez::Atom worker = razuvez::undefinedAtom;
    const RaisedError error = raised([&] {
        // Neither createWorker nor start raises for these eleven bytes. The failure shows on the
        // worker's side, as an end that its parent sees as the ordinary terminated state.
        worker = call(domain(), "createWorker", {byteArrayOf({'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'v', 'i', 'e'})});
        call(worker, "start", {});
    });
    ASSERT_FALSE(error.raised) << error.text;
    razuvez::Isolate* isolate = isolateOf(worker);
    EXPECT_TRUE(eventually([&] { return isolate->aggregate()->liveCount() == 1; }));
    EXPECT_EQ(stateOf(worker), "terminated");
}

TEST_F(BackgroundWorkerTest, OnlyItsParentStartsAWorkerAndOnlyOnce)
{
    razuvez::Aggregate* aggregate = core->isolate()->aggregate();
    // The isolates are made directly on the aggregate, with no movie and no thread, which gives a
    // chain of three: the main isolate, its child, and the child's child.
    razuvez::FixedHeapRef<razuvez::Isolate> child = aggregate->newIsolate(core->isolate());
    razuvez::FixedHeapRef<razuvez::Isolate> grandchild = aggregate->newIsolate(child.get());
    const razuvez::Atom notOurs = WorkerObject::wrapperOf(toplevel, grandchild.get())->toAtom();
    const razuvez::Atom started = WorkerObject::wrapperOf(toplevel, child.get())->toAtom();
    // Moves the child past its new state by hand, so the call to start below counts as the second
    // one.
    aggregate->setIsolateState(child.get(), razuvez::Isolate::kCanStart);
    const struct {
        razuvez::Atom worker;
        const char* id;
    } cases[] = {{notOurs, "#1521"}, {started, "#1511"}};
    // The grandchild's parent is the child and not the caller, which gives #1521. The child is the
    // caller's own but has left the new state, which gives #1511.
    for (const auto& c : cases) {
        const RaisedError error = raised([&] { call(c.worker, "start", {}); });
        EXPECT_TRUE(error.raised);
        EXPECT_NE(error.text.find(c.id), std::string::npos) << error.text;
    }
    // Neither ever runs: they must not hold up the shutdown.
    aggregate->setIsolateState(child.get(), razuvez::Isolate::kTerminated);
    aggregate->setIsolateState(grandchild.get(), razuvez::Isolate::kTerminated);
}

TEST_F(BackgroundWorkerTest, TheWorkerDomainMakesNoWorkerWhereWorkersAreNotSupported)
{
    razuvez::Atom firstDomain = razuvez::undefinedAtom;
    razuvez::Atom unsupported = razuvez::undefinedAtom;
    RaisedError error = raised([&] {
        firstDomain = domain();
        // Both createWorker calls pass the same null, so the version alone decides the outcome: at
        // 48 the answer is null without an error, at 66 the argument is checked and #2007 is
        // raised.
        player->versions().apiVersion = 48;
        unsupported = call(domain(), "createWorker", {razuvez::nullObjectAtom});
        player->versions().apiVersion = 66;
    });
    ASSERT_FALSE(error.raised) << error.text;
    EXPECT_EQ(domain(), firstDomain) << "one WorkerDomain per toplevel";
    EXPECT_EQ(unsupported, razuvez::nullObjectAtom);
    error = raised([&] { call(domain(), "createWorker", {razuvez::nullObjectAtom}); });
    EXPECT_TRUE(error.raised);
    EXPECT_NE(error.text.find("#2007"), std::string::npos) << error.text;
    // Neither the unsupported call nor the failed one left a worker behind.
    EXPECT_EQ(core->isolate()->aggregate()->liveCount(), 1);
}

// The worker blocks in receive on a channel its parent shared with it,
// until the parent sends; then it shares what it received.
TEST_F(BackgroundWorkerTest, AWorkerReceivesOnAChannelItsParentSharedWithIt)
{
    // var value = Worker.current.getSharedProperty("in").receive(true);
    // Worker.current.setSharedProperty("got", value);
    const std::vector<uint8_t> movie = movieRunning([&](abcasm::CodeBuilder& code) {
        using namespace razuvez;
        pushCurrentWorker(code);
        // getSharedProperty leaves the channel on the stack, where it becomes the receiver of
        // receive, and the true makes that call wait for a message. The result goes to local 1
        // because local 0 holds the script's this.
        code.op(OP_pushstring, {abc.string("in")})
            .op(OP_callproperty, {publicName("getSharedProperty"), 1})
            .op(OP_pushtrue)
            .op(OP_callproperty, {publicName("receive"), 1})
            .op(OP_setlocal1);
        // Reached after receive has returned, so "got" stays unset for as long as the worker is
        // waiting.
        pushCurrentWorker(code);
        code.op(OP_pushstring, {abc.string("got")})
            .op(OP_getlocal1)
            .op(OP_callpropvoid, {publicName("setSharedProperty"), 2});
    });
    razuvez::Atom current = razuvez::undefinedAtom;
    razuvez::Atom worker = razuvez::undefinedAtom;
    razuvez::Atom channel = razuvez::undefinedAtom;
    RaisedError error = raised([&] {
        current = get(toplevel->apiClass(classes::zephyl_system_Worker)->toAtom(), "current");
        worker = call(domain(), "createWorker", {byteArrayOf(movie)});
        // The Worker the method is called on is the sending end and the argument is the receiving
        // end: here the parent sends and the new worker receives.
        channel = call(current, "createMessageChannel", {worker});
        call(worker, "setSharedProperty", {core->internCString("in")->toAtom(), channel});
        call(worker, "start", {});
    });
    ASSERT_FALSE(error.raised) << error.text;
    razuvez::Isolate* isolate = isolateOf(worker);
    // The worker waits in receive, not in its run loop: nothing shared yet.
    const razuvez::Atom got = core->internCString("got")->toAtom();
    // Waiting for the block comes first. Without it, the check that nothing is shared could pass
    // merely because the script had not started yet.
    EXPECT_TRUE(eventually([&] { return isolate->isBlocked(); }));
    EXPECT_EQ(call(worker, "getSharedProperty", {got}), razuvez::undefinedAtom);
    // The send is what releases the worker; 42 then travels through the channel and comes back as
    // the shared property.
    error = raised([&] { call(channel, "send", {razuvez::intAtom(42)}); });
    ASSERT_FALSE(error.raised) << error.text;
    EXPECT_TRUE(eventually([&] { return call(worker, "getSharedProperty", {got}) == razuvez::intAtom(42); }));
    ASSERT_FALSE(raised([&] { call(worker, "terminate", {}); }).raised);
    EXPECT_TRUE(eventually([&] { return isolate->aggregate()->liveCount() == 1; }));
}

// The parent makes a channel between two of its workers: it is neither end,
// so the channel does nothing in its hands; shared with the two, it carries
// the sender's message to the receiver.
TEST_F(BackgroundWorkerTest, AChannelMadeForTwoOtherWorkersWorksOnlyInThem)
{
    // var out = Worker.current.getSharedProperty("out"); if (out) out.send(42);
    // var inn = Worker.current.getSharedProperty("in");
    // if (inn) Worker.current.setSharedProperty("got", inn.receive(true));
    const std::vector<uint8_t> movie = movieRunning([&](abcasm::CodeBuilder& code) {
        using namespace razuvez;
        // Both workers run this one movie. Which half runs depends on the property the parent
        // shared: a missing one reads as undefined, which iffalse treats as false, so that half is
        // jumped over.
        const abcasm::Label noSender = code.newLabel();
        const abcasm::Label noReceiver = code.newLabel();
        pushCurrentWorker(code);
        // The channel is stored and loaded again because iffalse consumes the value it tests, and
        // the send needs it once more as its receiver.
        code.op(OP_pushstring, {abc.string("out")})
            .op(OP_callproperty, {publicName("getSharedProperty"), 1})
            .op(OP_setlocal1)
            .op(OP_getlocal1)
            .branch(OP_iffalse, noSender)
            .op(OP_getlocal1)
            .pushbyte(42)
            .op(OP_callpropvoid, {publicName("send"), 1})
            .bind(noSender);
        pushCurrentWorker(code);
        code.op(OP_pushstring, {abc.string("in")})
            .op(OP_callproperty, {publicName("getSharedProperty"), 1})
            .op(OP_setlocal1)
            .op(OP_getlocal1)
            .branch(OP_iffalse, noReceiver);
        pushCurrentWorker(code);
        // The Worker and the name stay on the stack beneath the nested call. receive replaces the
        // channel and the true with the message, which leaves two arguments for setSharedProperty.
        code.op(OP_pushstring, {abc.string("got")})
            .op(OP_getlocal1)
            .op(OP_pushtrue)
            .op(OP_callproperty, {publicName("receive"), 1})
            .op(OP_callpropvoid, {publicName("setSharedProperty"), 2})
            .bind(noReceiver);
    });
    razuvez::Atom sender = razuvez::undefinedAtom;
    razuvez::Atom receiver = razuvez::undefinedAtom;
    razuvez::Atom channel = razuvez::undefinedAtom;
    RaisedError error = raised([&] {
        sender = call(domain(), "createWorker", {byteArrayOf(movie)});
        receiver = call(domain(), "createWorker", {byteArrayOf(movie)});
        channel = call(sender, "createMessageChannel", {receiver});
    });
    ASSERT_FALSE(error.raised) << error.text;
    // The parent made the channel but is neither end of it: sending raises #3736 and receiving
    // raises #3737.
    const RaisedError sent = raised([&] { call(channel, "send", {razuvez::intAtom(1)}); });
    EXPECT_NE(sent.text.find("#3736"), std::string::npos) << sent.text;
    const RaisedError received = raised([&] { call(channel, "receive", {}); });
    EXPECT_NE(received.text.find("#3737"), std::string::npos) << received.text;
    error = raised([&] {
        // The keys give the roles: the receiver has "in" but no "out" and skips the send, the
        // sender has "out" but no "in" and skips the receive. Starting the receiver first is
        // harmless, as its receive waits for the message.
        call(receiver, "setSharedProperty", {core->internCString("in")->toAtom(), channel});
        call(sender, "setSharedProperty", {core->internCString("out")->toAtom(), channel});
        call(receiver, "start", {});
        call(sender, "start", {});
    });
    ASSERT_FALSE(error.raised) << error.text;
    const razuvez::Atom got = core->internCString("got")->toAtom();
    // The value has to be 42, from the sending worker. Had the parent's refused send of 1 been
    // queued, the receiver would have taken that first.
    EXPECT_TRUE(eventually([&] { return call(receiver, "getSharedProperty", {got}) == razuvez::intAtom(42); }));
    ASSERT_FALSE(raised([&] {
                     call(sender, "terminate", {});
                     call(receiver, "terminate", {});
                 }).raised);
    // Both workers live in one aggregate, so either isolate leads to the count, and it falls to 1
    // when the two have ended.
    razuvez::Isolate* isolate = isolateOf(sender);
    EXPECT_TRUE(eventually([&] { return isolate->aggregate()->liveCount() == 1; }));
}

TEST_F(BackgroundWorkerTest, AWorkerThatTerminatesItselfEnds)
{
    // Worker.current.terminate();
    const std::vector<uint8_t> movie = movieRunning([&](abcasm::CodeBuilder& code) {
        using namespace razuvez;
        // The worker ends from within its own script; the parent calls nothing after start and
        // just waits.
        pushCurrentWorker(code);
        code.op(OP_callpropvoid, {publicName("terminate"), 0});
    });
    const razuvez::Atom worker = startedWorker(movie);
    razuvez::Isolate* isolate = isolateOf(worker);
    EXPECT_TRUE(eventually([&] { return isolate->aggregate()->liveCount() == 1; }));
    EXPECT_EQ(stateOf(worker), "terminated");
}

TEST_F(BackgroundWorkerTest, AParentHearsOfItsWorkerRunningAndOfItsEndWhenTheMovieThrows)
{
    razuvez::Atom worker = razuvez::undefinedAtom;
    const razuvez::Atom listener = recorder();
    // The worker is created and started in separate steps, unlike in startedWorker, so that the
    // listener is in place before the first change of state.
    const RaisedError error = raised([&] { worker = call(domain(), "createWorker", {byteArrayOf(movieThrowing())}); });
    ASSERT_FALSE(error.raised) << error.text;
    listen(worker, "workerState", listener);
    ASSERT_FALSE(raised([&] { call(worker, "start", {}); }).raised);
    razuvez::Isolate* isolate = isolateOf(worker);
    // The end is awaited before heardTypes is called, because that services the player once and
    // expects both events to be there already.
    EXPECT_TRUE(eventually([&] { return isolate->aggregate()->liveCount() == 1; }));
    EXPECT_EQ(stateOf(worker), "terminated");
    // Script reads the same "terminated" as after an ordinary end, while the aggregate keeps the
    // exception apart from it.
    EXPECT_EQ(isolate->aggregate()->isolateState(isolate), razuvez::Isolate::kException);
    // Two events: one for the worker starting to run and one for its end.
    EXPECT_THAT(heardTypes(), ::testing::ElementsAre("workerState", "workerState"));
}

// As the removal takes the player off the isolate's list, the other listener
// hears nothing either.
TEST_F(BackgroundWorkerTest, RemovingOneOfTwoWorkerStateListenersSilencesBoth)
{
    razuvez::Atom worker = razuvez::undefinedAtom;
    const razuvez::Atom first = recorder();
    const razuvez::Atom second = recorder();
    ASSERT_FALSE(raised([&] { worker = call(domain(), "createWorker", {byteArrayOf(movieSettingRan())}); }).raised);
    listen(worker, "workerState", first);
    listen(worker, "workerState", second);
    // Removes the second listener only; the first is never removed by name.
    listen(worker, "workerState", second, "removeEventListener");
    ASSERT_FALSE(raised([&] { call(worker, "start", {}); }).raised);
    const razuvez::Atom key = core->internCString("ran")->toAtom();
    // The worker is made to run and then to end, so there are two changes of state to hear of. An
    // empty list below therefore means silence and not that nothing happened.
    ASSERT_TRUE(eventually([&] { return call(worker, "getSharedProperty", {key}) == razuvez::trueAtom; }));
    ASSERT_FALSE(raised([&] { call(worker, "terminate", {}); }).raised);
    razuvez::Isolate* isolate = isolateOf(worker);
    EXPECT_TRUE(eventually([&] { return isolate->aggregate()->liveCount() == 1; }));
    EXPECT_TRUE(heardTypes().empty());
}

TEST_F(BackgroundWorkerTest, AListeningParentHearsOfAWorkerRunningUntilItIsTerminated)
{
    razuvez::Atom worker = razuvez::undefinedAtom;
    const razuvez::Atom listener = recorder();
    ASSERT_FALSE(raised([&] { worker = call(domain(), "createWorker", {byteArrayOf(movieSettingRan())}); }).raised);
    listen(worker, "workerState", listener);
    ASSERT_FALSE(raised([&] { call(worker, "start", {}); }).raised);
    // Polling through heardTypes services the player on every try, which is what lets the event
    // arrive at all.
    ASSERT_TRUE(eventually([&] { return heardTypes().size() == 1; })) << "running";
    EXPECT_EQ(stateOf(worker), "running");
    ASSERT_FALSE(raised([&] { call(worker, "terminate", {}); }).raised);
    razuvez::Isolate* isolate = isolateOf(worker);
    EXPECT_TRUE(eventually([&] { return isolate->aggregate()->liveCount() == 1; }));
    // The count includes the running event heard earlier, so 2 means that termination added
    // exactly one.
    EXPECT_EQ(heardTypes().size(), 2u) << "terminated";
    EXPECT_EQ(stateOf(worker), "terminated");
}

TEST_F(BackgroundWorkerTest, AWorkersPlayerGetsThePlatformsWorkerFactoryMadeAsTheWorkerIs)
{
    auto* platform = new WorkerGivingFactory();
    // Set before createWorker, since that call is what asks the platform for the worker's factory.
    player->setComponentFactory(platform);
    razuvez::Atom worker = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] { worker = call(domain(), "createWorker", {byteArrayOf(movieSettingRan())}); }).raised);
    // The factory exists before start is called, and the thread recorded for it is the caller's.
    EXPECT_EQ(platform->made, 1);
    EXPECT_EQ(platform->madeOn, std::this_thread::get_id()) << "on the parent's thread";
    ASSERT_FALSE(raised([&] { call(worker, "start", {}); }).raised);
    const razuvez::Atom key = core->internCString("ran")->toAtom();
    ASSERT_TRUE(eventually([&] { return call(worker, "getSharedProperty", {key}) == razuvez::trueAtom; }));
    // Checked after the script has run, when the worker's player is known to be up. The unset id
    // shows that its factory has not been destroyed.
    EXPECT_EQ(platform->goneOn.load(), std::thread::id()) << "held by the running worker's player";
    ASSERT_FALSE(raised([&] { call(worker, "terminate", {}); }).raised);
    razuvez::Isolate* isolate = isolateOf(worker);
    ASSERT_TRUE(eventually([&] { return isolate->aggregate()->liveCount() == 1; }));
    // A live count of 1 does not by itself show that the factory is gone, so its destruction is
    // awaited separately before the thread is compared.
    ASSERT_TRUE(eventually([&] { return platform->goneOn.load() != std::thread::id(); }));
    EXPECT_NE(platform->goneOn.load(), std::this_thread::get_id()) << "with the worker's player, on its thread";
    // Neither starting nor ending the worker asked for a second factory.
    EXPECT_EQ(platform->made, 1);
}

// The worker's player answers through the permission object of the worker
// platform: every kind denied, a request put to no one. Its parent keeps the
// process's answers.
TEST_F(BackgroundWorkerTest, AWorkersPlayerIsDeniedEveryPermissionItsParentKeepsItsOwn)
{
    player->setComponentFactory(new WorkerPlatformFactory());
    // Compares addresses, to show that the main player uses the process's one manager even with
    // this platform set. The cast gives both pointers the same base type.
    EXPECT_EQ(&player->permissions(), static_cast<PermissionService*>(&PermissionManager::instance()));
    const razuvez::Atom fileReference = toplevel->apiClass(classes::zephyl_net_FileReference)->toAtom();
    // The parent's answer is read before the worker exists and again after it was denied, so a
    // worker that changed the process's state would show.
    EXPECT_EQ(text(get(fileReference, "permissionStatus")), "granted");

    const razuvez::Atom worker = startedWorker(movieSharingTheStoragePermission());
    const razuvez::Atom key = core->internCString("status")->toAtom();
    // Until the script has shared the status the property reads as undefined, so a string is the
    // sign that the answer has arrived.
    ASSERT_TRUE(eventually([&] { return razuvez::isStringAtom(call(worker, "getSharedProperty", {key})); }));
    EXPECT_EQ(text(call(worker, "getSharedProperty", {key})), "denied");
    EXPECT_EQ(text(get(fileReference, "permissionStatus")), "granted") << "the parent's answer is its own";
    ASSERT_FALSE(raised([&] { call(worker, "terminate", {}); }).raised);
    razuvez::Isolate* isolate = isolateOf(worker);
    ASSERT_TRUE(eventually([&] { return isolate->aggregate()->liveCount() == 1; }));

    // The object itself, as the worker platform makes it for any player.
    std::unique_ptr<PermissionService> permissions =
        WorkerComponentFactory(WorkerSurfaceSettings{}).createPermissionService();
    ASSERT_TRUE(permissions);
    CountedRequest request;
    // The one request object is used for the whole list of kinds, so its count covers them
    // together.
    for (int32_t kind : {PermissionManager::kLocation, PermissionManager::kMicrophone, PermissionManager::kCamera,
                         PermissionManager::kFileSystem, PermissionManager::kPhotoLibrary, PermissionManager::kCameraUI}) {
        EXPECT_EQ(permissions->authorizationStatus(kind), PermissionManager::kDeniedString) << kind;
        permissions->requestAccess(kind, &request);
    }
    // Denied is what the status says, but a request gets no callback at all, not even a denial.
    // Code that waits for an answer on such a player would not hear one from the call itself.
    EXPECT_EQ(request.answers, 0);
}

} // namespace
} // namespace coreplayer::api
