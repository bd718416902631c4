/*
 * Fills a queue with small messages whose timestamps identify them, then checks what is left after
 * popping, clearing and seeking. Layout strings describe the content, one letter per message, and
 * drainTimestamps turns the remainder back into a list of times. A message's reference goes into
 * the queue with push and comes back with popFront or seekTo, whose caller must release it. The
 * last test shares one queue between a producer and several consumers.
 */
#include "player/media/StreamSampleQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "player/media/StreamSample.h"

namespace coreplayer {
namespace {

// The caller receives a reference, which the tests pass straight to push. Each payload is 10 bytes
// unless told otherwise, so totalBytes is ten times the message count in most tests. The size must
// not be negative, as it is cast to size_t.
StreamSample* queuedMessage(int32_t kind, int32_t timestamp, int32_t frameType = 0, int32_t size = 10)
{
    const std::vector<uint8_t> payload(static_cast<size_t>(size), static_cast<uint8_t>(timestamp));
    StreamSample::Fields fields;
    fields.kind = kind;
    fields.timestamp = timestamp;
    fields.videoFrameType = frameType;
    return StreamSample::create(fields, payload.data(), size);
}

// 'K' key frame, 'i' inter frame, 'G' generated key frame, 'c' video
// configuration, 'a' audio, 'A' audio configuration; one message every
// 10 ms from 0.
void fillQueue(StreamSampleQueue& queue, const char* layout)
{
    for (int32_t i = 0; layout[i]; ++i) {
        const int32_t time = i * 10;
        switch (layout[i]) {
        case 'K': queue.push(queuedMessage(kMediaVideo, time, kVideoKeyFrame)); break;
        case 'i': queue.push(queuedMessage(kMediaVideo, time, kVideoInterFrame)); break;
        case 'G': queue.push(queuedMessage(kMediaVideo, time, kVideoGeneratedKeyFrame)); break;
        case 'c': queue.push(queuedMessage(kMediaVideoConfiguration, time)); break;
        case 'A': queue.push(queuedMessage(kMediaAudioConfiguration, time)); break;
        default: queue.push(queuedMessage(kMediaAudio, time)); break;
        }
    }
}

// Empties the queue as it reads, so checks of totalBytes or span on the remaining messages must
// come before it.
std::vector<int32_t> drainTimestamps(StreamSampleQueue& queue)
{
    std::vector<int32_t> times;
    while (StreamSample* message = queue.popFront()) {
        times.push_back(message->timestamp());
        message->release();
    }
    return times;
}

TEST(StreamSampleQueueTest, CountsBytesAndSpansFromOldestToNewest)
{
    StreamSampleQueue queue;
    EXPECT_EQ(queue.span(), 0);
    EXPECT_EQ(queue.popFront(), nullptr);
    queue.push(queuedMessage(kMediaAudio, 40, 0, 7));
    // The span is the newest timestamp minus the oldest, so a single message gives 0 and 40 with
    // 100 gives 60.
    EXPECT_EQ(queue.span(), 0);
    EXPECT_EQ(queue.totalBytes(), 7);
    queue.push(queuedMessage(kMediaAudio, 100, 0, 5));
    EXPECT_EQ(queue.span(), 60);
    EXPECT_EQ(queue.totalBytes(), 12);
    StreamSample* first = queue.popFront();
    EXPECT_EQ(first->timestamp(), 40);
    first->release();
    EXPECT_EQ(queue.totalBytes(), 5);
    EXPECT_EQ(drainTimestamps(queue), std::vector<int32_t>{100});
    EXPECT_EQ(queue.totalBytes(), 0);
}

TEST(StreamSampleQueueTest, ClearKeepsOnlyTheFirstConfigurationMessageWhenAsked)
{
    struct Case {
        const char* layout;
        bool keep;
        std::vector<int32_t> left;
    };
    // Audio and video configurations count alike. In "iicKcK" the first 'c' at 20 stays, while the
    // second at 40 goes with the rest.
    const Case cases[] = {
        {"aaAaa", true, {20}},
        {"iicKcK", true, {20}},
        {"aaAaa", false, {}},
        {"aaaa", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + (c.keep ? " keeping" : ""));
        StreamSampleQueue queue;
        fillQueue(queue, c.layout);
        queue.clear(c.keep);
        EXPECT_EQ(queue.totalBytes(), 10 * static_cast<int32_t>(c.left.size()));
        EXPECT_EQ(queue.span(), 0);
        EXPECT_EQ(drainTimestamps(queue), c.left);
        // The queue must still accept and order messages after a clear, whether or not one was
        // kept.
        fillQueue(queue, "aa");
        EXPECT_EQ(drainTimestamps(queue), (std::vector<int32_t>{0, 10}));
    }
}

TEST(StreamSampleQueueTest, SeekResumesAtTheKeyFrameTheTimeDependsOn)
{
    struct Case {
        const char* what;
        const char* layout;
        int32_t time;
        int32_t resumed; // -1: none
        int32_t dropped;
        std::vector<int32_t> left;
    };
    // The resumed message is taken out and returned, so it is neither in dropped nor in left. For
    // time 45 in "KiiKiiK", the messages at 0, 10 and 20 are dropped, 30 is returned and 40 to 60
    // stay: 3 + 1 + 3 makes the seven.
    const Case cases[] = {
        {"between key frames", "KiiKiiK", 45, 30, 3, {40, 50, 60}},
        {"onto a key frame", "KiiKiiK", 30, 30, 3, {40, 50, 60}},
        {"before the first message", "KiiK", -5, 0, 0, {10, 20, 30}},
        {"past the last message", "KiiKii", 500, 30, 3, {40, 50}},
        {"generated key frame stops the search", "KiiGii", 45, 30, 3, {40, 50}},
        {"generated key frame past the time steps back", "KiGii", 15, 0, 0, {10, 20, 30, 40}},
        {"no key frame walks back to the front", "iiii", 25, 0, 0, {10, 20, 30}},
        {"audio walks back to the front", "aaaa", 25, 0, 0, {10, 20, 30}},
        {"empty", "", 10, -1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamSampleQueue queue;
        fillQueue(queue, c.layout);
        // Starts at -1 so that the expected 0 proves seekTo writes the count even for an empty
        // queue.
        int32_t dropped = -1;
        StreamSample* resumed = queue.seekTo(c.time, dropped);
        EXPECT_EQ(resumed ? resumed->timestamp() : -1, c.resumed);
        if (resumed)
            resumed->release();
        EXPECT_EQ(dropped, c.dropped);
        EXPECT_EQ(queue.totalBytes(), 10 * static_cast<int32_t>(c.left.size()));
        EXPECT_EQ(drainTimestamps(queue), c.left);
    }
}

TEST(StreamSampleQueueTest, PoolGrowsInMultiplesOfTwiceItsCapacity)
{
    struct Case {
        size_t capacity, needed, grown;
    };
    // From a nonzero capacity the result is the next multiple of twice the capacity strictly above
    // the need: with 8 the step is 16, so 9 gives 16, 40 gives 48, and 16, already a multiple,
    // still moves on to 32. From zero it is the need itself.
    const Case cases[] = {{0, 5, 5}, {8, 9, 16}, {8, 16, 32}, {8, 40, 48}, {16, 17, 32}};
    for (const Case& c : cases)
        EXPECT_EQ(grownPoolCapacity(c.capacity, c.needed), c.grown) << c.capacity << " " << c.needed;

    StreamSampleQueue queue;
    EXPECT_EQ(queue.pooledNodeCapacity(), 8u);
    // Nine messages are one more than the initial 8 nodes, and the capacity after the clear is
    // that of grownPoolCapacity(8, 9).
    fillQueue(queue, "aaaaaaaaa");
    queue.clear(false);
    EXPECT_EQ(queue.pooledNodeCapacity(), 16u);
}

TEST(StreamSampleQueueTest, ContainsBytesLooksOnlyWithinTheLength)
{
    // The zero in the second byte would end a C string search at once, so the search has to go by
    // length.
    const char bytes[] = "\x02\x00\x0aonMetaDataXonPlayStatus";
    const auto* data = reinterpret_cast<const uint8_t*>(bytes);
    const int32_t all = static_cast<int32_t>(sizeof(bytes) - 1);
    struct Case {
        int32_t length;
        const char* text;
        bool found;
    };
    // "onMetaData" fills bytes 3 to 12, so a length of 13 just includes it and 12 cuts its last
    // letter. Zero and negative lengths find nothing.
    const Case cases[] = {
        {all, "onMetaData", true},
        {all, "onPlayStatus", true},
        {all - 1, "onPlayStatus", false},
        {13, "onMetaData", true},
        {12, "onMetaData", false},
        {all, "onCuePoint", false},
        {0, "on", false},
        {-1, "on", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StreamSampleQueue::containsBytes(data, c.length, c.text), c.found) << c.text << " in " << c.length;
}

TEST(StreamSampleQueueTest, ProducerAndConsumersOnThreadsSeeEveryMessageOnce)
{
    constexpr int32_t kMessages = 4000;
    constexpr int32_t kConsumers = 3;
    StreamSampleQueue queue;
    // One counter per message, indexed by timestamp, so a message handed out twice would show as
    // 2.
    std::vector<std::atomic<int32_t>> seen(kMessages);
    std::atomic<int32_t> taken{0};
    std::thread producer([&] {
        for (int32_t i = 0; i < kMessages; ++i)
            queue.push(queuedMessage(kMediaAudio, i, 0, 1 + i % 5));
    });
    std::vector<std::thread> consumers;
    for (int32_t c = 0; c < kConsumers; ++c) {
        consumers.emplace_back([&] {
            while (taken.load() < kMessages) {
                StreamSample* message = queue.popFront();
                // An empty queue doesn't mean the end, since the producer may still be pushing;
                // the count in taken decides that. The span call adds a reader that competes with
                // push and popFront.
                if (!message) {
                    (void)queue.span();
                    std::this_thread::yield();
                    continue;
                }
                seen[static_cast<size_t>(message->timestamp())].fetch_add(1);
                taken.fetch_add(1);
                message->release();
            }
        });
    }
    // The threads hold references to the locals here, so all must be joined before the counters
    // are checked and the queue goes out of scope.
    producer.join();
    for (std::thread& consumer : consumers)
        consumer.join();
    for (int32_t i = 0; i < kMessages; ++i)
        ASSERT_EQ(seen[static_cast<size_t>(i)].load(), 1) << i;
    EXPECT_EQ(queue.totalBytes(), 0);
}

} // namespace
} // namespace coreplayer
