/*
 * Checks what a movie's script side and a code context answer before and after the movie is given
 * a security context, and how SWF versions turn into API versions. A SecurityContextTable over a
 * recording host makes the contexts from a URL and sandbox settings. The test then sets one on a
 * movie and reads it back through the objects that refer to that movie.
 */
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/ScriptDomainSlots.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "player/swf/MovieScriptSide.h"
#include "tests/player/net/SecurityFixture.h"
#include "tests/player/swf/MovieTestSupport.h"

namespace coreplayer::test {
namespace {

using MovieScriptSideTest = MovieFixture;

TEST_F(MovieScriptSideTest, AMovieAnswersTheScriptSlotsAndSandboxOfItsSecurityContext)
{
    RecordingSecurityHost host;
    SecurityContextTable table(gc, &host);
    ScriptPlayer* movie = newMovie();
    // With no context set the movie has no script domain, yet still names a sandbox: "remote".
    EXPECT_EQ(movie->scriptSide().scriptDomain(), nullptr);
    EXPECT_STREQ(movie->scriptSide().sandboxType(), "remote");

    SecurityContext* context = table.contextForMovie(UrlResolution::fromString("file:///game.swf", nullptr), 10, true,
                                                     SecurityContextTable::kLocalWithFile, false);
    ASSERT_NE(context, nullptr);
    movie->setSecurityContext(context);
    EXPECT_EQ(movie->securityContext(), context);
    EXPECT_EQ(movie->scriptSide().scriptDomain(), context->exactRecord()->scriptSlots());
    EXPECT_STREQ(movie->scriptSide().sandboxType(), "localWithFile");
}

// A movie gets its sandbox after its code may already run: the code context
// asks the movie each time.
TEST_F(MovieScriptSideTest, ACodeContextAnswersTheSecurityContextItsMovieHasNow)
{
    RecordingSecurityHost host;
    SecurityContextTable table(gc, &host);
    ScriptPlayer* movie = newMovie();
    PlayerCodeContext* code = PlayerCodeContext::create(gc, nullptr, 0, nullptr, movie->scriptSide().playerMovie());
    // A code context created without a movie has nothing to ask, so it keeps answering null after
    // the other one has changed.
    PlayerCodeContext* noMovie = PlayerCodeContext::create(gc, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(code->securityContext(), nullptr);
    SecurityContext* context = table.contextForMovie(UrlResolution::fromString("http://127.0.0.1/game.swf", nullptr),
                                                     10, true, SecurityContextTable::kLocalWithFile, false);
    movie->setSecurityContext(context);
    EXPECT_EQ(code->securityContext(), context);
    EXPECT_EQ(noMovie->securityContext(), nullptr);
}

// The older engine's environment of a movie sees the API version of its SWF version.
TEST_F(MovieScriptSideTest, SwfVersionsMapToApiVersions)
{
    // Versions up to 9 give 0, and from 10 on the result is the version less 9, as in 37 - 9 = 28.
    // The row for 40 gives 29, the same as 38, so the result stops growing there.
    const std::pair<int32_t, int32_t> cases[] = {{6, 0}, {9, 0}, {10, 1}, {11, 2}, {37, 28}, {38, 29}, {40, 29}};
    for (const auto& [swf, api] : cases)
        EXPECT_EQ(ScriptPlayer::apiVersionForSwf(swf), api) << swf;
}

} // namespace
} // namespace coreplayer::test
