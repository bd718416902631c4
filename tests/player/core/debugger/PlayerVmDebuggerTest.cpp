// The script VM's stops, breakpoints and exceptions as the debugger sees
// them, on blocks with debug lines, the test's debugger answering each
// stop from a thread of its own.

#include "DebuggerSessionFixture.h"
#include "DebuggerStopAnswerer.h"

#include <atomic>
#include <cstring>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "player/core/debugger/DebuggerGateHost.h"
#include "player/core/debugger/DebuggerThreadGate.h"
#include "player/core/player/PlayerMovie.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
#include "player/core/vm/PlayerVmDebugger.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/ScriptEnv.h"
#include "vm/exec/ScopeChain.h"
#include "vm/builtins/e4x/XmlObject.h"
#include "vm/exec/AbcDebugInfo.h"
#include "vm/exec/ScriptBlockFixture.h"

namespace coreplayer::debugger_test {
namespace {

using namespace razuvez;

// Sends a request and answers the payload of its reply (message 30), empty
// when none came.
Bytes replyTo(DebuggerTestClient& c, uint32_t type, const Bytes& payload)
{
    c.send(type, payload);
    const std::optional<Frame> reply = c.nextOfType(30);
    // A missing reply becomes an empty payload, so a test fails on its comparison instead of
    // reading an empty optional on the answering thread.
    return reply ? reply->payload : Bytes{};
}

// The least a gate needs from its host here: it remembers the stopped mark, never asks for a
// tear-down and reports safe-point work as done. The mark is atomic because stops are answered
// from a second thread.
class VmStopGateHost : public DebuggerGateHost {
public:
    void markStopped(bool value) override { stopped = value; }
    bool markedStopped() const override { return stopped; }
    bool mustTearDown() const override { return false; }
    void tearDown() override {}
    bool runSafePointWork(int32_t) override { return true; }

    std::atomic<bool> stopped{false};
};

class PlayerVmDebuggerTest : public razuvez::ScriptBlockFixture, public DebuggerSessionRig {
protected:
    // The order follows the dependencies: the core and the connected session come first, then the
    // debugger glue on the core and the gate on the session. The glue is made the core's debugger
    // last, when it already has a session and a gate to stop with.
    void SetUp() override
    {
        ScriptBlockFixture::SetUp();
        setUpRig();
        openAndAnswer();
        // Each test asks for the stop on entry it answers.
        link.stopRequested = false;
        glue.emplace(core);
        gate.emplace(gateHost, session.get());
        glue->attachSession(session.get(), &*gate);
        core->setDebugger(&*glue);
    }

    void TearDown() override
    {
        // The fixture's own debugger goes back into the core before the glue is destroyed, so that
        // the core is not left pointing at a dead object. The glue then lets go of session and
        // gate before the gate and the rig are taken down.
        core->setDebugger(&*debugger);
        glue->attachSession(nullptr, nullptr);
        glue.reset();
        gate.reset();
        // The root is registered with the collector, so it has to go before the block fixture
        // tears that down.
        firstRoot.reset();
        tearDownRig();
        ScriptBlockFixture::TearDown();
    }

    // function inner(n) { file a.as; line 10; line 11 }
    // function outer() { file a.as; line 1; inner(7); line 2 }
    void defineOuterAndInner()
    {
        CodeBuilder inner;
        inner.op(OP_debugfile, {abc.string("a.as")}).op(OP_debugline, {10}).op(OP_getlocal0).op(OP_pushscope);
        inner.op(OP_debugline, {11}).op(OP_popscope).op(OP_returnvoid);
        function("inner", {"int"}, "", inner);
        CodeBuilder outer;
        outer.op(OP_debugfile, {abc.string("a.as")}).op(OP_debugline, {1});
        outer.op(OP_getlocal0).pushbyte(7).op(OP_callpropvoid, {name("inner"), 1});
        outer.op(OP_debugline, {2}).op(OP_returnvoid);
        function("outer", {}, "", outer);
    }

    // Announces the block's files by calling onPoolParsed by hand after the load. The assertion
    // pins a.as to file id 1, because the tests write that id into their breakpoint requests.
    void loadAnnounced()
    {
        load();
        glue->onPoolParsed(blockHeld.script->method()->pool());
        ASSERT_EQ(glue->fileIdOf(core->debugger()->debugRecordAt(0)->sourceAt(0)), 1u);
    }

    // A further block loaded into the running core, its function "later"
    // in files a.as (already known) and b.as. The first block's bytes, stub
    // and objects are kept, as the movie keeps them.
    void loadSecondBlock(PlayerCodeContext* movieCode = nullptr)
    {
        // The first block's buffers are moved aside rather than overwritten by the next load,
        // since its functions stay callable and still refer to them. Its held objects are copied
        // into firstBlock.
        firstBlock = {std::move(bytes), std::move(stub), std::move(compiled), blockHeld};
        // The objects are now referenced from firstBlock, a plain member, so the collector has to
        // be told of that memory or it could free them.
        firstRoot.emplace(gc, &firstBlock.held, sizeof firstBlock.held);
        // A fresh builder has its own constant pool, so the public namespace must be made again in
        // it. The traits are cleared too; otherwise the first block's functions would be declared
        // a second time with indices of the old pool.
        abc = abcasm::AbcBuilder{};
        publicNs = abc.ns(abcasm::NamespaceKind::Package, "");
        traits.clear();
        CodeBuilder later;
        // One method with lines in two files. With the first block's a.as as file 1, this block's
        // a.as becomes file 2 and b.as file 3, so the location of the last line is (3 << 16) | 3.
        later.op(OP_debugfile, {abc.string("a.as")}).op(OP_debugline, {5});
        later.op(OP_debugfile, {abc.string("b.as")}).op(OP_debugline, {3}).op(OP_returnvoid);
        function("later", {}, "", later);
        loadAsCodeOf(movieCode);
        glue->onPoolParsed(blockHeld.script->method()->pool());
    }

    // Loads the block as the player loads a movie's block: parsed and
    // begun under the movie's code context, which its code then runs in.
    // Without one the block is code of no movie.
    void loadAsCodeOf(PlayerCodeContext* movieCode)
    {
        // Entered for a movie's code alone, and kept alive to the end of the function so that it
        // spans parsing and the script's first run.
        std::optional<CodeContextScope> scope;
        if (movieCode)
            scope.emplace(core, movieCode);
        load();
        // The scope above ends with this function, while the block's functions are called later.
        // Storing the context in the block's environment is what ties those later calls to the
        // movie.
        if (movieCode)
            blockHeld.script->scope()->abcEnv()->setCodeContext(movieCode);
    }

    // The result lives in the collected heap and nothing here roots it, so a caller that keeps it
    // across further allocations has to root it itself.
    PlayerCodeContext* codeContextOf(PlayerMovie* movie)
    {
        return PlayerCodeContext::create(gc, toplevel->abcEnv()->domainEnv(), PoolObject::kNativeApiVersion,
                                         PlayerCompatibilityFlags::create(gc, PoolObject::kNativeApiVersion), movie);
    }

    // Loads the script, makes a Derived and stops in look(item) with it,
    // the answerer serving the stops.
    void lookAtANewDerived(const CodeBuilder& script, StopAnswerer& answerer)
    {
        load(script);
        glue->onPoolParsed(blockHeld.script->method()->pool());
        // The first slot is the receiver, not an argument, so the argument count passed to
        // construct is 0.
        Atom argv[1] = {nullObjectAtom};
        const Atom instance = atomObject(functionValue("Derived"))->construct(0, argv);
        // Requested after the object is made; set earlier, the stop would fall on the constructor
        // or an initialiser rather than on the entry to look.
        link.stopRequested = true;
        call("look", {instance});
        answerer.finish();
    }

    static Bytes breakpointAt(uint32_t file, uint32_t line) { return Payload().u32(1).u32((line << 16) | file).bytes(); }

    // The first stop's answer: a breakpoint on line 5 of the first file.
    static void breakAtLineFive(DebuggerTestClient& c)
    {
        // File id 1 is right as long as the test's block is the first one announced and has a
        // single file. The breakpoint is sent before the continue, so it is handled while the
        // player is still held in the stop.
        c.send(17, breakpointAt(1, 5));
        c.send(15);
    }

    // function look(item) { file; line 5 }
    void defineLook(const char* file)
    {
        CodeBuilder look;
        // Gives local 1, the first argument, the name "item", so that the debugger can ask for it
        // by that name. Local 0 is the receiver.
        look.op(OP_debugfile, {abc.string(file)}).debug(1, abc.string("item"), 1, 0);
        look.op(OP_debugline, {5}).op(OP_returnvoid);
        function("look", {""}, "", look);
    }

    // A sealed class whose constructor calls its base's, with its static
    // members and class initialiser.
    void addClass(uint32_t className, uint32_t superName, std::vector<abcasm::Trait> members,
                  std::vector<abcasm::Trait> statics = {}, std::optional<CodeBuilder> classInit = std::nullopt)
    {
        // The instance initialiser does no more than call the base's, as the members get their
        // values from their traits. A class given no initialiser of its own gets one that returns
        // at once.
        CodeBuilder constructor;
        constructor.op(OP_getlocal0).op(OP_constructsuper, {0}).op(OP_returnvoid);
        CodeBuilder nothing;
        nothing.op(OP_returnvoid);
        abcasm::InstanceInfo instance;
        instance.name = className;
        instance.superName = superName;
        // Sealed, so the instances take no dynamic members and the listings consist of what is
        // declared.
        instance.flags = abcasm::InstanceFlag::Sealed;
        instance.iinit = bodyMethod("", {}, "", constructor);
        instance.traits = std::move(members);
        abcasm::ClassInfo classInfo;
        classInfo.cinit = bodyMethod("", {}, "", classInit ? *classInit : nothing);
        classInfo.traits = std::move(statics);
        // Classes are numbered in the order they are added, and the script refers to them by that
        // number. Base must therefore be added before Derived.
        abc.addClass(instance, classInfo);
    }

    // The script that makes class 0, Base, from Object and class 1, Derived,
    // from Base, each in the scope of its bases, and keeps both in the global.
    CodeBuilder baseAndDerivedScript()
    {
        const uint32_t object = name("Object");
        const uint32_t base = name("Base");
        // The slots exist in the global before the script runs, and the script fills them with the
        // classes it makes.
        traits.push_back(abcasm::Trait::classSlot(base, 0));
        traits.push_back(abcasm::Trait::classSlot(name("Derived"), 1));
        CodeBuilder script;
        script.op(OP_getlocal0).op(OP_pushscope);
        // The global is pushed first as the target that initproperty needs at the end. Object is
        // then read twice: once to go on the scope stack, once as the base operand that newclass
        // takes.
        script.op(OP_getscopeobject, {0}).op(OP_getlex, {object}).op(OP_pushscope);
        script.op(OP_getlex, {object}).op(OP_newclass, {0}).op(OP_popscope).op(OP_initproperty, {base});
        script.op(OP_getscopeobject, {0}).op(OP_getlex, {object}).op(OP_pushscope).op(OP_getlex, {base});
        // Base is on the scope stack when Derived is made, so it becomes part of the scope that
        // Derived captures. The listing of inherited static members depends on this. The two pops
        // take Base and Object off again before the class is stored.
        script.op(OP_pushscope).op(OP_getlex, {base}).op(OP_newclass, {1}).op(OP_popscope).op(OP_popscope);
        script.op(OP_initproperty, {name("Derived")}).op(OP_returnvoid);
        return script;
    }

    // What has to outlive a second load. The raw buffers are owned here; the objects in held
    // belong to the collector and are kept alive through firstRoot.
    struct KeptBlock {
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> stub;
        std::vector<const void*> compiled;
        BlockHeld held;
    };
    KeptBlock firstBlock;
    std::optional<TVgc::GCRoot> firstRoot;

    VmStopGateHost gateHost;
    std::optional<PlayerVmDebugger> glue;
    std::optional<DebuggerThreadGate> gate;
};

TEST_F(PlayerVmDebuggerTest, StopsSendWhereAndTheCallStackAndBreakpointsTakeOnlyLinesWithCode)
{
    // With this option on, the refused line is answered too, by a 19 whose count is 0. That gives
    // two answers to compare.
    session->options().notifyOnFailure = true;
    StopAnswerer answerer(client, {[](DebuggerTestClient& c) {
                                       c.send(17, breakpointAt(1, 3));
                                       c.send(17, breakpointAt(1, 11));
                                       c.send(15);
                                   }});
    defineOuterAndInner();
    loadAnnounced();
    // The debugger asked for no pause here; setting the flag directly makes the next method entry
    // a stop, at which the breakpoints can be placed.
    link.stopRequested = true;
    call("outer", {});
    answerer.finish();

    const std::vector<Frame> files = answerer.framesOfType(14);
    ASSERT_EQ(files.size(), 1u);
    // File id, the movie's index, the name, an empty text, then the movie's index again at the
    // end. This block was loaded as code of no movie and is sent with 0.
    EXPECT_EQ(files[0].payload, Payload().u32(1).u32(0).text("a.as").text("").u32(0).bytes());
    EXPECT_EQ(answerer.framesOfType(20)[0].payload, Payload().u32(1).u32(0).bytes());

    const std::vector<Frame> breakpoints = answerer.framesOfType(19);
    ASSERT_EQ(breakpoints.size(), 2u);
    EXPECT_EQ(breakpoints[0].payload, Payload().u32(0).bytes());
    EXPECT_EQ(breakpoints[1].payload, Payload().u32(1).u32((11 << 16) | 1).bytes());

    // The stop on entry, then the breakpoint in inner, called from outer's
    // line 1.
    const std::vector<Frame> stops = answerer.framesOfType(16);
    const std::vector<Frame> stacks = answerer.framesOfType(27);
    ASSERT_EQ(stops.size(), 2u);
    ASSERT_EQ(stacks.size(), 2u);
    EXPECT_EQ(stops[1].payload, Payload().u32((11 << 16) | 1).u64(1).text("global/inner").bytes());
    EXPECT_EQ(stacks[1].payload, Payload()
                                     .u32((11 << 16) | 1)
                                     .u32(2)
                                     .u32((11 << 16) | 1)
                                     .u64(1)
                                     .text("global/inner")
                                     .u32((1 << 16) | 1)
                                     .u64(1)
                                     .text("global/outer")
                                     .bytes());
    // Each stop ended with the player's resumed message.
    EXPECT_EQ(answerer.framesOfType(17).size(), 2u);
    EXPECT_FALSE(glue->stopped());
    EXPECT_TRUE(glue->enabled());
}

// The second block is loaded while the debugger is connected, so its files are announced and the
// player stops of its own accord. The debugger uses that stop to place a breakpoint in code that
// has not run yet.
TEST_F(PlayerVmDebuggerTest, ASecondBlockAnnouncesOnlyItsNewFilesAndStopsForThem)
{
    // Filled on the answering thread and compared after finish, when that thread has no more to
    // add.
    std::vector<int32_t> reasons;
    StopAnswerer answerer(client, {[&](DebuggerTestClient& c) {
                                       // Read while the player thread waits in the stop.
                                       reasons.push_back(session->stopReason());
                                       // File 3 is the b.as of the block just loaded. The id is
                                       // known at this stop, before the function "later" is ever
                                       // called.
                                       c.send(17, breakpointAt(3, 3));
                                       c.send(15);
                                   },
                                   [&](DebuggerTestClient& c) {
                                       reasons.push_back(session->stopReason());
                                       c.send(15);
                                   }});
    defineOuterAndInner();
    loadAnnounced();
    // Nothing stops for the first block's files.
    EXPECT_FALSE(link.stopRequested);
    // The second block's own initialiser is the next method entry: it stops
    // there, before any of the new code runs.
    loadSecondBlock();
    // The flag is down again because the initialiser's entry, inside the load, has already used it
    // up. The call below therefore stops at the breakpoint and not on entry.
    EXPECT_FALSE(link.stopRequested);
    call("later", {});
    answerer.finish();

    // The first block's file is not sent again; each of the second block's
    // source files is a file of its own, a.as included, after the count of
    // all the movie's files.
    const std::vector<Frame> counts = answerer.framesOfType(20);
    // One count for each block. The second gives 3, the total over both blocks, not the 2 files it
    // added.
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[1].payload, Payload().u32(3).u32(0).bytes());
    const std::vector<Frame> files = answerer.framesOfType(14);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[1].payload, Payload().u32(2).u32(0).text("a.as").text("").u32(0).bytes());
    EXPECT_EQ(files[2].payload, Payload().u32(3).u32(0).text("b.as").text("").u32(0).bytes());

    // The stop for the new files, then the breakpoint the debugger placed in
    // b.as during it.
    EXPECT_EQ(reasons, (std::vector<int32_t>{PlayerVmDebugger::kStopNewScripts, PlayerVmDebugger::kStopBreak}));
    const std::vector<Frame> stops = answerer.framesOfType(16);
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[1].payload, Payload().u32((3 << 16) | 3).u64(1).text("global/later").bytes());
    EXPECT_EQ(answerer.framesOfType(19)[0].payload, Payload().u32(1).u32((3 << 16) | 3).bytes());
}

// In wide form file and line take 32 bits each, in the requests as well as in the answers. The
// packed form leaves 16 bits for the line, so 65535 is the largest it can carry.
TEST_F(PlayerVmDebuggerTest, WideLocationsAfterTheDebuggerAsksForThem)
{
    session->options().wideLineDebugger = true;
    StopAnswerer answerer(client, {[](DebuggerTestClient& c) {
                                       c.send(17, Payload().u32(1).u32(1).u32(10).bytes());
                                       c.send(15);
                                   }});
    defineOuterAndInner();
    loadAnnounced();
    link.stopRequested = true;
    call("outer", {});
    answerer.finish();
    EXPECT_EQ(answerer.framesOfType(19)[0].payload, Payload().u32(1).u32(1).u32(10).bytes());
    const std::vector<Frame> stops = answerer.framesOfType(16);
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[1].payload, Payload().u32(1).u32(10).u64(1).text("global/inner").bytes());
}

TEST_F(PlayerVmDebuggerTest, StepOverGoesToTheNextLineOfTheSameMethod)
{
    StopAnswerer answerer(client, {[](DebuggerTestClient& c) {
                                       c.send(17, breakpointAt(1, 1));
                                       c.send(15);
                                   },
                                   [](DebuggerTestClient& c) { c.send(20); }});
    defineOuterAndInner();
    loadAnnounced();
    link.stopRequested = true;
    call("outer", {});
    answerer.finish();
    const std::vector<Frame> stops = answerer.framesOfType(16);
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_EQ(stops[1].payload, Payload().u32((1 << 16) | 1).u64(1).text("global/outer").bytes());
    EXPECT_EQ(stops[2].payload, Payload().u32((2 << 16) | 1).u64(1).text("global/outer").bytes());
}

// The client closes its connection while the player thread is held in the stop. The call has to
// return by itself, since no continue can arrive any more.
TEST_F(PlayerVmDebuggerTest, DebuggerThatLeavesDuringAStopDisablesTheHooks)
{
    StopAnswerer answerer(client, {[](DebuggerTestClient& c) { c.close(); }});
    defineOuterAndInner();
    loadAnnounced();
    link.stopRequested = true;
    call("outer", {});
    EXPECT_FALSE(glue->enabled());
    EXPECT_FALSE(session->isConnected());
    // Asking again proves that the hooks are off: outer runs through, and the count of stops stays
    // at the one taken before the connection closed.
    link.stopRequested = true;
    call("outer", {});
    answerer.finish();
    EXPECT_EQ(answerer.framesOfType(16).size(), 1u);
}

// The leading fields of a variable record.
struct RecordHead {
    // The value that follows these fields has a form that depends on type. A reader must consume
    // it before it can read the next record, as the records carry no length.
    uint64_t parent;
    std::string name;
    uint16_t type;
    uint32_t flags;
};

RecordHead readHead(PayloadFields& fields)
{
    RecordHead head;
    // Read one statement at a time, since reading moves the position forward and the fields must
    // be taken in the order they were sent.
    head.parent = fields.u64();
    head.name = fields.text();
    head.type = fields.u16();
    head.flags = fields.u32();
    return head;
}

// The object id of a type-3 record, its remaining fields read.
uint64_t readObjectValue(PayloadFields& fields)
{
    // The id is what later requests name the object by. The other fields are read just to move
    // past them; leaving one out would shift every record that follows.
    const uint64_t id = fields.u64();
    fields.u32();
    fields.u16();
    fields.u16();
    fields.text();
    return id;
}

// The id of the innermost frame's receiver, asked for during a stop.
uint64_t askThisId(DebuggerTestClient& client)
{
    // Parent 0 stands for the innermost frame instead of an object, and flags 0 ask for the value
    // without its members.
    client.send(25, Payload().u64(0).text("this").u32(0).bytes());
    const std::optional<Frame> self = client.nextOfType(30);
    // The payload is given a name of its own so that it stays alive as long as the fields are read
    // from it.
    const Bytes bytes = self ? self->payload : Bytes{};
    PayloadFields fields(bytes);
    readHead(fields);
    return readObjectValue(fields);
}

// Asks for "item" of the innermost frame, then for its members with and
// without functions: three replies. Answers the item's id.
uint64_t askItemAndItsMembers(DebuggerTestClient& c, std::vector<Bytes>& replies)
{
    // An id counts during the stop it was reported in, so the item has to be asked for first and
    // its members by the id that this reply gives. The replies are appended in a fixed order, and
    // the tests index them by position: item, members, members without functions.
    replies.push_back(replyTo(c, 25, Payload().u64(0).text("item").u32(0).bytes()));
    PayloadFields fields(replies.back());
    readHead(fields);
    // Taken out of the reply before the next push_back, which may move the vector's elements.
    const uint64_t item = readObjectValue(fields);
    replies.push_back(replyTo(c, 25, Payload().u64(item).text("").u32(2).bytes()));
    // Bit 2 asks for the members and bit 4 leaves functions out of them.
    replies.push_back(replyTo(c, 25, Payload().u64(item).text("").u32(2 | 4).bytes()));
    return item;
}

// The records of a variable reply: name, type and flags of each.
struct Record {
    std::string name;
    uint16_t type;
    uint32_t flags;
};

// Walks the payload by skipping each value according to its type: text for numbers and strings,
// one byte for booleans, the object fields for objects and namespaces. Null (5), undefined (6) and
// class headers (19) carry nothing after the flags, so they need no branch.
std::vector<Record> readRecords(const Bytes& bytes)
{
    std::vector<Record> records;
    PayloadFields fields(bytes);
    while (!fields.done()) {
        const RecordHead head = readHead(fields);
        records.push_back({head.name, head.type, head.flags});
        if (head.type == 0 || head.type == 2)
            fields.text();
        else if (head.type == 1)
            fields.u8();
        else if (head.type == 3 || head.type == 18)
            readObjectValue(fields);
    }
    return records;
}

// Ids are valid for one stop. The object is asked for during the stop that reported it, then by an
// address that was not reported, then by the first id in the next stop, and the answers are its
// record (3) and twice undefined (6).
TEST_F(PlayerVmDebuggerTest, FrameVariablesAndOnlyIdsReportedInThisStop)
{
    uint64_t thisId = 0;
    std::vector<uint16_t> typesSeen;
    Bytes pastTheLast;
    std::string frameName;
    uint16_t frameType = 0;
    // An empty name asks for the parent object itself, so the type of the answer tells whether the
    // id was accepted.
    const auto askType = [&](DebuggerTestClient& c, uint64_t parent) {
        const Bytes bytes = replyTo(c, 25, Payload().u64(parent).text("").u32(0).bytes());
        PayloadFields fields(bytes);
        typesSeen.push_back(readHead(fields).type);
    };
    StopAnswerer answerer(client, {[](DebuggerTestClient& c) {
                                       c.send(17, breakpointAt(1, 11));
                                       c.send(15);
                                   },
                                   [&](DebuggerTestClient& c) {
                                       // Asks for frame 0, the innermost. The reply starts with
                                       // two words that are skipped, then a text record named
                                       // "frame", then "this" and the remaining variables.
                                       c.send(26, Payload().u32(0).bytes());
                                       const std::optional<Frame> frame = c.nextOfType(31);
                                       const Bytes bytes = frame ? frame->payload : Bytes{};
                                       PayloadFields fields(bytes);
                                       fields.u32();
                                       fields.u32();
                                       const RecordHead head = readHead(fields);
                                       frameName = head.name;
                                       frameType = head.type;
                                       fields.text();
                                       const RecordHead self = readHead(fields);
                                       // The value is read as an object only if the record is one;
                                       // otherwise thisId stays 0, and the check after the run
                                       // reports it.
                                       if (self.name == "this" && self.type == 3)
                                           thisId = readObjectValue(fields);
                                       askType(c, thisId);
                                       // An object address the debugger was never given.
                                       askType(c, thisId + 64);
                                       // The stack has far fewer than ten frames. Such a request
                                       // is still answered, with 0xffffffff and nothing else, so
                                       // the debugger does not wait in vain.
                                       c.send(26, Payload().u32(9).bytes());
                                       std::optional<Frame> past = c.nextOfType(31);
                                       pastTheLast = past ? past->payload : Bytes{};
                                       // Not a plain continue: the player goes on to one further
                                       // stop, which the third answer needs to try the old id in.
                                       c.send(22);
                                   },
                                   [&](DebuggerTestClient& c) {
                                       // Held values end with their stop.
                                       askType(c, thisId);
                                       c.send(15);
                                   }});
    defineOuterAndInner();
    loadAnnounced();
    link.stopRequested = true;
    call("outer", {});
    answerer.finish();
    EXPECT_EQ(frameName, "frame");
    EXPECT_EQ(frameType, 2);
    EXPECT_NE(thisId, 0u);
    EXPECT_EQ(typesSeen, (std::vector<uint16_t>{3, 6, 6}));
    EXPECT_EQ(pastTheLast, Payload().u32(0xffffffffu).bytes());
    // Nothing may stay held once the last stop has ended, or the objects would be kept alive for a
    // debugger that can no longer name them.
    EXPECT_EQ(glue->heldValues().size(), 0u);
}

// After "$scopechain" come the frame's scope objects, innermost "0": here
// the "this" the stopped method pushed, then what its function captured.
TEST_F(PlayerVmDebuggerTest, TheScopeChainFollowsTheFrameVariablesInnermostFirst)
{
    std::vector<Record> records;
    // Runs parallel to records, with 0 for a record that is no object, so both can be indexed by
    // the same position.
    std::vector<uint64_t> ids;
    uint64_t thisId = 0;
    StopAnswerer answerer(client, {[](DebuggerTestClient& c) {
                                       c.send(17, breakpointAt(1, 11));
                                       c.send(15);
                                   },
                                   [&](DebuggerTestClient& c) {
                                       c.send(26, Payload().u32(0).bytes());
                                       const std::optional<Frame> frame = c.nextOfType(31);
                                       const Bytes bytes = frame ? frame->payload : Bytes{};
                                       PayloadFields fields(bytes);
                                       fields.u32();
                                       fields.u32();
                                       // Each value is read in full here, and not through
                                       // readRecords, because the object ids are needed for the
                                       // comparison with "this".
                                       while (!fields.done()) {
                                           const RecordHead head = readHead(fields);
                                           records.push_back({head.name, head.type, head.flags});
                                           uint64_t id = 0;
                                           if (head.type == 0 || head.type == 2)
                                               fields.text();
                                           else if (head.type == 1)
                                               fields.u8();
                                           else if (head.type == 3 || head.type == 18)
                                               id = readObjectValue(fields);
                                           ids.push_back(id);
                                           if (head.name == "this")
                                               thisId = id;
                                       }
                                       c.send(15);
                                   }});
    defineOuterAndInner();
    loadAnnounced();
    link.stopRequested = true;
    call("outer", {});
    answerer.finish();
    size_t chain = 0;
    while (chain < records.size() && records[chain].name != "$scopechain")
        ++chain;
    // Both bounds are asserted before the entry after the marker is indexed.
    ASSERT_LT(chain, records.size());
    ASSERT_GT(records.size(), chain + 1) << "scope objects follow";
    for (size_t i = chain + 1; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        // The names count from the marker: with the marker at position chain, the record at chain
        // + 1 is "0" and the next one "1".
        EXPECT_EQ(records[i].name, std::to_string(i - chain - 1));
        EXPECT_EQ(records[i].type, 3);
    }
    EXPECT_NE(thisId, 0u);
    EXPECT_EQ(ids[chain + 1], thisId) << "the pushed this is innermost";
    EXPECT_EQ(records[chain + 1].flags, 0u);
}

// Messages 25 and 11 reach locals by the names that the debug instructions gave them. The test
// reads one, sets another to a number, tries to set it to undefined, and sets it to a string.
TEST_F(PlayerVmDebuggerTest, LocalsAreReadAndSetByTheirDebugNamesAndUndefinedLeavesThem)
{
    CodeBuilder code;
    code.op(OP_debugfile, {abc.string("r.as")});
    // Local 1 is the argument, and local 2 is the variable that the code sets to 5 below.
    code.debug(1, abc.string("count"), 1, 0).debug(1, abc.string("total"), 2, 0);
    code.pushbyte(5).op(OP_setlocal, {2});
    code.op(OP_debugline, {5}).op(OP_returnvoid);
    function("named", {"int"}, "", code);
    std::vector<Frame> replies;
    StopAnswerer answerer(client, {breakAtLineFive,
                                   [&](DebuggerTestClient& c) {
                                       // The type of the reply is given by the caller, since a
                                       // write is answered by 28 for a number and by 10 for a
                                       // string.
                                       const auto ask = [&](uint32_t type, const Bytes& payload, uint32_t reply) {
                                           c.send(type, payload);
                                           if (std::optional<Frame> frame = c.nextOfType(reply))
                                               replies.push_back(*frame);
                                       };
                                       ask(25, Payload().u64(0).text("count").u32(0).bytes(), 30);
                                       // The text "42" is turned into a number according to the
                                       // type named before it. The answer holds the double 42,
                                       // which is 1.3125 times 2 to the power 5: exponent 0x404,
                                       // fraction 0x5.
                                       ask(11, Payload().u64(0).text("total").text("number").text("42").bytes(), 28);
                                       // Undefined is not stored: the answer still reports 42, the
                                       // same bytes as for the write before it.
                                       ask(11, Payload().u64(0).text("total").text("string").text("undefined").bytes(), 28);
                                       ask(11, Payload().u64(0).text("total").text("string").text("x").bytes(), 10);
                                       c.send(15);
                                   }});
    load();
    glue->onPoolParsed(blockHeld.script->method()->pool());
    link.stopRequested = true;
    call("named", {intAtom(4)});
    answerer.finish();
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(replies[0].payload, Payload().u64(0).text("count").u16(0).u32(0).text("4").bytes());
    const Bytes fortyTwo = Payload().u64(0).text("total").u16(0).u32(0).u64(0x4045000000000000ull).bytes();
    EXPECT_EQ(replies[1].payload, fortyTwo);
    EXPECT_EQ(replies[2].payload, fortyTwo);
    EXPECT_EQ(replies[3].payload, Payload().u64(0).text("total").u16(2).u32(0).text("x").bytes());
}

// No stop is involved, so no answering thread is needed and the test reads the report from its own
// client after the throw.
TEST_F(PlayerVmDebuggerTest, ThrownValuesAreReportedWithTheirRecord)
{
    CodeBuilder thrower;
    thrower.op(OP_debugfile, {abc.string("t.as")}).op(OP_debugline, {5});
    thrower.op(OP_pushstring, {abc.string("boom")}).op(OP_throw);
    function("thrower", {}, "", thrower);
    load();
    glue->onPoolParsed(blockHeld.script->method()->pool());
    // Reporting the value does not swallow it: the caller still gets the error.
    EXPECT_NE(callError("thrower", {}), "");
    std::optional<Frame> report = client.nextOfType(36);
    ASSERT_TRUE(report);
    PayloadFields fields(report->payload);
    EXPECT_EQ(fields.u32(), 0u);
    // The report's text is compared by its start alone, while the record further down holds the
    // bare value.
    EXPECT_EQ(fields.text().substr(0, 4), "boom");
    // A 1 says that a record of the thrown value follows. The stack overflow test shows the other
    // form, a 0 with nothing after it.
    EXPECT_EQ(fields.u8(), 1);
    // Not caught; parent 0, no name, a string, flags 0.
    EXPECT_EQ(fields.u8(), 0);
    EXPECT_EQ(fields.u64(), 0u);
    EXPECT_EQ(fields.text(), "");
    EXPECT_EQ(fields.u16(), 2);
    EXPECT_EQ(fields.u32(), 0u);
    EXPECT_EQ(fields.text(), "boom");
    EXPECT_TRUE(fields.done());
}

// A getter runs script code inside a stop, so it is given a time limit, and what it throws comes
// back as text in the reply. The settings changed for it are logged by the link and have to be
// undone in reverse order.
TEST_F(PlayerVmDebuggerTest, GettersRunUnderTheEvaluationGuardAndTheSettingsComeBack)
{
    CodeBuilder broken;
    broken.op(OP_pushstring, {abc.string("bad getter")}).op(OP_throw);
    traits.push_back(abcasm::Trait::getter(name("broken"), bodyMethod("broken", {}, "", broken)));
    CodeBuilder fine;
    fine.pushbyte(9).op(OP_returnvalue);
    traits.push_back(abcasm::Trait::getter(name("fine"), bodyMethod("fine", {}, "", fine)));
    std::vector<Frame> replies;
    std::vector<std::vector<std::string>> changes;
    StopAnswerer answerer(client, {[&](DebuggerTestClient& c) {
        const uint64_t thisId = askThisId(c);
        const auto read = [&](const char* member) {
            // Cleared before each read, so a log holds the changes of one getter alone.
            link.settingChanges.clear();
            c.send(34, Payload().u64(thisId).text(member).u32(1).bytes());
            if (std::optional<Frame> reply = c.nextOfType(30))
                replies.push_back(*reply);
            // Copied once the reply is in. The log is complete by then because the settings are
            // put back before the reply goes out.
            changes.push_back(link.settingChanges);
        };
        read("broken");
        c.send(28, Payload().text("getter_timeout").text("800").bytes());
        // Waits for the answer to the option, so the new limit is in force when the next getter
        // runs.
        c.nextOfType(32);
        read("fine");
        c.send(15);
    }});
    defineOuterAndInner();
    loadAnnounced();
    // A value that differs from both getter limits, so the log and the check at the end show that
    // this one came back.
    link.timeLimitMs = 4000;
    link.stopRequested = true;
    call("outer", {});
    answerer.finish();
    ASSERT_EQ(replies.size(), 2u);
    PayloadFields thrown(replies[0].payload);
    const RecordHead head = readHead(thrown);
    EXPECT_EQ(head.name, "broken");
    EXPECT_EQ(head.type, 2);
    // The flag tells the thrown text from a getter that simply returned a string; both have type
    // 2.
    EXPECT_EQ(head.flags, PlayerVmDebugger::kThrownText);
    EXPECT_EQ(thrown.text(), "bad getter");
    PayloadFields nine(replies[1].payload);
    EXPECT_EQ(readHead(nine).type, 0);
    EXPECT_EQ(nine.text(), "9");
    // The watchdog may interrupt the getter after its limit, without the
    // script-stuck dialog; then everything is as it was.
    const auto guarded = [](const char* limit) {
        // The first three entries switch the guard on and the last three switch it off, in
        // reverse. The limit is 1500 by default and 800 after the debugger's change; both times it
        // returns to 4000.
        return std::vector<std::string>{"check on",  std::string("limit ") + limit, "dialog off", "run begins",
                                        "run ends",  "dialog on", "limit 4000", "check off"};
    };
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0], guarded("1500"));
    EXPECT_EQ(changes[1], guarded("800"));
    EXPECT_EQ(link.timeLimitMs, 4000);
    EXPECT_TRUE(link.stuckCheckDisabled);
    EXPECT_FALSE(link.stuckDialogDisabled);
}

// Runs the debugger's operators on values of the stop and compares whole replies where their
// content is known beforehand. The last two groups cover ids that were not reported and an
// operator code with no operation behind it.
TEST_F(PlayerVmDebuggerTest, OperatorsOverValuesOfThisStopAnswerTheirResultOrTheThrownText)
{
    // function judged(kind, base) { var made = new kind(); line 5 }
    CodeBuilder code;
    code.op(OP_debugfile, {abc.string("o.as")});
    code.debug(1, abc.string("kind"), 1, 0).debug(1, abc.string("base"), 2, 0).debug(1, abc.string("made"), 3, 0);
    code.op(OP_getlocal1).op(OP_construct, {0}).op(OP_setlocal3);
    code.op(OP_debugline, {5}).op(OP_returnvoid);
    function("judged", {"", ""}, "", code);
    // Twelve entries at the end: eight evaluations with ids 1 to 8, two with id 9, one with id 10,
    // and the object's id added last for comparison.
    std::vector<Bytes> results;
    StopAnswerer answerer(client, {breakAtLineFive,
                                   [&](DebuggerTestClient& c) {
                                       std::map<std::string, std::string> ids;
                                       for (const char* local : {"kind", "base", "made"}) {
                                           const Bytes bytes =
                                               replyTo(c, 25, Payload().u64(0).text(local).u32(0).bytes());
                                           PayloadFields fields(bytes);
                                           readHead(fields);
                                           // Operands travel as text, so the ids are kept as
                                           // decimal strings.
                                           ids[local] = std::to_string(readObjectValue(fields));
                                       }
                                       char hex[32];
                                       // The same id in hexadecimal with upper-case digits, to
                                       // show that both spellings name the object.
                                       std::snprintf(hex, sizeof hex, "0x%llX", std::stoull(ids["made"]));
                                       const std::string unheld = std::to_string(std::stoull(ids["made"]) + 64);
                                       const auto evaluate = [&](uint32_t id, uint8_t op, const char* leftType,
                                                                 const std::string& left, const char* rightType,
                                                                 const std::string& right) {
                                           // The request id comes first and is repeated in the
                                           // reply. Each operand is a pair of type name and text.
                                           c.send(52, Payload().u32(id).u8(op).text(leftType).text(left)
                                                          .text(rightType).text(right).bytes());
                                           const std::optional<Frame> reply = c.nextOfType(57);
                                           results.push_back(reply ? reply->payload : Bytes{});
                                       };
                                       evaluate(1, 0, "object", ids["made"], "object", ids["base"]);
                                       evaluate(2, 0, "number", "5", "object", ids["base"]);
                                       // Operator 3 answers the left value if it is of the class
                                       // and null otherwise. The number 5 is no TypeError, so the
                                       // answer has type 5.
                                       evaluate(3, 3, "number", "5", "object", ids["kind"]);
                                       // Uses the hexadecimal id and an upper-case type name
                                       // together; the object itself has to come back.
                                       evaluate(4, 3, "object", hex, "OBJECT", ids["base"]);
                                       evaluate(5, 1, "object", ids["made"], "object", ids["base"]);
                                       evaluate(6, 2, "string", "prototype", "object", ids["kind"]);
                                       evaluate(7, 2, "string", "nothing", "object", ids["kind"]);
                                       evaluate(8, 0, "number", "5", "number", "3");
                                       // Both requests carry id 9 on purpose. With equal ids their
                                       // replies must be equal byte for byte, which shows that an
                                       // unreported id is treated as undefined.
                                       evaluate(9, 0, "object", ids["made"], "object", unheld);
                                       evaluate(9, 0, "object", ids["made"], "undefined", "");
                                       evaluate(10, 9, "number", "1", "number", "2");
                                       // The id is known on the answering thread alone, so it is
                                       // handed out through the results.
                                       results.push_back(Payload().u64(std::stoull(ids["made"])).bytes());
                                       c.send(15);
                                   }});
    load();
    glue->onPoolParsed(blockHeld.script->method()->pool());
    link.stopRequested = true;
    // The arguments are two classes where the first extends the second. "made" is then a
    // TypeError, and therefore an Error as well.
    call("judged", {toplevel->builtinClass(Toplevel::kTypeErrorClass)->toAtom(),
                    toplevel->builtinClass(Toplevel::kErrorClass)->toAtom()});
    answerer.finish();
    ASSERT_EQ(results.size(), 12u);
    // The part that all these replies share: request id, parent 0 and an empty name. Type, flags
    // and value are added for each case.
    const auto result = [](uint32_t id) { return Payload().u32(id).u64(0).text(""); };
    EXPECT_EQ(results[0], result(1).u16(1).u32(0).u8(1).bytes());
    EXPECT_EQ(results[1], result(2).u16(1).u32(0).u8(0).bytes());
    EXPECT_EQ(results[2], result(3).u16(5).u32(0).bytes());
    // "as" answers the object itself, named by its id in hexadecimal.
    PayloadFields same(results[3]);
    EXPECT_EQ(same.u32(), 4u);
    EXPECT_EQ(readHead(same).type, 3);
    EXPECT_EQ(same.u64(), PayloadFields(results[11]).u64());
    EXPECT_EQ(results[4], result(5).u16(1).u32(0).u8(1).bytes());
    EXPECT_EQ(results[5], result(6).u16(1).u32(0).u8(1).bytes());
    EXPECT_EQ(results[6], result(7).u16(1).u32(0).u8(0).bytes());
    // The right operand 3 is no class, so the operator throws. The error becomes the reply's text
    // under the thrown flag and does not end the stop.
    PayloadFields thrown(results[7]);
    EXPECT_EQ(thrown.u32(), 8u);
    const RecordHead error = readHead(thrown);
    EXPECT_EQ(error.type, 2);
    EXPECT_EQ(error.flags, PlayerVmDebugger::kThrownText);
    EXPECT_NE(thrown.text().find("TypeError"), std::string::npos);
    // An id the debugger was not given in this stop is no object.
    EXPECT_EQ(results[8], results[9]);
    EXPECT_EQ(results[10], result(10).u16(6).u32(0).bytes());
}

// Covers a call that returns, a call that throws, a construction, a count larger than the
// arguments sent, and a target id that was not reported. The fixed order of the requests is the
// order in which the results are indexed.
TEST_F(PlayerVmDebuggerTest, CallsAndConstructionsAnswerTheResultOrTheThrownText)
{
    CodeBuilder doubled;
    doubled.op(OP_getlocal1).pushbyte(2).op(OP_multiply).op(OP_returnvalue);
    function("doubled", {"int"}, "", doubled);
    CodeBuilder failing;
    failing.op(OP_pushstring, {abc.string("no luck")}).op(OP_throw);
    function("failing", {}, "", failing);
    // function caller(kind) { var made = new kind(); line 5 }
    CodeBuilder caller;
    caller.op(OP_debugfile, {abc.string("c.as")});
    caller.debug(1, abc.string("kind"), 1, 0).debug(1, abc.string("made"), 2, 0);
    caller.op(OP_getlocal1).op(OP_construct, {0}).op(OP_setlocal2);
    caller.op(OP_debugline, {5}).op(OP_returnvoid);
    function("caller", {""}, "", caller);
    std::vector<Bytes> results;
    StopAnswerer answerer(client, {breakAtLineFive,
                                   [&](DebuggerTestClient& c) {
                                       const Bytes bytes = replyTo(c, 25, Payload().u64(0).text("made").u32(0).bytes());
                                       PayloadFields fields(bytes);
                                       readHead(fields);
                                       const std::string made = std::to_string(readObjectValue(fields));
                                       const std::string unheld = std::to_string(std::stoull(made) + 64);
                                       const auto request = [&](uint32_t flags, const char* targetType,
                                                                const std::string& target, const char* name,
                                                                uint32_t count, Payload arguments) {
                                           // The arguments are appended after the count as raw
                                           // bytes instead of being counted here. This lets a
                                           // request claim more arguments than it holds.
                                           Payload call;
                                           call.u32(flags).u32(0).text(targetType).text(target).text(name).u32(count);
                                           Bytes bytes = call.bytes();
                                           const Bytes rest = arguments.bytes();
                                           bytes.insert(bytes.end(), rest.begin(), rest.end());
                                           c.send(48, bytes);
                                           const std::optional<Frame> result = c.nextOfType(54);
                                           results.push_back(result ? result->payload : Bytes{});
                                       };
                                       // With undefined as its target, "doubled" is still found.
                                       // The argument is a pair of type and text, and 21 doubled
                                       // gives the text "42".
                                       request(0, "undefined", "", "doubled", 1, Payload().text("number").text("21"));
                                       request(0, "null", "", "failing", 0, Payload());
                                       // Flags 1 ask for a construction. The target's
                                       // "constructor" is the class TypeError, so the result is a
                                       // new TypeError object.
                                       request(1, "object", made, "constructor", 0, Payload());
                                       // A count the payload cannot hold reads no more than it does.
                                       request(0, "undefined", "", "doubled", 0xffffffffu, Payload());
                                       // An id not given in this stop is no target.
                                       request(0, "object", unheld, "doubled", 1, Payload().text("number").text("4"));
                                       c.send(15);
                                   }});
    load();
    glue->onPoolParsed(blockHeld.script->method()->pool());
    link.stopRequested = true;
    call("caller", {toplevel->builtinClass(Toplevel::kTypeErrorClass)->toAtom()});
    answerer.finish();
    ASSERT_EQ(results.size(), 5u);
    // The reply starts with the target as an atom, then the called name. For an undefined target
    // that is the atom of undefined, not 0.
    EXPECT_EQ(results[0], Payload().u64(undefinedAtom).text("doubled").u16(0).u32(0).text("42").bytes());
    PayloadFields thrown(results[1]);
    RecordHead head = readHead(thrown);
    EXPECT_EQ(head.parent, uint64_t(nullObjectAtom));
    EXPECT_EQ(head.type, 2);
    EXPECT_EQ(head.flags, PlayerVmDebugger::kThrownText);
    EXPECT_NE(thrown.text().find("no luck"), std::string::npos);
    PayloadFields constructed(results[2]);
    head = readHead(constructed);
    EXPECT_EQ(head.name, "constructor");
    EXPECT_EQ(head.type, 3);
    EXPECT_EQ(head.flags, 0u);
    constructed.u64();
    constructed.u32();
    constructed.u16();
    constructed.u16();
    // A search from position 0 backwards matches at the start alone, so this checks that the type
    // name begins with the class name. The rest of it varies.
    EXPECT_EQ(constructed.text().rfind("TypeError", 0), 0u);
    PayloadFields unbounded(results[3]);
    // The call without its argument answers with a thrown text, so the oversized count ends in a
    // reply like any other.
    EXPECT_EQ(readHead(unbounded).flags, PlayerVmDebugger::kThrownText);
    // The unreported id became undefined as a target, as the leading atom shows. The function is
    // found all the same and gives 4 * 2 = 8.
    EXPECT_EQ(results[4], Payload().u64(undefinedAtom).text("doubled").u16(0).u32(0).text("8").bytes());
}

TEST_F(PlayerVmDebuggerTest, SlotWatchStopsOnceForEachChange)
{
    traits.push_back(abcasm::Trait::slot(name("counter"), 0));
    // function bump() { line 1: counter = 1; line 2: counter = 1; line 3: counter = 2; line 4 }
    CodeBuilder bump;
    bump.op(OP_debugfile, {abc.string("w.as")});
    // Each pair is a line and the value stored on it, so the function and the expected stops can
    // be read off this list.
    for (const auto& [line, value] : std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 2}}) {
        bump.op(OP_debugline, {uint32_t(line)});
        bump.op(OP_findproperty, {name("counter")}).pushbyte(int8_t(value)).op(OP_setproperty, {name("counter")});
    }
    bump.op(OP_debugline, {4}).op(OP_returnvoid);
    function("bump", {}, "", bump);
    std::vector<Bytes> watchReplies;
    const auto watchRequest = [&](DebuggerTestClient& c, uint32_t type, const Bytes& payload, uint32_t reply) {
        c.send(type, payload);
        const std::optional<Frame> answer = c.nextOfType(reply);
        watchReplies.push_back(answer ? answer->payload : Bytes{});
    };
    // Set in the first answer and used again in the third. It is the id of the global object,
    // which holds the watched slot.
    uint64_t global = 0;
    StopAnswerer answerer(client, {[&](DebuggerTestClient& c) {
                                       const Bytes bytes = replyTo(c, 25, Payload().u64(0).text("this").u32(0).bytes());
                                       PayloadFields fields(bytes);
                                       readHead(fields);
                                       global = readObjectValue(fields);
                                       // The last two numbers are the kind of watch and a tag of
                                       // the debugger's choosing, here 7. Both come back in the
                                       // reply, so an answer can be matched to its request.
                                       watchRequest(c, 49, Payload().u64(global).text("counter").u16(1).u16(7).bytes(), 55);
                                       // Read watches, members that are no slots and short ids are refused.
                                       watchRequest(c, 49, Payload().u64(global).text("counter").u16(3).u16(8).bytes(), 55);
                                       watchRequest(c, 49, Payload().u64(global).text("bump").u16(1).u16(9).bytes(), 55);
                                       // The older request carries 16 bits of the id, which cannot
                                       // name an object by its address. It is answered by a 33
                                       // that starts with 0.
                                       watchRequest(c, 29, Payload().u16(uint16_t(global)).text("counter").u16(1).u16(5).bytes(), 33);
                                       c.send(15);
                                   },
                                   [](DebuggerTestClient& c) { c.send(15); },
                                   [&](DebuggerTestClient& c) {
                                       watchRequest(c, 50, Payload().u64(global).text("counter").bytes(), 55);
                                       c.send(15);
                                   }});
    load();
    glue->onPoolParsed(blockHeld.script->method()->pool());
    link.stopRequested = true;
    call("bump", {});
    answerer.finish();
    std::vector<uint32_t> stoppedAt;
    for (const Frame& stop : answerer.framesOfType(16))
        stoppedAt.push_back(PayloadFields(stop.payload).u32() >> 16);
    // The stop on entry, then the lines after each change of the value.
    ASSERT_EQ(stoppedAt.size(), 3u);
    EXPECT_EQ(stoppedAt[1], 2u);
    EXPECT_EQ(stoppedAt[2], 4u);
    ASSERT_EQ(watchReplies.size(), 5u);
    EXPECT_EQ(watchReplies[0], Payload().u16(1).u16(0).u16(0).u16(1).u16(7).u64(global).text("counter").bytes());
    EXPECT_EQ(watchReplies[1], Payload().u16(0).u16(0).u16(0).u16(3).u16(8).u64(global).text("counter").bytes());
    EXPECT_EQ(watchReplies[2], Payload().u16(0).u16(0).u16(0).u16(1).u16(9).u64(global).text("bump").bytes());
    EXPECT_EQ(PayloadFields(watchReplies[3]).u16(), 0);
    // Removing the watch moves its tag 7 to the third field and leaves the last two at 0. The
    // reply to setting it had these fields the other way round.
    EXPECT_EQ(watchReplies[4], Payload().u16(1).u16(2).u16(7).u16(0).u16(0).u64(global).text("counter").bytes());
}

// Reading the member runs its getter over a line that has a breakpoint. A second stop there would
// hold the player inside the first one, while the answer below waits for a value that could not be
// sent until the second had ended.
TEST_F(PlayerVmDebuggerTest, ABreakpointInAGetterTheDebuggerReadsDoesNotStopAgain)
{
    // get marked() { file a.as; line 30; return 9 }
    CodeBuilder marked;
    marked.op(OP_debugfile, {abc.string("a.as")}).op(OP_debugline, {30}).pushbyte(9).op(OP_returnvalue);
    traits.push_back(abcasm::Trait::getter(name("marked"), bodyMethod("marked", {}, "", marked)));
    std::vector<Bytes> replies;
    StopAnswerer answerer(client, {[&](DebuggerTestClient& c) {
        c.send(17, breakpointAt(1, 30));
        const std::optional<Frame> set = c.nextOfType(19);
        replies.push_back(set ? set->payload : Bytes{});
        const Bytes bytes = replyTo(c, 25, Payload().u64(0).text("this").u32(0).bytes());
        PayloadFields fields(bytes);
        readHead(fields);
        c.send(34, Payload().u64(readObjectValue(fields)).text("marked").u32(1).bytes());
        const std::optional<Frame> value = c.nextOfType(30);
        replies.push_back(value ? value->payload : Bytes{});
        c.send(15);
    }});
    defineOuterAndInner();
    loadAnnounced();
    link.stopRequested = true;
    call("outer", {});
    answerer.finish();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0], Payload().u32(1).u32((30 << 16) | 1).bytes());
    PayloadFields nine(replies[1]);
    EXPECT_EQ(readHead(nine).type, 0);
    EXPECT_EQ(nine.text(), "9");
    // Only the stop on entry.
    EXPECT_EQ(answerer.framesOfType(16).size(), 1u);
}

// The error is an ordinary object of a class with this package and name, thrown without a real
// overflow. The report thus depends on the error's class and differs from the one for a thrown
// string in having no record.
TEST_F(PlayerVmDebuggerTest, AStackOverflowErrorIsReportedByItsMessageAlone)
{
    // package zephyl.errors { class StackOverflowError { var message = "too deep" } }
    const uint32_t object = name("Object");
    const uint32_t errorName = abc.qname(abc.ns(abcasm::NamespaceKind::Package, "zephyl.errors"), "StackOverflowError");
    CodeBuilder constructor;
    constructor.op(OP_getlocal0).op(OP_constructsuper, {0}).op(OP_returnvoid);
    CodeBuilder classInit;
    classInit.op(OP_returnvoid);
    abcasm::InstanceInfo instance;
    instance.name = errorName;
    instance.superName = object;
    instance.flags = abcasm::InstanceFlag::Sealed;
    instance.iinit = bodyMethod("StackOverflowError", {}, "", constructor);
    // The message is the slot's initial value, so the constructor needs no code of its own for it.
    instance.traits = {abcasm::Trait::slot(name("message"), 0, abc.stringValue("too deep"))};
    abcasm::ClassInfo classInfo;
    classInfo.cinit = bodyMethod("", {}, "", classInit);
    abc.addClass(instance, classInfo);
    traits.push_back(abcasm::Trait::classSlot(errorName, 0));
    CodeBuilder thrower;
    thrower.op(OP_debugfile, {abc.string("s.as")}).op(OP_debugline, {3});
    thrower.op(OP_getlex, {errorName}).op(OP_construct, {0}).op(OP_throw);
    function("overflowing", {}, "", thrower);
    CodeBuilder script;
    script.op(OP_getlocal0).op(OP_pushscope).op(OP_getscopeobject, {0}).op(OP_getlex, {object}).op(OP_pushscope);
    // Object is taken from the scope as the base, the class is made from entry 0 and stored under
    // its qualified name, for the function to find when it runs.
    script.op(OP_getlex, {object}).op(OP_newclass, {0}).op(OP_popscope).op(OP_initproperty, {errorName});
    script.op(OP_returnvoid);
    load(script);
    glue->onPoolParsed(blockHeld.script->method()->pool());
    EXPECT_NE(callError("overflowing", {}), "");
    std::optional<Frame> report = client.nextOfType(36);
    ASSERT_TRUE(report);
    PayloadFields fields(report->payload);
    EXPECT_EQ(fields.u32(), 0u);
    EXPECT_EQ(fields.text().substr(0, 8), "too deep");
    // No record of the value.
    EXPECT_EQ(fields.u8(), 0);
    EXPECT_TRUE(fields.done());
}

// One listing and six reads by name, with two writes between them. The nine replies are, in order:
// the item, its members, its members without functions, then the private member, a made-up name
// and the shared slot, and after the writes the shared slot and the private member twice.
TEST_F(PlayerVmDebuggerTest, DeclaredMembersAreListedOnceAndFoundByTheirNamesToReadAndWrite)
{
    // class Base { var shared = 1; private var secret = "s"; function describe(); get size() }
    // class Derived extends Base { override function describe(); const LIMIT = 3; var extra }
    const uint32_t object = name("Object");
    const uint32_t base = name("Base");
    // The private namespace makes this a name that a plain public lookup does not match. The
    // debugger therefore lists it with a qualifier before the "::".
    const uint32_t secret = abc.qname(abc.ns(abcasm::NamespaceKind::Private, "Base"), "secret");
    CodeBuilder nothing;
    nothing.op(OP_returnvoid);
    // Body of the getter "size". The listing reports an accessor by its function and not by this
    // value.
    CodeBuilder one;
    one.pushbyte(1).op(OP_returnvalue);
    addClass(base, object,
             {abcasm::Trait::slot(name("shared"), 0, abc.intValue(1)), abcasm::Trait::slot(secret, 0, abc.stringValue("s")),
              abcasm::Trait::method(name("describe"), bodyMethod("describe", {}, "", nothing)),
              abcasm::Trait::getter(name("size"), bodyMethod("size", {}, "", one))});
    // describe is declared here again as an override. Both classes have it, and the listing must
    // still show it once.
    addClass(name("Derived"), base,
             {abcasm::Trait::method(name("describe"), bodyMethod("describe", {}, "", nothing))
                  .withAttributes(abcasm::TraitAttr::Override),
              abcasm::Trait::constant(name("LIMIT"), 0, abc.intValue(3)), abcasm::Trait::slot(name("extra"), 0)});
    defineLook("l.as");
    const CodeBuilder script = baseAndDerivedScript();

    std::vector<Bytes> replies;
    Bytes written;
    std::vector<std::string> writeChanges;
    StopAnswerer answerer(client, {breakAtLineFive,
                                   [&](DebuggerTestClient& c) {
                                       const auto ask = [&](uint32_t type, const Bytes& payload) {
                                           replies.push_back(replyTo(c, type, payload));
                                       };
                                       const uint64_t item = askItemAndItsMembers(c, replies);
                                       std::string qualified;
                                       // The qualifier contains a part after the "@" that the test
                                       // cannot know beforehand, so the full name is taken from
                                       // the listing.
                                       for (const Record& record : readRecords(replies[1])) {
                                           if (record.name.find("::secret") != std::string::npos)
                                               qualified = record.name;
                                       }
                                       ask(34, Payload().u64(item).text(qualified).u32(1).bytes());
                                       // Keeps the part before the "@" and replaces what follows
                                       // it. The name looks right but belongs to no namespace of
                                       // this object, so undefined has to come back and not the
                                       // private value.
                                       const std::string madeUp = qualified.substr(0, qualified.find('@')) + "@8::secret";
                                       ask(34, Payload().u64(item).text(madeUp).u32(1).bytes());
                                       ask(34, Payload().u64(item).text("shared").u32(1).bytes());
                                       // Members are written through the property write, under the setter limit.
                                       link.settingChanges.clear();
                                       // The value is sent as a type name and text. The answer is
                                       // a 28 that holds the value as a double.
                                       c.send(11, Payload().u64(item).text("shared").text("number").text("5").bytes());
                                       const std::optional<Frame> typed = c.nextOfType(28);
                                       written = typed ? typed->payload : Bytes{};
                                       // Copied before the next write, which would add its own
                                       // changes to the log.
                                       writeChanges = link.settingChanges;
                                       c.send(11, Payload().u64(item).text(qualified).text("string").text("t").bytes());
                                       // Waits for the string's answer, so the reads that follow
                                       // see both writes done.
                                       c.nextOfType(10);
                                       ask(34, Payload().u64(item).text("shared").u32(1).bytes());
                                       ask(34, Payload().u64(item).text(qualified).u32(1).bytes());
                                       // Without its qualifier the name still leads to the private
                                       // member, now with its new value.
                                       ask(34, Payload().u64(item).text("secret").u32(1).bytes());
                                       c.send(15);
                                   }});
    lookAtANewDerived(script, answerer);
    ASSERT_EQ(replies.size(), 9u);

    const auto byName = [](const std::vector<Record>& records) {
        std::map<std::string, std::vector<Record>> named;
        // Starts at 1 because the first record is the object itself.
        for (size_t i = 1; i < records.size(); ++i) {
            const size_t separator = records[i].name.find("::");
            // Cuts out what lies between "@" and "::", the part that varies. A name with a
            // qualifier "Base@..." thus becomes "Base::secret", and a name without "::" stays as
            // it is.
            const std::string key = separator == std::string::npos ? records[i].name
                                    : records[i].name.substr(0, records[i].name.find('@')) + "::"
                                          + records[i].name.substr(separator + 2);
            named[key].push_back(records[i]);
        }
        return named;
    };
    const std::map<std::string, std::vector<Record>> all = byName(readRecords(replies[1]));
    struct Expected {
        const char* name;
        uint16_t type;
        uint32_t flags;
    };
    // The value's type decides the code: "extra" has no initial value and is undefined (6), while
    // a method and an accessor are both functions (3). The flags differ for the constant, the
    // private slot and the getter, and are 0 for plain members.
    const Expected expected[] = {
        {"describe", 3, 0}, {"LIMIT", 0, 0x400004}, {"extra", 6, 0},
        {"shared", 0, 0},   {"Base::secret", 2, 0x800000}, {"size", 3, 0x80000 | 4},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_EQ(all.count(e.name), 1u);
        ASSERT_EQ(all.at(e.name).size(), 1u) << "listed once";
        EXPECT_EQ(all.at(e.name)[0].type, e.type);
        EXPECT_EQ(all.at(e.name)[0].flags, e.flags);
    }
    // Bit 4 leaves the method out and keeps the slots and the accessor.
    const std::map<std::string, std::vector<Record>> withoutFunctions = byName(readRecords(replies[2]));
    std::vector<std::string> kept;
    for (const auto& [name, records] : withoutFunctions)
        kept.push_back(name);
    // A map keeps its keys sorted by character code, so the upper-case names come first.
    // "describe" is the one that is missing.
    EXPECT_EQ(kept, (std::vector<std::string>{"Base::secret", "LIMIT", "extra", "shared", "size"}));

    PayloadFields found(replies[3]);
    EXPECT_EQ(readHead(found).type, 2);
    EXPECT_EQ(found.text(), "s");
    EXPECT_EQ(readRecords(replies[4])[0].type, 6);
    PayloadFields shared(replies[5]);
    EXPECT_EQ(readHead(shared).type, 0);
    EXPECT_EQ(shared.text(), "1");

    PayloadFields five(written);
    five.u64();
    EXPECT_EQ(five.text(), "shared");
    EXPECT_EQ(five.u16(), 0);
    EXPECT_EQ(five.u32(), 0u);
    // The double 5 is 1.25 times 2 to the power 2: exponent 0x401, fraction 0x4.
    EXPECT_EQ(five.u64(), 0x4014000000000000ull);
    // The write runs under the same guard as a getter but with the setter's limit of 5000.
    // Afterwards the limit of 15000 from before the write is back.
    EXPECT_EQ(writeChanges,
              (std::vector<std::string>{"check on", "limit 5000", "dialog off", "run begins", "run ends", "dialog on",
                                        "limit 15000", "check off"}));
    PayloadFields readBack(replies[6]);
    readHead(readBack);
    EXPECT_EQ(readBack.text(), "5");
    PayloadFields secretBack(replies[7]);
    readHead(secretBack);
    EXPECT_EQ(secretBack.text(), "t");
    // The plain name finds the private member through its local name.
    PayloadFields plain(replies[8]);
    EXPECT_EQ(readHead(plain).type, 2);
    EXPECT_EQ(plain.text(), "t");
}

// A dictionary's members: an object key goes by the object's type name, and
// a function the dictionary holds is listed also when bit 4 leaves
// functions out, as a slot holding one is.
TEST_F(PlayerVmDebuggerTest, DynamicMembersKeepTheirFunctionsAndObjectKeysGoByTheirTypeName)
{
    defineLook("d.as");
    std::vector<Bytes> replies;
    StopAnswerer answerer(client, {breakAtLineFive,
                                   [&](DebuggerTestClient& c) {
                                       const auto ask = [&](const Bytes& payload) {
                                           replies.push_back(replyTo(c, 25, payload));
                                       };
                                       ask(Payload().u64(0).text("item").u32(0).bytes());
                                       PayloadFields fields(replies[0]);
                                       readHead(fields);
                                       const uint64_t item = readObjectValue(fields);
                                       ask(Payload().u64(item).text("").u32(2 | 4).bytes());
                                       c.send(15);
                                   }});
    load();
    glue->onPoolParsed(blockHeld.script->method()->pool());
    ClassClosure* dictionaryClass = builtinClass(builtin::classes::zephyl_utils_Dictionary);
    // Slot 0 is the receiver and slot 1 the single argument, so the count passed to construct is
    // 1.
    Atom argv[2] = {dictionaryClass->toAtom(), falseAtom};
    // Held, because the objects made and interned below allocate and a collection could otherwise
    // take the dictionary.
    VmObject* dictionary = hold(atomObject(dictionaryClass->construct(1, argv)));
    VmObject* key = hold(builtinClass(Toplevel::kObjectClassId)->constructObject());
    dictionary->setByAtom(key->toAtom(), intAtom(1));
    // The function is stored under a string key and is part of the data, which is why leaving
    // functions out does not remove it.
    dictionary->setByAtom(str("run"), functionValue("look"));
    link.stopRequested = true;
    call("look", {dictionary->toAtom()});
    answerer.finish();
    ASSERT_EQ(replies.size(), 2u);
    std::map<std::string, Record> members;
    for (const Record& record : readRecords(replies[1]))
        members.emplace(record.name, record);
    char keyName[64];
    // An object key has no text of its own, so the name is built from its type and its atom in
    // hexadecimal. The key is held, so that value stays valid for the comparison.
    std::snprintf(keyName, sizeof keyName, "Object@%llx", static_cast<unsigned long long>(key->toAtom()));
    ASSERT_EQ(members.count(keyName), 1u) << "the object key by its type name";
    EXPECT_EQ(members.at(keyName).type, 0);
    EXPECT_EQ(members.at(keyName).flags, PlayerVmDebugger::kDynamicMember);
    ASSERT_EQ(members.count("run"), 1u) << "a function the dictionary holds";
    EXPECT_EQ(members.at("run").type, 3);
    EXPECT_EQ(members.at("run").flags, PlayerVmDebugger::kDynamicMember);
}

// With bit 8 each class's members come after a header of the class's name
// (type 19, nothing more), the most derived class first.
TEST_F(PlayerVmDebuggerTest, ClassHeadersGoBeforeEachClassesMembers)
{
    defineLook("h.as");
    std::vector<Bytes> replies;
    StopAnswerer answerer(client, {breakAtLineFive,
                                   [&](DebuggerTestClient& c) {
                                       const auto ask = [&](const Bytes& payload) {
                                           replies.push_back(replyTo(c, 25, payload));
                                       };
                                       ask(Payload().u64(0).text("item").u32(0).bytes());
                                       PayloadFields fields(replies[0]);
                                       readHead(fields);
                                       const uint64_t item = readObjectValue(fields);
                                       ask(Payload().u64(item).text("").u32(2 | 8).bytes());
                                       ask(Payload().u64(item).text("").u32(2).bytes());
                                       c.send(15);
                                   }});
    load();
    glue->onPoolParsed(blockHeld.script->method()->pool());
    ClassClosure* dictionaryClass = builtinClass(builtin::classes::zephyl_utils_Dictionary);
    Atom argv[2] = {dictionaryClass->toAtom(), falseAtom};
    VmObject* dictionary = hold(atomObject(dictionaryClass->construct(1, argv)));
    // A dynamic member, which gives the listing something that no class declares.
    dictionary->setByAtom(str("count"), intAtom(1));
    link.stopRequested = true;
    call("look", {dictionary->toAtom()});
    answerer.finish();
    ASSERT_EQ(replies.size(), 3u);
    std::vector<std::string> headers;
    for (const Record& record : readRecords(replies[1])) {
        if (record.type == 19) {
            EXPECT_EQ(record.flags, 0u);
            headers.push_back(record.name);
        }
    }
    // From the dictionary's own class down to the root class, each once and in this order.
    EXPECT_EQ(headers, (std::vector<std::string>{"zephyl.utils::Dictionary", "Object"}));
    for (const Record& record : readRecords(replies[2]))
        EXPECT_NE(record.type, 19) << "no headers without bit 8";
}

// What an object's prototypes lend is listed after its own members,
// read-only, once under the nearest name, without "constructor", and
// without functions when bit 4 leaves them out.
TEST_F(PlayerVmDebuggerTest, PrototypeMembersFollowTheObjectsOwnReadOnly)
{
    defineLook("p.as");
    std::vector<Bytes> replies;
    StopAnswerer answerer(client, {breakAtLineFive,
                                   [&](DebuggerTestClient& c) {
                                       const auto ask = [&](const Bytes& payload) {
                                           replies.push_back(replyTo(c, 25, payload));
                                       };
                                       ask(Payload().u64(0).text("item").u32(0).bytes());
                                       PayloadFields fields(replies[0]);
                                       readHead(fields);
                                       const uint64_t item = readObjectValue(fields);
                                       ask(Payload().u64(item).text("").u32(2).bytes());
                                       ask(Payload().u64(item).text("").u32(2 | 4).bytes());
                                       c.send(15);
                                   }});
    load();
    glue->onPoolParsed(blockHeld.script->method()->pool());
    VmObject* farther = hold(builtinClass(Toplevel::kObjectClassId)->constructObject());
    VmObject* nearer = hold(builtinClass(Toplevel::kObjectClassId)->constructObject());
    VmObject* item = hold(builtinClass(Toplevel::kObjectClassId)->constructObject());
    farther->setByAtom(str("depth"), intAtom(2));
    farther->setByAtom(str("shared"), intAtom(3));
    nearer->setByAtom(str("shared"), intAtom(2));
    nearer->setByAtom(str("helper"), functionValue("look"));
    // Set by hand so that its absence from the listing is due to the name being left out and not
    // to its never having existed.
    nearer->setByAtom(str("constructor"), functionValue("look"));
    item->setByAtom(str("own"), intAtom(1));
    // The chain is linked before the call, as the listing is made while the item is being looked
    // at in the stop.
    nearer->setDelegate(farther);
    item->setDelegate(nearer);
    link.stopRequested = true;
    call("look", {item->toAtom()});
    answerer.finish();
    ASSERT_EQ(replies.size(), 3u);
    const auto membersOf = [](const Bytes& reply) {
        std::map<std::string, std::vector<Record>> members;
        // Records are grouped by name instead of overwritten, so a name listed twice shows up as a
        // group of two.
        for (const Record& record : readRecords(reply))
            members[record.name].push_back(record);
        return members;
    };
    const std::map<std::string, std::vector<Record>> all = membersOf(replies[1]);
    struct Expected {
        const char* name;
        uint16_t type;
        uint32_t flags;
    };
    const Expected expected[] = {
        {"own", 0, PlayerVmDebugger::kDynamicMember},
        {"shared", 0, PlayerVmDebugger::kReadOnlyMember},
        {"helper", 3, PlayerVmDebugger::kReadOnlyMember},
        {"depth", 0, PlayerVmDebugger::kReadOnlyMember},
    };
    // "own" is marked as dynamic, while what comes from a prototype is marked read-only, whatever
    // its type.
    for (const Expected& want : expected) {
        SCOPED_TRACE(want.name);
        ASSERT_EQ(all.count(want.name), 1u);
        ASSERT_EQ(all.at(want.name).size(), 1u) << "listed once";
        EXPECT_EQ(all.at(want.name)[0].type, want.type);
        EXPECT_EQ(all.at(want.name)[0].flags, want.flags);
    }
    EXPECT_EQ(all.count("constructor"), 0u);
    const std::map<std::string, std::vector<Record>> withoutFunctions = membersOf(replies[2]);
    // "helper" is a function and goes with bit 4; "shared" is a number and stays.
    EXPECT_EQ(withoutFunctions.count("helper"), 0u);
    EXPECT_EQ(withoutFunctions.count("shared"), 1u);
}

// After the object's own members come the static members of the classes
// its class was made in, innermost first, each marked static: a static a
// subclass declares again once, under the subclass's value; a slot holding
// a class and a class's "length" left out; methods only with functions.
// Reading one by its name reads it from its class.
TEST_F(PlayerVmDebuggerTest, StaticMembersOfTheClassScopeChainFollowMarkedStatic)
{
    // class Base { static var count = 2; static const length = 7; static function make(); static get total() }
    // class Derived extends Base { static var count = 3; static var LEVEL = "d"; static const MAX = 9;
    //                              static var kind = Base; var own = 1 }
    CodeBuilder nothing;
    nothing.op(OP_returnvoid);
    CodeBuilder five;
    five.pushbyte(5).op(OP_returnvalue);
    CodeBuilder keepBase;
    // Local 0 in a class initialiser is the class itself, so this stores Base in Derived's static
    // "kind". A slot trait takes a constant as its initial value, which is why the class is stored
    // by code.
    keepBase.op(OP_getlocal0).op(OP_getlex, {name("Base")}).op(OP_setproperty, {name("kind")}).op(OP_returnvoid);
    addClass(name("Base"), name("Object"), {},
             {abcasm::Trait::slot(name("count"), 0, abc.intValue(2)),
              abcasm::Trait::constant(name("length"), 0, abc.intValue(7)),
              abcasm::Trait::method(name("make"), bodyMethod("make", {}, "", nothing)),
              abcasm::Trait::getter(name("total"), bodyMethod("total", {}, "", five))});
    // "count" is declared in both classes with different values, 3 here and 2 in Base, so the
    // value that is read tells which class it came from.
    addClass(name("Derived"), name("Base"), {abcasm::Trait::slot(name("own"), 0, abc.intValue(1))},
             {abcasm::Trait::slot(name("count"), 0, abc.intValue(3)),
              abcasm::Trait::slot(name("LEVEL"), 0, abc.stringValue("d")),
              abcasm::Trait::constant(name("MAX"), 0, abc.intValue(9)), abcasm::Trait::slot(name("kind"), 0)},
             keepBase);
    defineLook("s.as");
    const CodeBuilder script = baseAndDerivedScript();

    std::vector<Bytes> replies;
    StopAnswerer answerer(client, {breakAtLineFive,
                                   [&](DebuggerTestClient& c) {
                                       const auto ask = [&](uint32_t type, const Bytes& payload) {
                                           replies.push_back(replyTo(c, type, payload));
                                       };
                                       const uint64_t item = askItemAndItsMembers(c, replies);
                                       // Read through the instance, though three of the four are
                                       // static. "total" is declared by Base alone and runs its
                                       // getter; "own" is an ordinary member for comparison.
                                       for (const char* member : {"count", "LEVEL", "total", "own"})
                                           ask(34, Payload().u64(item).text(member).u32(1).bytes());
                                       c.send(15);
                                   }});
    lookAtANewDerived(script, answerer);
    ASSERT_EQ(replies.size(), 7u);

    const std::vector<Record> all = readRecords(replies[1]);
    // Answers every position of a name, so one search serves for the count, the order and the
    // absence of a record.
    const auto position = [&](const std::vector<Record>& records, const std::string& wanted) {
        std::vector<size_t> found;
        for (size_t i = 0; i < records.size(); ++i) {
            if (records[i].name == wanted)
                found.push_back(i);
        }
        return found;
    };
    constexpr uint32_t kStatic = PlayerVmDebugger::kStaticMember;
    struct Expected {
        const char* name;
        uint16_t type;
        uint32_t flags;
    };
    const Expected expected[] = {
        {"own", 0, 0},
        {"count", 0, kStatic},
        {"LEVEL", 2, kStatic},
        {"MAX", 0, kStatic | PlayerVmDebugger::kConstantSlot},
        {"make", 3, kStatic},
        {"total", 3, kStatic | PlayerVmDebugger::kGetterMember | PlayerVmDebugger::kReadOnlyMember},
    };
    for (const Expected& want : expected) {
        SCOPED_TRACE(want.name);
        const std::vector<size_t> at = position(all, want.name);
        ASSERT_EQ(at.size(), 1u) << "listed once";
        EXPECT_EQ(all[at[0]].type, want.type);
        EXPECT_EQ(all[at[0]].flags, want.flags);
    }
    EXPECT_TRUE(position(all, "kind").empty()) << "a slot holding a class";
    EXPECT_TRUE(position(all, "length").empty()) << "a class's length";
    // Derived's statics before Base's, after the object's own members.
    EXPECT_LT(position(all, "own")[0], position(all, "LEVEL")[0]);
    // "LEVEL" belongs to Derived and "make" to Base, so their order shows the order of the
    // classes.
    EXPECT_LT(position(all, "LEVEL")[0], position(all, "make")[0]);
    const std::vector<Record> withoutFunctions = readRecords(replies[2]);
    EXPECT_TRUE(position(withoutFunctions, "make").empty());
    EXPECT_EQ(position(withoutFunctions, "total").size(), 1u) << "accessors stay";

    // Reads the value as text, which fits numbers and strings alone; the four members read here
    // are of those kinds.
    const auto valueText = [](const Bytes& reply) {
        PayloadFields fields(reply);
        readHead(fields);
        return fields.text();
    };
    EXPECT_EQ(valueText(replies[3]), "3") << "the subclass's count";
    EXPECT_EQ(valueText(replies[4]), "d");
    EXPECT_EQ(valueText(replies[5]), "5") << "the static getter ran on its class";
    EXPECT_EQ(valueText(replies[6]), "1");
}

// An XML value's children come first, by their index, read-only, each by
// its debug text with its node kind and start tag; the XML value's own index
// name (itself) and static members are not listed.
TEST_F(PlayerVmDebuggerTest, XmlChildrenAreListedByTheirIndexReadOnly)
{
    defineLook("x.as");
    std::vector<Bytes> replies;
    StopAnswerer answerer(client, {breakAtLineFive,
                                   [&](DebuggerTestClient& c) {
                                       replies.push_back(replyTo(c, 25, Payload().u64(0).text("item").u32(0).bytes()));
                                       PayloadFields fields(replies[0]);
                                       readHead(fields);
                                       const uint64_t item = readObjectValue(fields);
                                       replies.push_back(replyTo(c, 25, Payload().u64(item).text("").u32(2 | 4).bytes()));
                                       c.send(15);
                                   }});
    load();
    glue->onPoolParsed(blockHeld.script->method()->pool());
    XmlObject* xml = nullptr;
    // The variable is rooted while still null, so the object is covered from the moment it is
    // assigned.
    TVgc::GCRoot xmlRoot(gc, &xml, sizeof xml);
    xml = XmlObject::fromText(toplevel, core->newStringFromUtf8CString("<list><a>1</a>text<b/></list>"));
    link.stopRequested = true;
    call("look", {xml->toAtom()});
    answerer.finish();
    ASSERT_EQ(replies.size(), 2u);
    PayloadFields fields(replies[1]);
    // Steps over the record of the XML value itself; the children start after it.
    readHead(fields);
    readObjectValue(fields);
    struct Child {
        std::string name;
        uint16_t type;
        uint32_t flags;
        std::string typeName;
    };
    std::vector<Child> children;
    // Not done through readRecords, because the type name is compared here and that helper drops
    // it.
    while (!fields.done()) {
        const RecordHead head = readHead(fields);
        Child child{head.name, head.type, head.flags, {}};
        if (head.type == 0 || head.type == 2) {
            fields.text();
        } else if (head.type == 1) {
            fields.u8();
        } else if (head.type == 3) {
            fields.u64();
            fields.u32();
            fields.u16();
            fields.u16();
            child.typeName = fields.text();
        }
        children.push_back(child);
    }
    // At least three, since other members may follow the children; those are checked separately
    // further down.
    ASSERT_GE(children.size(), 3u);
    // An element with children shows its start tag only.
    const char* const markups[] = {" element <a>", " text text", " element <b/>"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(children[i].name, std::to_string(i));
        EXPECT_EQ(children[i].type, 3);
        EXPECT_EQ(children[i].flags, PlayerVmDebugger::kReadOnlyMember);
        const std::string& typeName = children[i].typeName;
        ASSERT_GE(typeName.size(), std::strlen(markups[i]));
        // The name starts with "XML@" and ends with kind and markup. What lies between them varies
        // from run to run, so the start and the end are compared apart.
        EXPECT_EQ(typeName.substr(typeName.size() - std::strlen(markups[i])), markups[i]) << typeName;
        EXPECT_EQ(typeName.rfind("XML@", 0), 0u) << typeName;
    }
    // What follows the children must be neither dynamic nor static, or a child or a class member
    // would have been listed again.
    for (size_t i = 3; i < children.size(); ++i) {
        EXPECT_EQ(children[i].flags & PlayerVmDebugger::kDynamicMember, 0u) << children[i].name;
        EXPECT_EQ(children[i].flags & PlayerVmDebugger::kStaticMember, 0u) << children[i].name;
    }
}

// Each kind of value as its record's type code and value field; objects
// and namespaces by their id, held until the stop ends.
TEST_F(PlayerVmDebuggerTest, ValuesGoAsTheirTypeCodesAndValueFields)
{
    CodeBuilder nothing;
    nothing.op(OP_returnvoid);
    function("look", {}, "", nothing);
    load();
    VmObject* object = hold(builtinClass(Toplevel::kObjectClassId)->constructObject());
    Namespace* ns = core->newNamespaceFromUri(str("urn:kept"), Namespace::kPublic);
    // Rooted because the namespace is used again after the other values have been made.
    TVgc::GCRoot nsRoot(gc, &ns, sizeof ns);
    const Atom function = functionValue("look");
    struct Case {
        const char* name;
        Atom value;
        Bytes expected;
    };
    // What the records have in common: parent 9, name "v" and flags 0, with the type filled in.
    // The value is appended to it.
    const auto head = [](uint16_t type) { return Payload().u64(9).text("v").u16(type).u32(0); };
    char nsName[40];
    // A namespace shows its atom in decimal, whereas an object's type name shows it in
    // hexadecimal.
    std::snprintf(nsName, sizeof nsName, "Namespace@%lld", static_cast<long long>(ns->toAtom()));
    // Numbers go as text whether they are integers or doubles. Null has one code, 5, for an
    // object, a string or a namespace, and differs from undefined, which is 6.
    const std::vector<Case> cases = {
        {"int", intAtom(7), head(0).text("7").bytes()},
        {"double", number(2.5), head(0).text("2.5").bytes()},
        {"true", trueAtom, head(1).u8(1).bytes()},
        {"false", falseAtom, head(1).u8(0).bytes()},
        {"string", str("text"), head(2).text("text").bytes()},
        {"null object", nullObjectAtom, head(5).bytes()},
        {"null string", nullStringAtom, head(5).bytes()},
        {"null namespace", nullNsAtom, head(5).bytes()},
        {"undefined", undefinedAtom, head(6).bytes()},
        {"namespace", ns->toAtom(), head(18).u64(uint64_t(ns->toAtom())).u32(0).u16(0).u16(0).text(nsName).bytes()},
    };
    for (const Case& c : cases) {
        // A new recorder for each case, so the bytes compared are those of one record.
        DataRecorder out;
        glue->appendVariable(out, 9, "v", c.value, 0);
        EXPECT_EQ(Bytes(out.data(), out.data() + out.length()), c.expected) << c.name;
    }
    // Objects: the id, kind 0, whether it is a function, the type name.
    for (const auto& [value, isFunction] : {std::pair{object->toAtom(), 0}, std::pair{function, 1}}) {
        DataRecorder out;
        glue->appendVariable(out, 9, "v", value, 0);
        const Bytes bytes(out.data(), out.data() + out.length());
        PayloadFields fields(bytes);
        fields.u64();
        fields.text();
        EXPECT_EQ(fields.u16(), 3);
        EXPECT_EQ(fields.u32(), 0u);
        EXPECT_EQ(fields.u64(), uint64_t(value));
        EXPECT_EQ(fields.u32(), 0u);
        // The field that tells a function from another object; both go as type 3.
        EXPECT_EQ(fields.u16(), isFunction);
        EXPECT_EQ(fields.u16(), 0);
        const std::string typeName = fields.text();
        if (!isFunction) {
            char expected[40];
            std::snprintf(expected, sizeof expected, "Object@%llx", static_cast<unsigned long long>(value));
            EXPECT_EQ(typeName, expected);
        } else {
            // A function's type name is not fixed by the test, it merely must not be empty.
            EXPECT_FALSE(typeName.empty());
        }
        // Writing the record is what makes the id valid for later requests, so the value has to be
        // held from then on.
        EXPECT_TRUE(glue->heldValues().holds(uint64_t(value)));
    }
    EXPECT_TRUE(glue->heldValues().holds(uint64_t(ns->toAtom())));
}

// Suspend asks for a stop at the next method entry; the break reason of
// that stop is the pause, and continuing clears it.
TEST_F(PlayerVmDebuggerTest, ASuspendStopsAtTheNextMethodEntryWithThePauseAsItsReason)
{
    std::vector<Bytes> reasons;
    StopAnswerer answerer(client, {[&](DebuggerTestClient& c) {
        // Asked while the stop lasts, as the reason is gone once the player continues.
        c.send(35);
        const std::optional<Frame> reason = c.nextOfType(40);
        reasons.push_back(reason ? reason->payload : Bytes{});
        c.send(15);
    }});
    defineOuterAndInner();
    loadAnnounced();
    call("outer", {});
    EXPECT_TRUE(answerer.framesOfType(27).empty()) << "no stop without a suspend";
    client.send(16);
    // The message arrives through the connection. Without this wait the second call could be over
    // before the session has it, and no stop would come.
    ASSERT_TRUE(session->eventQueue().waitForEvent(5000));
    call("outer", {});
    answerer.finish();
    EXPECT_EQ(answerer.framesOfType(27).size(), 1u);
    ASSERT_EQ(reasons.size(), 1u);
    // The pause; no movie of the movie list and no action offset or lines
    // for script-VM code.
    EXPECT_EQ(reasons[0], Payload().u16(4).u16(0xffff).u32(0xffffffffu).u32(0xffffffffu).u32(0xffffffffu).bytes());
    // Continuing resets the reason and the pending request, so the next method entry does not stop
    // again.
    EXPECT_EQ(session->stopReason(), 0);
    EXPECT_FALSE(session->stopPending());
}

// A movie the player holds, known only by its address here.
class HeldMovie : public PlayerMovie {
public:
    bool isLoaded() const override { return true; }
    void unload() override {}
    const char* url() const override { return nullptr; }
    SecurityContext* securityContext() const override { return nullptr; }
    void release() override {}
};

// Each block is the code of the movie it was parsed for: its script
// messages and the break reason of a stop in its code name that movie by
// its place in the movie list, in the order the movies brought code;
// continuing clears the stopped movie.
TEST_F(PlayerVmDebuggerTest, TheBreakReasonNamesTheMovieWhoseCodeStopped)
{
    HeldMovie firstMovie;
    HeldMovie secondMovie;
    PlayerCodeContext* codes[2] = {codeContextOf(&firstMovie), codeContextOf(&secondMovie)};
    // Roots the whole array, so both contexts stay alive through the two loads.
    TVgc::GCRoot codesRoot(gc, codes, sizeof codes);
    std::vector<Bytes> reasons;
    // Asks for the reason and then continues. It serves both stops, so the reasons are collected
    // in the order in which the stops came.
    const auto readReason = [&](DebuggerTestClient& c) {
        c.send(35);
        const std::optional<Frame> reason = c.nextOfType(40);
        reasons.push_back(reason ? reason->payload : Bytes{});
        c.send(15);
    };
    StopAnswerer answerer(client, {readReason, readReason});
    defineOuterAndInner();
    loadAsCodeOf(codes[0]);
    link.stopRequested = true;
    call("outer", {});
    // Read between the stops to show that the first movie is already forgotten before the second
    // one stops.
    const uint64_t stoppedAfterFirst = session->stoppedMovie();
    loadSecondBlock(codes[1]);
    call("later", {});
    answerer.finish();
    ASSERT_EQ(reasons.size(), 2u);
    // The reason and the movie's place differ from stop to stop; the three words after them are
    // unused for script code and stay at 0xffffffff.
    const auto reason = [](uint16_t why, uint16_t movie) {
        return Payload().u16(why).u16(movie).u32(0xffffffffu).u32(0xffffffffu).u32(0xffffffffu).bytes();
    };
    EXPECT_EQ(reasons[0], reason(1, 0)) << "a stop in the first movie's code";
    EXPECT_EQ(reasons[1], reason(7, 1)) << "the second movie's new scripts";
    EXPECT_EQ(stoppedAfterFirst, 0u);
    EXPECT_EQ(session->stoppedMovie(), 0u);
    EXPECT_EQ(session->movies().indexOf(uint64_t(reinterpret_cast<uintptr_t>(&secondMovie))), 1);
    // The second block's count and its new files name its movie.
    const std::vector<Frame> counts = answerer.framesOfType(20);
    ASSERT_EQ(counts.size(), 2u);
    // Three files over both movies, then 1 for the second movie's place.
    EXPECT_EQ(counts[1].payload, Payload().u32(3).u32(1).bytes());
    const std::vector<Frame> files = answerer.framesOfType(14);
    ASSERT_FALSE(files.empty());
    const Bytes& last = files.back().payload;
    // Guards the subtraction from the end in the next line.
    ASSERT_GE(last.size(), 4u);
    // A file message ends with the place of its movie, in the last four bytes. The name before it
    // has no fixed length, so they are taken from the end.
    EXPECT_EQ(Bytes(last.end() - 4, last.end()), Payload().u32(1).bytes());
}

// Names the debugger sends are interned as copies: the interned string of a
// name never seen before still reads as that name once the request's own
// bytes are gone.
TEST_F(PlayerVmDebuggerTest, NamesFromTheDebuggerOutliveTheirRequests)
{
    // Names that nothing else interns. With a common name the string would already exist, and the
    // lookup at the end would not show what became of the debugger's copy.
    const std::string readName = "aMemberNoScriptEverNamed";
    const std::string calledName = "aFunctionNoScriptEverNamed";
    StopAnswerer answerer(client, {[&](DebuggerTestClient& c) {
        const uint64_t thisId = askThisId(c);
        // The member does not exist; it is enough that the name is looked up and interned on the
        // way. Waiting for each reply makes sure that the request has been handled.
        c.send(34, Payload().u64(thisId).text(readName).u32(1).bytes());
        c.nextOfType(30);
        c.send(48, Payload().u32(0).u32(0).text("undefined").text("").text(calledName).u32(0).bytes());
        c.nextOfType(54);
        c.send(15);
    }});
    defineOuterAndInner();
    loadAnnounced();
    link.stopRequested = true;
    call("outer", {});
    answerer.finish();
    // Interning an equal text again returns the string made during the request. If that string
    // still pointed into the request's bytes, it would now read whatever has replaced them.
    EXPECT_EQ(text(core->internLatin1(readName.c_str())), readName);
    EXPECT_EQ(text(core->internLatin1(calledName.c_str())), calledName);
}

// The cases run in order against one session, and later ones depend on earlier ones: "trace" reads
// the 3 that "astrace" has set. No stop is needed, since options are answered while the player
// runs.
TEST_F(PlayerVmDebuggerTest, VerboseAndTraceOptionsReachTheVm)
{
    struct Case {
        uint32_t type;
        const char* name;
        const char* value;
        const char* reply;
    };
    // Names are matched without regard to case, while the reply repeats the name as it was sent.
    // Setting "TRACE" to 7 changes nothing and answers the 3 still in force, and the getter limit
    // shows its default of 1500.
    const Case cases[] = {
        // "astrace" only sets, "trace" only reads.
        {28, "astrace", "3", "undefined"},
        {27, "trace", "", "3"},
        {28, "TRACE", "7", "3"},
        {28, "verbose", "On", "true"},
        {27, "getter_timeout", "", "1500"},
        {28, "Setter_Timeout", "2000", "2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Frame> reply =
            requestAndReply(c.type, c.type == 28 ? Payload().text(c.name).text(c.value).bytes()
                                                  : Payload().text(c.name).bytes());
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->payload, Payload().text(c.name).text(c.reply).bytes());
    }
    // Still 3 and not 7, so the write to "TRACE" did not get through to the level.
    EXPECT_EQ(glue->consoleTraceLevel(), 3);
    EXPECT_EQ(core->config().verboseFlags, VmCore::kVerboseAll);
    ASSERT_TRUE(requestAndReply(28, Payload().text("verbose").text("off").bytes()));
    EXPECT_EQ(core->config().verboseFlags, 0u);
    glue->setConsoleTraceLevel(0);
}

} // namespace
} // namespace coreplayer::debugger_test
