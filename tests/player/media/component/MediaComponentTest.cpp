/*
 * Tests what a media component does by itself, apart from its output: reference counting, scratch
 * buffers, the play state with the player's count of active media, the key frame gate, and colour
 * matrices and names. Components are created with no holds, take one through addRef() or a bitmap,
 * and are destroyed by the release that ends the last. The play state tests read the player's
 * count before and after each step, so a component left over from an earlier step would not
 * disturb them. The camera preview is checked at the end as a component without a decoder.
 */
#include <gtest/gtest.h>

#include "ComponentDoubles.h"
#include "player/core/PlayerFixture.h"
#include "player/media/component/CameraPreviewComponent.h"

namespace coreplayer {
namespace {

class MediaComponentTest : public PlayerFixture {};

TEST_F(MediaComponentTest, TheReleaseThatEndsTheLastHoldDeletes)
{
    int32_t destroyed = 0;
    auto* component = new TestComponent(player, &destroyed);
    component->addRef();
    component->addRef();
    // Two holds were taken, so this release leaves one and must not destroy anything.
    component->release();
    EXPECT_EQ(destroyed, 0);
    component->release();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(MediaComponentTest, ABitmapHoldsItsSourceUntilItLetsGo)
{
    int32_t destroyed = 0;
    RecordingDisplay display;
    auto* component = new TestComponent(player, &destroyed);
    display.core.setPixelSource(component);
    // No addRef() came before, so the single hold is the bitmap's own, and clearing the source is
    // enough to destroy the component.
    EXPECT_EQ(component->refCount(), 1);
    display.core.setPixelSource(nullptr);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(MediaComponentTest, ScratchBuffersKeepContentWhileTheyAreLargeEnough)
{
    auto* component = new TestComponent(player);
    component->addRef();
    uint8_t* first = component->scratchBuffer(64, 0);
    ASSERT_NE(first, nullptr);
    // The arguments are a tag, a level within it and the index of the buffer. A claim succeeds
    // when the tag is new or the level is higher than the one claimed before: after level 3,
    // levels 3 and 2 are refused and 4 is granted.
    EXPECT_TRUE(component->claimScratchTag(7, 3, 0));
    EXPECT_FALSE(component->claimScratchTag(7, 3, 0));
    EXPECT_FALSE(component->claimScratchTag(7, 2, 0));
    EXPECT_TRUE(component->claimScratchTag(7, 4, 0));

    // A shorter request keeps the buffer and its tag.
    EXPECT_EQ(component->scratchBuffer(16, 0), first);
    EXPECT_FALSE(component->claimScratchTag(7, 4, 0));

    // A larger one starts over with nothing valid.
    ASSERT_NE(component->scratchBuffer(4096, 0), nullptr);
    // The same claim was refused a moment ago; it succeeds now because the larger buffer has
    // dropped the tag along with the content.
    EXPECT_TRUE(component->claimScratchTag(7, 4, 0));

    // Tag -1 never names valid content.
    EXPECT_TRUE(component->claimScratchTag(-1, 0, 1));
    EXPECT_TRUE(component->claimScratchTag(-1, 0, 1));

    // An overflowing size allocates nothing; indexes beyond 14 select nothing.
    EXPECT_EQ(component->scratchBuffer(-1, 2), nullptr);
    EXPECT_EQ(component->scratchBuffer(8, 15), nullptr);
    component->release();
}

TEST_F(MediaComponentTest, CreationAndDestructionLeaveTheActiveMediaCount)
{
    const int32_t before = player->activeMediaCount();
    auto* component = new TestComponent(player);
    // Construction alone counts the component as active, before it has a holder or a frame.
    EXPECT_EQ(player->activeMediaCount(), before + 1);
    component->addRef();
    component->release();
    EXPECT_EQ(player->activeMediaCount(), before);

    // A component stopped by its timeline is counted off once only.
    component = new TestComponent(player);
    component->addRef();
    // The stop already takes the component off the count, so its destruction must not do so again,
    // or the count would end one below where it began.
    component->onTimelinePlayState(false, 0);
    EXPECT_EQ(player->activeMediaCount(), before);
    component->release();
    EXPECT_EQ(player->activeMediaCount(), before);
}

// One step of the timeline: the state before, the call's two arguments, the state after and the
// change in the player's count. For a stopped component that starts, mode 0 leads straight to
// playing and mode 1 to waiting for a key frame.
struct PlayStateCase {
    int32_t from;
    bool playing;
    int32_t mode;
    int32_t to;
    int32_t countChange;
};

TEST_F(MediaComponentTest, TheTimelineMovesThePlayState)
{
    // The count changes only between a stopped state and a running one. Moving from one stopped
    // state to the other leaves it alone, and a component already playing isn't sent back to wait
    // for a key frame by mode 1.
    const PlayStateCase cases[] = {
        {kMediaPlaying, false, 0, kMediaStopped, -1},
        {kMediaWaitingForKeyFrame, false, 1, kMediaStopped, -1},
        {kMediaStopped, true, 0, kMediaPlaying, +1},
        {kMediaStopped, true, 1, kMediaWaitingForKeyFrame, +1},
        {kMediaStoppedFrameShown, true, 0, kMediaPlaying, +1},
        {kMediaStoppedFrameShown, false, 0, kMediaStopped, 0},
        {kMediaPlaying, true, 1, kMediaPlaying, 0},
        {kMediaPlaying, true, 0, kMediaPlaying, 0},
    };
    for (const PlayStateCase& c : cases) {
        auto* component = new TestComponent(player);
        component->addRef();
        // A real stop takes the component off the count first. Writing the state alone would leave
        // it counted as active while its state says stopped.
        if (c.from == kMediaStopped || c.from == kMediaStoppedFrameShown)
            component->onTimelinePlayState(false, 0);
        component->playState().state = c.from;
        // Read after the set-up, so that the stop above isn't mistaken for the change under test.
        const int32_t before = player->activeMediaCount();
        component->onTimelinePlayState(c.playing, c.mode);
        EXPECT_EQ(component->playState().state, c.to) << c.from << " " << c.playing << " " << c.mode;
        EXPECT_EQ(player->activeMediaCount() - before, c.countChange) << c.from << " " << c.playing;
        component->release();
    }
}

TEST_F(MediaComponentTest, ADeferredStateOnlyRemembersTheTarget)
{
    auto* component = new TestComponent(player);
    component->addRef();
    component->playState().deferred = true;
    const int32_t before = player->activeMediaCount();
    component->onTimelinePlayState(false, 0);
    // The state and the count stay as they were; the stop is found in pending only.
    EXPECT_EQ(component->playState().state, kMediaPlaying);
    EXPECT_EQ(component->playState().pending, kMediaStopped);
    EXPECT_EQ(player->activeMediaCount(), before);
    component->playState().deferred = false;
    component->release();
}

TEST_F(MediaComponentTest, FramesPassTheKeyFrameGate)
{
    auto* component = new TestComponent(player);
    component->addRef();
    const uint8_t key[] = {'K'};
    const uint8_t inter[] = {'I'};

    component->playState().state = kMediaWaitingForKeyFrame;
    // Refused frames leave the state alone, so the component goes on waiting. The key frame that
    // follows is admitted and itself switches to playing, after which other frames pass too.
    EXPECT_FALSE(component->admitFrame(nullptr, inter, 1));
    EXPECT_EQ(component->playState().state, kMediaWaitingForKeyFrame);
    EXPECT_TRUE(component->admitFrame(nullptr, key, 1));
    EXPECT_EQ(component->playState().state, kMediaPlaying);
    EXPECT_TRUE(component->admitFrame(nullptr, inter, 1));

    // Stopped with a frame shown: only key frames, and only out of sight.
    component->onTimelinePlayState(false, 0);
    // Has to follow the stop: a shown frame turns the stopped state into the one whose gate is
    // tested below.
    component->frameShown(true);
    EXPECT_EQ(component->playState().state, kMediaStoppedFrameShown);
    EXPECT_FALSE(component->admitFrame(nullptr, key, 1));
    player->holds().inBackground = true;
    EXPECT_TRUE(component->admitFrame(nullptr, key, 1));
    EXPECT_FALSE(component->admitFrame(nullptr, inter, 1));
    // Set back because the hold belongs to the player and not to the component.
    player->holds().inBackground = false;
    component->release();
}

// The matrix the formulas give, evaluated in double precision.
void expectedMatrix(int32_t colorSpace, bool fullRange, double out[9])
{
    // Rows are blue, green and red, columns are Y, U and V. In video range ys is 255/219 = 1.1644
    // and cs is 255/224 = 1.1384, which makes the blue row 1.1644, 2.0172, 0 and the red row
    // 1.1644, 0, 1.5960.
    double kr = 0.299, kb = 0.114;
    const double ys = fullRange ? 1.0 : 255.0 / 219.0;
    const double cs = fullRange ? 1.0 : 255.0 / 224.0;
    const double cb = cs * (2 - 2 * kb), cr = cs * (2 - 2 * kr);
    const double g = 1 - kr - kb;
    double m[9] = {ys, cb, 0, ys, -(kb * cb) / g, -(kr * cr) / g, ys, 0, cr};
    // Only colour space 0 passes through two further matrices, multiplied on the right, first p
    // and then x; swapping them would change the result. Each product is collected in r, because
    // the entries of m are still being read.
    if (colorSpace == 0) {
        const double p[9] = {0.4306, 0.3415, 0.1783, 0.222, 0.7066, 0.0713, 0.0202, 0.1296, 0.9391};
        const double x[9] = {3.2405, -1.5371, -0.4985, -0.9683, 1.876, 0.0416, 0.0556, -0.204, 1.0572};
        for (const double* by : {p, x}) {
            double r[9];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    r[3 * i + j] = m[3 * i] * by[j] + m[3 * i + 1] * by[3 + j] + m[3 * i + 2] * by[6 + j];
            std::copy(r, r + 9, m);
        }
    }
    std::copy(m, m + 9, out);
}

TEST_F(MediaComponentTest, TheColourMatrixFollowsTheColourSpace)
{
    struct Case {
        int32_t colorSpace;
        bool fullRange;
        int16_t lumaOffset;
    };
    for (const Case c : {Case{0, false, 16}, Case{7, true, 0}}) {
        auto* component = new TestComponent(player);
        component->addRef();
        component->setColorMatrix(c.colorSpace, c.fullRange);
        double expected[9];
        expectedMatrix(c.colorSpace, c.fullRange, expected);
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(component->colorMatrix()[k], expected[k], 2e-6 * (1 + std::abs(expected[k])))
                << c.colorSpace << " entry " << k;
        // Video range puts black at 16, so that much has to come off the luma; full range starts
        // at 0.
        EXPECT_EQ(component->lumaOffset(), c.lumaOffset);
        component->release();
    }
}

TEST_F(MediaComponentTest, ColourSpaceIndexes)
{
    struct Case {
        int32_t colorSpace;
        bool fullRange;
        int32_t index;
        const char* name;
    };
    // Full range adds 16 to the index of a known space, so 2 becomes 18. Spaces outside 0 to 3
    // give 5 here, and -1 does so even with the full range flag set.
    const Case cases[] = {
        {0, false, 0, "BT.601"},  {0, true, 16, "BT.601 full range"}, {1, false, 1, "BT.709"},
        {2, true, 18, "SMP240M full range"}, {3, false, 3, "USFCC"}, {4, false, 5, "Unknown"},
        {-1, true, 5, "Unknown"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(colorSpaceIndex(c.colorSpace, c.fullRange), c.index) << c.colorSpace;
        EXPECT_STREQ(colorSpaceName(c.index), c.name);
    }
    EXPECT_STREQ(colorSpaceName(6), "RGB");
    // 21 is 5 with the full range offset added, and is still unknown.
    EXPECT_STREQ(colorSpaceName(21), "Unknown");
}

TEST_F(MediaComponentTest, TheCameraPreviewShowsFramesWithoutDecoding)
{
    // The component takes no part in decoding, so null data and a null display are enough for the
    // calls below.
    auto* preview = new CameraPreviewComponent(player);
    preview->addRef();
    EXPECT_EQ(preview->codecId(0), 0);
    EXPECT_EQ(preview->codecId(1), -1);
    EXPECT_EQ(preview->softwareDecoder(), nullptr);
    EXPECT_FALSE(preview->decodeFrame(nullptr, nullptr, 0));
    EXPECT_FALSE(preview->isKeyFrame(nullptr, nullptr, 0));
    std::string info;
    EXPECT_TRUE(preview->getInfo(info));
    EXPECT_EQ(info, "Software,RGB,Kelvane,,");
    // No software frame: the readers have nothing to give.
    uint32_t pixel = 0;
    EXPECT_FALSE(preview->readPixel32(0, 0, pixel));
    EXPECT_FALSE(preview->readableInSoftware());
    preview->release();
}

} // namespace
} // namespace coreplayer
