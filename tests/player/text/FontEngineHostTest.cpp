/*
 * Drives the FontEngineHost through the services it gives the font engine: memory, options, error
 * raising, fallback fonts and the text engine lock. The fixture builds a private host on the lock
 * of its globals, and most tests call that host or its client callbacks directly. Two tests use
 * FontEngineHost::instance instead, which keeps one shared host in the globals until their last
 * release. The last tests hold the lock across threads, heap frames and memory recovery, where a
 * hold left behind would block whoever asks next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>
#include <string>

#include "player/display/SCharacter.h"
#include "player/text/FontEngineHost.h"
#include "player/text/TextEngineLock.h"
#include "player/text/fontengine/font/BuiltinFont.h"
#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/device/DeviceFontSource.h"
#include "player/text/fontengine/font/device/FontLibraryContext.h"
#include "player/text/fontengine/font/unicode/LanguageRecords.h"
#include "player/text/fontengine/font/unicode/UnicodeProperties.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "vm/gc/FixedMalloc.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapEntryFrame.h"

namespace coreplayer {
namespace font_engine_host_test {

using namespace fontengine;

// The host is built on a lock that comes from the globals, so it is made after the base SetUp and
// deleted before the base TearDown.
class FontEngineHostTest : public PlayerVmCoreFixture {
protected:
    void SetUp() override
    {
        PlayerVmCoreFixture::SetUp();
        host = new FontEngineHost(globals->textEngineLock());
        client = host->client();
    }
    void TearDown() override
    {
        delete host;
        PlayerVmCoreFixture::TearDown();
    }

    // Reads the process-wide allocator, so a result means something only when compared with an
    // earlier one from the same test.
    size_t inUse()
    {
        size_t requested = 0, used = 0;
        TVgc::FixedMalloc::instance()->getUsage(requested, used);
        return used;
    }

    FontEngineHost* host = nullptr;
    FontEngineClientCallbacks* client = nullptr;
};

// Requests up to 2016 bytes are served from size classes, larger ones in whole 4096-byte pages:
// 2017 bytes take one page, 5000 take two, 8192 bytes. Page blocks start on a page boundary and
// size-class blocks do not, which the alignment check uses to tell them apart.
TEST_F(FontEngineHostTest, MemoryComesFromFixedMallocByPagesOrSizeClasses)
{
    TVgc::FixedMalloc* memory = TVgc::FixedMalloc::instance();
    const std::pair<uint64_t, size_t> cases[] = {
        {1, TVgc::FixedMalloc::sizeClassSize(TVgc::FixedMalloc::sizeClassIndex(1))},
        {2016, TVgc::FixedMalloc::sizeClassSize(TVgc::FixedMalloc::sizeClassIndex(2016))},
        {2017, 4096},
        {5000, 8192},
    };
    for (auto [size, expected] : cases) {
        void* block = client->allocate(client, size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(memory->size(block), expected) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 4096 == 0, size > 2016) << size;
        client->free(client, block);
    }
    // Freeing null has to be accepted and do nothing.
    client->free(client, nullptr);
}

TEST_F(FontEngineHostTest, ReallocateCopiesTheSmallerOfBothSizes)
{
    auto* small = static_cast<uint8_t*>(client->allocate(client, 16));
    for (int i = 0; i < 16; ++i)
        small[i] = uint8_t(i + 1);
    // Growing from 16 to 3000 bytes also moves the block from a size class to a page. Only the 16
    // old bytes are defined afterwards; the shrink to 8 then keeps the first 8.
    auto* large = static_cast<uint8_t*>(client->reallocate(client, small, 3000));
    EXPECT_EQ(std::memcmp(large, "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10", 16), 0);
    auto* shrunk = static_cast<uint8_t*>(client->reallocate(client, large, 8));
    EXPECT_EQ(std::memcmp(shrunk, "\x01\x02\x03\x04\x05\x06\x07\x08", 8), 0);
    client->free(client, shrunk);
    // A null block makes reallocate act as allocate.
    void* fresh = client->reallocate(client, nullptr, 24);
    EXPECT_NE(fresh, nullptr);
    client->free(client, fresh);
}

TEST_F(FontEngineHostTest, FreesWaitForAnOpenDeferredFreeScope)
{
    size_t before = inUse();
    void* block = client->allocate(client, 100);
    int scope = 0;
    // The address of scope goes to both the begin and the end call. In between, a free leaves the
    // usage above its starting value, and the end call brings it back.
    TVgc::FixedMalloc::beginDeferredFrees(&scope, nullptr);
    client->free(client, block);
    EXPECT_GT(inUse(), before);
    TVgc::FixedMalloc::endDeferredFrees(&scope);
    EXPECT_EQ(inUse(), before);
}

TEST_F(FontEngineHostTest, OptionsZeroToThreeAreOn)
{
    const std::pair<int32_t, int32_t> cases[] = {{-1, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 0}, {100, 0}};
    // This client is obtained without a host and must still give the same answers as the host's
    // own.
    FontEngineClientCallbacks* lasting = FontEngineHost::lastingClient();
    for (auto [option, expected] : cases) {
        EXPECT_EQ(client->queryOption(client, option), expected) << option;
        EXPECT_EQ(lasting->queryOption(lasting, option), expected) << option;
    }
}

TEST_F(FontEngineHostTest, OnlyTheLowByteOfAStatusTellsTheError)
{
    struct Case {
        int32_t status;
        const char* id;
    };
    // 0x100 has a low byte of 0 and raises nothing, although the status is not zero. 0x201 has a
    // low byte of 1 and raises #1000, the same as an allocation failure from the device font
    // module.
    const Case cases[] = {
        {0, nullptr},
        {0x100, nullptr},
        {0x201, "Error: Error #1000"},
        {4, "Error: Error #2161"},
        {makeErrorCode(3, ErrorModule::kDeviceFont, ErrorKind::kAllocation), "Error: Error #1000"},
        {makeErrorCode(3, ErrorModule::kFontObject, ErrorKind::kMalformed), "Error: Error #2161"},
    };
    for (const Case& c : cases) {
        RaisedError error = raised([&] { FontEngineHost::raiseEngineError(c.status, toplevel); });
        EXPECT_EQ(error.raised, c.id != nullptr) << c.status;
        // rfind from position 0 tests for a prefix, so the message may go on after the error
        // number.
        if (c.id)
            EXPECT_EQ(error.text.rfind(c.id, 0), 0u) << error.text;
    }
}

TEST_F(FontEngineHostTest, CreationInstallsTheDefaultFallbacks)
{
    // A constructor returns no status, so a failed start has to be read from startError before the
    // host's parts are used.
    EXPECT_EQ(host->startError(), 0);
    ASSERT_NE(host->libraryContext(), nullptr);
    ASSERT_NE(host->fallbackRegistry(), nullptr);
    const FallbackFontRegistry::Entry* thai =
        host->fallbackRegistry()->entryFor(kScriptThai, defaultLanguageRecord());
    ASSERT_NE(thai, nullptr);
    ASSERT_NE(thai->values, nullptr);
    EXPECT_EQ(thai->values->descriptor->nameLength, 8);
}

TEST_F(FontEngineHostTest, FallbackDescriptorsResolveToDeviceFonts)
{
    // The iterator turns a fallback descriptor into a loaded FontObject when it is stepped. It is
    // asked for a next font before the step, and the caller destroys it.
    int32_t error = 0;
    FallbackFontIterator* candidates =
        createFallbackFontIterator(host->fallbackRegistry(), 35, 'a', defaultLanguageRecord(), nullptr, &error);
    ASSERT_TRUE(hasNextFallbackFont(candidates));
    FontObject* times = nextFallbackFont(candidates);
    EXPECT_NE(times, nullptr);
    EXPECT_EQ(error, 0);
    destroyFallbackFontIterator(candidates);
}

TEST_F(FontEngineHostTest, TeardownUnregistersTheListener)
{
    delete host;
    host = nullptr;
    // A listener left behind would be called in freed memory here.
    TVgc::GCHeap::instance()->requestFreeMemory(0xffffffff);
    // TearDown deletes host, so a new one is put in its place; its clean start also shows that the
    // first one left nothing in the way. The client member is not fetched again and must not be
    // used after this.
    host = new FontEngineHost(globals->textEngineLock());
    EXPECT_EQ(host->startError(), 0);
}

TEST_F(FontEngineHostTest, TheFallbackFontIsTheBuiltinNotdefFontWithAnEmbeddedFontRecord)
{
    FontObject* font = host->fallbackFont(toplevel);
    ASSERT_NE(font, nullptr);
    // A second request gives the same object, so the font is made once per host.
    EXPECT_EQ(host->fallbackFont(toplevel), font);
    EXPECT_EQ(font->unitsPerEm, 1000u);
    EXPECT_EQ(std::vector<int32_t>({font->xMin, font->yMin, font->xMax, font->yMax}),
              std::vector<int32_t>({0, 0, 500, 700}));
    // The descender is stored as a negative number: 678 - (-322) = 1000, the units per em checked
    // above.
    EXPECT_EQ(std::vector<int32_t>({font->ascender, font->descender, font->lineGap}),
              std::vector<int32_t>({678, -322, 200}));
    SCharacter* record = host->fallbackFontCharacter();
    ASSERT_NE(record, nullptr);
    // clientData links the engine's font back to its character record.
    EXPECT_EQ(font->clientData, record);
    EXPECT_EQ(record->kind, SCharacter::kFont);
    EXPECT_EQ(record->tagCode, 91);
    EXPECT_EQ(record->font.fontFlags, 0x04) << "font data, no style";
    EXPECT_EQ(record->font.body[1], 0) << "no name";
    EXPECT_EQ(record->data, kBuiltinFontData);
    EXPECT_EQ(record->dataLength, kBuiltinFontLength);
}

TEST_F(FontEngineHostTest, LinesKeepEachEmbeddedFontsRecordOnceAndNoDeviceFont)
{
    std::vector<const SCharacter*> used;
    FontObject* fallback = host->fallbackFont(toplevel);
    // The same font is offered twice and a device font once, yet the list ends with a single
    // record: repeats are dropped, and a device font adds no entry.
    FontEngineHost::addFontOnce(used, fallback);
    FontEngineHost::addFontOnce(used, fallback);
    std::u16string name = u"Arial";
    int32_t error = 0;
    // The length counts UTF-16 units, 5 for this name, and the text is passed by pointer, so name
    // has to outlive the call.
    FontObject* arial = resolveDeviceFont(
        &error, host->libraryContext(),
        {reinterpret_cast<const uint16_t*>(name.data()), static_cast<int32_t>(name.size()), 0, 0});
    ASSERT_NE(arial, nullptr);
    FontEngineHost::addFontOnce(used, arial);
    EXPECT_EQ(used, std::vector<const SCharacter*>({host->fallbackFontCharacter()}));
}

TEST(QuarterTurnsTest, PositionsOfTurnedRunsMapOntoTheirOrigin)
{
    struct Case {
        int32_t rotation, x, y, outX, outY;
    };
    // The point (3, 5) is turned about the origin (100, 200). One quarter turn maps (x, y) to (-y,
    // x): 100 - 5 = 95 and 200 + 3 = 203. Two turns negate both offsets, and three give (y, -x),
    // so 105 and 197.
    const Case cases[] = {
        {0, 3, 5, 103, 205},
        {1, 3, 5, 95, 203},
        {2, 3, 5, 97, 195},
        {3, 3, 5, 105, 197},
    };
    for (const Case& c : cases) {
        int32_t x = 0, y = 0;
        rotateByQuarterTurns(100, 200, c.rotation, c.x, c.y, &x, &y);
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.outX, c.outY)) << c.rotation;
    }
}

TEST_F(FontEngineHostTest, EveryPlayerSharesOneHostMadeOnceWhenEightThreadsAsk)
{
    // The fixture's own host was built directly and is not entered in the globals, so the shared
    // one does not exist yet.
    EXPECT_EQ(globals->fontEngine(), nullptr);
    std::vector<FontEngineHost*> seen(8);
    std::vector<std::thread> threads;
    // Each thread writes its own element of a vector sized beforehand, so the results need no
    // lock; i is captured by value because the loop goes on changing it.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { seen[i] = FontEngineHost::instance(*globals, toplevel); });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), seen[0]), 8);
    EXPECT_EQ(globals->fontEngine(), seen[0]);
    EXPECT_EQ(FontEngineHost::instance(*globals, toplevel), seen[0]);
}

TEST_F(FontEngineHostTest, TheLastReleaseOfTheGlobalsDestroysTheHost)
{
    // A local object, so its fontEngine can still be read after the last release. Of the two
    // references, the first release leaves the host alive and the second destroys it.
    TestGlobals other;
    other.acquire();
    other.acquire();
    ASSERT_NE(FontEngineHost::instance(other, toplevel), nullptr);
    other.release();
    EXPECT_NE(other.fontEngine(), nullptr);
    other.release();
    EXPECT_EQ(other.fontEngine(), nullptr);
}

TEST_F(FontEngineHostTest, ATryOnlyHoldFailsWhileTheLockIsHeldAndAWaitingOneWakesAtItsRelease)
{
    TextEngineLock first(host->textEngineLock());
    ASSERT_TRUE(first.acquire(false));
    TextEngineLock second(host->textEngineLock());
    // The argument true means try only. The try fails even though first belongs to the same
    // thread, so holds do not nest.
    EXPECT_FALSE(second.acquire(true));
    EXPECT_FALSE(second.held());
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        TextEngineLock third(host->textEngineLock());
        third.acquire(false);
        woke = true;
    });
    // Gives the waiter time to reach the lock. If it starts late the check still passes, since it
    // cannot get the lock before the release below.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(woke);
    first.release();
    waiter.join();
    EXPECT_TRUE(woke);
    // Succeeds because third gave the lock up when it went out of scope at the end of the waiter's
    // function.
    EXPECT_TRUE(second.acquire(true));
}

TEST_F(FontEngineHostTest, AnAbortToTheOutermostHeapFrameReleasesTheLock)
{
    // A thread of its own starts without heap frames, so outer really is the outermost one there.
    std::thread thread([&] {
        TVgc::HeapEntryFrame outer;
        TVgc::HeapEntryFrame nested;
        TextEngineLock hold(host->textEngineLock());
        hold.acquire(false);
        // The hold is tracked by the outermost frame although nested is the innermost at this
        // point. unwindAll can therefore release it before its destructor runs.
        EXPECT_TRUE(outer.isTracked(&hold));
        outer.unwindAll();
        EXPECT_FALSE(hold.held());
    });
    thread.join();
    TextEngineLock after(host->textEngineLock());
    EXPECT_TRUE(after.acquire(true));
}

TEST_F(FontEngineHostTest, AMemoryRecoveryPurgesTheFontCachesOnlyWhenTheLockIsFree)
{
    std::u16string name = u"Arial";
    int32_t error = 0;
    FontObject* arial = resolveDeviceFont(
        &error, host->libraryContext(),
        {reinterpret_cast<const uint16_t*>(name.data()), static_cast<int32_t>(name.size()), 0, 0});
    ASSERT_NE(arial, nullptr);
    auto* source = static_cast<DeviceFontSource*>(arial->source);
    ASSERT_GT(source->cachedTableCount(), 1);
    {
        TextEngineLock layout(host->textEngineLock());
        layout.acquire(false);
        // The recovery is tried both by a direct call and through the heap. This thread already
        // holds the lock, so a handler that waited for it would never return; it has to skip the
        // purge and leave the cached tables alone.
        host->memoryStatusChange(TVgc::kMemoryNormal, TVgc::kMemorySoftLimitReached);
        TVgc::GCHeap::instance()->requestFreeMemory(0xffffffff);
        EXPECT_GT(source->cachedTableCount(), 1);
    }
    // With the hold gone, the same request purges the cache; one table may stay, hence the bound
    // of 1 rather than 0.
    TVgc::GCHeap::instance()->requestFreeMemory(0xffffffff);
    EXPECT_LE(source->cachedTableCount(), 1);
}

} // namespace font_engine_host_test
} // namespace coreplayer
