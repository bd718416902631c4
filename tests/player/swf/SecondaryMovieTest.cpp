// Which movies own their code: the root's level chain first, then the
// Loader's or worker's mark with the movie's domain, its level, the root
// load's flag, the native-extension mark and a script Loader.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/swf/TagTestSupport.h"
#include "tests/player/core/PlayerVmCoreFixture.h"

namespace coreplayer {
namespace {

// Gives the tests a recording host and movies attached to it. The host is built from player, so it
// is created after the base SetUp and dropped before the base TearDown.
class SecondaryMovieTest : public PlayerVmCoreFixture {
protected:
    void SetUp() override
    {
        PlayerVmCoreFixture::SetUp();
        host = std::make_unique<test::RecordingTagHost>(player);
    }
    void TearDown() override
    {
        host.reset();
        PlayerVmCoreFixture::TearDown();
    }

    // Allocates the movie on the player's gc and passes it through hold before giving it its host
    // and level. Callers add only the marks, flags and links that their case needs.
    ScriptPlayer* newMovie(int32_t level)
    {
        ScriptPlayer* movie = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player));
        movie->setTagHost(host.get());
        movie->setLevel(level);
        return movie;
    }

    std::unique_ptr<test::RecordingTagHost> host;
};

TEST_F(SecondaryMovieTest, LevelChainMarksDomainLevelAndLoaderDecideInThatOrder)
{
    struct Case {
        const char* name;
        std::vector<int32_t> levelsAfterRoot;
        bool isRoot;
        int32_t level;
        bool markedByLoaderOrWorker;
        bool domainBound;
        uint32_t requestFlags;
        bool nativeExtension;
        bool scriptLoader;
        bool secondary;
    };
    // Several rows set later conditions to the opposite answer, so a pass also shows the order.
    // The level 5 row has the root flag, the native mark and a script Loader, each enough for
    // false in a row of its own, yet expects true. The marked row at level 3 expects false, so
    // mark and domain are settled before the level. The last row shows that a bound domain without
    // the mark changes nothing.
    const Case cases[] = {
        {"the root alone", {}, true, 0, false, false, 0, false, false, false},
        {"the root before content in level 1", {1}, true, 0, false, false, 0, false, false, true},
        {"another movie before content in a level", {5}, false, 0, false, true, ScriptPlayer::kRequestRootMovie, true, true, true},
        {"the root before the reserved levels only",
         {ScriptPlayer::kFirstPlayerLevel, ScriptPlayer::kLastPlayerLevel},
         true, 0, false, false, 0, false, false, false},
        {"the level below the reserved ones counts", {ScriptPlayer::kFirstPlayerLevel - 1}, true, 0, false, false, 0, false, false, true},
        {"a Loader's or worker's movie without its domain", {}, false, 0, true, false, ScriptPlayer::kRequestRootMovie, true, true, true},
        {"a Loader's or worker's movie with its domain, at any level", {}, false, 3, true, true, 0, false, false, false},
        {"content at a level other than 0", {}, false, 2, false, true, ScriptPlayer::kRequestRootMovie, true, true, true},
        {"the player's root load", {}, false, 0, false, false, ScriptPlayer::kRequestRootMovie, false, false, false},
        {"a native extension's movie", {}, false, 0, false, false, 0, true, false, false},
        {"a script Loader's content", {}, false, 0, false, false, 0, false, true, false},
        {"a load without a Loader", {}, false, 0, false, true, 0, false, false, true},
    };
    for (const Case& c : cases) {
        ScriptPlayer* root = newMovie(0);
        host->setRootMovie(root);
        for (int32_t level : c.levelsAfterRoot) {
            ScriptPlayer* levelMovie = newMovie(level);
            root->appendLevelMovie(levelMovie);
        }
        ScriptPlayer* movie = c.isRoot ? root : newMovie(c.level);
        if (c.markedByLoaderOrWorker)
            movie->markStartedByLoaderOrWorker();
        if (c.domainBound)
            core->movieScriptEnv(&movie->scriptSide());
        movie->setRequestFlags(c.requestFlags);
        if (c.nativeExtension)
            movie->markNativeExtensionMovie();
        test::RecordingLoaderLink link;
        link.withLoader = c.scriptLoader;
        movie->setLoaderLink(&link);
        // Confirms the setup before the real check: a domain must exist exactly when
        // movieScriptEnv was called, or the next result would say nothing about the domain rule.
        EXPECT_EQ(movie->hasApplicationDomain(), c.domainBound) << c.name;
        EXPECT_EQ(movie->isSecondaryMovie(), c.secondary) << c.name;
        // The link is a local of this iteration, so the movie must let go of its address before
        // the link is destroyed.
        movie->setLoaderLink(nullptr);
    }
}

TEST_F(SecondaryMovieTest, SecondaryMovieKeepsNoSceneTable)
{
    const test::Bytes bytes = test::describedMovieBytes("movie version 10 frames 2\nscenes scene 0 \"Intro\"\n");
    for (const bool secondary : {false, true}) {
        ScriptPlayer* movie = newMovie(secondary ? 1 : 0);
        // The level 1 pass clears the root that the first pass installed, so the movie is
        // secondary through its own level and not through a root's level chain.
        host->setRootMovie(secondary ? nullptr : movie);
        movie->receiveBytes(bytes.data(), static_cast<int32_t>(bytes.size()), true);
        EXPECT_EQ(test::playThrough(*movie), TagDispatcher::kEnded);
        EXPECT_EQ(movie->sceneInfo() == nullptr, secondary) << (secondary ? "a movie in level 1" : "the root movie");
    }
}

} // namespace
} // namespace coreplayer
