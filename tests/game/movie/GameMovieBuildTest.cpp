// The game's movie made again: the generators write the same descriptions
// and sounds, and the movie builder makes the same bytes from them.

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/StreamBytes.h"
#include "tests/game/movie/GameDeclFiles.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"

namespace coreplayer::test {
namespace {

// Binary mode keeps the stream from translating line ends, so the comparisons see the bytes as
// stored.
std::vector<uint8_t> fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return vyr::test::streamBytes<std::vector<uint8_t>>(in);
}

TEST(GameMovieBuildTest, ASecondBuildGivesTheSameBytes)
{
    const std::filesystem::path built = GAME_MOVIE_DIR;
    // The process id keeps two test processes that run at once out of each other's directory.
    const std::filesystem::path again = std::filesystem::path(::testing::TempDir()) / ("game-movie-" + std::to_string(::getpid()));
    std::string decls;
    for (const std::string& file : gameDeclFiles())
        decls += " " + file;
    // The -B flag stops Python from leaving .pyc files beside the generator. The declarations come
    // last, in gameDeclFiles' sorted order.
    const std::string command = "python3 -B " + std::string(GAME_MOVIE_GENERATOR) + " " + again.string() + " " + GAME_FONT_DIR + decls;
    // Everything below reads the generator's output, so a non-zero exit ends the test here.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    for (const char* description : {"game.swfd", "preview.swfd"})
        EXPECT_EQ(fileBytes(again / description), fileBytes(built / "description" / description)) << description;
    size_t sounds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(again / "sounds")) {
        EXPECT_EQ(fileBytes(entry.path()), fileBytes(built / "description" / "sounds" / entry.path().filename())) << entry.path();
        ++sounds;
    }
    // An empty sounds directory would run no comparison in the loop and still pass, hence the
    // count.
    EXPECT_GT(sounds, 0u);
    // The writer runs in this process, on the new description.
    EXPECT_EQ(swfbuild::MovieWriter::write(swfbuild::MovieDescription::buildFile(again / "game.swfd").movie), fileBytes(built / "game.swf"));
    std::filesystem::remove_all(again);
}

}
}
