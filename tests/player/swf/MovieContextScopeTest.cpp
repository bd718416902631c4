// The player's movie context for a call: what is put back when the call
// ends, what is found as the movie of a piece of code, and what a movie
// unloaded during the call leaves behind.

#include <utility>
#include <vector>

#include "MovieTestSupport.h"
#include "player/core/player/MovieContextScope.h"
#include "player/display/DisplayList.h"

namespace coreplayer::test {
namespace {

class MovieContextScopeTest : public MovieFixture {
protected:
    void SetUp() override
    {
        MovieFixture::SetUp();
        root = loadedMovie();
        DisplayList* list = hold(DisplayList::create(player));
        list->setRootMovie(root);
        player->setMainDisplayList(list);
    }
    void TearDown() override
    {
        player->setMainDisplayList(nullptr);
        MovieFixture::TearDown();
    }

    ScriptPlayer* loadedMovie()
    {
        ScriptPlayer* movie = newMovie();
        feedChunks(*movie, builtMovie("three-frames", "fws"), ChunkPlan{4096, 0});
        return movie;
    }
    const uint8_t* at(ScriptPlayer* movie, int32_t offset) { return movie->image() + offset; }
    int32_t lengthOf(ScriptPlayer* movie) { return movie->stream().dataLength(); }

    ScriptPlayer* root = nullptr;
};

TEST_F(MovieContextScopeTest, ThePlayersOwnScopeIsEnteredOnceAndSetsNoCodeMovie)
{
    CorePlayer* other = makePlayer();
    EXPECT_EQ(other->movieContext().codeMovie, nullptr);
    EXPECT_EQ(other->movieContext().currentMovie, nullptr) << "no root movie yet";
    delete other;
}

TEST_F(MovieContextScopeTest, LeavingRestoresTheFieldsOfEachScopeInReverse)
{
    ScriptPlayer* a = loadedMovie();
    ScriptPlayer* b = loadedMovie();
    player->movieContext().currentMovie = root;
    player->movieContext().codeMovie = root;
    {
        MovieContextScope outer(player, a);
        EXPECT_EQ(player->movieContext().currentMovie, a);
        EXPECT_EQ(player->movieContext().codeMovie, a);
        {
            MovieContextScope inner(player, b);
            EXPECT_EQ(player->movieContext().currentMovie, b);
            EXPECT_EQ(player->movieContext().codeMovie, b);
        }
        EXPECT_EQ(player->movieContext().currentMovie, a);
        EXPECT_EQ(player->movieContext().codeMovie, a);
    }
    EXPECT_EQ(player->movieContext().currentMovie, root);
    EXPECT_EQ(player->movieContext().codeMovie, root);
}

TEST_F(MovieContextScopeTest, AFieldNullAtEntryKeepsWhatWasSetInside)
{
    ScriptPlayer* a = loadedMovie();
    player->movieContext().currentMovie = nullptr;
    player->movieContext().codeMovie = nullptr;
    {
        MovieContextScope scope(player, a);
    }
    EXPECT_EQ(player->movieContext().currentMovie, a);
    EXPECT_EQ(player->movieContext().codeMovie, a);
}

TEST_F(MovieContextScopeTest, AMovieUnloadedInsideFallsBackToTheRootAndNoCode)
{
    ScriptPlayer* gone = loadedMovie();
    ScriptPlayer* inside = loadedMovie();
    player->movieContext().currentMovie = gone;
    player->movieContext().codeMovie = gone;
    {
        MovieContextScope scope(player, inside);
        gone->release();
        EXPECT_EQ(player->movieContext().currentMovie, inside) << "the unloaded movie named neither field";
    }
    EXPECT_EQ(player->movieContext().currentMovie, root);
    EXPECT_EQ(player->movieContext().codeMovie, nullptr);

    // The movie the fields name when it goes: they fall back at once.
    player->movieContext().currentMovie = inside;
    player->movieContext().codeMovie = inside;
    inside->release();
    EXPECT_EQ(player->movieContext().currentMovie, root);
    EXPECT_EQ(player->movieContext().codeMovie, root);
}

// Notes the player's two movies each time the movie handles data.
class ContextRecordingMovie : public ScriptPlayer {
public:
    using ScriptPlayer::ScriptPlayer;
    void pushMovieData(const uint8_t* data, int32_t n, bool* stopOut, bool fromNetwork) override
    {
        note();
        ScriptPlayer::pushMovieData(data, n, stopOut, fromNetwork);
    }
    void processLoadedData() override { note(); }
    void note() { seen.emplace_back(player()->movieContext().currentMovie, player()->movieContext().codeMovie); }
    std::vector<std::pair<ScriptPlayer*, ScriptPlayer*>> seen;
};

TEST_F(MovieContextScopeTest, ALoadedMovieHandlesItsDataInItsOwnContext)
{
    ScriptPlayer* code = loadedMovie();
    auto* movie = hold(new (gc, ScriptPlayer::kAllocFlags) ContextRecordingMovie(player));
    player->movieContext().currentMovie = root;
    player->movieContext().codeMovie = code;
    feedChunks(*movie, builtMovie("three-frames", "fws"), ChunkPlan{100, 0});
    movie->endOfStream();
    ASSERT_FALSE(movie->seen.empty());
    for (const auto& [current, codeMovie] : movie->seen) {
        EXPECT_EQ(current, movie);
        EXPECT_EQ(codeMovie, movie);
    }
    EXPECT_EQ(player->movieContext().currentMovie, root);
    EXPECT_EQ(player->movieContext().codeMovie, code);
}

TEST_F(MovieContextScopeTest, ASecondEnterForCodeChangesAndSavesNothing)
{
    ScriptPlayer* a = loadedMovie();
    ScriptPlayer* b = loadedMovie();
    player->movieContext().currentMovie = root;
    player->movieContext().codeMovie = root;
    {
        MovieContextScope scope;
        scope.clear();
        scope.enterForCode(player, a, nullptr);
        EXPECT_EQ(player->movieContext().currentMovie, a);
        EXPECT_EQ(player->movieContext().codeMovie, nullptr) << "no code object";
        scope.enterForCode(player, b, nullptr);
        EXPECT_EQ(player->movieContext().currentMovie, a);
        scope.leave();
        EXPECT_EQ(player->movieContext().currentMovie, root);
        EXPECT_EQ(player->movieContext().codeMovie, root);
        player->movieContext().currentMovie = b;
    }
    EXPECT_EQ(player->movieContext().currentMovie, b) << "a scope left once restores nothing more";
}

TEST_F(MovieContextScopeTest, TheCodesMovieIsFoundStrictlyInsideItsData)
{
    ScriptPlayer* level = loadedMovie();
    root->appendLevelMovie(level);
    ScriptPlayer* owner = loadedMovie();
    ScriptPlayer* current = loadedMovie();
    player->movieContext().currentMovie = current;

    struct Case {
        const char* what;
        MovieCode code;
        ScriptPlayer* expected;
    };
    const Case cases[] = {
        {"inside the current movie", {at(current, 1)}, current},
        {"at the start of its data", {at(current, 0)}, nullptr},
        {"at its end", {at(current, lengthOf(current))}, nullptr},
        {"inside the owner's movie", {at(owner, 5), false, owner}, owner},
        {"inside a level movie", {at(level, lengthOf(level) - 1)}, level},
        {"inside the root", {at(root, 8)}, root},
        {"excluded from the search", {at(current, 1), true}, nullptr},
        {"without an address", {nullptr, false, owner}, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MovieContextScope::findMovieForCode(*player, &c.code), c.expected) << c.what;
    EXPECT_EQ(MovieContextScope::findMovieForCode(*player, nullptr), nullptr);

    player->movieContext().buildingLegacyGlobals = true;
    const MovieCode inRoot{at(root, 8)};
    EXPECT_EQ(MovieContextScope::findMovieForCode(*player, &inRoot), nullptr) << "while the globals are built";
    player->movieContext().buildingLegacyGlobals = false;

    {
        MovieContextScope scope;
        scope.enterForCode(player, owner, &inRoot);
        EXPECT_EQ(player->movieContext().currentMovie, owner);
        EXPECT_EQ(player->movieContext().codeMovie, root);
    }
    EXPECT_EQ(player->movieContext().currentMovie, current);
}

} // namespace
} // namespace coreplayer::test
