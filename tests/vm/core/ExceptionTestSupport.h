/*
 * Gives exception tests a native catcher, classes that record what the VM tells them, and a
 * fixture that owns a core and a debugger. catchIn turns a raise into a returned record. The
 * recording classes append calls to public vectors or counters, and read their answers from public
 * fields that a test sets beforehand. The debugger is built with the core but stays unconnected
 * until attachDebugger is called.
 */
#pragma once

#include <csetjmp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestPlayerVmCore.h"
#include "vm/core/CompatibilityFlags.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/Sampler.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Telemetry.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/exec/VmDebugger.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/OwnedGCFixture.h"

namespace razuvez {

// Runs the body inside a try frame of the kind, as a native catcher does;
// answers the record that landed there, or null when the body returned.
template <typename Body>
ExceptionRecord* catchIn(VmCore* core, int32_t kind, Body&& body)
{
    TryFrame frame;
    frame.enter(core);
    frame.setKind(kind);
    // setjmp answers 0 on the first pass and nonzero when a raise jumps back. It has to be called
    // in this function, because the buffer is invalid once its caller returns. A jump runs no
    // destructors, so the body must not hold locals that need them across a raise.
    if (setjmp(frame.jmpbuf()) == 0) {
        body();
        frame.leave();
        return nullptr;
    }
    // On this path resumeInCatch has to come before leave; a body that returned needs leave alone.
    ExceptionRecord* record = core->currentException();
    frame.resumeInCatch();
    frame.leave();
    return record;
}

// A debugger agent that notes what it is told and answers as asked.
class RecordingDebugger : public VmDebugger {
public:
    using VmDebugger::VmDebugger;

    struct Notice {
        ExceptionRecord* record;
        bool willBeCaught;
    };

    bool filterException(ExceptionRecord* record, bool willBeCaught) override
    {
        notices.push_back({record, willBeCaught});
        return answer;
    }

    bool answer = true;
    std::vector<Notice> notices;
};

class RecordingTelemetry : public Telemetry {
public:
    bool isActive() const override { return active; }
    void recordText(const char* name, const char* text) override { records.push_back({name, text}); }
    void recordMemoryMetric(const char* name, uint32_t kib) override
    {
        // Metrics share the list with texts, as decimal digits: 512 becomes "512".
        records.push_back({name, std::to_string(kib)});
    }

    struct Record {
        std::string name;
        std::string text;
    };

    bool active = true;
    std::vector<Record> records;
};

// The player's core with hooks that note what the exception machinery asks.
class RecordingCore : public TestPlayerVmCore {
public:
    using TestPlayerVmCore::TestPlayerVmCore;

    void onFirstTryFrame() override
    {
        ++firstTryFrames;
        TestPlayerVmCore::onFirstTryFrame();
    }
    void onCatch(int32_t frameKind) override
    {
        catchKinds.push_back(frameKind);
        TestPlayerVmCore::onCatch(frameKind);
    }
    int32_t errorMessageLanguage() override { return language; }
    std::unique_ptr<Sampler> createSampler() override
    {
        std::unique_ptr<Sampler> sampler = TestPlayerVmCore::createSampler();
        // sampleAtOnce is read here, so a test must set it before the core creates its sampler.
        sampler->configure(true, sampleAtOnce);
        return sampler;
    }
    CompatibilityFlags* createCompatibilityFlags(int32_t version) override
    {
        // The version asked for is noted even when contentVersion replaces it: with contentVersion
        // 4, a request for 29 records 29 and builds the flags for 4.
        requestedVersions.push_back(version);
        return VmCore::createCompatibilityFlags(contentVersion ? *contentVersion : version);
    }

    int firstTryFrames = 0;
    std::vector<int32_t> catchKinds;
    int32_t language = 0;
    std::optional<int32_t> contentVersion;
    std::vector<int32_t> requestedVersions;
    bool sampleAtOnce = false;
};

class ExceptionFixture : public TVgc::OwnedGCFixture {
protected:
    void SetUp() override
    {
        TVgc::OwnedGCFixture::SetUp();
        // The scope needs the collector from the base SetUp and stays open until after the core is
        // deleted.
        scope.emplace(gc);
        core = new RecordingCore(gc);
        debugger.emplace(core);
    }

    void TearDown() override
    {
        releaseHeldObjects();
        // The core must drop its pointer before the debugger is destroyed, and the debugger must
        // go before the core it was built on.
        core->setDebugger(nullptr);
        debugger.reset();
        delete core;
        scope.reset();
        TVgc::OwnedGCFixture::TearDown();
    }

    void attachDebugger() { core->setDebugger(&*debugger); }

    // The view is a temporary that lives until the return value has copied its characters.
    static std::string text(String* s) { return s ? StringUtf8View(s).c_str() : "(null)"; }
    Atom stringAtom(const char* text) { return core->newStringFromUtf8CString(text)->toAtom(); }

    std::optional<TVgc::GCThreadScope> scope;
    RecordingCore* core = nullptr;
    // Made with the core and gone before it.
    std::optional<RecordingDebugger> debugger;
};

} // namespace razuvez
