/*
 * Checks what a PlayerVmCore sets up for its player: interned constants, compatibility masks,
 * sampler pseudo-frames, versioned packages, collector threshold, watchdog and debugger. The first
 * group uses the core that the fixture builds for the main player. The worker group creates a
 * second CorePlayer from the main one and builds cores on it by hand, deleting each core before
 * its worker.
 */
#include "player/core/vm/ApiLibrary.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "vm/core/Sampler.h"
#include "vm/gc/GC.h"

namespace coreplayer {
namespace {

using PlayerVmCoreTest = PlayerVmCoreFixture;

TEST_F(PlayerVmCoreTest, ConstantStringsAreInternedAtTheirIndices)
{
    struct Case {
        int32_t index;
        const char* text;
    };
    const Case cases[] = {{0, ""}, {1, "activate"}, {22, "enterFrame"}, {189, "zephyl"}, {560, "permissionStatus"}};
    ASSERT_EQ(core->constantStringCount(), 561);
    for (const Case& c : cases) {
        razuvez::String* string = core->constantString(c.index);
        EXPECT_STREQ(razuvez::StringUtf8View(string).c_str(), c.text) << c.index;
        // Compares pointers, not text: interning the same characters again must return the very
        // same string object.
        EXPECT_EQ(string, core->internCString(c.text)) << c.index;
    }
}

TEST_F(PlayerVmCoreTest, CompatibilityFlagsCarryThePlayerMaskOfTheVersion)
{
    struct Case {
        int32_t version;
        uint64_t mask;
    };
    // Each mask contains the ones before it. Versions 11 and 12 share a mask, and a version past
    // 29, such as 40, gets the mask of 29.
    const Case cases[] = {{1, 0},
                          {2, 0x3f},
                          {11, 0x7ffffffffff},
                          {12, 0x7ffffffffff},
                          {16, 0xfffffffffff},
                          {28, 0x1fffffffffff},
                          {29, 0x3fffffffffff},
                          {40, 0x3fffffffffff}};
    for (const Case& c : cases) {
        auto* flags = static_cast<PlayerCompatibilityFlags*>(core->createCompatibilityFlags(c.version));
        EXPECT_EQ(flags->playerMask(), c.mask) << c.version;
    }
    // No code context is open here, and the core then answers with the mask of version 29.
    EXPECT_EQ(static_cast<PlayerCompatibilityFlags*>(core->currentContextFlags())->playerMask(),
              0x3fffffffffffu);
}

// 27 names with "[io]" twice: 26 entries after the sampler's own.
TEST_F(PlayerVmCoreTest, TheSamplerKnowsThePlayersPseudoFramesOnceEachAndFollowsTheSettings)
{
    // Set before initSampler, since the enabled state checked below follows this setting.
    globals->scriptSampling = true;
    core->initSampler();
    razuvez::Sampler* sampler = core->sampler();
    ASSERT_NE(sampler, nullptr);
    EXPECT_TRUE(sampler->isEnabled());
    EXPECT_FALSE(sampler->isActive()) << "not asked to start at once";
    // Registering a known name returns its existing id, so the offsets reveal the order. The 26
    // entries take first + 0 to first + 25, and a new name gets first + 26.
    const int32_t first = sampler->registerPseudoFunction("[swf]");
    EXPECT_EQ(sampler->registerPseudoFunction("[io]"), first + 10);
    EXPECT_EQ(sampler->registerPseudoFunction("[connectEvent]"), first + 25);
    EXPECT_EQ(sampler->registerPseudoFunction("[renderEvent]"), first + 26) << "not one of the player's";
}

TEST_F(PlayerVmCoreTest, TheApiLibrarysVersionedPackagesAreKnownToTheCore)
{
    int32_t listed = 0;
    // The list ends with a null pointer.
    for (const char* const* uri = registeredApiLibrary().versionedUris; *uri; ++uri)
        ++listed;
    EXPECT_EQ(listed, 41);
    for (const char* uri : {"__AS3__.vec", "kelvane.utils", "vm2.intrinsics.memory", "razuvez", "zephyl.accessibility",
                            "zephyl.display3D.textures", "zephyl.net.dns", "zephyl.text.ime", "zephyl.xml"})
        EXPECT_TRUE(core->isVersionedUri(core->internCString(uri))) << uri;
    // A URI has to match as a whole: neither the prefix "kelvane" nor the longer
    // "zephyl.display.extra" counts.
    for (const char* uri : {"zephyl", "zephyl.display.extra", "kelvane"})
        EXPECT_FALSE(core->isVersionedUri(core->internCString(uri))) << uri;
}

TEST_F(PlayerVmCoreTest, CollectorLowerThresholdIs768Pages)
{
    EXPECT_EQ(gc->policy().threshold(), 768u);
}

TEST_F(PlayerVmCoreTest, OnlyTheMainPlayersCoreRunsAWatchdogAndDestructionStopsIt)
{
    EXPECT_TRUE(core->watchdogRunning());
    EXPECT_EQ(player->registries().threadList.count(), 1u);
    delete core;
    // TearDown deletes core again; on a null pointer that does nothing.
    core = nullptr;
    EXPECT_EQ(player->registries().threadList.count(), 0u);
}

class WorkerVmCoreTest : public PlayerFixture {};

TEST_F(WorkerVmCoreTest, AWorkersCoreStartsNoWatchdog)
{
    CorePlayer* worker = new CorePlayer(globals.get(), gc, player);
    PlayerVmCore* core = new PlayerVmCore(worker, false);
    EXPECT_FALSE(core->watchdogRunning());
    EXPECT_EQ(worker->registries().threadList.count(), 0u);
    delete core;
    delete worker;
}

TEST_F(WorkerVmCoreTest, InDebuggerModeTheAgentIsTheCoresDebuggerAndMessagesCarryTheirTexts)
{
    CorePlayer* worker = new CorePlayer(globals.get(), gc, player);
    // One worker serves both cores in turn, so the first is deleted before the second is built.
    for (const bool debuggerMode : {false, true}) {
        PlayerVmCore* core = new PlayerVmCore(worker, debuggerMode);
        EXPECT_EQ(core->debugger() != nullptr, debuggerMode);
        EXPECT_EQ(core->keepsMessageTexts(), debuggerMode);
        EXPECT_EQ(globals->shouldSuppressExceptionDialogs(core), debuggerMode) << "the caller's core has a debugger";
        // The %1 stays in place because getErrorMessage returns the text before its arguments are
        // filled in.
        EXPECT_STREQ(razuvez::StringUtf8View(core->getErrorMessage(2136)).c_str(),
                     debuggerMode ? "Error #2136: The SWF file %1 contains invalid data." : "Error #2136");
        delete core;
    }
    delete worker;
}

} // namespace
} // namespace coreplayer
