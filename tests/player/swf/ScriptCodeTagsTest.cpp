/*
 * Plays small movies with script tags through the tag dispatcher and compares what a recording
 * host was told: code blocks, class bindings and runs of entry scripts, in order. scriptMovie
 * builds the movie and turns on its script 3 flag; a test then dispatches it to the end, or tag by
 * tag through journalByTag, and reads the host's journal and alerts. The journal grows over a
 * whole test, so a second pass or a second movie adds to the same list.
 */
#include <gtest/gtest.h>

#include "player/swf/TagTestSupport.h"

namespace coreplayer::test {
namespace {

using Journal = std::vector<std::string>;

// A compiled-code stub: a zero word, then the identity, whose first byte the
// host records.
std::string codeStub(int firstIdentityByte)
{
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", firstIdentityByte);
    // The digits come to 8 + 2 + 38 = 48, so 24 bytes, the length that the journal lines quote.
    return "hex:00000000" + std::string(hex) + std::string(38, '0');
}

class ScriptCodeTagsTest : public TagFixture {
protected:
    ScriptPlayer* scriptMovie(const std::string& tags)
    {
        ScriptPlayer* movie = arrive("movie version 10\n" + tags);
        movie->setRunsScript3(true);
        return movie;
    }

    // Dispatches tag by tag; the journal as it stood after each tag.
    std::vector<Journal> journalByTag(ScriptThread& thread)
    {
        std::vector<Journal> seen;
        // The result that ends the loop adds no entry, so the list holds one journal for each
        // handled tag, End included.
        while (TagDispatcher::processSwfTag(thread) == TagDispatcher::kHandled)
            seen.push_back(host->journal);
        return seen;
    }
};

TEST_F(ScriptCodeTagsTest, FrameHandsItsBlocksThenBindsThenRunsAtItsEnd)
{
    ScriptPlayer* movie = scriptMovie("shape 1\nend\nabc data " + codeStub(0xa1) + "\nsymbol 1 \"Hero\" 0 \"Main\"\nabc version 1 data "
                                      + codeStub(0xb2) + "\nframe\n");
    const std::vector<Journal> seen = journalByTag(*movie);
    ASSERT_EQ(seen.size(), 6u) << "five tags and End";
    // Index 3 is the second abc tag, after shape, abc and symbol; index 4 is the frame tag.
    EXPECT_TRUE(seen[3].empty()) << "nothing before the frame's end";
    // 0xa1 is 161 and 0xb2 is 178. Both blocks come ahead of the bindings although the symbol tag
    // stands between them, so a binding can name a class from either block.
    EXPECT_EQ(seen[4], (Journal{"abc 24 bytes now #161", "abc 24 bytes now #178", "bind 1 Hero", "bind 0 Main", "run"}));
}

TEST_F(ScriptCodeTagsTest, RewoundTimelineHandsNothingTwice)
{
    ScriptPlayer* movie = scriptMovie("abc data " + codeStub(1) + "\nsymbol 0 \"Main\"\nframe\n");
    EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kEnded);
    // The second pass needs both the rewind and the cleared flags. It adds only a second "run":
    // the block and the binding are not handed over again.
    movie->resetTimeline();
    movie->setFlags(0);
    EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kEnded);
    EXPECT_EQ(host->journal, (Journal{"abc 24 bytes now #1", "bind 0 Main", "run", "run"}));
}

TEST_F(ScriptCodeTagsTest, LazyBlocksWaitAndTheOlderFormRunsNow)
{
    ScriptPlayer* movie = scriptMovie("abc lazy name \"a\" data " + codeStub(2) + "\nabc version 1 data " + codeStub(3)
                                      + "\nabc data hex:\nframe\n");
    EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kEnded);
    // The block with no data is still handed over, with a length of 0 and no identity to record.
    EXPECT_EQ(host->journal, (Journal{"abc 24 bytes later #2", "abc 24 bytes now #3", "abc 0 bytes now", "run"}));
}

TEST_F(ScriptCodeTagsTest, BytecodeLoadsNothingAndShowsTheAlertOnceWhenAsked)
{
    const std::string tags = "abc data hex:10002e000000\nabc version 1 data hex:10002e000100\nframe\n";
    ScriptPlayer* quiet = scriptMovie(tags);
    EXPECT_EQ(dispatchAll(*quiet), TagDispatcher::kEnded);
    EXPECT_TRUE(host->alerts.empty()) << "the setting is off";

    host->alertSetting = true;
    ScriptPlayer* loud = scriptMovie(tags);
    EXPECT_EQ(dispatchAll(*loud), TagDispatcher::kEnded);
    EXPECT_EQ(host->alerts, Journal{"Uncompiled script code"});
    // One "run" comes from each movie, and no "abc" line from either. The loud movie carries two
    // bytecode tags yet raises a single alert.
    EXPECT_EQ(host->journal, (Journal{"run", "run"}));
}

TEST_F(ScriptCodeTagsTest, ThePlatformsUncompiledCodeHandlerShowsItInsteadOfTheHostsAlert)
{
    static int shown;
    // A static keeps its value if the test is repeated in one process, so the count starts again
    // here.
    shown = 0;
    player->setUncompiledCodeHandler([] { ++shown; });
    host->alertSetting = true;
    EXPECT_EQ(dispatchAll(*scriptMovie("abc data hex:10002e000000\nframe\n")), TagDispatcher::kEnded);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(host->alerts.empty());
    player->setUncompiledCodeHandler(nullptr);
}

TEST_F(ScriptCodeTagsTest, LoaderLevelMovieDecodesAtItsSymbolClass)
{
    ScriptPlayer* movie = scriptMovie("abc data " + codeStub(4) + "\nsymbol 0 \"Main\"\nframe\n");
    movie->setPlayToEndOnComplete(true);
    const std::vector<Journal> seen = journalByTag(*movie);
    ASSERT_EQ(seen.size(), 4u);
    // Index 1 is the symbol tag: block, binding and run are all done there, before the frame tag
    // at index 2.
    EXPECT_EQ(seen[1], (Journal{"abc 24 bytes now #4", "bind 0 Main", "run"}));
    EXPECT_EQ(seen[2], seen[1]) << "its frame end hands nothing more";
}

TEST_F(ScriptCodeTagsTest, RefusedBindingStopsTheFramesEntryScripts)
{
    host->refusedClass = "Bad";
    ScriptPlayer* movie = scriptMovie("abc data " + codeStub(5) + "\nsymbol 0 \"Bad\" 2 \"Fine\"\nframe\n");
    EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kEnded);
    // The refusal does not cut the list short, since "Fine" is still tried after "Bad"; what is
    // missing is the "run" line.
    EXPECT_EQ(host->journal, (Journal{"abc 24 bytes now #5", "bind 0 Bad", "bind 2 Fine"}));
}

TEST_F(ScriptCodeTagsTest, SymbolClassRunningPastItsTagAborts)
{
    ScriptPlayer* movie = scriptMovie("abc data " + codeStub(6) + "\ntag 76 hex:02000000414200\nframe\nshape 1\nend\n");
    EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kAborting);
    EXPECT_TRUE(player->life().aborting);
    // The entry read before the data ran out stays bound, but the abort comes before any "run".
    EXPECT_EQ(host->journal, (Journal{"abc 24 bytes now #6", "bind 0 AB"}));
}

TEST_F(ScriptCodeTagsTest, SecondaryMovieFindsNoCodeOfItsOwn)
{
    ScriptPlayer* movie = scriptMovie("abc data " + codeStub(7) + "\nsymbol 0 \"Main\"\nframe\n");
    ScriptPlayer* level = newMovie();
    // The level movie joins the chain before the root's tags are dispatched, because the lookup
    // for code happens during the dispatch.
    level->setLevel(1);
    movie->appendLevelMovie(level);
    EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kEnded);
    EXPECT_TRUE(host->journal.empty()) << "content in a level puts the root's code under the level chain";
}

} // namespace
} // namespace coreplayer::test
