// The frames a timeline video decodes to show the frame its placement asks
// for, through a decoder that records what it is fed.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "player/display/VideoFrameChoice.h"

namespace coreplayer {
namespace {

// Feeds decodeVideoFrames a ten-frame video through a decoder that answers from two sets and logs
// what it is handed. Each table case checks that log as well as the returned frame number, so the
// route to a frame matters as much as the frame left showing. The decoder and the video are built
// anew for a case, because fed only grows.
class RecordingVideoDecoder : public VideoFrameDecoder {
public:
    bool isKeyFrame(int32_t frame, const uint8_t*, int32_t) override { return keyFrames.count(frame) != 0; }
    bool decodeFrame(int32_t frame, const uint8_t*, int32_t) override
    {
        // Logged before the answer is given, so a refused frame still appears in fed.
        fed.push_back(frame);
        return refused.count(frame) == 0;
    }
    std::set<int32_t> keyFrames;
    std::set<int32_t> refused;
    std::vector<int32_t> fed;
};

// Ten frames, key frames at 0 and 5; frame 7 has no data.
struct TenFrames {
    TenFrames()
    {
        for (int32_t i = 0; i < 10; ++i) {
            data[i] = bytes;
            // Frame 7 keeps a valid pointer; its zero length alone says that it has no data.
            lengths[i] = i == 7 ? 0 : 4;
        }
        // video points into this object's own arrays, so a copied TenFrames would still refer to
        // the original's.
        video.frameData = data;
        video.frameLengths = lengths;
        video.frameCount = 10;
    }
    uint8_t bytes[4] = {1, 2, 3, 4};
    const uint8_t* data[10];
    int32_t lengths[10];
    SCharacter::VideoParts video;
};

TEST(VideoFrameChoiceTest, DecodesFromTheKeyFrameOrOnFromTheFrameShown)
{
    struct Case {
        const char* what;
        int32_t wanted;
        // -1 stands for nothing decoded yet.
        int32_t lastDecoded;
        std::vector<int32_t> fed;
        int32_t result;
    } const cases[] = {
        {"the frame shown decodes nothing", 4, 4, {}, 4},
        {"first frame", 0, -1, {0}, 0},
        {"back past a key frame starts at it", 3, 8, {0, 1, 2, 3}, 3},
        {"back within the key frame's run", 6, 9, {5, 6}, 6},
        {"forward goes on after the frame shown", 9, 5, {6, 8, 9}, 9},
        {"forward past a key frame starts at it", 6, 2, {5, 6}, 6},
        {"a frame without data shows the one before", 7, 5, {6}, 6},
        {"wanted beyond the count wraps", 13, -1, {0, 1, 2, 3}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TenFrames frames;
        RecordingVideoDecoder decoder;
        decoder.keyFrames = {0, 5};
        EXPECT_EQ(decodeVideoFrames(frames.video, c.wanted, c.lastDecoded, decoder), c.result);
        EXPECT_EQ(decoder.fed, c.fed);
    }
}

TEST(VideoFrameChoiceTest, AFrameTheDecoderRefusesIsNotTheFrameShown)
{
    TenFrames frames;
    RecordingVideoDecoder decoder;
    decoder.keyFrames = {0};
    decoder.refused = {3};
    // Frame 3 is refused, so the answer stays at 2, the last frame accepted.
    EXPECT_EQ(decodeVideoFrames(frames.video, 3, -1, decoder), 2);
    SCharacter::VideoParts empty;
    EXPECT_EQ(decodeVideoFrames(empty, 3, 1, decoder), 1) << "no frames: nothing changes";
}

} // namespace
} // namespace coreplayer
