// The game's sounds as ffmpeg decodes them from the movie's MP3 data: each
// holding its declared sample count once the seek and the decoder's delay are
// skipped, with no more than the encoder's last frames behind it, heard but below full scale, no two alike, effects short and
// the home theme whole measures that loop without a step.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/StreamBytes.h"
#include "tests/game/movie/GameMovieNames.h"
#include "tests/game/movie/GameMovieTags.h"
#include "tools/swf/SwfTestSupport.h"

namespace coreplayer::test {
namespace {

// The delay of every MP3 decoder's synthesis filter.
constexpr uint32_t kDecoderDelay = 529;
constexpr int kFullScale = 32767;

struct Sound {
    uint32_t rate = 0;
    uint32_t sampleCount = 0;
    uint32_t seek = 0;
    std::vector<int16_t> decoded;  // mono
};

std::map<std::string, Sound> decodedSounds()
{
    std::ifstream in(std::string(GAME_MOVIE_DIR) + "/game.swf", std::ios::binary);
    const std::vector<uint8_t> bytes = vyr::test::streamBytes<std::vector<uint8_t>>(in);
    const GameMovieTags tags(bytes);
    std::map<uint16_t, std::string> names;
    for (const auto& [name, id] : tags.symbols())
        names[id] = name;
    std::map<std::string, Sound> sounds;
    const std::string path = ::testing::TempDir() + "game-movie-sound-" + std::to_string(::getpid()) + ".mp3";
    for (const GameMovieTags::Tag& tag : tags.tags) {
        if (tag.code != 14)
            continue;
        const uint16_t id = static_cast<uint16_t>(tag.body[0] | tag.body[1] << 8);
        Sound sound;
        const uint8_t format = tag.body[2];
        EXPECT_EQ(format >> 4, 2) << names[id] << ": MP3";
        EXPECT_EQ(format & 1, 0) << names[id] << ": mono";
        static constexpr uint32_t kRates[] = {5512, 11025, 22050, 44100};
        sound.rate = kRates[(format >> 2) & 3];
        sound.sampleCount = tag.body[3] | tag.body[4] << 8 | tag.body[5] << 16 | static_cast<uint32_t>(tag.body[6]) << 24;
        sound.seek = tag.body[7] | tag.body[8] << 8;
        swfbuild::test::writeFile(path, std::vector<uint8_t>(tag.body.begin() + 9, tag.body.end()));
        const std::vector<uint8_t> raw =
            swfbuild::test::runCommand("ffmpeg -nostdin -loglevel error -f mp3 -i " + path + " -f s16le -ac 1 -");
        for (size_t i = 0; i + 1 < raw.size(); i += 2)
            sound.decoded.push_back(static_cast<int16_t>(raw[i] | raw[i + 1] << 8));
        sounds[names[id]] = std::move(sound);
    }
    std::remove(path.c_str());
    return sounds;
}

// The samples the player plays: after the seek and the decoder's delay.
std::vector<int16_t> heard(const Sound& sound)
{
    const size_t from = std::min<size_t>(sound.seek + kDecoderDelay, sound.decoded.size());
    const size_t to = std::min<size_t>(from + sound.sampleCount, sound.decoded.size());
    return std::vector<int16_t>(sound.decoded.begin() + static_cast<std::ptrdiff_t>(from),
                                sound.decoded.begin() + static_cast<std::ptrdiff_t>(to));
}

class GameMovieSoundTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sounds = new std::map<std::string, Sound>(decodedSounds()); }
    static void TearDownTestSuite()
    {
        delete sounds;
        sounds = nullptr;
    }
    static std::map<std::string, Sound>* sounds;
};

std::map<std::string, Sound>* GameMovieSoundTest::sounds = nullptr;

TEST_F(GameMovieSoundTest, EverySoundClassHasASoundThatDecodesToItsDeclaredLength)
{
    EXPECT_EQ(sounds->size(), game::movie::kSoundClasses.size());
    for (std::string_view cls : game::movie::kSoundClasses) {
        SCOPED_TRACE(std::string(cls));
        const auto found = sounds->find(std::string(cls));
        ASSERT_NE(found, sounds->end());
        const Sound& sound = found->second;
        const uint32_t frame = sound.rate >= 32000 ? 1152 : 576;
        const uint32_t expected = sound.seek + kDecoderDelay + sound.sampleCount;
        EXPECT_GE(sound.decoded.size(), expected);
        // The encoder completes its last frame and flushes its look-ahead,
        // which makes up to a frame more beyond the frame the count ends in.
        EXPECT_LT(sound.decoded.size(), expected + 2 * frame);
    }
}

TEST_F(GameMovieSoundTest, SoundsAreHeardBelowFullScaleAndNoTwoAreAlike)
{
    std::set<std::vector<int16_t>> distinct;
    for (const auto& [cls, sound] : *sounds) {
        SCOPED_TRACE(cls);
        const std::vector<int16_t> samples = heard(sound);
        int peak = 0;
        for (int16_t sample : samples)
            peak = std::max(peak, std::abs(int{sample}));
        EXPECT_GT(peak, kFullScale / 10) << "not silent";
        EXPECT_LT(peak, kFullScale) << "below full scale";
        distinct.insert(samples);
        const double seconds = static_cast<double>(sound.sampleCount) / sound.rate;
        if (cls == "homeMusicTheme")
            continue;
        EXPECT_GE(seconds, 0.05);
        EXPECT_LE(seconds, 0.5);
    }
    EXPECT_EQ(distinct.size(), sounds->size());
}

TEST_F(GameMovieSoundTest, TheHomeThemeIsWholeMeasuresThatLoopWithoutAStep)
{
    const Sound& theme = sounds->at("homeMusicTheme");
    // Four beats a measure at 120 a minute: a measure is two seconds.
    EXPECT_EQ(theme.sampleCount % (2 * theme.rate), 0u);
    EXPECT_GE(theme.sampleCount, 4 * theme.rate);
    const std::vector<int16_t> samples = heard(theme);
    ASSERT_EQ(samples.size(), theme.sampleCount);
    int largestStep = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        largestStep = std::max(largestStep, std::abs(samples[i] - samples[i - 1]));
    // Going round, the last sample meets the first as gently as any two
    // neighbours inside the music do.
    EXPECT_LE(std::abs(samples.front() - samples.back()), largestStep / 4);
}

}
}
