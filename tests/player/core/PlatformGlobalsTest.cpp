// The process-wide globals: what the first and the last hold of the players
// do, the player list's slots while walks run, the collector a new platform
// player gets, and the page heap's memory states.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "PlayerFixture.h"
#include "ReadOnlyFiles.h"
#include "player/globalization/FixedLocaleServices.h"
#include "player/core/util/HashTable.h"
#include "player/core/util/NumberHelpers.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer {
namespace {

// Globals whose file manager reads the real files.
class FolderReadingGlobals : public TestGlobals {
public:
    // Tests change settings by writing a real mms.cfg, so the file manager must reach the disk
    // instead of what the base class supplies.
    std::unique_ptr<FileManager> createFileManager() override { return std::make_unique<ReadOnlyFiles>(); }
};

// Gives each test a folder of its own, named after the test and the process id, so that runs side
// by side never read each other's mms.cfg. The folder is made after the base set-up and removed
// before the base teardown.
class PlatformGlobalsTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        folder = std::filesystem::temp_directory_path() /
                 ("vyr-globals-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                  std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(folder);
        PlayerFixture::TearDown();
    }
    // Opening the stream truncates, so a second call replaces the whole file instead of adding to
    // it. The temporary stream closes at the end of the statement, which puts the text on disk
    // before the next hold reads it.
    void writeAdministratorFile(const std::string& text) { std::ofstream(folder / "mms.cfg") << text; }

    std::filesystem::path folder;
};

TEST_F(PlatformGlobalsTest, TheFirstHoldReadsTheSettingsFilesAndTheLastFreesThem)
{
    FolderReadingGlobals shared;
    shared.bundleFolder = folder.string();
    writeAdministratorFile("ProductDisabled=one\nEnableFileLogging=4\nMaxWarnings=1\n");
    CorePlayer* first = shared.createPlatformPlayer(gc);
    EXPECT_EQ(shared.settings.disabledProducts, "one");
    EXPECT_EQ(shared.settings.settingsFolder, folder.string());
    EXPECT_EQ(shared.fileLoggingMask(), 4u);

    // The file changes while the first player still holds the globals. If the second hold read it
    // again, the product would turn to "two" and the logging mask would drop from 4.
    writeAdministratorFile("ProductDisabled=two\n");
    CorePlayer* second = shared.createPlatformPlayer(gc);
    EXPECT_EQ(shared.playerCount(), 2);
    EXPECT_EQ(shared.settings.disabledProducts, "one") << "read once for both players";
    // One player sets the record, the other freezes it, and the first is asked again: a copy per
    // player would still be unfrozen there.
    first->localSecurityEnforcement().set(false);
    second->localSecurityEnforcement().freeze();
    EXPECT_TRUE(first->localSecurityEnforcement().frozen()) << "one process-wide record";

    delete second;
    EXPECT_EQ(shared.settings.disabledProducts, "one");
    delete first;
    EXPECT_EQ(shared.playerCount(), 0);
    EXPECT_EQ(shared.settings.disabledProducts, "") << "the last player freed the texts";
    EXPECT_EQ(shared.settings.settingsFolder, "");
    EXPECT_EQ(shared.fileLoggingMask(), 0u);
    // The globals object outlives its players here, so the record can still be read once the count
    // is back to 0.
    const LocalSecurityEnforcement& security = shared.localSecurityEnforcement();
    EXPECT_TRUE(security.isEnforced() && !security.wasSet() && !security.frozen()) << "reset by the last release";

    // A bare hold without a player is enough to read the files. The file still has the second
    // text, so "two" can only come from a fresh read, and the release pairs with this hold.
    shared.acquire();
    EXPECT_EQ(shared.settings.disabledProducts, "two") << "a new first hold reads them again";
    shared.release();
}

TEST_F(PlatformGlobalsTest, TheLastReleaseFreesTheAvailableLocalesSoTheNextHoldListsAgain)
{
    globalization::FixedLocaleServices services({"en_US", "fr_FR"}, "en_US");
    TestGlobals shared;
    shared.acquire();
    EXPECT_EQ(globalization::AvailableLocales::entries().size(), 2u);
    // The holds go from 1 to 2 and back to 1. The list was made once, on the first call of
    // entries(), and has to survive a release that is not the last.
    shared.acquire();
    shared.release();
    EXPECT_EQ(globalization::AvailableLocales::entries().size(), 2u);
    EXPECT_EQ(services.listings(), 1) << "kept while a hold remains";

    shared.release();
    // Holding again lists nothing by itself in this test's terms: the count is checked after
    // entries() has been asked, and it has then gone from 1 to 2.
    shared.acquire();
    EXPECT_EQ(globalization::AvailableLocales::entries().size(), 2u);
    EXPECT_EQ(services.listings(), 2) << "listed again after the last release";
    shared.release();
}

TEST_F(PlatformGlobalsTest, ANewPlayersCollectorFollowsTheIncrementalSwitch)
{
    FolderReadingGlobals shared;
    shared.bundleFolder = folder.string();
    // Each pass makes the only player of these globals and deletes it, so the next pass starts
    // with a first hold and reads the rewritten file. An empty file leaves the collector
    // incremental.
    for (const bool incremental : {true, false}) {
        writeAdministratorFile(incremental ? "" : "DisableIncrementalGC=1\n");
        // A null collector makes the player come with a new one, which differs from the fixture's
        // and is deleted by the test after the player.
        CorePlayer* made = shared.createPlatformPlayer(nullptr);
        ASSERT_NE(made, nullptr);
        TVgc::GC* own = made->gc();
        EXPECT_NE(own, gc);
        EXPECT_EQ(own->isIncremental(), incremental);
        {
            // The player is deleted with its own collector entered on this thread. The inner block
            // ends that scope before the collector itself goes, as the scope still refers to it.
            TVgc::GCThreadScope ownScope(own);
            delete made;
        }
        delete own;
    }
}

TEST_F(PlatformGlobalsTest, MemoryStatesAbortOrGiveMemoryBack)
{
    // The state changes are handed straight to the listener, so the heap never has to run out for
    // real.
    TVgc::OOMListener& listener = *globals;
    listener.memoryStatusChange(TVgc::kMemoryNormal, TVgc::kMemorySoftLimitReached);
    EXPECT_FALSE(globals->aborting());
    listener.memoryStatusChange(TVgc::kMemoryNormal, TVgc::kMemoryAbort);
    EXPECT_TRUE(globals->aborting());
    CorePlayer* next = globals->createPlatformPlayer(gc);
    EXPECT_FALSE(globals->aborting()) << "a new player starts afresh";
    delete next;
}

TEST_F(PlatformGlobalsTest, TheExtensionsTablesAreMadeOrKeptOnce)
{
    HashTable* table = nullptr;
    TVgc::TMutex* lock = nullptr;
    globals->ensureLiveContextSet(table, lock);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(table->bucketCount(), 127);
    // Both pointers start as null again, so equal results show that the call filled them in with
    // the first table and lock.
    HashTable* again = nullptr;
    TVgc::TMutex* sameLock = nullptr;
    globals->ensureLiveContextSet(again, sameLock);
    EXPECT_EQ(again, table);
    EXPECT_EQ(sameLock, lock);

    auto* first = new HashTable(8);
    // The refused table lives on the stack and must stay the test's own, since it dies with this
    // scope.
    HashTable second(8);
    EXPECT_TRUE(globals->setExtensionTable(first));
    EXPECT_FALSE(globals->setExtensionTable(&second));
    EXPECT_EQ(globals->extensionTable(), first);
}

// 1 while a running player keeps the device awake, else 2 while one keeps
// sound playing, else 0; a paused player counts for nothing.
TEST_F(PlatformGlobalsTest, TheActivityLevelFollowsTheRunningPlayers)
{
    CorePlayer* other = globals->createPlatformPlayer(gc);
    struct Step {
        const char* what;
        std::function<void()> act;
        int32_t level;
    };
    // The steps build on each other, so their order matters. Sound gives 2, keeping awake outranks
    // it with 1, and pausing the first player uncovers the 2 again. Once the other is resumed
    // without sound the level is 0, although the paused first player still holds its wish to stay
    // awake, which counts again on resuming.
    const Step steps[] = {
        {"nothing held", [] {}, 0},
        {"sound on the other", [&] { other->soundActive(true); }, 2},
        {"awake on the first", [&] { player->keepAwake(true); }, 1},
        {"first paused", [&] { player->frameTimer().paused = true; }, 2},
        {"other paused too", [&] { other->frameTimer().paused = true; }, 0},
        {"other resumed, sound off", [&] {
             other->frameTimer().paused = false;
             other->soundActive(false);
         }, 0},
        {"first resumed", [&] { player->frameTimer().paused = false; }, 1},
        {"awake off", [&] { player->keepAwake(false); }, 0},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(globals->idleTimerState(), step.level) << step.what;
    }
    delete other;
}

// Makes distinct, aligned addresses that are only compared, never followed. Start n at 1: fake(1)
// is address 16, while fake(0) would be null, the mark of an empty slot.
CorePlayer* fake(intptr_t n)
{
    return reinterpret_cast<CorePlayer*>(n * 16);
}

// Reads the slots by index up to the capacity, holes included. It starts no walk, so looking does
// not close the holes.
std::vector<CorePlayer*> slots(PlayerList& list)
{
    std::vector<CorePlayer*> out;
    for (int32_t i = 0; i < list.capacity(); ++i)
        out.push_back(list.slot(i));
    return out;
}

TEST(PlayerListTest, GrowsByFourAndFillsTheFirstHoleWhenNoWalkRuns)
{
    PlayerList list;
    for (intptr_t n = 1; n <= 4; ++n)
        list.add(fake(n));
    EXPECT_EQ(list.capacity(), 4);
    list.add(fake(5));
    EXPECT_EQ(list.capacity(), 8) << "the fifth player";
    list.remove(fake(2));
    list.remove(fake(4));
    EXPECT_EQ(list.count(), 3);
    // The slots now read 1, hole, 3, hole, 5, so the sixth player lands in slot 1 and the hole in
    // slot 3 stays.
    list.add(fake(6));
    EXPECT_EQ(slots(list), (std::vector<CorePlayer*>{fake(1), fake(6), fake(3), nullptr, fake(5), nullptr, nullptr, nullptr}));
    // The question itself walks the list, and the end of that walk moves player 5 from slot 4 to
    // slot 3. The slots must therefore be compared once before this line and once after it.
    EXPECT_FALSE(list.contains(fake(2)));
    EXPECT_EQ(slots(list), (std::vector<CorePlayer*>{fake(1), fake(6), fake(3), fake(5), nullptr, nullptr, nullptr, nullptr}))
        << "a walk's end closes the holes";
}

TEST(PlayerListTest, AWalkAppendsAndLeavesHolesThatCloseAfterTheLastWalk)
{
    PlayerList list;
    for (intptr_t n = 1; n <= 3; ++n)
        list.add(fake(n));
    std::vector<CorePlayer*> visited;
    // While player 1 is visited, slot 1 is emptied and player 4 goes into slot 3, the last of the
    // four. The outer walk then skips the hole and still reaches the newcomer, hence 1, 3, 4.
    list.forEach([&](CorePlayer* player) {
        visited.push_back(player);
        if (player == fake(1)) {
            list.remove(fake(2));
            list.forEach([](CorePlayer*) { return true; });
            EXPECT_EQ(list.slot(1), nullptr) << "an inner walk's end closes nothing";
            list.add(fake(4));
            EXPECT_EQ(list.slot(1), nullptr) << "no hole is filled during a walk";
            EXPECT_EQ(list.slot(3), fake(4));
        }
        return true;
    });
    EXPECT_EQ(visited, (std::vector<CorePlayer*>{fake(1), fake(3), fake(4)}));
    EXPECT_EQ(slots(list), (std::vector<CorePlayer*>{fake(1), fake(3), fake(4), nullptr}));
    EXPECT_EQ(list.count(), 3);
}

// Players of worker threads come and go while the main thread walks.
TEST(PlayerListTest, PlayersOfOtherThreadsComeAndGoDuringWalks)
{
    PlayerList list;
    // This player stays throughout, so every walk sees at least one. The workers use 2 to 201,
    // 1002 to 1201 and 2002 to 2201, which never meet each other or 1000.
    list.add(fake(1000));
    std::atomic<bool> done{false};
    std::vector<std::thread> workers;
    for (intptr_t t = 0; t < 3; ++t) {
        workers.emplace_back([&list, t] {
            for (intptr_t n = 1; n <= 200; ++n) {
                list.add(fake(t * 1000 + n + 1));
                list.remove(fake(t * 1000 + n + 1));
            }
        });
    }
    std::thread walker([&] {
        while (!done.load()) {
            int32_t seen = 0;
            // The callback turns false at the hundredth player, a bound for a walk that the
            // workers keep appending to.
            list.forEach([&](CorePlayer*) { return ++seen < 100; });
            EXPECT_GE(seen, 1);
        }
    });
    for (std::thread& worker : workers)
        worker.join();
    // Set only after the workers are joined, so that walks go on for as long as players come and
    // go.
    done = true;
    walker.join();
    EXPECT_EQ(list.count(), 1);
    EXPECT_TRUE(list.contains(fake(1000)));
    EXPECT_EQ(list.slot(0), fake(1000));
    EXPECT_EQ(list.slot(1), nullptr);
}

TEST(NumberClampTest, SixtyFourBitCountsClampToThirtyTwoBits)
{
    struct Case {
        int64_t value;
        int32_t asInt;
        bool intClamped;
        uint32_t asUint;
        bool uintClamped;
    };
    // Negative values clamp to 0 for both types. 0x80000000 is one more than the signed maximum
    // but fits the unsigned type, so only the signed result is clamped.
    const Case cases[] = {
        {0, 0, false, 0, false},
        {-1, 0, true, 0, true},
        {0x7FFFFFFF, 0x7FFFFFFF, false, 0x7FFFFFFF, false},
        {0x80000000, 0x7FFFFFFF, true, 0x80000000u, false},
        {0xFFFFFFFF, 0x7FFFFFFF, true, 0xFFFFFFFFu, false},
        {int64_t(1) << 40, 0x7FFFFFFF, true, 0xFFFFFFFFu, true},
    };
    for (const Case& c : cases) {
        // One flag serves both calls, so each must write false as well as true: for 0x80000000 the
        // first leaves true and the second has to clear it.
        bool clamped = false;
        EXPECT_EQ(clampToInt32(c.value, &clamped), c.asInt) << c.value;
        EXPECT_EQ(clamped, c.intClamped) << c.value;
        EXPECT_EQ(clampToUint32(c.value, &clamped), c.asUint) << c.value;
        EXPECT_EQ(clamped, c.uintClamped) << c.value;
    }
}

} // namespace
} // namespace coreplayer
