// A player's answers to the media player's clients: the native path of an
// application URL for the calling content, the buffer compatibility flag by
// the content version, the maker's domain, and the way in, which a pending
// teardown closes for good.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/ios/video/PlayerVideoAccess.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "vm/core/CompatibilityFlags.h"

namespace vyr {
namespace {

namespace fs = std::filesystem;

class PlayerVideoAccessTest : public coreplayer::PlayerVmCoreFixture {
protected:
    void SetUp() override
    {
        PlayerVmCoreFixture::SetUp();
        // The process id keeps runs side by side apart, as TearDown removes the whole folder.
        root = fs::temp_directory_path() / ("video-access-" + std::to_string(getpid()));
        fs::create_directories(root / "app");
        fs::create_directories(root / "store");
        appHost = std::make_unique<coreplayer::RuntimeHost>((root / "app").string(), (root / "store").string());
        // The core holds a plain pointer to the host that the fixture owns. TearDown takes it back
        // before the fixture's members are destroyed.
        core->setAppHost(appHost.get());
        // The two contexts differ in sandbox: one is application content, the other a local movie
        // that may read files. The path cases use them as the caller that is allowed and the one
        // that is not.
        application = contextOf("app:/main.swf", coreplayer::kSandboxApplication);
        localWithFile = contextOf("file:///movies/main.swf", coreplayer::kSandboxLocalWithFile);
    }
    void TearDown() override
    {
        core->setAppHost(nullptr);
        fs::remove_all(root);
        PlayerVmCoreFixture::TearDown();
    }
    coreplayer::SecurityContext* contextOf(const char* url, int32_t sandbox)
    {
        return hold(player->securityContexts().createContext(coreplayer::UrlResolution::fromString(url, nullptr),
                                                              sandbox, 10, true, false));
    }

    fs::path root;
    std::unique_ptr<coreplayer::RuntimeHost> appHost;
    coreplayer::SecurityContext* application = nullptr;
    coreplayer::SecurityContext* localWithFile = nullptr;
};

TEST_F(PlayerVideoAccessTest, AnApplicationUrlNamesItsFolderFileForContentThatMayReadIt)
{
    PlayerVideoAccess access(*player);
    const std::string app = (root / "app").string();
    const std::string store = (root / "store").string();
    // An empty path means refusal. The scheme matches in any case and %20 becomes a space in the
    // path, while a path climbing out of the folder, a caller outside the application sandbox and
    // a web URL are each refused.
    const struct {
        const char* url;
        bool fromApplication;
        std::string path;
    } cases[] = {
        {"app:/clip.mp4", true, app + "/clip.mp4"},
        {"APP:/clip.mp4", true, app + "/clip.mp4"},
        {"app-storage:/kept%20clip.mp4", true, store + "/kept clip.mp4"},
        {"app:/../outside.mp4", true, ""},
        {"app:/clip.mp4", false, ""},
        {"http://127.0.0.1/clip.mp4", true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(access.applicationFilePath(c.url, c.fromApplication ? application : localWithFile), c.path) << c.url;
    // With no calling context the answer is the same refusal, even for a URL that application
    // content may read.
    EXPECT_EQ(access.applicationFilePath("app:/clip.mp4", nullptr), "");
}

TEST_F(PlayerVideoAccessTest, TheBufferFlagFollowsTheCodeVersionAndTheBodyRunsInside)
{
    PlayerVideoAccess access(*player);
    // No code runs: the core's default record, of the default version.
    EXPECT_EQ(access.bufferFullWhenLikelyToKeepUp(),
              razuvez::CompatibilityFlags::create(gc, razuvez::CompatibilityFlags::kDefaultVersion)
                  ->hasByteFlag(PlayerVideoAccess::kBufferFullWhenLikelyByteFlag));
    EXPECT_TRUE(access.bufferFullWhenLikelyToKeepUp());
    // Version 4 lacks the flag that the default version has, so the answer above depends on the
    // version and is no constant.
    EXPECT_FALSE(razuvez::CompatibilityFlags::create(gc, 4)->hasByteFlag(PlayerVideoAccess::kBufferFullWhenLikelyByteFlag));
    EXPECT_FALSE(access.mainMovieFromMakerDomain()) << "no main movie from the web";
    // The version is changed after the access object was made, so the answer is read from the
    // movie at each call and not kept from construction.
    movie.version = 12;
    EXPECT_EQ(access.swfVersion(), 12);
    int32_t ran = 0;
    access.enterPlayer([&] { ++ran; });
    // The body has finished by the time the call returns, so the counter can be read at once.
    EXPECT_EQ(ran, 1);
}

// The player is deleted for real: any later touch of it is a use after free.
class TornDownPlayerTest : public coreplayer::PlayerFixture {};

TEST_F(TornDownPlayerTest, APendingTeardownDeletesThePlayerAndEveryLaterAnswerIsEmpty)
{
    PlayerVideoAccess access(*player);
    // This only asks for the teardown. The player is deleted by the next entry, which is the call
    // below.
    player->life().teardownRequested = true;
    int32_t ran = 0;
    // This entry carries out the deletion and returns false without running the body, so a caller
    // must not touch the player after a false answer.
    EXPECT_FALSE(access.enterPlayer([&] { ++ran; }));
    // The fixture's pointer dangles after that entry and is dropped here.
    player = nullptr;
    EXPECT_TRUE(access.tornDown());
    EXPECT_FALSE(access.enterPlayer([&] { ++ran; }));
    EXPECT_EQ(ran, 0);
    // With the player gone each question has a fixed empty answer: false, version 0 or an empty
    // path.
    EXPECT_FALSE(access.bufferFullWhenLikelyToKeepUp());
    EXPECT_FALSE(access.mainMovieFromMakerDomain());
    EXPECT_EQ(access.swfVersion(), 0);
    EXPECT_EQ(access.applicationFilePath("app:/clip.mp4", nullptr), "");
}

} // namespace
} // namespace vyr
