/*
 * Loads a compiled record through a stub block and asks the debugger for the file, lines and
 * register names in its debug table. SetUp makes the record findable through the global list,
 * derives the stub from the record's own block bytes and loads it into a child of the builtin
 * domain. The test then processes the loaded pool and queries the result. TearDown empties the
 * global list and drops the collector root before the base fixture goes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tools/abc/CompiledCodeStub.h"
#include "vm/abc/AbcByteSource.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/abc/PoolObject.h"
#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/Domain.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/exec/AbcDebugInfo.h"
#include "vm/exec/DebugSourceFile.h"
#include "vm/gc/GCRoot.h"

namespace razuvez::debugrecord {
// Written by the assembler's record writer at build time.
extern const CompiledAbcRecord kDebugRecord;
}

namespace razuvez {
namespace {

// The generated record loaded through its stub while a debugger is attached.
class DebugRecordRoundTripTest : public DebuggedBuiltinCoreFixture {
protected:
    void SetUp() override
    {
        DebuggedBuiltinCoreFixture::SetUp();
        // The root covers the whole struct and is in place before anything is stored there, since
        // the allocations that follow may start a collection.
        loadedRoot.emplace(gc, &loaded, sizeof loaded);
        recordList = &debugrecord::kDebugRecord;
        // The global list only views the pointer, so the pointer is a member that lives until
        // TearDown resets the list.
        kCompiledAbcRecords = {&recordList, 1};
        const std::vector<uint8_t> block(debugrecord::kDebugRecord.abcBytes,
                                         debugrecord::kDebugRecord.abcBytes + debugrecord::kDebugRecord.abcLength);
        const auto stubBytes = abcasm::CompiledCodeStub::forBlock(block);
        // Kept in a member because the byte source receives just a pointer and a length.
        stub.assign(stubBytes.begin(), stubBytes.end());
        DomainEnv* parent = toplevel->abcEnv()->domainEnv();
        loaded.domainEnv = DomainEnv::create(core, Domain::create(core, parent->domain()), parent);
        loaded.domainEnv->setToplevel(toplevel);
        const std::string failure = raisedText([&] {
            AbcByteSource* source = AbcByteSource::create(gc, stub.data(), uint32_t(stub.size()));
            loaded.script =
                core->loadAbcAndInitEntryScript(source, toplevel, loaded.domainEnv, PoolObject::kNativeApiVersion);
        });
        // A fatal failure in SetUp keeps the test body from running, so loaded.script is not used
        // after a failed load.
        ASSERT_EQ(failure, "");
    }

    void TearDown() override
    {
        kCompiledAbcRecords = {};
        loadedRoot.reset();
        DebuggedBuiltinCoreFixture::TearDown();
    }

    // Both pointers sit in one plain struct so that a single root can cover them.
    struct Loaded {
        DomainEnv* domainEnv = nullptr;
        ScriptEnv* script = nullptr;
    };
    Loaded loaded;
    std::optional<TVgc::GCRoot> loadedRoot;
    const CompiledAbcRecord* recordList = nullptr;
    std::vector<uint8_t> stub;
};

// The writer's table, compiled in, names the function's file, lines and
// register as the generator gave them.
TEST_F(DebugRecordRoundTripTest, TheWrittenDebugTableReadsBackThroughTheDebugger)
{
    PoolObject* pool = loaded.script->method()->pool();
    // Makes sure that the stub led to the generated record; otherwise the checks below would say
    // nothing about its table.
    ASSERT_EQ(pool->record(), &debugrecord::kDebugRecord);
    debugger->processAbc(pool);
    AbcDebugInfo* info = debugger->debugInfoFor(pool);
    ASSERT_NE(info, nullptr);
    DebugSourceFile* file = info->findSource(core->internCString("generated.as"));
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->methodCount(), 1);
    MethodInfo* traced = file->methodAt(0);
    EXPECT_EQ(info->registerName(traced, 1), core->internCString("total"));
    // A register without a name answers null, not an empty string.
    EXPECT_EQ(info->registerName(traced, 0), nullptr);
    EXPECT_EQ(info->firstLine(traced), 7);
    EXPECT_EQ(info->lastLine(traced), 8);
    const struct {
        int32_t line;
        bool taken;
    } cases[] = {{7, true}, {8, true}, {9, false}};
    for (const auto& c : cases)
        EXPECT_EQ(file->setBreakpoint(c.line), c.taken) << c.line;
    EXPECT_EQ(info->sourceOf(loaded.script->method()), nullptr) << "the script's entry names no file";
}

} // namespace
} // namespace razuvez
