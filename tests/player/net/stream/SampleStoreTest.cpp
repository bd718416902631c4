// The store of pushed samples: the oldest keyframe group leaves with its
// configuration retained, late disposable frames go, and the 3 and 4 MiB
// bounds decide what a new sample does to the store.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/media/StreamSample.h"
#include "player/net/stream/SampleStore.h"

namespace nstest {
namespace {

using coreplayer::SampleStore;
using coreplayer::StreamSample;

constexpr int32_t kDisposable = 3;

// The store takes references of its own: the test lets go of its own at once.
void remember(SampleStore& store, int32_t kind, int32_t time, int32_t frame = 0, int32_t size = 100)
{
    static const std::vector<uint8_t> payload(2 * 1024 * 1024);
    StreamSample::Fields fields;
    fields.kind = kind;
    fields.timestamp = time;
    fields.videoFrameType = frame;
    StreamSample* sample = StreamSample::create(fields, payload.data(), size);
    store.rememberSample(sample);
    sample->release();
}

void storeVideo(SampleStore& store, int32_t time, int32_t frame, int32_t size = 100)
{
    remember(store, coreplayer::kMediaVideo, time, frame, size);
}

std::vector<int32_t> sampleTimes(const coreplayer::SimpleArray<StreamSample*>& list)
{
    std::vector<int32_t> found;
    for (uint32_t i = 0; i < list.count(); ++i)
        found.push_back(list[i]->timestamp());
    return found;
}

std::vector<uint32_t> positions(const coreplayer::SimpleArray<uint32_t>& list)
{
    std::vector<uint32_t> found;
    for (uint32_t i = 0; i < list.count(); ++i)
        found.push_back(list[i]);
    return found;
}

TEST(SampleStoreTest, TheOldestGroupLeavesWithItsConfigurationRetained)
{
    SampleStore store;
    storeVideo(store, 0, coreplayer::kVideoKeyFrame);
    remember(store, coreplayer::kMediaVideoConfiguration, 0);
    for (int32_t time : {40, 80, 120})
        storeVideo(store, time, coreplayer::kVideoInterFrame);
    storeVideo(store, 160, coreplayer::kVideoKeyFrame);
    for (int32_t time : {200, 240, 280})
        storeVideo(store, time, coreplayer::kVideoInterFrame);
    storeVideo(store, 320, coreplayer::kVideoKeyFrame);
    remember(store, coreplayer::kMediaAudio, 0);
    ASSERT_EQ(positions(store.keyframes()), (std::vector<uint32_t>{0, 5, 9}));
    EXPECT_EQ(store.totalBytes(), 1100);

    store.dropOldestGroup();
    EXPECT_EQ(sampleTimes(store.video()), (std::vector<int32_t>{160, 200, 240, 280, 320}));
    EXPECT_EQ(positions(store.keyframes()), (std::vector<uint32_t>{0, 4}));
    ASSERT_NE(store.retained(), nullptr);
    EXPECT_EQ(store.retained()->kind(), coreplayer::kMediaVideoConfiguration);
    EXPECT_EQ(store.totalBytes(), 600);
    EXPECT_EQ(sampleTimes(store.audio()), (std::vector<int32_t>{0}));
}

TEST(SampleStoreTest, LateDisposableFramesGoAndTheKeyframesMoveDown)
{
    SampleStore store;
    storeVideo(store, 0, coreplayer::kVideoKeyFrame);
    storeVideo(store, 40, kDisposable);
    storeVideo(store, 80, kDisposable);
    storeVideo(store, 120, coreplayer::kVideoKeyFrame);
    storeVideo(store, 160, kDisposable);
    store.dropLateDisposable(100);
    EXPECT_EQ(sampleTimes(store.video()), (std::vector<int32_t>{0, 120, 160}));
    EXPECT_EQ(positions(store.keyframes()), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(store.totalBytes(), 300);
}

TEST(SampleStoreTest, PastThreeMegabytesOnlyAudioIsKeptUpToFour)
{
    constexpr int32_t kMiB = 1024 * 1024;
    SampleStore store;
    remember(store, coreplayer::kMediaAudio, 0, 0, 2 * kMiB);
    remember(store, coreplayer::kMediaAudio, 20, 0, kMiB + 1);
    ASSERT_GT(store.totalBytes(), SampleStore::kNormalBytes);
    storeVideo(store, 40, coreplayer::kVideoInterFrame);
    EXPECT_EQ(store.video().count(), 0u) << "video beyond 3 MiB";
    remember(store, coreplayer::kMediaAudio, 40, 0, kMiB - 2);
    EXPECT_EQ(store.audio().count(), 3u) << "audio up to 4 MiB";
    remember(store, coreplayer::kMediaAudio, 60, 0, 100);
    EXPECT_EQ(store.audio().count(), 4u);
    EXPECT_GT(store.totalBytes(), SampleStore::kAudioBytes);
    remember(store, coreplayer::kMediaAudio, 80, 0, 100);
    EXPECT_EQ(store.audio().count(), 4u) << "beyond 4 MiB";

    // A keyframe starts the store again: the whole store, as it holds no video.
    storeVideo(store, 100, coreplayer::kVideoKeyFrame);
    EXPECT_EQ(store.audio().count(), 0u);
    EXPECT_EQ(sampleTimes(store.video()), (std::vector<int32_t>{100}));
    EXPECT_EQ(store.totalBytes(), 100);

    // With groups to spare, the oldest go first.
    SampleStore grouped;
    storeVideo(grouped, 0, coreplayer::kVideoKeyFrame, 2 * kMiB);
    storeVideo(grouped, 40, coreplayer::kVideoInterFrame, kMiB);
    storeVideo(grouped, 80, coreplayer::kVideoKeyFrame, kMiB);
    storeVideo(grouped, 120, coreplayer::kVideoInterFrame);
    EXPECT_EQ(sampleTimes(grouped.video()), (std::vector<int32_t>{80, 120}));
    EXPECT_EQ(positions(grouped.keyframes()), (std::vector<uint32_t>{0}));
}

TEST(SampleStoreTest, TrimmingFollowsThePlayhead)
{
    SampleStore store;
    for (int32_t time : {0, 20, 40, 60})
        remember(store, coreplayer::kMediaAudio, time);
    storeVideo(store, 0, coreplayer::kVideoKeyFrame);
    storeVideo(store, 30, kDisposable);
    storeVideo(store, 50, coreplayer::kVideoInterFrame);
    storeVideo(store, 100, coreplayer::kVideoKeyFrame);
    storeVideo(store, 130, kDisposable);

    store.trim(45);
    EXPECT_EQ(sampleTimes(store.audio()), (std::vector<int32_t>{40, 60})) << "from the last audio at or before it";
    EXPECT_EQ(sampleTimes(store.video()), (std::vector<int32_t>{0, 50, 100, 130}));
    EXPECT_EQ(positions(store.keyframes()), (std::vector<uint32_t>{0, 2}));

    store.trim(99);
    EXPECT_EQ(store.video().count(), 4u) << "the second keyframe not reached yet";
    store.trim(100);
    EXPECT_EQ(sampleTimes(store.audio()), (std::vector<int32_t>{60}));
    EXPECT_EQ(sampleTimes(store.video()), (std::vector<int32_t>{100, 130}));
    EXPECT_EQ(positions(store.keyframes()), (std::vector<uint32_t>{0}));
    EXPECT_EQ(store.totalBytes(), 300);
}

} // namespace
} // namespace nstest
