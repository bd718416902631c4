// What a movie's records hold goes with the movie: a hundred loads and
// releases of movies of every kind of record, with the data their first
// uses make (a sound's playable record, a bitmap's pixels, an import's
// placeholders, a loaded sound's movie), leave nothing behind for the leak
// checker at the end of the run.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "player/display/SCharacter.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/swf/TagTestSupport.h"

namespace coreplayer::test {
namespace {

constexpr const char* kEveryKind = R"(movie version 8 size 40px 30px
bitmap 1 lossless format 5 gradient 16 8 #ff0000 #0000ff
bitmap 2 jpeg version 3 gradient 16 16 #ff0000 #00ff00
shape 3
  fill bitmap 1 matrix scale 20 20
  move 0 0
  fill0 1
  to 40px 0
  to 40px 40px
  to 0 0
end
morph 4
  fill solid #ff0000 to solid #0000ff
  start_edges
  move 0 0
  fill0 1
  to 20 0
  to 20 20
  to 0 0
  end_edges
  move 0 0
  to 40 0
  to 40 40
  to 0 0
end
font 5 version 2 name "Plain" layout ascent 800 descent 200 leading 0
  glyph 72 advance 500
  glyph 105 advance 300
  kerning 72 105 -20
end
text 6 bounds 0 2000 0 800
  record font 5 height 240 x 0 y 12px glyphs 0 100 1 120
end
edit_text 7 bounds 0 2000 0 400 font 5 height 240 text "Hi"
sound 8 pcm wave sine samples 441
sprite 9
  frame
end
button 10 version 2
  record 3 depth 1 up over down hit
end
video 11 frames 2 width 16 height 16 codec 2
binary 12 hex:00010203
export 3 "box"
frame
)";

class CharacterReleaseTest : public TagFixture {};

TEST_F(CharacterReleaseTest, AHundredLoadsAndReleasesLeaveNothingBehind)
{
    const Bytes library = describedMovieBytes(kEveryKind);
    std::ifstream in(std::string(VYR_MP3_FIXTURES) + "/short-stereo-44100.mp3", std::ios::binary);
    const Bytes mp3 = vyr::test::streamBytes<Bytes>(in);
    ASSERT_FALSE(mp3.empty());
    for (int round = 0; round < 100; ++round) {
        ScriptPlayer* movie = arrive(library);
        ASSERT_EQ(dispatchAll(*movie), TagDispatcher::kEnded);
        SCharacter* sound = movie->findCharacter(8);
        ASSERT_NE(sound, nullptr);
        ASSERT_NE(sound->definedSound(), nullptr);
        ASSERT_NE(movie->findCharacter(1), nullptr);
        ASSERT_NE(movie->findExport("box"), nullptr);

        ScriptPlayer* loaded = newMovie();
        loaded->setTagHost(host.get());
        loaded->setRequestFlags(ScriptPlayer::kRequestSoundObject);
        loaded->receiveBytes(mp3.data(), int32_t(mp3.size()), true);
        loaded->endOfStream();
        dispatchAll(*loaded);
        ASSERT_NE(loaded->findCharacter(1), nullptr);
        ASSERT_NE(loaded->findCharacter(1)->definedSound(), nullptr);

        loaded->release();
        movie->reset();
        movie->release();
    }
}

// The records of a movie released while its player shuts down go with
// all they hold, the decoded pixels of both bitmaps among them: a teardown
// that kept them would leave them to the leak checker at the end of the
// run, and one that freed them a second time would meet the address
// checker.
TEST_F(CharacterReleaseTest, WhileThePlayerShutsDownTheRecordsStillGoOnce)
{
    const Bytes library = describedMovieBytes(kEveryKind);
    for (int round = 0; round < 3; ++round) {
        ScriptPlayer* movie = arrive(library);
        ASSERT_EQ(dispatchAll(*movie), TagDispatcher::kEnded);
        for (const uint16_t id : {1, 2}) {
            SBitmapCore* pixels = movie->findCharacter(id)->shownBitmap();
            ASSERT_NE(pixels, nullptr) << id;
            pixels->lockBits();
            EXPECT_NE(pixels->pixels(), nullptr) << id;
            pixels->unlockBits();
        }
        ASSERT_NE(movie->findCharacter(8)->definedSound(), nullptr);
        player->life().tearingDown = true;
        movie->release();
        player->life().tearingDown = false;
        EXPECT_EQ(movie->findCharacter(1), nullptr);
    }
}

} // namespace
} // namespace coreplayer::test
