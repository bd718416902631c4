// The update check: when it asks nothing, what its report says, and the
// marker files it leaves in the application's support folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "Eventually.h"
#include "LoopbackHttpServer.h"
#include "TempFiles.h"
#include "platform/ios/CTFileManager.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/util/ZephylString.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/loader/UpdateCheckLoader.h"
#include "tests/player/net/loader/LoaderDoubles.h"

namespace coreplayer {
namespace {

using vyr::LoopbackHttpServer;

constexpr const char* kApplicationId = "app.test";

// The shell's file manager with the test's support folder.
class SupportFolderFiles : public vyr::CTFileManager {
public:
    explicit SupportFolderFiles(std::string folder) : m_folder(std::move(folder)) {}
    bool applicationSupportFolder(std::string& path) override
    {
        path = m_folder;
        return true;
    }

private:
    std::string m_folder;
};

// A platform player that may report, with a platform part of its own.
class ReportingPlayer : public CorePlayer {
public:
    using CorePlayer::CorePlayer;
    bool pingbackEnabled() override { return pingback; }
    void appendUsageReportQuery(ZephylString& query) override { query.appendCString("&os=t"); }
    bool pingback = true;
};

class ReportingGlobals : public TestGlobals {
public:
    CorePlayer* constructPlatformPlayer(TVgc::GC* gc) override { return new ReportingPlayer(this, gc, nullptr); }
    std::unique_ptr<FileManager> createFileManager() override { return std::make_unique<SupportFolderFiles>(support); }
    std::string support;
};

class UpdateCheckLoaderTest : public LoaderFixture {
protected:
    CorePlayer* makePlayer() override
    {
        auto made = std::make_unique<ReportingGlobals>();
        made->support = support.path();
        globals = std::move(made);
        return globals->createPlatformPlayer(gc);
    }
    void SetUp() override
    {
        LoaderFixture::SetUp();
        host->platformStreams = true;
        player->loading().loaderHost = &*host;
        core = std::make_unique<PlayerVmCore>(player, false);
        core->setAppHost(&runtime);
        player->setVmCore(core.get());
        player->versions().descriptorApiVersion = 65;
        player->globals()->settings.autoUpdateVersionUrl = server.url("/check?");
    }
    void TearDown() override
    {
        player->globals()->settings.autoUpdateVersionUrl.clear();
        player->globals()->settings.autoUpdateDisable = false;
        player->setVmCore(nullptr);
        player->loading().loaderHost = nullptr;
        core.reset();
        LoaderFixture::TearDown();
    }

    std::string markerFolder() const { return support.path() + "/" + kApplicationId + "/#vyrversion"; }
    std::set<std::string> markers() const
    {
        std::set<std::string> names;
        std::error_code absent;
        for (const auto& entry : std::filesystem::directory_iterator(markerFolder(), absent))
            names.insert(entry.path().filename().string());
        return names;
    }
    void addMarker(const std::string& version) const
    {
        std::filesystem::create_directories(markerFolder());
        std::ofstream(markerFolder() + "/" + version);
    }
    // Runs the check and lets its transfer end; the transfer belongs to the
    // loader host's player.
    void check(CorePlayer* checking = nullptr)
    {
        UpdateCheckLoader::run(checking ? *checking : *player);
        ASSERT_TRUE(eventually([&] {
            player->serviceAsync(50);
            globals->asyncTasks().purge(player);
            return globals->asyncTasks().count() == 0;
        }));
    }

    // A main player of its own, whose check has not run, over the fixture's
    // loader host and VM core.
    std::unique_ptr<ReportingPlayer, void (*)(ReportingPlayer*)> freshPlayer()
    {
        auto* made = static_cast<ReportingPlayer*>(globals->createPlatformPlayer(gc));
        made->loading().loaderHost = &*host;
        made->setVmCore(core.get());
        made->versions().descriptorApiVersion = 65;
        return {made, [](ReportingPlayer* p) {
                    p->setVmCore(nullptr);
                    p->loading().loaderHost = nullptr;
                    delete p;
                }};
    }

    vyr::test::TempFolder support;
    LoopbackHttpServer server;
    RuntimeHost runtime{"", ""};
    std::unique_ptr<PlayerVmCore> core;
};

TEST_F(UpdateCheckLoaderTest, NothingIsAskedUnlessEverythingAllowsIt)
{
    struct Case {
        const char* label;
        bool address;
        bool disabled;
        bool pingback;
        const char* applicationId;
        bool ownMarker;
    };
    const Case cases[] = {
        {"no service address (the default)", false, false, true, kApplicationId, false},
        {"the administrator's switch", true, true, true, kApplicationId, false},
        {"the descriptor's pingback off", true, false, false, kApplicationId, false},
        {"no application id", true, false, true, "", false},
        {"an id that would leave the folder", true, false, true, "..", false},
        {"this version already reported", true, false, true, kApplicationId, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(support.path() + "/" + kApplicationId);
        const auto fresh = freshPlayer();
        fresh->pingback = c.pingback;
        runtime.setApplicationIds(c.applicationId, "");
        player->globals()->settings.autoUpdateVersionUrl = c.address ? server.url("/check?") : "";
        player->globals()->settings.autoUpdateDisable = c.disabled;
        if (c.ownMarker)
            addMarker("27.0.0.132");
        UpdateCheckLoader::run(*fresh);
        EXPECT_TRUE(fresh->updateCheckDone());
        EXPECT_EQ(globals->asyncTasks().count(), 0);
        EXPECT_EQ(markers(), c.ownMarker ? std::set<std::string>{"27.0.0.132"} : std::set<std::string>{});
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(UpdateCheckLoaderTest, AHeardReportReplacesTheOlderMarkerAndOtherAnswersKeepIt)
{
    struct Case {
        int status;
        std::set<std::string> after;
    };
    const Case cases[] = {
        {200, {"27.0.0.132"}},
        {404, {"27.0.0.132"}},
        {500, {"26.0.0.120"}},
        {302, {"26.0.0.120"}},
    };
    runtime.setApplicationIds(kApplicationId, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        std::filesystem::remove_all(support.path() + "/" + kApplicationId);
        addMarker("26.0.0.120");
        const size_t before = server.requests().size();
        server.respond(LoopbackHttpServer::response(c.status, ""));
        const auto fresh = freshPlayer();
        check(&*fresh);
        ASSERT_EQ(server.requests().size(), before + 1);
        const vyr::RecordedHttpRequest sent = server.requests().back();
        EXPECT_EQ(sent.method, "GET");
        EXPECT_EQ(sent.target, "/check?version=27.0.0.132&appid=app.test&ns=27_0&sv=" +
                                   std::to_string(fresh->currentSwfVersion()) + "&update=t&lastVer=26.0.0.120&os=t");
        EXPECT_EQ(sent.header("User-Agent"), CorePlayer::kUserAgent);
        EXPECT_EQ(markers(), c.after);
    }
}

TEST_F(UpdateCheckLoaderTest, AFirstReportMakesTheFolderAndASecondCheckAsksNothing)
{
    runtime.setApplicationIds(kApplicationId, "");
    server.respond(LoopbackHttpServer::response(200, ""));
    check();
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/check?version=27.0.0.132&appid=app.test&ns=27_0&sv=" +
                                               std::to_string(player->currentSwfVersion()) + "&os=t");
    EXPECT_EQ(markers(), std::set<std::string>{"27.0.0.132"});
    std::filesystem::remove_all(markerFolder());
    check();
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(markers().empty());
}

// A marker that cannot be written stays missing, so the next run reports again.
TEST_F(UpdateCheckLoaderTest, AMarkerThatCannotBeWrittenIsLeftMissing)
{
    runtime.setApplicationIds(kApplicationId, "");
    std::ofstream(support.path() + "/" + kApplicationId) << "a file where the folder would go";
    server.respond(LoopbackHttpServer::response(200, ""));
    check();
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(markerFolder()));
}

} // namespace
} // namespace coreplayer
