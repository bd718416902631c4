#pragma once

#include <optional>
#include <string>

#include "TestPlayerVmCore.h"
#include "vm/core/TextSink.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/OwnedGCFixture.h"

namespace razuvez {

// The console of a test: everything the core prints, in one string.
class CapturingSink : public TextSink {
public:
    static CapturingSink* create(TVgc::GC* gc) { return new (gc) CapturingSink(); }
    bool gcTrace(TVgc::GC*, size_t) override { return false; }
    void write(const char* text) override { captured() += text; }
    void write(const char* text, size_t length) override { captured().append(text, length); }

    // Outside collector memory, so that it outlives the collector.
    static std::string& captured()
    {
        static std::string text;
        return text;
    }
};

// A core on a collector that the test's thread has taken, as on the player thread.
class VmCoreFixture : public TVgc::OwnedGCFixture {
protected:
    void SetUp() override
    {
        TVgc::OwnedGCFixture::SetUp();
        scope.emplace(gc);
        core = new TestPlayerVmCore(gc);
        CapturingSink::captured().clear();
    }

    void TearDown() override
    {
        releaseHeldObjects();
        delete core;
        scope.reset();
        TVgc::OwnedGCFixture::TearDown();
    }

    // Installs a sink that collects the console output.
    void captureConsole() { core->setConsoleStream(CapturingSink::create(gc)); }
    static const std::string& console() { return CapturingSink::captured(); }

    std::optional<TVgc::GCThreadScope> scope;
    TestPlayerVmCore* core = nullptr;
};

} // namespace razuvez
