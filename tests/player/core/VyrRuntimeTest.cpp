/*
 * Drives the process-wide runtime through its whole life: built by `instance()`, started over a
 * temporary application folder, questioned, and taken down by `destroyInstance()` or by a script's
 * exit. The platform factory and the settings files have to be in place before the start, because
 * the player and the collector are made from them. Objects the runtime creates or deletes by
 * itself report through globals or the error stream, as the tests hold no pointer to them. The
 * exit tests run in a child process, whose exit code and error output are the evidence.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "PlayerFixture.h"
#include "ReadOnlyFiles.h"
#include "player/core/debugger/CorePlayerDebuggerLink.h"
#include "player/core/legacy/SharedObjectList.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/DebuggerSettings.h"
#include "player/core/runtime/ProcessCleanup.h"
#include "player/core/runtime/SWFPlayer.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/runtime/VyrRuntime.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/HeapEntryFrame.h"

namespace coreplayer {
namespace {

PlatformGlobals* makeTestGlobals()
{
    return new TestGlobals();
}

// Globals whose file manager reads the real files, settings files included.
class FolderReadingGlobals : public TestGlobals {
public:
    std::unique_ptr<FileManager> createFileManager() override { return std::make_unique<ReadOnlyFiles>(); }
};

PlatformGlobals* makeFolderReadingGlobals()
{
    return new FolderReadingGlobals();
}

// A platform whose descriptor names a debug port and whose wait for a
// debugger notes where it listened.
struct DebugWait {
    // -1 stands for a descriptor without a port, and the player below then does not ask to listen.
    int32_t descriptorPort = -1;
    std::vector<std::string> listened;
};
// Global because the runtime builds the player through the factory, which leaves a test no way to
// hand it an object. Each case has to reset it.
DebugWait debugWait;

class DebugWaitPlayer : public CorePlayer {
public:
    using CorePlayer::CorePlayer;
    // No debugger comes.
    int acceptDebuggerConnection(const char* host, int32_t port) override
    {
        // Host and port are joined by a space, so an empty host is recorded with a leading one, as
        // in " 7941".
        debugWait.listened.push_back(std::string(host) + " " + std::to_string(port));
        return -1;
    }
    bool readIncomingDebugSettings(DebuggerSettings& settings) override
    {
        settings.port = debugWait.descriptorPort;
        settings.listenForConnection = debugWait.descriptorPort != -1;
        return true;
    }
};

class DebugWaitGlobals : public PlatformGlobals {
public:
    CorePlayer* constructPlatformPlayer(TVgc::GC* gc) override { return new DebugWaitPlayer(this, gc, nullptr); }
};

PlatformGlobals* makeDebugWaitGlobals() { return new DebugWaitGlobals(); }

// Counts the cleanups the runtime's destruction runs.
class CountedCleanup : public ProcessCleanup {
public:
    ~CountedCleanup() override { ++deleted; }
    // Static so that the count outlives the objects, which are gone by the time it is read.
    static int deleted;
};

int CountedCleanup::deleted = 0;

// Tells the death test's parent that the teardown reached it.
class AnnouncedCleanup : public ProcessCleanup {
public:
    // Written to the error stream because that is the output a death test matches.
    ~AnnouncedCleanup() override { std::fputs("process cleanup ran\n", stderr); }
};

// What the runtime's leak reporter heard.
struct HeardLeaks {
    int reports = 0;
    size_t bytes = 0;
};
// The reporter is a plain function that receives only a byte count, so what it hears has to be
// kept in a global.
HeardLeaks g_heardLeaks;

void hearLeaks(size_t leakedBytes)
{
    ++g_heardLeaks.reports;
    g_heardLeaks.bytes = leakedBytes;
}

// A started runtime over an application folder of the test's own.
class VyrRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name and process id together keep runs at the same time, and a death test's child,
        // out of each other's folders.
        folder = std::filesystem::temp_directory_path() /
                 (std::string("vyr-runtime-") + test->name() + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder / "app" / "sub");
        PlatformGlobals::installFactory(makeTestGlobals);
    }

    // The runtime goes first, while its folder and factory still exist. Some tests have already
    // destroyed it, so a second destruction has to do nothing.
    void TearDown() override
    {
        VyrRuntime::destroyInstance();
        PlatformGlobals::installFactory(nullptr);
        std::filesystem::remove_all(folder);
    }

    // Debugger mode is off and no debugger host is named; the debugger test calls `start` itself
    // to change that. Settings files have to be in the folder before this call.
    void startRuntime()
    {
        const std::u16string appFolder = (folder / "app").u16string();
        VyrRuntime::instance().start(appFolder.c_str(), u"app:/main.swf", false, false, nullptr);
    }

    // Takes an array of five, four header bytes and the literal's terminator, and writes exactly
    // four. Measuring the text instead would lose a version byte of 0. The stream is a temporary,
    // so the file is closed when the call returns.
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
    EXPECT_EQ(first.gc(), nullptr) << "the collector waits for the settings files";
    EXPECT_NE(TVgc::GCHeap::instance(), nullptr) << "the runtime makes the page heap its collector needs";
    // No pointer is kept: a cleanup registers itself when constructed, and the runtime's
    // destruction deletes it.
    new CountedCleanup;
    new CountedCleanup;
    // The counter is static and may hold a value from earlier, so it is cleared just before the
    // destruction under test.
    CountedCleanup::deleted = 0;
    VyrRuntime::destroyInstance();
    EXPECT_FALSE(VyrRuntime::exists());
    EXPECT_EQ(TVgc::GCHeap::instance(), nullptr);
    EXPECT_EQ(CountedCleanup::deleted, 2);
    EXPECT_EQ(ProcessCleanup::registeredCount(), 0);
    // `first` refers to the destroyed runtime from here on, so the test goes through `instance()`
    // again.
    VyrRuntime::instance();
    EXPECT_TRUE(VyrRuntime::exists()) << "made afresh";
    EXPECT_NE(TVgc::GCHeap::instance(), nullptr);
}

TEST_F(VyrRuntimeTest, TheLeakReporterHearsOnceWhatThePageHeapStillHeld)
{
    startRuntime();
    VyrRuntime::installLeakReporter(hearLeaks);
    g_heardLeaks = {};
    VyrRuntime::destroyInstance();
    EXPECT_EQ(g_heardLeaks.reports, 1);
    EXPECT_EQ(g_heardLeaks.bytes, 0u) << "the runtime gives back all it took";
    // A second runtime is built and destroyed without installing the reporter again, and the count
    // has to stay at 1.
    VyrRuntime::instance();
    VyrRuntime::destroyInstance();
    EXPECT_EQ(g_heardLeaks.reports, 1) << "installed for one destruction";
}

TEST_F(VyrRuntimeTest, StartMakesTheHolderAndPlayer)
{
    startRuntime();
    VyrRuntime& runtime = VyrRuntime::instance();
    ASSERT_NE(runtime.holder(), nullptr);
    ASSERT_NE(runtime.player(), nullptr);
    // Holder, player and core have to agree on one player and one collector; a second copy of
    // either would split the state between them.
    EXPECT_EQ(runtime.player(), runtime.holder()->player());
    EXPECT_EQ(runtime.player()->gc(), runtime.gc());
    EXPECT_TRUE(runtime.player()->life().constructed);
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

// The settings files of the application folder are read before the main
// collector is made, so their collector switches hold for it.
TEST_F(VyrRuntimeTest, TheMainCollectorFollowsTheSettingsFiles)
{
    PlatformGlobals::installFactory(makeFolderReadingGlobals);
    // Each pass rewrites `mms.cfg`, first empty and then with the switch, and closes it before the
    // start reads it. The destruction at the end of a pass is needed because a collector keeps the
    // mode it was made with.
    for (const bool incremental : {true, false}) {
        std::ofstream(folder / "app" / "mms.cfg") << (incremental ? "" : "DisableIncrementalGC=1\n");
        startRuntime();
        VyrRuntime& runtime = VyrRuntime::instance();
        ASSERT_NE(runtime.gc(), nullptr);
        EXPECT_EQ(runtime.player()->gc(), runtime.gc());
        EXPECT_EQ(runtime.gc()->isIncremental(), incremental);
        VyrRuntime::destroyInstance();
    }
}

TEST_F(VyrRuntimeTest, WithoutPlatformGlobalsTheRuntimeMakesItsOwnCollector)
{
    // Overrides the factory from SetUp. Without globals no player can be made, but the folder
    // string still needs a collector to live on.
    PlatformGlobals::installFactory(nullptr);
    startRuntime();
    VyrRuntime& runtime = VyrRuntime::instance();
    EXPECT_EQ(runtime.player(), nullptr);
    ASSERT_NE(runtime.gc(), nullptr);
    ASSERT_NE(runtime.applicationFolder(), nullptr);
    EXPECT_STREQ(razuvez::StringUtf8View(runtime.applicationFolder()).c_str(), (folder / "app").c_str());
}

// Debugger mode: a named debugger host may connect from its machine only,
// on the descriptor's port, once a movie grants debugging; without a host
// or port nothing listens.
TEST_F(VyrRuntimeTest, DebuggerModeSettingsTakeTheHostAndTheDescriptorsPortAndWaitForADebugger)
{
    struct Case {
        const char16_t* host;
        int32_t port;
        bool localHostOnly;
        const char* machine;
        bool doNotShow;
        std::vector<std::string> listened;
    };
    const Case cases[] = {
        {u"10.0.0.7", 7940, false, "10.0.0.7", false, {"0.0.0.0 7940"}},
        {nullptr, 7941, true, "", true, {" 7941"}},
        {nullptr, -1, true, "", true, {}},
    };
    PlatformGlobals::installFactory(makeDebugWaitGlobals);
    const std::u16string appFolder = (folder / "app").u16string();
    for (const Case& check : cases) {
        // Set before the start, since the player reads the port from here; the fresh value also
        // clears what the previous case recorded.
        debugWait = DebugWait{check.port, {}};
        VyrRuntime::instance().start(appFolder.c_str(), u"app:/main.swf", true, false, check.host);
        VyrRuntime& runtime = VyrRuntime::instance();
        DebuggerSettings settings;
        runtime.player()->readDebuggerSettings(settings);
        EXPECT_EQ(settings.localHostOnly, check.localHostOnly) << check.port;
        EXPECT_EQ(settings.machine, check.machine) << check.port;
        EXPECT_EQ(settings.doNotShow, check.doNotShow) << check.port;
        EXPECT_EQ(settings.listenForConnection, check.port != -1) << check.port;
        CorePlayerDebuggerLink* session = runtime.player()->debuggerSession();
        ASSERT_NE(session, nullptr);
        // Reading the settings and having a session must not open a port yet; only the grant below
        // does.
        EXPECT_TRUE(debugWait.listened.empty()) << check.port;
        // Without a port the session would connect to the debugger's host.
        if (check.port != -1)
            session->grantDebugging("$1$salt$hash", "app:/main.swf", 10);
        EXPECT_EQ(debugWait.listened, check.listened) << check.port;
        // The accept returned -1, so the session stays unconnected even after it listened.
        EXPECT_FALSE(session->session().isConnected()) << check.port;
        // The host is given at the start, so the next case needs a new runtime.
        VyrRuntime::destroyInstance();
    }
}

TEST_F(VyrRuntimeTest, StartMakesTheApplicationToplevelOverTheApiLibrary)
{
    startRuntime();
    VyrRuntime& runtime = VyrRuntime::instance();
    ASSERT_NE(runtime.applicationToplevel(), nullptr);
    // These are pointer checks: the application shares the toplevel, domain and environment of the
    // API library and gets no copies of them.
    EXPECT_EQ(runtime.applicationToplevel(), runtime.vmCore()->playerToplevel());
    EXPECT_NE(runtime.applicationToplevel()->apiClasses(), nullptr);
    EXPECT_EQ(runtime.applicationDomainEnv(), runtime.vmCore()->apiDomainEnv());
    EXPECT_EQ(runtime.applicationDomain(), runtime.vmCore()->apiDomain());
}

TEST_F(VyrRuntimeTest, ContentVersionLowersTheApiVersion)
{
    // The fourth byte is the version: 1e is 30, 27 is 39 and 0a is 10.
    writeHeader(folder / "app" / "v30.swf", "CWS\x1e");
    writeHeader(folder / "app" / "v39.swf", "FWS\x27");
    writeHeader(folder / "app" / "sub" / "v10.swf", "ZWS\x0a");
    writeHeader(folder / "app" / "v0.swf", "FWS\x00");
    writeHeader(folder / "app" / "notswf.bin", "PNG\x1e");
    // Lies one level above the application folder with version 10. If a URL could reach it, the
    // API version would drop to 9 instead of the 65 expected for a refused path.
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
    // The content allows 2 * version - 11, and the lower of that and the descriptor's version
    // wins: 30 gives 49, which stands against 66 but yields to 40. Where no version can be read,
    // the maximum 38 applies and gives 65. Version 39 is above it, so the check answers false and
    // leaves 66 as it was. Escapes are decoded and the query is dropped before the file is looked
    // up.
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
        // The check writes the lowered version into the player, so without this reset one row
        // would carry over into the next.
        player->versions().apiVersion = 66;
        EXPECT_EQ(runtime.checkContentSwfVersion(c.url, c.descriptorApiVersion), c.allowed) << c.url;
        EXPECT_EQ(player->versions().apiVersion, c.apiVersion) << c.url;
        // The descriptor's version is recorded even in the row where the content is refused.
        EXPECT_EQ(player->versions().descriptorApiVersion, c.descriptorApiVersion);
    }
    int32_t version = 0;
    // This call gives the header's version as it stands, not the API version worked out from it.
    EXPECT_TRUE(runtime.readContentSwfVersion("app:/v30.swf", version));
    EXPECT_EQ(version, 30);
}

TEST_F(VyrRuntimeTest, AppUrlsNameFilesOfTheApplicationFolderOnly)
{
    startRuntime();
    const std::string app = (folder / "app").string();
    // An empty path means refused. Escapes are decoded before dot segments are resolved, so
    // `/sub/%2E%2E/main.swf` becomes `/main.swf`, still inside, while `/../outside.swf` leaves the
    // folder. `app:/` names no file. None of these files is created here, so the answer does not
    // depend on their existence.
    const struct {
        const char* url;
        std::string path;
    } cases[] = {
        {"app:/main.swf", app + "/main.swf"},
        {"app:/sub/./v10.swf?x=1#f", app + "/sub/v10.swf"},
        {"app:/sub/%2E%2E/main.swf", app + "/main.swf"},
        {"app:/../outside.swf", ""},
        {"app:/", ""},
        {"file:/main.swf", ""},
        {"http://example.invalid/main.swf", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VyrRuntime::instance().applicationFilePath(c.url), c.path) << c.url;
}

using VyrRuntimeDeathTest = VyrRuntimeTest;

TEST_F(VyrRuntimeDeathTest, SystemExitTearsTheRuntimeDownBeforeItExitsWithTheCode)
{
    // This style runs the test binary again for the child instead of continuing from a bare fork,
    // which matters because a started runtime has a watchdog.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            startRuntime();
            new AnnouncedCleanup;
            // Where script code runs: inside the player's heap entry and collector scope.
            TVgc::HeapEntryFrame frame;
            if (setjmp(frame.jmpbuf()) == 0) {
                // Entered only on the first return of `setjmp`. A jump back to the frame would
                // skip this block, and the child would then miss the exit code 3 that the test
                // expects.
                TVgc::GCThreadScope scope(VyrRuntime::instance().gc());
                VyrRuntime::instance().vmCore()->systemExit(3);
            }
        },
        ::testing::ExitedWithCode(3), "process cleanup ran");
}

// Tells on the error stream what the player's end asks of its shared objects.
class AnnouncedSharedObjects : public SharedObjectList {
public:
    void flush(FlushMode mode) override
    {
        // Only the flush of everything is announced, so another mode would leave the expected line
        // out.
        if (mode == kFlushAll)
            std::fputs("every shared object written\n", stderr);
    }
    void destroyAll() override { std::fputs("every shared object closed\n", stderr); }
    void dropUnreachable() override {}
    // The list deletes itself, so it has to be created with `new` and not used after this call.
    void release() override { delete this; }
};

// The expected output is one text of two adjacent lines, so it also fixes the order: shared
// objects are written first and closed right after. Closing first, or skipping the write, would
// fail the match.
TEST_F(VyrRuntimeDeathTest, SystemExitWritesThePlayersSharedObjectsBeforeItExits)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            startRuntime();
            VyrRuntime::instance().player()->setSharedObjects(new AnnouncedSharedObjects);
            TVgc::HeapEntryFrame frame;
            if (setjmp(frame.jmpbuf()) == 0) {
                TVgc::GCThreadScope scope(VyrRuntime::instance().gc());
                VyrRuntime::instance().vmCore()->systemExit(3);
            }
        },
        ::testing::ExitedWithCode(3), "every shared object written\nevery shared object closed");
}

} // namespace
} // namespace coreplayer
