/*
 * Builds small movies from text, feeds them to a player in one delivery and checks the scene and
 * label table their tags leave behind. The fixture's walk dispatches the tags, and the tests then
 * read only the resulting state: the movie's sceneInfo and the aborting flag of the player that
 * the movies of one test share.
 */
#include <gtest/gtest.h>

#include <string>

#include "player/swf/SceneInfo.h"
#include "player/swf/TagTestSupport.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "vm/core/StringUtf8View.h"

namespace coreplayer {
namespace {

class SceneInfoTest : public PlayerVmCoreFixture {
protected:
    ScriptPlayer* walk(const std::string& tags)
    {
        const test::Bytes bytes = test::describedMovieBytes("movie version 10 frames 5\n" + tags);
        ScriptPlayer* movie = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player));
        movie->setRequestFlags(ScriptPlayer::kRequestRootMovie);
        movie->receiveBytes(bytes.data(), static_cast<int32_t>(bytes.size()), true);
        // Stops at the first result other than kHandled, so a movie that ended and one that
        // aborted both come back to the test.
        while (TagDispatcher::processSwfTag(*movie) == TagDispatcher::kHandled) {
        }
        return movie;
    }

    static std::string nameOf(const SceneInfo::Entry& entry) { return razuvez::StringUtf8View(entry.name).c_str(); }
};

TEST_F(SceneInfoTest, SceneFrameCountsRunToTheNextSceneOrTheLastFrame)
{
    ScriptPlayer* movie = walk("scenes scene 0 \"Intro\" scene 2 \"Play\" frame_label 1 \"go\" frame_label 4 \"end\"\n");
    const SceneInfo* info = movie->sceneInfo();
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->sceneCount(), 2);
    EXPECT_EQ(nameOf(info->scene(0)), "Intro");
    // Scene 0 runs from frame 0 up to scene 1 at frame 2, so 2 frames; scene 1 runs from 2 to the
    // movie's 5, so 3.
    EXPECT_EQ(info->scene(0).frameCount, 2);
    EXPECT_EQ(info->scene(1).frame, 2);
    EXPECT_EQ(info->scene(1).frameCount, 3);
    ASSERT_EQ(info->labelCount(), 2);
    EXPECT_EQ(nameOf(info->label(1)), "end");
    EXPECT_EQ(info->label(1).frame, 4);
    EXPECT_EQ(info->label(0).name, core->internLatin1("go")) << "names are interned";
}

TEST_F(SceneInfoTest, TableWithoutScenesIsDropped)
{
    ScriptPlayer* movie = walk("scenes frame_label 1 \"go\"\n");
    EXPECT_EQ(movie->sceneInfo(), nullptr);
    EXPECT_FALSE(player->life().aborting);
}

TEST_F(SceneInfoTest, CountsBeyondTheDataAndNamesPastTheTagAbort)
{
    for (const char* tag : {"tag 86 hex:ff7f\n", "tag 86 hex:0100\nscenes scene 0 \"x\"\n", "tag 86 hex:0100412e\n"}) {
        // The flag outlives a movie, so without this reset the later cases could pass on an
        // earlier case's abort.
        player->setAborting(false);
        ScriptPlayer* movie = walk(tag);
        EXPECT_TRUE(player->life().aborting) << tag;
        EXPECT_EQ(movie->sceneInfo(), nullptr) << tag;
    }
}

} // namespace
} // namespace coreplayer
