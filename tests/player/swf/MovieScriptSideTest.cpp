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

} // namespace
} // namespace coreplayer::test
