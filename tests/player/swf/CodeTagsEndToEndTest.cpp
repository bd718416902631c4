// A movie's DoABC stub bound to a compiled-code record and its entry script
// run by a started core, through a thin host over the core's block loader.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "player/swf/InstalledCompiledBlock.h"
#include "player/swf/MovieTestSupport.h"
#include "player/swf/TagDispatchHost.h"
#include "player/swf/TagDispatcher.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "tools/abc/AbcBuilder.h"
#include "tools/abc/CodeBuilder.h"
#include "tools/abc/CompiledCodeStub.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "vm/abc/AbcByteSource.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/abc/PoolObject.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/CallStackEntry.h"
#include "vm/core/Domain.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/Multiname.h"
#include "vm/core/ScriptEnv.h"
#include "vm/core/VmObject.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/TelemetryTarget.h"

namespace coreplayer {
namespace {

// Loads each block into a child domain of the builtin one; entry scripts
// run now or when the frame's pending scripts run.
class EndToEndCodeHost : public TagDispatchHost {
public:
    // Hands the collector the address and size of held, so the pointers stored there count as
    // roots for as long as this host lives.
    EndToEndCodeHost(CorePlayer* player, PlayerVmCore* core, razuvez::Toplevel* toplevel)
        : TagDispatchHost(player), m_core(core), m_toplevel(toplevel), m_root(player->gc(), &held, sizeof held)
    {
    }

    // Records the block and the frame it arrived under before anything that can raise, so a block
    // that fails to load still leaves both behind for the tests.
    void handleAbcBlock(const uint8_t* data, int32_t length, ScriptPlayer*, bool runNow) override
    {
        ++blocksLoaded;
        const razuvez::CallStackEntry* top = m_core->callStackTop();
        // The name is copied now because the frame is gone once the load is over; no frame, or a
        // frame without a pseudo name, leaves an empty string.
        frameAtBlock = top && top->pseudoName() ? razuvez::StringUtf8View(top->pseudoName()).c_str() : "";
        razuvez::DomainEnv* parent = m_toplevel->abcEnv()->domainEnv();
        // Stored straight into the rooted struct, so the new environment stays reachable through
        // the allocations that follow.
        held.domainEnv = razuvez::DomainEnv::create(m_core, razuvez::Domain::create(m_core, parent->domain()), parent);
        held.domainEnv->setToplevel(m_toplevel);
        razuvez::AbcByteSource* source = razuvez::AbcByteSource::create(player()->gc(), data, uint32_t(length));
        razuvez::ScriptEnv* script =
            m_core->loadAbcAndInitEntryScript(source, m_toplevel, held.domainEnv, razuvez::PoolObject::kNativeApiVersion);
        // initGlobal runs the entry script and yields its global. A deferred script is parked in
        // held.pending instead, and held.global stays as it was until runPendingScripts.
        if (runNow)
            held.global = script->initGlobal();
        else
            held.pending = script;
    }
    bool bindSymbolClass(ScriptPlayer*, uint16_t, const char*) override { return true; }
    void runPendingScripts() override
    {
        // Does nothing when no script was deferred; clearing the slot afterwards keeps a later
        // frame from running the same script again.
        if (held.pending)
            held.global = held.pending->initGlobal();
        held.pending = nullptr;
    }
    // Runs body under a try frame and keeps a raised error instead of passing it on, so the caller
    // can clean up first and then call raisePendingError. setjmp has to be called in this function
    // itself, since its buffer is no longer valid once the calling function returns.
    void runGuarded(void (*body)(void*), void* context) override
    {
        razuvez::TryFrame frame;
        frame.enter(m_core);
        if (setjmp(frame.jmpbuf()) == 0) {
            body(context);
            frame.leave();
            return;
        }
        // Reached only by the jump out of body.
        m_pendingError = m_core->currentException();
        frame.resumeInCatch();
        frame.leave();
    }
    void raisePendingError() override
    {
        // Emptied before raising, because control leaves through raiseException; without a kept
        // error the call simply returns.
        if (razuvez::ExceptionRecord* record = m_pendingError) {
            m_pendingError = nullptr;
            m_core->raiseException(record);
        }
    }

    // Grouped in one struct so that a single address and size cover every pointer here; a further
    // collected pointer added to this struct is rooted with no other change.
    struct Held {
        razuvez::DomainEnv* domainEnv = nullptr;
        razuvez::ScriptEnv* pending = nullptr;
        razuvez::VmObject* global = nullptr;
    } held;
    int32_t blocksLoaded = 0;
    // The innermost call-stack frame while the last block was loaded.
    std::string frameAtBlock;

private:
    PlayerVmCore* m_core;
    razuvez::Toplevel* m_toplevel;
    // Declared after held, so it is built once those pointers are null and destroyed before their
    // storage goes.
    TVgc::GCRoot m_root;
    razuvez::ExceptionRecord* m_pendingError = nullptr;
};

// The names of the spans reported while it is installed on the collector.
class DecodeTelemetry : public TVgc::TelemetryTarget {
public:
    bool isActive() const override { return true; }
    // Each reading is one higher than the last (1, 2, 3), so times always advance and don't depend
    // on the real clock.
    uint64_t clock() override { return ++now; }
    void reportSpan(const char* name, uint64_t, uint8_t, uint64_t) override { spans.emplace_back(name); }

    uint64_t now = 0;
    std::vector<std::string> spans;
};

class CodeTagsEndToEndTest : public PlayerVmCoreFixture {
protected:
    void SetUp() override
    {
        // The base runs first because it provides the player, core and toplevel that the host is
        // built from.
        PlayerVmCoreFixture::SetUp();
        codeHost = std::make_unique<EndToEndCodeHost>(player, core, toplevel);
    }
    void TearDown() override
    {
        // The record list is global and outlives the fixture, while the record belongs to it, so
        // the list is emptied before the members die. The host goes next, as its root must leave
        // the collector before the base tears down.
        razuvez::kCompiledAbcRecords = {};
        codeHost.reset();
        PlayerVmCoreFixture::TearDown();
    }

    // A block whose entry script sets its global "ran" to true, installed
    // as the application's one compiled-code record; answers its stub.
    std::vector<uint8_t> installBlock()
    {
        const uint32_t ns = abc.ns(abcasm::NamespaceKind::Package, "");
        const uint32_t ran = abc.qname(ns, "ran");
        abcasm::MethodSpec spec;
        const uint32_t init = abc.addMethod(spec);
        using namespace razuvez;
        abcasm::CodeBuilder code;
        // Amounts to this.ran = true: the script's global is pushed as scope, then pushed again
        // with true for setproperty to consume both.
        code.op(OP_getlocal0).op(OP_pushscope).op(OP_getlocal0).op(OP_pushtrue).op(OP_setproperty, {ran}).op(OP_returnvoid);
        abc.addBody(code.finish(init, {}));
        abc.addScript(init, {abcasm::Trait::slot(ran, 0)});
        block = abc.bytes();
        return test::installCompiledBlock(block, record, recordList);
    }

    ScriptPlayer* scriptMovie(const std::string& abcTag)
    {
        const test::Bytes bytes = swfbuild::MovieWriter::write(
            swfbuild::MovieDescription::build("t.swfd", "movie version 10\n" + abcTag + "\nframe\n", ".").movie);
        ScriptPlayer* movie = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player));
        movie->setTagHost(codeHost.get());
        codeHost->setRootMovie(movie);
        movie->receiveBytes(bytes.data(), static_cast<int32_t>(bytes.size()), true);
        movie->setRunsScript3(true);
        return movie;
    }

    // False as well when no entry script has run, as the global is then still null.
    bool scriptRan()
    {
        if (!codeHost->held.global)
            return false;
        razuvez::VmObject* global = codeHost->held.global;
        const razuvez::Multiname name = publicName("ran");
        return toplevel->readProperty(global->toAtom(), &name, global->dispatchTable()) == razuvez::trueAtom;
    }

    razuvez::Multiname publicName(const char* text)
    {
        return razuvez::Multiname(core->publicNamespaces(), core->internLatin1(text));
    }

    std::unique_ptr<EndToEndCodeHost> codeHost;
    abcasm::AbcBuilder abc;
    std::vector<uint8_t> block;
    razuvez::CompiledAbcRecord record{};
    const razuvez::CompiledAbcRecord* recordList = nullptr;
};

TEST_F(CodeTagsEndToEndTest, StubOfACompiledBlockRunsItsEntryScriptOnce)
{
    // The argument is evaluated first, so the record is installed before the movie is built.
    ScriptPlayer* movie = scriptMovie("abc data " + test::hexOperand(installBlock()));
    RaisedError error = raised([&] { EXPECT_EQ(test::playThrough(*movie), TagDispatcher::kEnded); });
    EXPECT_FALSE(error.raised) << error.text;
    EXPECT_EQ(codeHost->blocksLoaded, 1);
    EXPECT_NE(codeHost->held.global, nullptr);
    EXPECT_TRUE(scriptRan());

    // Plays the same movie a second time; the count staying at 1 shows that the block was not
    // loaded again.
    movie->resetTimeline();
    movie->setFlags(0);
    error = raised([&] { EXPECT_EQ(test::playThrough(*movie), TagDispatcher::kEnded); });
    EXPECT_FALSE(error.raised) << error.text;
    EXPECT_EQ(codeHost->blocksLoaded, 1);
}

TEST_F(CodeTagsEndToEndTest, LazyBlockRunsWithTheFramesPendingScripts)
{
    ScriptPlayer* movie = scriptMovie("abc lazy data " + test::hexOperand(installBlock()));
    const RaisedError error = raised([&] { test::playThrough(*movie); });
    EXPECT_FALSE(error.raised) << error.text;
    EXPECT_TRUE(scriptRan());
}

TEST_F(CodeTagsEndToEndTest, StubNamingNoRecordRaisesVerifyError1107AfterTheFrameIsReleased)
{
    std::vector<uint8_t> stub = installBlock();
    // Flipping every bit guarantees a different byte, for example 0x3c becomes 0xc3, while the
    // installed record stays unchanged.
    stub.back() ^= 0xff;
    ScriptPlayer* movie = scriptMovie("abc data " + test::hexOperand(stub));
    const RaisedError error = raised([&] { test::playThrough(*movie); });
    EXPECT_TRUE(error.raised);
    EXPECT_NE(error.text.find("1107"), std::string::npos) << error.text;
    EXPECT_EQ(movie->codeTagStart(), -1);
    EXPECT_FALSE(scriptRan());
}

// A failing decode too closes its sampler frame and its span before the
// error goes on.
TEST_F(CodeTagsEndToEndTest, DecodeIsChargedToItsSamplerFrameAndTelemetrySpan)
{
    globals->scriptSampling = true;
    core->initSampler();
    DecodeTelemetry telemetry;
    gc->setTelemetry(&telemetry);
    // Called once, outside the loop, because the builder accumulates: another call would add a
    // second method and script.
    const std::vector<uint8_t> stub = installBlock();
    std::vector<uint8_t> unknown = stub;
    unknown.back() ^= 0xff;
    for (const bool fails : {false, true}) {
        ScriptPlayer* movie = scriptMovie("abc data " + test::hexOperand(fails ? unknown : stub));
        // Cleared after the movie is built and before it plays, so each pass is judged on its own
        // spans and frame name.
        telemetry.spans.clear();
        codeHost->frameAtBlock.clear();
        const RaisedError error = raised([&] { test::playThrough(*movie); });
        EXPECT_EQ(error.raised, fails) << error.text;
        // Holds for the failing pass too, since the host notes the frame before it loads the
        // block.
        EXPECT_EQ(codeHost->frameAtBlock, "[abc-decode]") << (fails ? "failing" : "binding");
        EXPECT_EQ(std::count(telemetry.spans.begin(), telemetry.spans.end(), ".player.abcdecode"), 1)
            << (fails ? "failing" : "binding");
        EXPECT_EQ(telemetry.openSpans(), 0);
    }
    // The telemetry object is local, so it is detached before it goes out of scope.
    gc->setTelemetry(nullptr);
}

} // namespace
} // namespace coreplayer
