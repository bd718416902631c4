#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "PlayerFixture.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/runtime/ProcessCleanup.h"
#include "player/core/runtime/SWFPlayer.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/runtime/VyrRuntime.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/HeapEntryFrame.h"

namespace coreplayer {
namespace {

PlatformGlobals* makeTestGlobals()
{
    return new TestGlobals();
}

// Counts the cleanups the runtime's destruction runs.
class CountedCleanup : public ProcessCleanup {
public:
    ~CountedCleanup() override { ++deleted; }
    static int deleted;
};

int CountedCleanup::deleted = 0;

// Tells the death test's parent that the teardown reached it.
class AnnouncedCleanup : public ProcessCleanup {
public:
    ~AnnouncedCleanup() override { std::fputs("process cleanup ran\n", stderr); }
};

// A started runtime over an application folder of the test's own.
class VyrRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() /
                 (std::string("vyr-runtime-") + test->name() + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder / "app" / "sub");
        PlatformGlobals::installFactory(makeTestGlobals);
    }

    void TearDown() override
    {
        VyrRuntime::destroyInstance();
        PlatformGlobals::installFactory(nullptr);
        std::filesystem::remove_all(folder);
    }

    void startRuntime()
    {
        const std::u16string appFolder = (folder / "app").u16string();
        VyrRuntime::instance().start(appFolder.c_str(), u"app:/main.swf", false, false, nullptr);
    }

    void writeHeader(const std::filesystem::path& path, const char (&header)[5])
    {
        std::ofstream(path, std::ios::binary).write(header, 4);
    }

    std::filesystem::path folder;
};

TEST_F(VyrRuntimeTest, InstanceIsBuiltOnceAndAfreshAfterItsExitDestruction)
{
    VyrRuntime& first = VyrRuntime::instance();
    EXPECT_EQ(&VyrRuntime::instance(), &first);
    ASSERT_NE(first.gc(), nullptr);
    EXPECT_NE(TVgc::GCHeap::instance(), nullptr) << "the runtime makes the page heap its collector needs";
    new CountedCleanup;
    new CountedCleanup;
    CountedCleanup::deleted = 0;
    VyrRuntime::destroyInstance();
    EXPECT_FALSE(VyrRuntime::exists());
    EXPECT_EQ(TVgc::GCHeap::instance(), nullptr);
    EXPECT_EQ(CountedCleanup::deleted, 2);
    EXPECT_EQ(ProcessCleanup::registeredCount(), 0);
    EXPECT_NE(VyrRuntime::instance().gc(), nullptr);
}

TEST_F(VyrRuntimeTest, StartMakesTheHolderAndPlayer)
{
    startRuntime();
    VyrRuntime& runtime = VyrRuntime::instance();
    ASSERT_NE(runtime.holder(), nullptr);
    ASSERT_NE(runtime.player(), nullptr);
    EXPECT_EQ(runtime.player(), runtime.holder()->player());
    EXPECT_EQ(runtime.player()->gc(), runtime.gc());
    EXPECT_TRUE(runtime.player()->isConstructed());
    EXPECT_EQ(runtime.maxSwfVersion(), 38);
    ASSERT_NE(runtime.vmCore(), nullptr);
    EXPECT_EQ(runtime.vmCore()->player(), runtime.player());
    EXPECT_TRUE(runtime.vmCore()->watchdogRunning());
    ASSERT_NE(runtime.applicationFolder(), nullptr);
    EXPECT_STREQ(razuvez::StringUtf8View(runtime.applicationFolder()).c_str(), (folder / "app").c_str());
    ASSERT_NE(runtime.host(), nullptr);
    EXPECT_EQ(runtime.vmCore()->appHost(), runtime.host());
    EXPECT_EQ(runtime.host()->toFileUrl("app:/game.swf"), "file://" + (folder / "app" / "game.swf").string());
}

TEST_F(VyrRuntimeTest, StartMakesTheApplicationToplevelOverTheApiLibrary)
{
    startRuntime();
    VyrRuntime& runtime = VyrRuntime::instance();
    ASSERT_NE(runtime.applicationToplevel(), nullptr);
    EXPECT_EQ(runtime.applicationToplevel(), runtime.vmCore()->playerToplevel());
    EXPECT_NE(runtime.applicationToplevel()->apiClasses(), nullptr);
    EXPECT_EQ(runtime.applicationDomainEnv(), runtime.vmCore()->apiDomainEnv());
    EXPECT_EQ(runtime.applicationDomain(), runtime.vmCore()->apiDomain());
}

TEST_F(VyrRuntimeTest, ContentVersionLowersTheApiVersion)
{
    writeHeader(folder / "app" / "v30.swf", "CWS\x1e");
    writeHeader(folder / "app" / "v39.swf", "FWS\x27");
    writeHeader(folder / "app" / "sub" / "v10.swf", "ZWS\x0a");
    writeHeader(folder / "app" / "v0.swf", "FWS\x00");
    writeHeader(folder / "app" / "notswf.bin", "PNG\x1e");
    writeHeader(folder / "outside.swf", "FWS\x0a");
    std::ofstream(folder / "app" / "short.swf") << "FW";
    startRuntime();
    VyrRuntime& runtime = VyrRuntime::instance();
    CorePlayer* player = runtime.player();
    ASSERT_NE(player, nullptr);
    struct Case {
        const char* url;
        int32_t descriptorApiVersion;
        bool allowed;
        int32_t apiVersion;
    };
    const Case cases[] = {
        {"app:/v30.swf", 40, true, 40},     // min(2 * 30 - 11, 40)
        {"app:/v30.swf", 66, true, 49},
        {"app:/v39.swf", 66, false, 66},    // newer than the maximum: the caller raises 3311
        {"app:/sub/v10.swf", 66, true, 9},
        {"app:sub/../sub/v10.swf", 66, true, 9},
        {"app:/sub%2Fv10.swf?x=1", 66, true, 9},
        {"app:/v0.swf", 66, true, 65},       // version byte 0: the maximum
        {"app:/short.swf", 66, true, 65},    // unreadable: the maximum
        {"app:/notswf.bin", 66, true, 65},
        {"app:/missing.swf", 66, true, 65},
        {"file:/v30.swf", 66, true, 65},     // not "app:": the maximum
        {"app:/../outside.swf", 66, true, 65}, // leaves the folder: refused, the maximum
        {"app:/sub/../../outside.swf", 66, true, 65},
        {"app:/%2E%2E/outside.swf", 66, true, 65},
    };
    for (const Case& c : cases) {
        player->setApiVersion(66);
        EXPECT_EQ(runtime.checkContentSwfVersion(c.url, c.descriptorApiVersion), c.allowed) << c.url;
        EXPECT_EQ(player->apiVersion(), c.apiVersion) << c.url;
        EXPECT_EQ(player->descriptorApiVersion(), c.descriptorApiVersion);
    }
    int32_t version = 0;
    EXPECT_TRUE(runtime.readContentSwfVersion("app:/v30.swf", version));
    EXPECT_EQ(version, 30);
}

using VyrRuntimeDeathTest = VyrRuntimeTest;

TEST_F(VyrRuntimeDeathTest, SystemExitTearsTheRuntimeDownBeforeItExitsWithTheCode)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            startRuntime();
            new AnnouncedCleanup;
            // Where script code runs: inside the player's heap entry and collector scope.
            TVgc::HeapEntryFrame frame;
            if (setjmp(frame.jmpbuf()) == 0) {
                TVgc::GCThreadScope scope(VyrRuntime::instance().gc());
                VyrRuntime::instance().vmCore()->systemExit(3);
            }
        },
        ::testing::ExitedWithCode(3), "process cleanup ran");
}

} // namespace
} // namespace coreplayer
