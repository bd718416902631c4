// The administrator's "PreloadSwf" movies: taken once, each a local trusted
// file read whole; the others named on the standard error stream, never
// with a URL's password.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>

#include "player/core/PlayerFixture.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/display/DisplayListManager.h"

namespace coreplayer {
namespace {

// Gives the test a way to see whether a movie was taken: a preloaded movie shows up as one more
// display list in the player.
class PreloadMoviesTest : public PlayerFixture {
protected:
    // Walks the iterator to its end. The test compares counts from before and after the call, so
    // lists the player already has don't matter.
    int32_t displayListCount()
    {
        int32_t count = 0;
        DisplayListIterator lists(player->displayLists(), false);
        while (lists.next())
            ++count;
        return count;
    }
};

TEST_F(PreloadMoviesTest, EntriesThatAreNotReadableTrustedFilesAreNamedAndSkipped)
{
    // The process id keeps test processes that run at the same time from writing or removing each
    // other's files.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("preload-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string present = (folder / "present.swf").string();
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before the player looks for it.
    std::ofstream(present) << "not a movie, yet a file";
    const std::string missing = (folder / "missing.swf").string();

    // Both trusted entries carry "?v=1", yet no file has that name: the query must be dropped
    // before the lookup, and the message for the missing file shows the bare path.
    const struct {
        bool trusted;
        std::string entry;
        std::string line;
    } cases[] = {
        {false, "file://user:pw@host/movie.swf", "PreloadSwf paths must be local trusted: file://host/movie.swf\n"},
        {true, "file://" + missing + "?v=1", "PreloadSwf paths did not exist: " + missing + "\n"},
        {true, "file://" + present + "?v=1", ""},
    };
    for (const auto& c : cases) {
        globals->contentTrusted = c.trusted;
        globals->preloadSwfs = {c.entry};
        const int32_t listsBefore = displayListCount();
        ::testing::internal::CaptureStderr();
        player->preloadMovies();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line) << c.entry;
        // An empty expected line marks the entry that is taken, so silence must go with exactly
        // one new list and a message with none.
        EXPECT_EQ(displayListCount() - listsBefore, c.line.empty() ? 1 : 0) << c.entry;
        EXPECT_TRUE(globals->preloadSwfs.empty()) << "the list is taken once";
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace coreplayer
