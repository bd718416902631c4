// The movie object: construction, reset with its byte users, release once,
// handles that outlive the movie, and the version it answers.

#include "MovieTestSupport.h"
#include "player/display/SCharacter.h"
#include "player/swf/ScriptPlayerHandle.h"
#include "player/swf/TagTestSupport.h"
#include "tests/player/swf/TestMovieRoot.h"

namespace coreplayer::test {
namespace {

class MovieObjectTest : public MovieFixture {
protected:
    // A loaded movie and a record whose bytes lie in its image.
    ScriptPlayer* loadedMovie()
    {
        ScriptPlayer* movie = newMovie();
        const Bytes file = builtMovie("three-frames", "cws");
        feedChunks(*movie, file, ChunkPlan{4096, 0});
        return movie;
    }
};

TEST_F(MovieObjectTest, ANewMovieKnowsNothingYet)
{
    ScriptPlayer* movie = newMovie();
    EXPECT_EQ(movie->rootMovie(), movie);
    EXPECT_EQ(movie->movie(), movie);
    EXPECT_EQ(movie->declaredLength(), -1);
    EXPECT_EQ(movie->framesLoaded(), -1);
    EXPECT_EQ(movie->payloadKind(), ScriptPlayer::kDataUnknown);
    EXPECT_EQ(movie->swfVersion(), ScriptPlayer::kDefaultSwfVersion);
    int32_t width, height;
    EXPECT_FALSE(movie->getMovieSize(width, height));
    ASSERT_NE(movie->dataBlock(), nullptr);
    EXPECT_EQ(movie->dataBlock()->collector, gc);
}

TEST_F(MovieObjectTest, ResetGivesByteUsersPrivateCopies)
{
    ScriptPlayer* movie = loadedMovie();
    movie->setRunsScript3(true);
    SCharacter* sound = movie->createCharacter(9);
    sound->kind = SCharacter::kSound;
    movie->stream().setPosition(movie->firstTagOffset());
    movie->stream().setTagEnd(movie->firstTagOffset() + 12);
    movie->setCharacterData(*movie, *sound);
    const Bytes expected(sound->data, sound->data + 12);
    const uint64_t chargedBefore = gc->dependentMemory(1);

    movie->reset();
    EXPECT_EQ(movie->image(), nullptr);
    EXPECT_LT(gc->dependentMemory(1), chargedBefore) << "the image went";
    ASSERT_TRUE(sound->ownsData);
    EXPECT_EQ(sound->dataBlock, nullptr);
    EXPECT_EQ(Bytes(sound->data, sound->data + 12), expected);
    EXPECT_EQ(sound->data[12], 0) << "copies end with a NUL";
    EXPECT_EQ(movie->findCharacter(9), sound) << "a script-3 movie keeps its dictionary";

    movie->setRunsScript3(false);
    movie->reset();
    EXPECT_EQ(movie->findCharacter(9), nullptr);
}

TEST_F(MovieObjectTest, ResetMakesTheMovieReadyForANewLoad)
{
    ScriptPlayer* movie = loadedMovie();
    ASSERT_EQ(movie->framesLoaded(), ScriptPlayer::kAllFramesLoaded);
    movie->reset();
    EXPECT_EQ(movie->framesLoaded(), -1);
    EXPECT_EQ(movie->declaredLength(), -1);
    EXPECT_EQ(movie->totalReceived(), 0);
    const Bytes file = builtMovie("three-frames", "fws");
    feedChunks(*movie, file, ChunkPlan{35, 0});
    EXPECT_EQ(movie->framesLoaded(), ScriptPlayer::kAllFramesLoaded);
    EXPECT_EQ(Bytes(movie->image(), movie->image() + file.size()), file);
}

TEST_F(MovieObjectTest, HandlesReadNullOnceTheMovieIsReleased)
{
    ScriptPlayer* movie = loadedMovie();
    ScriptPlayerHandle* handle = movie->getHandle();
    EXPECT_EQ(movie->getHandle(), handle);
    handle->addRef();
    EXPECT_EQ(handle->movie(), movie);
    movie->release();
    EXPECT_EQ(handle->movie(), nullptr);
    EXPECT_EQ(handle->count(), 1);
    movie->release();
    EXPECT_EQ(handle->count(), 1) << "release runs once";
    handle->release();
}

// The player's reference to its root movie must not outlive that movie,
// whether the movie is released or collected.
TEST_F(MovieObjectTest, ThePlayersRootMovieReadsNullOnceThatMovieGoes)
{
    RecordingTagHost host(player);
    ScriptPlayer* root = loadedMovie();
    host.setRootMovie(root);
    loadedMovie()->release();
    EXPECT_EQ(host.rootMovie(), root) << "another movie's release leaves it";
    root->release();
    EXPECT_EQ(host.rootMovie(), nullptr);

    host.setRootMovie(new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player));
    collectNow();
    EXPECT_EQ(host.rootMovie(), nullptr) << "collected";
}

TEST_F(MovieObjectTest, VersionFallsBackToTheRootObjectThenToTheDefault)
{
    struct Case {
        int32_t rootVersion;  // 0: no root object
        int32_t expected;
    };
    for (const Case& c : std::vector<Case>{{0, 38}, {5, 0}, {6, 6}, {10, 10}}) {
        ScriptPlayer* movie = newMovie();
        test::TestMovieRoot root(c.rootVersion, nullptr);
        if (c.rootVersion)
            movie->setRootObject(&root);
        EXPECT_EQ(movie->swfVersion(), c.expected) << c.rootVersion;
    }
    ScriptPlayer* loaded = loadedMovie();
    test::TestMovieRoot root(5, nullptr);
    loaded->setRootObject(&root);
    EXPECT_EQ(loaded->swfVersion(), 13) << "the header's version comes first";
}

TEST_F(MovieObjectTest, Version8AncestorsAreFoundUpTheParentMovies)
{
    ScriptPlayer* top = newMovie();
    ScriptPlayer* middle = newMovie();
    ScriptPlayer* leaf = newMovie();
    test::TestMovieRoot topRoot(5, nullptr), middleRoot(7, top), leafRoot(6, middle);
    top->setRootObject(&topRoot);
    middle->setRootObject(&middleRoot);
    leaf->setRootObject(&leafRoot);
    EXPECT_FALSE(leaf->hasVersion8Ancestor());
    topRoot.version = 9;
    EXPECT_TRUE(leaf->hasVersion8Ancestor());
}

} // namespace
} // namespace coreplayer::test
