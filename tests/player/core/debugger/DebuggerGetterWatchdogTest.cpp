// A getter that a stopped player's debugger reads and that never returns:
// the player's own watchdog ends it after the getter time limit, and the
// stopped script gets its settings and its run of the time limit back.

#include "DebuggerSessionFixture.h"
#include "DebuggerStopAnswerer.h"

#include "player/core/debugger/CorePlayerDebuggerLink.h"
#include "player/core/player/DebuggerGate.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/core/vm/PlayerVmDebugger.h"
#include "player/core/vm/ScriptTimeoutGuard.h"
#include "tests/player/core/PlayerFixture.h"
#include "tests/player/swf/InstalledCompiledBlock.h"
#include "tests/vm/core/RaisedText.h"
#include "tools/abc/AbcBuilder.h"
#include "tools/abc/CodeBuilder.h"
#include "vm/abc/AbcByteSource.h"
#include "vm/abc/PoolObject.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/Domain.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/Multiname.h"
#include "vm/core/ScriptEnv.h"
#include "vm/core/VmObject.h"
#include "vm/gc/GCRoot.h"

namespace coreplayer::debugger_test {
namespace {

using namespace razuvez;

// A player with a real VM core and debugger session, plus a small block of bytecode to stop in.
// The test thread runs the script while the answerer plays the debugger, and the virtual clock
// moves only when the test advances it.
class DebuggerGetterWatchdogTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        // The clock goes in before the core exists and comes out after the core is deleted, so the
        // core's time limits run on virtual time for its whole life.
        clock.install();
        movie.version = 10;
        core = new PlayerVmCore(player, true);
        player->setVmCore(core);
        ASSERT_EQ(razuvez::raisedText(core, [&] { toplevel = core->initPlayerToplevel(); }), "");
        DebuggerSettings settings;
        settings.localHostOnly = true;
        settings.doNotShow = true;
        player->writeDebuggerSettings(settings);
        link = player->openDebuggerSession();
        ASSERT_NE(link, nullptr);
        // One root covers the whole struct, so the collector keeps the domain environment and the
        // global alive although only this fixture points to them.
        root.emplace(player->gc(), &held, sizeof held);
    }

    void TearDown() override
    {
        // The root belongs to the player's collector, so it goes before the player is torn down.
        root.reset();
        // The record list is global while the record and its block are members of this fixture, so
        // the list is emptied before they disappear.
        kCompiledAbcRecords = {};
        // The player must drop the core, which also closes the debugger session, before the core
        // is deleted.
        player->setVmCore(nullptr);
        delete core;
        clock.uninstall();
        PlayerFixture::TearDown();
    }

    // A script whose global has the getter "spin", a loop without end, and
    // the function "pause" (file w.as, line 3), interpreted from the block.
    void loadBlock()
    {
        const uint32_t ns = abc.ns(abcasm::NamespaceKind::Package, "");
        // Adds a method and its body and gives back the index, which the traits and the script
        // below use to refer to it.
        const auto method = [&](const char* name, const abcasm::CodeBuilder& code) {
            abcasm::MethodSpec spec;
            spec.name = name;
            const uint32_t index = abc.addMethod(spec);
            abc.addBody(code.finish(index, {}));
            return index;
        };
        abcasm::CodeBuilder spin;
        const abcasm::Label top = spin.newLabel();
        // The jump goes back to the label instruction just before it. Bytecode marks the target of
        // a backward branch with that instruction, so the loop passes verification and then never
        // leaves.
        spin.bind(top).op(OP_label).branch(OP_jump, top);
        abcasm::CodeBuilder pause;
        // The debugline instruction is where a requested stop can take hold; without file and line
        // the function would return with no place to stop.
        pause.op(OP_debugfile, {abc.string("w.as")}).op(OP_debugline, {3}).op(OP_returnvoid);
        const uint32_t spinIndex = method("spin", spin);
        const uint32_t pauseIndex = method("pause", pause);
        abcasm::CodeBuilder init;
        init.op(OP_getlocal0).op(OP_pushscope).op(OP_returnvoid);
        const uint32_t initIndex = method("", init);
        // As a getter trait, "spin" runs its loop as soon as the property is read; "pause" is a
        // plain method and runs only when called.
        abc.addScript(initIndex, {abcasm::Trait::getter(abc.qname(ns, "spin"), spinIndex),
                                  abcasm::Trait::method(abc.qname(ns, "pause"), pauseIndex)});
        block = abc.bytes();
        stub = test::installCompiledBlock(block, record, recordList);
        DomainEnv* parent = toplevel->abcEnv()->domainEnv();
        // A child of the toplevel's own domain: the block finds the built-in definitions through
        // the parent and keeps its own names to itself.
        held.domainEnv = DomainEnv::create(core, Domain::create(core, parent->domain()), parent);
        held.domainEnv->setToplevel(toplevel);
        ASSERT_EQ(razuvez::raisedText(core, [&] {
                      AbcByteSource* source = AbcByteSource::create(player->gc(), stub.data(), uint32_t(stub.size()));
                      ScriptEnv* script = core->loadAbcAndInitEntryScript(source, toplevel, held.domainEnv,
                                                                          PoolObject::kNativeApiVersion);
                      held.global = script->initGlobal();
                  }),
                  "");
    }

    // The movie's permission connects the session to the test's debugger,
    // which answers the challenge at the player's safe point.
    void grantAndAnswer()
    {
        // The test's debugger has to be listening before the permission is granted, because
        // granting makes the session connect at once.
        link->session().agent()->setConnectPortForTesting(client.listen());
        link->grantDebugging(kStoredHash, "file:///movies/spin.swf", 10);
        ASSERT_TRUE(client.acceptPlayer());
        std::vector<Frame> opening;
        while (std::optional<Frame> frame = client.next()) {
            opening.push_back(*frame);
            if (frame->type == 15)
                break;
        }
        const std::string nonce = DebuggerSessionRig::optionOf(opening, "auth_nonce");
        ASSERT_TRUE(client.send(28, Payload().text("auth").text(DebuggerChallenge::answerFor(kStoredHash, nonce)).bytes()));
        // The answer arrives on the connection's side. Waiting for its event first means the safe
        // point below finds it, where an earlier one could pass with nothing to handle.
        ASSERT_TRUE(link->session().eventQueue().waitForEvent(5000));
        EXPECT_EQ(player->debuggerSafePoint(0), DebuggerGate::kContinue);
        // Skips to the reply to the answer, so the requests the test sends later are made in a
        // session that has accepted its debugger.
        ASSERT_TRUE(client.nextOfType(32).has_value());
    }

    // Reads the function as a property of the script's global. The read can raise, so the test
    // calls this inside raisedText.
    Atom functionValue(const char* name)
    {
        const Multiname multiname(core->publicNamespaces(), core->internLatin1(name));
        return toplevel->readProperty(held.global->toAtom(), &multiname, held.global->dispatchTable());
    }

    host::VirtualClock clock{1000};
    PlayerVmCore* core = nullptr;
    PlayerToplevel* toplevel = nullptr;
    CorePlayerDebuggerLink* link = nullptr;
    DebuggerTestClient client;
    abcasm::AbcBuilder abc;
    std::vector<uint8_t> block;
    std::vector<uint8_t> stub;
    CompiledAbcRecord record{};
    const CompiledAbcRecord* recordList = nullptr;
    // Kept together in one struct so that a single root can span both pointers.
    struct Held {
        DomainEnv* domainEnv = nullptr;
        VmObject* global = nullptr;
    } held;
    std::optional<TVgc::GCRoot> root;
};

// The script stops in "pause", the debugger reads "spin", and the watchdog has to end that read
// while the stopped script's own time limit stays untouched. The clock, the settings and the
// deadline are compared before and after.
TEST_F(DebuggerGetterWatchdogTest, AGetterThatNeverReturnsEndsAfterTheGetterLimitAndEverythingComesBack)
{
    loadBlock();
    grantAndAnswer();
    // Values set on purpose before the stop, so the checks at the end can tell whether reading the
    // getter left them changed.
    player->setScriptTimeoutMs(20000);
    core->setScriptStuckCheckDisabled(true);
    Bytes reply;
    uint64_t global = 0;
    uint64_t waitedMs = 0;
    StopAnswerer answerer(client, {[&](DebuggerTestClient& c) {
        c.send(25, Payload().u64(0).text("this").u32(0).bytes());
        const std::optional<Frame> self = c.nextOfType(30);
        const Bytes selfBytes = self ? self->payload : Bytes{};
        // Passes over the fields in wire order to reach the last one, the id of the object "this"
        // refers to. Without a reply the bytes are empty.
        PayloadFields fields(selfBytes);
        fields.u64();
        fields.text();
        fields.u16();
        fields.u32();
        global = fields.u64();
        const uint64_t askedAt = clock.nowMs();
        c.send(34, Payload().u64(global).text("spin").u32(1).bytes());
        // The watchdog's looks, the clock moving on between them; the
        // getter runs until one of them finds its time up.
        for (int round = 0; round < 400 && reply.empty(); ++round) {
            clock.advanceMs(50);
            core->watchdogStep();
            if (std::optional<Frame> frame = c.next(10); frame && frame->type == 30)
                reply = frame->payload;
        }
        waitedMs = clock.nowMs() - askedAt;
        // A getter the watchdog never ended would hold the test forever.
        if (reply.empty())
            core->raiseInterrupt(PlayerVmCore::kTermination);
        // Lets the stopped script go on; until then the call to "pause" on the test thread does
        // not return.
        c.send(15);
    }});
    int32_t deadlineBefore = 0;
    uint64_t stoppedFor = 0;
    std::string raised;
    {
        // The stopped script's own run of the time limit.
        const ScriptTimeoutGuard run(core);
        deadlineBefore = core->scriptTimeoutClock().deadline();
        // Requested before the call, so that the line in "pause" stops.
        player->requestDebuggerStop();
        const uint64_t calledAt = clock.nowMs();
        raised = razuvez::raisedText(core, [&] {
            // No arguments are passed; the array holds just the receiver, which the callee takes
            // from its first place.
            Atom receiver = held.global->toAtom();
            atomObject(functionValue("pause"))->call(0, &receiver);
        });
        stoppedFor = clock.nowMs() - calledAt;
        EXPECT_TRUE(core->scriptTimeoutClock().isArmed());
        // Its deadline moved by the stop alone, and its first expiry is
        // still to come.
        EXPECT_EQ(core->scriptTimeoutClock().deadline(), int32_t(deadlineBefore + stoppedFor));
        EXPECT_FALSE(core->timeoutReported());
        EXPECT_FALSE(core->interruptPending());
    }
    // The answerer's callback writes reply, global and waitedMs, so it has to be finished before
    // they are read here.
    answerer.finish();
    // The error that ended the getter stays with the debugger's read; the script that was stopped
    // sees nothing raised.
    EXPECT_EQ(raised, "");
    ASSERT_FALSE(reply.empty()) << "the getter was never ended";
    PayloadFields record(reply);
    EXPECT_EQ(record.u64(), global);
    EXPECT_EQ(record.text(), "spin");
    // The debugger gets an ordinary variable reply under the id and name it asked for, with the
    // error's text as the value and a flag that marks it as thrown.
    EXPECT_EQ(record.u16(), 2);
    EXPECT_EQ(record.u32(), PlayerVmDebugger::kThrownText);
    EXPECT_NE(record.text().find("1502"), std::string::npos);
    EXPECT_GE(waitedMs, uint64_t(PlayerVmDebugger::kGetterTimeLimitMs));
    EXPECT_EQ(player->effectiveScriptTimeoutMs(), 20000);
    EXPECT_TRUE(core->scriptStuckCheckDisabled());
    EXPECT_FALSE(link->scriptStuckDialogDisabled());
}

} // namespace
} // namespace coreplayer::debugger_test
