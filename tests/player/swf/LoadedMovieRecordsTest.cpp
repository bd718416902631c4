// The player's movie records of loads: a movie loaded in a clip's place,
// the movies of levels on the player's chain, and the records of the other
// load kinds.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/DataLoadPlayer.h"
#include "player/swf/LoadSinks.h"
#include "player/swf/ScriptPlayerHandle.h"
#include "player/swf/TagTestSupport.h"
#include "player/swf/TimelineScriptObject.h"

namespace coreplayer::test {
namespace {

// Three edges that close at the starting point fill a right triangle with legs of 40px. The text
// ends in a newline so that the tests can append their own lines, which place it as character 1.
const char* const kSquare = "shape 1\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to 40px 0\n  to 40px 40px\n  to 0 0\nend\n";

// Stands in for a clip's event code: it runs nothing and keeps the bytes and timeline it was made
// with, so a test can tell whose actions they are.
class KeptClipActions : public ClipActionList {
public:
    bool runEvent(uint32_t, int32_t, int32_t) override { return false; }
    bool isLoadOrUnload(const ActionBlock&) const override { return false; }
    uint32_t eventMask() const override { return 0; }
    std::vector<uint8_t> bytes;
    ScriptThread* timeline = nullptr;
};

class ClipActionsHost : public RecordingTagHost {
public:
    using RecordingTagHost::RecordingTagHost;
    // The bytes are copied, as the caller's buffer need not outlast the call. The host keeps
    // ownership and hands out a bare pointer, so the host must outlive the movies that use the
    // list.
    ClipActionList* newClipActionList(ScriptThread& thread, const uint8_t* data, int32_t length, int32_t) override
    {
        lists.push_back(std::make_unique<KeptClipActions>());
        lists.back()->bytes.assign(data, data + length);
        lists.back()->timeline = &thread;
        return lists.back().get();
    }
    // In order of creation, so index 0 is the clip's list and index 1 that of the movie that
    // replaces it. The unique_ptr keeps the addresses steady when the vector grows.
    std::vector<std::unique_ptr<KeptClipActions>> lists;
};

// Holds the latest read alone, since assign replaces the earlier bytes.
class RecordingReader : public DebugInfoReader {
public:
    void readDebugInfo(const uint8_t* bytes, int32_t count, ScriptPlayerHandle* movie) override
    {
        read.assign(bytes, bytes + count);
        describes = movie->movie();
    }
    std::vector<uint8_t> read;
    ScriptPlayer* describes = nullptr;
};

class RecordingPolicyFiles : public PolicyResponseSink {
public:
    void checkPolicyResponseHeaders(const char*, const char*, bool success, const char* bytes, int32_t length,
                                    const HttpHeaders*) override
    {
        files.push_back(std::string(success ? "ok " : "failed ") + std::string(bytes, size_t(length)));
    }
    std::vector<std::string> files;
};

class LoadedMovieRecordsTest : public TagFixture {
protected:
    // The base class makes the player, which the host and the display list both need. The host is
    // replaced before any movie starts, so clip actions go to ClipActionsHost from the first tag
    // on.
    void SetUp() override
    {
        TagFixture::SetUp();
        host = std::make_unique<ClipActionsHost>(player);
        list = hold(DisplayList::create(player));
        player->setMainDisplayList(list);
    }
    // The player's pointers to movies, list and sinks are cleared before the base class takes
    // things down. The reader and policy sink are locals of a test body and are already gone by
    // this point.
    void TearDown() override
    {
        player->setMovies(nullptr);
        player->setMainDisplayList(nullptr);
        player->seams().debugInfoReader = nullptr;
        player->seams().policyResponseSink = nullptr;
        TagFixture::TearDown();
    }

    // The level-0 movie on the main display list, first on the player's chain.
    ScriptPlayer* startRoot(const std::string& text)
    {
        // The fixture's level counter is put back, so the movie about to start becomes level 0.
        nextLevel = 0;
        ScriptPlayer* root = startOn(list, text, false);
        list->setRootMovie(root);
        // The chain links the script sides of the movies, not the players themselves. levelMovie
        // later adds its records behind this first one.
        player->setMovies(&root->scriptSide());
        return root;
    }
    std::vector<int32_t> chainLevels() const
    {
        std::vector<int32_t> levels;
        for (const PlayerMovie* movie = player->movies(); movie; movie = movie->nextMovie)
            levels.push_back(movie->level);
        return levels;
    }
    // The cast holds because SetUp puts a ClipActionsHost in place for each test of this fixture.
    ClipActionsHost& clipHost() { return static_cast<ClipActionsHost&>(*host); }

    DisplayList* list = nullptr;
};

TEST_F(LoadedMovieRecordsTest, AMovieLoadedIntoAClipKeepsItsPlacement)
{
    ScriptPlayer* root = startRoot(std::string("movie version 8\n") + kSquare
                                   + "sprite 2\n  place 1 depth 1\n  frame\nend\n"
                                     "place 2 depth 3 name \"clip\" matrix translate 10px 20px cxform mult 128 256 256 256 add 10 0 0 0 "
                                     "clip_depth 5 clip_actions hex:0000aabb\nframe\n");
    SObject* clipNode = root->displayNode()->firstChild();
    ASSERT_NE(clipNode, nullptr);
    // Copied by value before the load, because the clip's node is replaced and must not be read
    // afterwards. Later the old pointer serves just for a comparison.
    const MATRIX placed = clipNode->matrix();
    const ColorTransform tint = clipNode->aux().colorTransform;
    ASSERT_EQ(clipHost().lists.size(), 1u);

    // The clip is named by its timeline; its display node, and with that the place to fill, is
    // found from there.
    ScriptPlayer* movie = hold(player->newMovieForClip(clipNode->thread()));

    ASSERT_NE(movie, nullptr);
    SObject* node = root->displayNode()->firstChild();
    ASSERT_NE(node, nullptr);
    EXPECT_NE(node, clipNode) << "the clip is replaced";
    // With no sibling, the new node has taken the old one's place and does not stand beside it.
    EXPECT_EQ(node->nextSibling(), nullptr);
    EXPECT_EQ(node->depth(), 3);
    EXPECT_EQ(node->matrix().tx, placed.tx);
    EXPECT_EQ(node->matrix().ty, placed.ty);
    EXPECT_EQ(node->aux().colorTransform.red.multiplier, tint.red.multiplier);
    EXPECT_EQ(node->aux().colorTransform.red.offset, tint.red.offset);
    EXPECT_EQ(node->name(), player->internAtom("clip"));
    EXPECT_EQ(node->aux().clipDepth, 5);
    EXPECT_TRUE(node->hasFlags(SObject::kLoadedMovieRoot));
    EXPECT_EQ(node->character()->kind, SCharacter::kMovieRoot);
    EXPECT_EQ(node->thread(), movie);
    EXPECT_EQ(movie->displayNode(), node);
    // A movie loaded into a clip takes the clip's depth as its level, so depth 3 gives level 3.
    EXPECT_EQ(movie->level(), 3);
    ASSERT_EQ(clipHost().lists.size(), 2u) << "the new movie takes the clip's actions";
    // The four bytes from the placement are handed to the host a second time, now with the loaded
    // movie as timeline. The new list is built from the kept bytes and is not the clip's old list
    // passed on.
    EXPECT_EQ(clipHost().lists[1]->bytes, (std::vector<uint8_t>{0x00, 0x00, 0xaa, 0xbb}));
    EXPECT_EQ(clipHost().lists[1]->timeline, movie);
    EXPECT_EQ(movie->clipActions(), clipHost().lists[1].get());
}

TEST_F(LoadedMovieRecordsTest, NoMovieReplacesAClipThatIsNotThere)
{
    startRoot(std::string("movie version 8\n") + kSquare + "place 1 depth 1\nframe\n");
    EXPECT_EQ(player->newMovieForClip(nullptr), nullptr);
    // A timeline that was never put on a display list has no node to replace, so the answer is
    // null, as it is for no timeline at all.
    auto* detached = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptThread);
    EXPECT_EQ(player->newMovieForClip(detached), nullptr) << "a timeline without a display object";
}

TEST_F(LoadedMovieRecordsTest, LevelMoviesJoinTheChainRightAfterLevelZero)
{
    const std::string text = std::string("movie version 8\n") + kSquare + "place 1 depth 1\nframe\n";
    startRoot(text);
    ScriptPlayer* three = player->levelMovie(list, 3, false, false);
    ScriptPlayer* five = player->levelMovie(list, 5, false, false);
    ASSERT_NE(three, nullptr);
    ASSERT_NE(five, nullptr);
    // Level 5 was made after 3 and stands before it: a new record goes in directly behind level 0,
    // so the chain is not sorted by level.
    EXPECT_EQ(chainLevels(), (std::vector<int32_t>{0, 5, 3}));
    EXPECT_EQ(three->level(), 3);
    EXPECT_EQ(three->displayList(), list);

    const Bytes bytes = describedMovieBytes(text);
    // Gives the record parsed content, so that the two calls below can show whether it is kept or
    // reset.
    three->receiveBytes(bytes.data(), int32_t(bytes.size()), true);
    ASSERT_TRUE(three->headerParsed());
    // An existing level gives back the same record. The third argument decides about its content:
    // true keeps it, false resets it. The chain is unchanged either way, with no second entry for
    // level 3.
    EXPECT_EQ(player->levelMovie(list, 3, true, false), three);
    EXPECT_TRUE(three->headerParsed()) << "kept for its content";
    EXPECT_EQ(player->levelMovie(list, 3, false, false), three);
    EXPECT_FALSE(three->headerParsed()) << "reset for new content";
    EXPECT_EQ(chainLevels(), (std::vector<int32_t>{0, 5, 3}));
}

TEST_F(LoadedMovieRecordsTest, ReservedLevelsAreMadeOnlyWhenForced)
{
    startRoot(std::string("movie version 8\n") + kSquare + "place 1 depth 1\nframe\n");
    // The last argument is the force flag. Without it a level in the player's reserved range gives
    // null and leaves the chain alone; with it the record is made and joins the chain like any
    // other.
    EXPECT_EQ(player->levelMovie(list, ScriptPlayer::kFirstPlayerLevel, false, false), nullptr);
    EXPECT_NE(player->levelMovie(list, ScriptPlayer::kLastPlayerLevel, false, true), nullptr);
    EXPECT_EQ(chainLevels(), (std::vector<int32_t>{0, ScriptPlayer::kLastPlayerLevel}));
}

TEST_F(LoadedMovieRecordsTest, RecordsOfTheOtherLoadKindsShareTheLevelZeroMoviesHost)
{
    ScriptPlayer* root = startRoot(std::string("movie version 8\n") + kSquare + "place 1 depth 1\nframe\n");
    const ScriptAtom target = player->internAtom("target");
    ScriptPlayer* variables = hold(player->newVariablesMovie(target));
    EXPECT_EQ(variables->loadTarget(), target);
    EXPECT_EQ(variables->tagHost(), host.get());

    // Sound movies have a chain of their own, where a new record goes to the front. The argument
    // becomes the level: the second, made with 4, leads and points to the first.
    ScriptPlayer* first = hold(player->newSoundMovie(2));
    ScriptPlayer* second = hold(player->newSoundMovie(4));
    EXPECT_EQ(player->soundMovies(), second) << "the newest first";
    EXPECT_EQ(second->nextLevelMovie(), first);
    EXPECT_TRUE(second->levelBound());
    EXPECT_EQ(second->level(), 4);
    EXPECT_EQ(second->displayList(), list);
    EXPECT_EQ(chainLevels(), (std::vector<int32_t>{0})) << "sound movies stay off the chain of levels";

    // Held by the fixture, so its mode, bytes and outcome can be read after the load is complete.
    auto* data = static_cast<DataLoadPlayer*>(hold(player->newDataLoader(DataLoadPlayer::kText)));
    const uint8_t text[] = {'a', '=', '1'};
    data->receiveBytes(text, 3, true);
    data->loadComplete(true, 8);
    EXPECT_EQ(data->mode(), DataLoadPlayer::kText);
    EXPECT_EQ(data->bytes().length(), 3);
    EXPECT_TRUE(data->succeeded());

    // The loader is made just when the player has a reader to give the bytes to, so the same call
    // answers null here and a record once the seam is set.
    EXPECT_EQ(player->newDebugInfoLoader(root), nullptr) << "no debugger to read it";
    RecordingReader reader;
    player->seams().debugInfoReader = &reader;
    // Not put under hold: this loader deletes itself when its load completes, and the checks after
    // that look at the reader instead.
    ScriptPlayer* debugInfo = player->newDebugInfoLoader(root);
    ASSERT_NE(debugInfo, nullptr);
    debugInfo->receiveBytes(text, 3, true);
    debugInfo->loadComplete(true, 8);
    EXPECT_EQ(reader.read.size(), 3u);
    EXPECT_EQ(reader.describes, root);

    // The same rule as for the debug reader: without a sink in the seam no loader is made.
    EXPECT_EQ(player->newPolicyFileLoader(), nullptr) << "no policy-file manager";
    RecordingPolicyFiles policies;
    player->seams().policyResponseSink = &policies;
    ScriptPlayer* policy = player->newPolicyFileLoader();
    ASSERT_NE(policy, nullptr);
    // A policy file belongs to no movie, so its loader is its own root. This is read before
    // loadComplete, which deletes the loader.
    EXPECT_EQ(policy->rootMovie(), policy);
    policy->receiveBytes(text, 3, true);
    policy->loadComplete(true, 8);
    EXPECT_EQ(policies.files, (std::vector<std::string>{"ok a=1"}));
}

} // namespace
} // namespace coreplayer::test
