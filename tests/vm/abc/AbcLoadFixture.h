#pragma once

#include <csetjmp>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "IdErrorClass.h"
#include "tools/abc/AbcBuilder.h"
#include "tools/abc/CompiledCodeStub.h"
#include "vm/abc/AbcByteSource.h"
#include "vm/abc/AbcReader.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/abc/NativeAbcLoader.h"
#include "vm/abc/PoolObject.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/TestPlayerVmCore.h"
#include "vm/core/VmCoreFixture.h"
#include "vm/exec/VmDebugger.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/OwnedGCFixture.h"

namespace razuvez {

using Bytes = std::vector<uint8_t>;

// With a debugger attached, error messages carry their texts.
class SilentDebugger : public VmDebugger {
public:
    using VmDebugger::VmDebugger;
    bool filterException(ExceptionRecord*, bool) override { return false; }
};

// A core with a toplevel that reports refusals as VerifyErrors, and the
// compiled-code records and bytes that the loaded pools point into, kept
// until the collector (and so every pool) is gone.
class AbcLoadFixture : public TVgc::OwnedGCFixture {
protected:
    void SetUp() override
    {
        TVgc::OwnedGCFixture::SetUp();
        scope.emplace(gc);
        core = new TestPlayerVmCore(gc);
        debugger.emplace(core);
        held.toplevel = Toplevel::create(core);
        root.emplace(gc, &held, sizeof held);
        held.toplevel->builtinClasses()->setClass(Toplevel::kVerifyErrorClass, new (gc) IdErrorClass());
        toplevel = held.toplevel;
    }

    void TearDown() override
    {
        kCompiledAbcRecords = {};
        releaseHeldObjects();
        root.reset();
        core->setDebugger(nullptr);
        debugger.reset();
        delete core;
        scope.reset();
        TVgc::OwnedGCFixture::TearDown();
    }

    const Bytes& keep(Bytes bytes) { return blocks.emplace_back(std::move(bytes)); }

    // A record over the block: code[i] is method i's compiled code (none
    // given: every method runs from its body).
    CompiledAbcRecord& recordFor(const Bytes& block, const std::vector<const void*>& code = {})
    {
        const Bytes& kept = keep(block);
        const auto& table = codeTables.emplace_back(code);
        CompiledAbcRecord& record = records.emplace_back();
        const auto identity = abcasm::CompiledCodeStub::identityOf(kept);
        std::copy(identity.begin(), identity.end(), record.identity);
        record.abcBytes = kept.data();
        record.abcLength = kept.size();
        record.compiledMethods = table.empty() ? nullptr : table.data();
        record.methodCount = table.size();
        return record;
    }

    // Loads the block through a loader over its record, as the start-up loads
    // do, but reporting refusals to the toplevel.
    PoolObject* load(const Bytes& block, NativeAbcLoader* loader = nullptr)
    {
        CompiledAbcRecord& record = recordFor(block);
        std::optional<NativeAbcLoader> own;
        if (!loader)
            loader = &own.emplace(core, nullptr, &record, 0, 0);
        AbcByteSource* source = AbcByteSource::create(gc, record.abcBytes, uint32_t(record.abcLength));
        return AbcReader::parse(core, source, toplevel, nullptr, loader, PoolObject::kNativeApiVersion);
    }

    // Loads a movie's DoABC data, which names its block by a stub.
    PoolObject* loadMovieData(const Bytes& data)
    {
        const Bytes& kept = keep(data);
        AbcByteSource* source = AbcByteSource::create(gc, kept.data(), uint32_t(kept.size()));
        return AbcReader::parse(core, source, toplevel, nullptr, nullptr, 0);
    }

    // Makes the records the stubs may name.
    void installStubTargets(std::vector<const CompiledAbcRecord*> targets)
    {
        stubTargets = std::move(targets);
        kCompiledAbcRecords = {stubTargets.data(), stubTargets.size()};
    }

    // The id of the VerifyError the body raises, or 0 when it returns.
    template <typename Body>
    int32_t verifyErrorOf(Body body)
    {
        TryFrame frame;
        frame.enter(core);
        if (setjmp(frame.jmpbuf()) == 0) {
            body();
            frame.leave();
            return 0;
        }
        ExceptionRecord* record = core->currentException();
        frame.resumeInCatch();
        frame.leave();
        return isIntAtom(record->value()) ? int32_t(atomInt(record->value())) : -1;
    }

    int32_t loadError(const Bytes& block)
    {
        return verifyErrorOf([&] { load(block); });
    }

    static std::string text(String* s) { return s ? StringUtf8View(s).c_str() : "(null)"; }

    // The last refusal's message, with its text and arguments.
    const std::string& lastMessage()
    {
        return IdErrorClass::lastMessage();
    }
    void attachDebugger() { core->setDebugger(&*debugger); }

    void captureConsole()
    {
        CapturingSink::captured().clear();
        core->setConsoleStream(CapturingSink::create(gc));
    }
    static const std::string& console() { return CapturingSink::captured(); }

    struct Held {
        Toplevel* toplevel = nullptr;
    };

    std::optional<TVgc::GCThreadScope> scope;
    TestPlayerVmCore* core = nullptr;
    Toplevel* toplevel = nullptr;
    Held held;
    std::optional<TVgc::GCRoot> root;
    std::list<Bytes> blocks;
    std::list<std::vector<const void*>> codeTables;
    std::list<CompiledAbcRecord> records;
    std::vector<const CompiledAbcRecord*> stubTargets;
    // Made with the core and gone before it.
    std::optional<SilentDebugger> debugger;
};

} // namespace razuvez
