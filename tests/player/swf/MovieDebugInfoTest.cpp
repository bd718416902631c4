// A movie's debug information: the file asked for beside the movie, the
// first tags that announce it, and the tables the debugger sets
// breakpoints in and steps through, over a recording session.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TagTestSupport.h"
#include "player/swf/MovieDebugInfo.h"

namespace coreplayer::test {
namespace {

TEST(MovieDebugInfoUrlTest, TheFileBesideTheMovieKeepsTheQuery)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://h/movie.swf?a=1", "http://h/movie.swd?a=1"},
        {"http://h/movie.swf", "http://h/movie.swd"},
        {"http://h/x.php", "http://h/x.php.swd"},
        {"http://h/x.php?m=a.swf", "http://h/x.php.swd?m=a.swf"},
        {"app:/dir/game.swf", "app:/dir/game.swd"},
        {"res://RESOURCE_ID_7", ""},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(MovieDebugInfo::debugInfoUrl(url), expected) << url;
}

// The tags after an uncompressed movie's header.
Bytes tagsOf(const Bytes& movie)
{
    const int32_t rectBits = 5 + 4 * (movie[8] >> 3);
    const size_t start = 8 + size_t((rectBits + 7) / 8) + 4;
    return Bytes(movie.begin() + std::ptrdiff_t(start), movie.end());
}

TEST(MovieDebugInfoScanTest, OnlyTagsBeforeTheFirstFrameAnnounceDebugInformation)
{
    const std::string debugId = "tag 63 hex:000102030405060708090a0b0c0d0e0f\n";
    struct Case {
        const char* name;
        std::string body;
        MovieDebugInfo::ScanResult result;
    };
    const Case cases[] = {
        {"a DebugID before the frame", "background #ffffff\n" + debugId + "frame\n", MovieDebugInfo::kAnnounced},
        {"EnableDebugger2", "tag 64 hex:0000\nframe\n", MovieDebugInfo::kAnnounced},
        {"a DebugID after the first frame", "frame\n" + debugId + "frame\n", MovieDebugInfo::kNotAnnounced},
        {"none", "background #ffffff\nframe\n", MovieDebugInfo::kNotAnnounced},
    };
    for (const Case& c : cases) {
        const Bytes tags = tagsOf(describedMovieBytes("movie version 8 compression none\n" + c.body));
        EXPECT_EQ(MovieDebugInfo::scanDebuggerTags(tags.data(), int32_t(tags.size())), c.result) << c.name;
        if (c.result == MovieDebugInfo::kAnnounced && tags.size() > 3)
            EXPECT_EQ(MovieDebugInfo::scanDebuggerTags(tags.data(), 1), MovieDebugInfo::kScanIncomplete) << c.name;
    }
}

class RecordingDebugger : public MovieDebugger {
public:
    int32_t nextFileId() override { return ++lastFileId; }
    bool stepsByLine() const override { return byLine; }
    bool wantsStop() const override { return stopWanted; }
    void countBreakpointHit() override { journal.push_back("hit"); }
    void countStep() override { journal.push_back("step"); }
    void leaveStopped(bool resume) override { journal.push_back(resume ? "resume" : "leave"); }
    void stopped(const OffsetRecord& at, int64_t thisId, const std::string& stackText,
                 const std::vector<FrameRecord>& frames) override
    {
        journal.push_back("stopped at " + std::to_string(at.offset) + " this " + std::to_string(thisId));
        stack = stackText;
        for (const FrameRecord& frame : frames)
            frameIds.push_back(frame.thisId);
    }

    int32_t lastFileId = 100;
    bool byLine = false;
    bool stopWanted = false;
    std::vector<std::string> journal;
    std::string stack;
    std::vector<int64_t> frameIds;
};

class MovieDebugInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = info.addFileKey("Main.as");
        info.addLineOffset(file, 10, 4);
        info.addLineOffset(file, 10, 9);
        info.addLineOffset(file, 11, 20);
    }

    RecordingDebugger debugger;
    MovieDebugInfo info{debugger, false};
    int32_t file = 0;
};

TEST_F(MovieDebugInfoTest, TheTablesMapFilesLinesAndOffsets)
{
    EXPECT_EQ(file, 101);
    EXPECT_EQ(info.addFileKey("Main.as"), 101) << "a key seen before keeps its id";
    EXPECT_EQ(info.lineKeyAt(9, false), MovieDebugInfo::lineKeyOf(file, 10));
    EXPECT_EQ(info.lineKeyAt(15, false), 0u);
    EXPECT_EQ(info.lineKeyAt(15, true), MovieDebugInfo::lineKeyOf(file, 10)) << "the line before";
    EXPECT_EQ(info.lineKeyAt(2, true), 0u);
    info.addScript({7, 0, "Main", "trace(1);", 0});
    ASSERT_NE(info.findScript(7), nullptr);
    EXPECT_EQ(info.findScript(7)->name, "Main");
    EXPECT_EQ(info.findScript(8), nullptr);
}

TEST_F(MovieDebugInfoTest, BreakpointsTakeEveryOffsetOfTheirLine)
{
    EXPECT_TRUE(info.setBreakpoint(MovieDebugInfo::lineKeyOf(file, 10)));
    EXPECT_EQ(info.listBreakpoints(), (std::vector<int32_t>{4, 9}));
    EXPECT_FALSE(info.setBreakpoint(MovieDebugInfo::lineKeyOf(file, 12))) << "a line without offsets";
    EXPECT_TRUE(info.clearBreakpoint(MovieDebugInfo::lineKeyOf(file, 10)));
    EXPECT_TRUE(info.listBreakpoints().empty());
    MovieDebugInfo script3(debugger, true);
    script3.addLineOffset(file, 10, 4);
    EXPECT_FALSE(script3.setBreakpoint(MovieDebugInfo::lineKeyOf(file, 10))) << "the script VM keeps those";
}

TEST_F(MovieDebugInfoTest, StepCommandsMoveTheStepDepth)
{
    struct Case {
        int32_t before;
        int32_t command;
        int32_t after;
        const char* told;
    };
    const Case cases[] = {
        {3, MovieDebugInfo::kStepOut, 2, "resume"},  {1, MovieDebugInfo::kStepOut, 1, "resume"},
        {0, MovieDebugInfo::kStepIn, 1, "resume"},   {2, MovieDebugInfo::kStepIn, 2, "resume"},
        {2, MovieDebugInfo::kStepOver, 0, "leave"},  {2, 9, 0, "resume"},
    };
    for (const Case& c : cases) {
        MovieDebugInfo fresh(debugger, false);
        fresh.addLineOffset(file, 1, 0);
        fresh.setBreakpoint(MovieDebugInfo::lineKeyOf(file, 1));
        fresh.breakAt(0, c.before, {});
        debugger.journal.clear();
        fresh.step(c.command);
        EXPECT_EQ(fresh.stepDepth(), c.after) << c.before << " " << c.command;
        EXPECT_EQ(debugger.journal, std::vector<std::string>{c.told}) << c.command;
    }
    MovieDebugInfo restore(debugger, false);
    restore.addLineOffset(file, 1, 0);
    restore.step(MovieDebugInfo::kStepIn);
    restore.breakAt(0, 1, {});
    restore.step(MovieDebugInfo::kRestoreDepth);
    EXPECT_EQ(restore.stepDepth(), 1) << "4 restores the depth the stop saved";
}

TEST_F(MovieDebugInfoTest, AStopDescribesTheStack)
{
    info.setBreakpoint(MovieDebugInfo::lineKeyOf(file, 11));
    EXPECT_FALSE(info.breakAt(9, 1, {})) << "no breakpoint and no step";
    const std::vector<MovieDebugInfo::StackFrame> stack = {
        {"Hero", "jump", "3", 20, -1},
        {"", "onEnterFrame", "", 9, 42},
        {"", "frame1", "", 4, -1},
    };
    EXPECT_TRUE(info.breakAt(20, 3, stack));
    EXPECT_EQ(debugger.journal, (std::vector<std::string>{"hit", "stopped at 20 this 42"}));
    EXPECT_EQ(debugger.stack, "Hero::jump(3)\nonEnterFrame()\nframe1()\n");
    EXPECT_EQ(debugger.frameIds, (std::vector<int64_t>{42, 42, MovieDebugInfo::kUnresolvedThis}));
    EXPECT_EQ(info.stepDepth(), 3);

    debugger.journal.clear();
    EXPECT_TRUE(info.breakAt(9, 2, {})) << "stepping at a line's start, not deeper";
    EXPECT_EQ(debugger.journal, (std::vector<std::string>{"step", "stopped at 9 this 1"}));
    EXPECT_FALSE(info.breakAt(9, 5, {})) << "deeper than the step";
    EXPECT_FALSE(info.breakAt(10, 2, {})) << "inside a line";
    debugger.byLine = true;
    EXPECT_TRUE(info.breakAt(10, 2, {})) << "stepping by lines finds the line before";
}

TEST_F(MovieDebugInfoTest, TheFileMustDescribeTheMoviesBuild)
{
    const uint8_t one[16] = {1};
    const uint8_t two[16] = {2};
    EXPECT_TRUE(info.idsMatch());
    info.setDebugId(one);
    EXPECT_TRUE(info.idsMatch()) << "no file yet";
    info.setSwdId(two);
    EXPECT_FALSE(info.idsMatch());
    info.setSwdId(one);
    EXPECT_TRUE(info.idsMatch());
}

} // namespace
} // namespace coreplayer::test
