/*
 * Checks how the player writes the target path of a timeline, when that text comes from a cache,
 * and what happens when the player quits or drops a level. The path tests build a chain of stage,
 * main timeline and two nested clips, wrap one node in a timeline object and ask for its path with
 * a slash or a dot. The quit and unload tests install a host and movies that write to a shared
 * journal, then check which calls arrived.
 */
#include "RecordingPlayer.h"

#include "TestDisplayNode.h"
#include "player/core/player/DisplayNode.h"
#include "player/core/player/IntervalMgr.h"
#include "player/core/player/IntervalTimer.h"

namespace coreplayer {
namespace {

// A clip in a level for target paths; the level's main timeline has kind 98.
class PathNode : public TestDisplayNode {
public:
    // Only the pointer to the name is kept, so the text must outlive the node. Tests swap the
    // pointer later to rename a node.
    PathNode(PathNode* parent, const char* name, int32_t kind = 6) : up(parent), name(name), kind(kind) {}
    DisplayNode* parent() const override { return up; }
    bool isMovieRoot() const override { return kind == 98; }
    int32_t characterKind() const override { return kind; }
    bool instanceName(std::string& out) const override
    {
        // A null name stands for an object without a usable name; out is then left untouched.
        if (!name)
            return false;
        out = name;
        return true;
    }
    bool excludedFromPaths() const override { return excluded; }
    int32_t level() const override { return levelNumber; }

    PathNode* up;
    const char* name;
    int32_t kind;
    bool excluded = false;
    int32_t levelNumber = 0;
};

// The cache belongs to this object and not to the node, so a new PathClip on the same node starts
// without cached text. The node may be null, for a level that is not shown.
class PathClip : public PathTimeline {
public:
    PathClip(DisplayNode* node, int32_t level) : node(node), levelNumber(level) {}
    DisplayNode* displayObject() const override { return node; }
    int32_t level() const override { return levelNumber; }
    Cache& pathCache() override { return cache; }

    DisplayNode* node;
    int32_t levelNumber;
    Cache cache;
};

class QuitResetTest : public RecordingPlayerFixture {
protected:
    // The stage, a level's main timeline at the given level, clip a and b in it.
    struct Level {
        // The nodes point at each other inside this object, so a Level must stay where it was
        // built. Only the main timeline gets the number; a and b keep 0.
        explicit Level(int32_t level)
        {
            root.levelNumber = level;
        }
        PathNode stage{nullptr, nullptr, 0};
        PathNode root{&stage, "root", 98};
        PathNode a{&root, "a"};
        PathNode b{&a, "b"};
    };

    // Drops the result of buildTargetPath, so a test that cares about failure calls that method
    // directly.
    std::string path(PathTimeline* timeline, char separator, int32_t flags = 0)
    {
        std::string out;
        player->buildTargetPath(out, timeline, separator, flags);
        return out;
    }
};

TEST_F(QuitResetTest, TargetPathsNameLevelsAndClips)
{
    struct Case {
        int32_t level;
        const char* slash;
        const char* dot;
    };
    // Level 0 is the odd one: with slashes its prefix is empty, giving "/a/b", while with dots it
    // is spelled "_level0". Level 2 has the same prefix in both forms, and level 15999 is written
    // "_global".
    const Case cases[] = {{0, "/a/b", "_level0.a.b"}, {2, "_level2/a/b", "_level2.a.b"}, {15999, "_global/a/b", "_global.a.b"}};
    for (const Case& c : cases) {
        Level level(c.level);
        PathClip clip(&level.b, c.level);
        EXPECT_EQ(path(&clip, '/'), c.slash) << c.level;
        EXPECT_EQ(path(&clip, '.'), c.dot) << c.level;
        // For the main timeline itself the path is the prefix alone; its instance name "root" does
        // not show up.
        PathClip root(&level.root, c.level);
        EXPECT_EQ(path(&root, '.'), c.level == 15999 ? "_global" : "_level" + std::to_string(c.level));
    }
}

TEST_F(QuitResetTest, TargetPathsOfLevelsNotShownAndOddNames)
{
    struct Case {
        int32_t level;
        const char* slash;
        const char* dot;
    };
    const Case cases[] = {{0, "/", "_level0"}, {3, "_level3", "_level3"}, {15999, "_global", "_global"}};
    for (const Case& c : cases) {
        // Without a node there is nothing to walk, so the level number alone decides the text.
        // Level 0 with slashes becomes a bare "/".
        PathClip hidden(nullptr, c.level);
        EXPECT_EQ(path(&hidden, '/'), c.slash) << c.level;
        EXPECT_EQ(path(&hidden, '.'), c.dot) << c.level;
    }
    Level level(0);
    level.a.name = nullptr;
    PathClip clip(&level.b, 0);
    EXPECT_EQ(path(&clip, '/'), "/?/b") << "a name that is not a string";
    std::string out;
    EXPECT_FALSE(player->buildTargetPath(out, nullptr, '/', 0));
    level.a.name = "a";
    // The walk goes up from b and stops at a, which is written as "_root" in place of its name and
    // everything above it.
    level.a.excluded = true;
    EXPECT_EQ(path(&clip, '.', 1), "_root.b") << "a marked object ends the walk when flags are given";
}

TEST_F(QuitResetTest, PathsAreCachedUnlessRebuilt)
{
    Level level(0);
    PathClip clip(&level.b, 0);
    EXPECT_EQ(path(&clip, '/'), "/a/b");
    level.b.name = "renamed";
    EXPECT_EQ(path(&clip, '/'), "/a/b") << "the cached text";
    EXPECT_EQ(path(&clip, '/', 1), "/a/renamed") << "rebuilt, not cached";
    EXPECT_EQ(path(&clip, '/'), "/a/b");
    // This is the first request with a dot, and it comes after the rename, so the path is built
    // now and shows the new name.
    EXPECT_EQ(path(&clip, '.'), "_level0.a.renamed") << "each separator has its own cache";
}

TEST_F(QuitResetTest, AbortingSendsTheQuitOnceAndResets)
{
    JournalMovieHost host(journal);
    JournalMovie root(journal, "root");
    player->setMovieHost(&host);
    player->setMovies(&root);
    // Both the request and the check are made twice, so the count of exactly one quit below covers
    // repeats of either.
    player->setAborting(true);
    player->setAborting(true);
    EXPECT_TRUE(player->checkQuitRequested());
    EXPECT_TRUE(player->checkQuitRequested());
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "host VXCommand:quit"), 1);
    EXPECT_THAT(journal, ::testing::Contains("unload root"));
    EXPECT_THAT(journal, ::testing::Not(::testing::Contains("attach fresh root"))) << "an aborting player gets no new root";
    // The root movie is a local, so the player must drop its pointer before the test returns.
    player->setMovies(nullptr);
}

TEST_F(QuitResetTest, UnloadingLevelZeroResetsAndAnotherLevelGoesAlone)
{
    JournalMovieHost host(journal);
    JournalMovie root(journal, "root");
    JournalMovie second(journal, "level 2");
    second.level = 2;
    // The movies form a chain through nextMovie. Unloading level 2 has to unlink it from root,
    // which is checked below, and leave root itself loaded.
    root.nextMovie = &second;
    player->setMovieHost(&host);
    player->setMovies(&root);
    player->unloadLevel(5);
    EXPECT_TRUE(journal.empty()) << "a level without a movie";
    player->unloadLevel(2);
    EXPECT_THAT(journal, ::testing::ElementsAre("unload level 2", "release level 2"));
    EXPECT_EQ(root.nextMovie, nullptr);
    journal.clear();
    // Unlike level 2, level 0 does not stay empty: once the old root is unloaded and released, a
    // fresh one is attached, in that order.
    player->unloadLevel(0);
    EXPECT_THAT(journal, ::testing::ElementsAre("unload root", "release root", "attach fresh root"));
    player->setMovies(nullptr);
}

} // namespace
} // namespace coreplayer
