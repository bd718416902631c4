/*
 * Runs the decode pipeline against recording doubles, from opening and the choice of decoder to
 * queue limits, seeking, output, errors and codec changes. Samples go in through pushSample, and
 * results are read from the log, the sink, the statistics and the pictures or PCM handed back.
 * Work done on the pipeline's threads is awaited with eventually, while tests of queue contents
 * first call stop so that nothing drains them. An accepted sample belongs to the pipeline; a
 * refused one is released by the test.
 */
#include "player/media/pipeline/StreamDecodePipeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/media/pipeline/PipelineDoubles.h"

namespace coreplayer {
namespace {

using testing::DoubleComponentHost;
using testing::DoubleLog;
using testing::DoubleMaker;
using testing::RecordingStreamSink;
using testing::sampleOf;

// The log is declared before the maker and the host, which keep a reference to it, so it is built
// before them and destroyed after them.
class PipelineFixture : public ::testing::Test {
protected:
    PipelineFixture() : maker(log), host(log), pipeline(new StreamDecodePipeline(maker)) {}
    ~PipelineFixture() override {
        // The release comes first because the count is meaningful only after it, and because the
        // pipeline was given pointers to the host and the sink, which are destroyed after this
        // body.
        pipeline->release();
        EXPECT_EQ(log.alive, 0) << "every decoder let go";
    }

    // The result points to the fixture's sink and host. Passing kNoTrack for a codec leaves that
    // track out.
    StreamFormat formatFor(int32_t video, int32_t audio) {
        StreamFormat format;
        format.videoCodec = video;
        format.audioFormat = audio;
        format.events = &sink;
        format.componentHost = &host;
        format.audioInput.sampleRate = 44100;
        format.audioInput.channels = 2;
        format.audioInput.bytesPerSample = 2;
        return format;
    }
    // A bufferLimit of 0 means no limit. The info is thrown away; tests that look at it call the
    // pipeline's open themselves.
    int32_t open(int32_t video, int32_t audio, int32_t bufferLimit = 0) {
        StreamFormat format = formatFor(video, audio);
        format.bufferLimit = bufferLimit;
        StreamDecodeInfo info;
        return pipeline->open(format, info);
    }

    DoubleLog log;
    DoubleMaker maker;
    DoubleComponentHost host;
    RecordingStreamSink sink;
    StreamDecodePipeline* pipeline;
};

TEST_F(PipelineFixture, ReportsItsCodecLists)
{
    int32_t video[16] = {};
    int32_t audio[16] = {};
    StreamCapabilities caps;
    caps.video = video;
    caps.videoCapacity = 16;
    caps.audio = audio;
    caps.audioCapacity = 16;
    EXPECT_EQ(pipeline->queryCapabilities(caps), 1);
    EXPECT_EQ(caps.videoCount, 6);
    EXPECT_EQ(caps.audioCount, 13);
    EXPECT_EQ(caps.flags, 2);
    EXPECT_EQ(std::vector<int32_t>(video, video + 6), (std::vector<int32_t>{4, 5, 2, 2048, 3, 6}));
    EXPECT_EQ(std::vector<int32_t>(audio, audio + 13),
              (std::vector<int32_t>{0x20, 0xE0, 0xA0, 0x60, 0x50, 0x40, 0xB0, 0x10, 0x70, 0x80, 0x00, 0x30, 2048}));
    // A short array gets what fits; the counts stay whole.
    int32_t two[2] = {};
    // -1 is not in the list, so it shows whether a capacity of 0 left the array alone.
    int32_t none[1] = {-1};
    caps.video = two;
    caps.videoCapacity = 2;
    caps.audio = none;
    caps.audioCapacity = 0;
    pipeline->queryCapabilities(caps);
    EXPECT_EQ(caps.videoCount, 6);
    EXPECT_EQ(two[1], 5);
    EXPECT_EQ(none[0], -1);
}

TEST_F(PipelineFixture, AudioOnlyFormatStartsOnlyTheAudioThread)
{
    ASSERT_EQ(open(kNoTrack, 0x20), 1);
    EXPECT_FALSE(pipeline->hasVideoDecoder());
    EXPECT_TRUE(pipeline->audioRunning());
    EXPECT_FALSE(pipeline->videoRunning());
    // The log writes the format in decimal: 0x20 is 32.
    EXPECT_TRUE(log.has("audio open 32"));
    EXPECT_FALSE(log.has("prepare")) << "no video thread to prepare";
}

TEST_F(PipelineFixture, KindOneIsRefused)
{
    StreamFormat format = formatFor(2, 0x20);
    // Video codec 2 with audio 0x20 opens in other tests, so the kind alone causes the refusal.
    format.kind = 1;
    StreamDecodeInfo info;
    EXPECT_EQ(pipeline->open(format, info), 0);
    EXPECT_FALSE(pipeline->audioRunning());
}

// Row and decoder are checked separately because they do not match one to one: codecs 4 and 5
// share vp6 from rows 1 and 2, and codecs 3 and 6 share screen from rows 4 and 5.
TEST_F(PipelineFixture, EachCodecGetsItsTableRow)
{
    struct Case {
        int32_t codec;
        int32_t row;
        const char* decoder;
    };
    const Case cases[] = {{4, 1, "Double,vp6"}, {5, 2, "Double,vp6"}, {2, 3, "Double,sorenson"},
                          {3, 4, "Double,screen"}, {6, 5, "Double,screen"}, {7, 0, "Double,platform"}};
    for (const Case& c : cases) {
        // The same pipeline is opened again for each case, so the new decoder has to replace the
        // last one. The fixture's final count would show one left behind.
        ASSERT_EQ(open(c.codec, kNoTrack), 1) << c.codec;
        EXPECT_EQ(pipeline->decoderRow(), c.row) << c.codec;
        std::string text;
        EXPECT_EQ(pipeline->describeDecoder(text), 1);
        EXPECT_EQ(text, c.decoder);
    }
    // Without an audio track the host is told kNoTrack, which is 2048, as the audio format.
    EXPECT_TRUE(log.has("host 7 2048"));
}

TEST_F(PipelineFixture, OpenFillsInTheDecodersValuesAndPcm)
{
    StreamFormat format = formatFor(4, 0x20);
    format.audioInput.sampleRate = 22050;
    StreamDecodeInfo info;
    // Set by the caller beforehand: open leaves valueA as it is, while valueB comes back as 1.
    info.valueA = 7;
    ASSERT_EQ(pipeline->open(format, info), 1);
    EXPECT_EQ(info.valueA, 7);
    EXPECT_EQ(info.valueB, 1);
    EXPECT_EQ(info.pcm.sampleRate, 22050u);
    EXPECT_EQ(info.pcm.channels, 2);
    // This decoder was given no description of its own, so the text is the one from its
    // getComponentInfo.
    EXPECT_STREQ(info.description, "Double,vp6");
}

TEST_F(PipelineFixture, PlatformDecoderRefusals)
{
    // No component from the host.
    host.gives = false;
    EXPECT_EQ(open(7, 0x20), 0);
    host.gives = true;
    // The vendor refused under flags bit 0, taken without it.
    host.description = "HW,AVC,Broadcom,,";
    StreamFormat format = formatFor(7, 0x20);
    // From here on one setting changes between opens, so each result can be put down to that
    // setting: flag set, flag cleared, hardware ruled out.
    format.flags = 1;
    StreamDecodeInfo info;
    EXPECT_EQ(pipeline->open(format, info), 0);
    format.flags = 0;
    EXPECT_EQ(pipeline->open(format, info), 1);
    // No hardware: the AVC row is skipped and nothing else reads AVC.
    format.noHardware = 1;
    EXPECT_EQ(pipeline->open(format, info), 0);
}

TEST_F(PipelineFixture, NoBufferLimitNeverRefuses)
{
    ASSERT_EQ(open(kNoTrack, 0x20), 1);
    // Stopped, nothing drains the queue while the test fills it.
    pipeline->stop(0);
    for (int32_t time = 0; time <= 1000; time += 100)
        ASSERT_EQ(pipeline->pushSample(sampleOf(kMediaAudio, time)), 1) << "no limit";
}

TEST_F(PipelineFixture, BufferLimitRefusesAudioOnceTheQueueSpansIt)
{
    ASSERT_EQ(open(kNoTrack, 0x20, 100), 1);
    pipeline->stop(0);
    ASSERT_EQ(pipeline->pushSample(sampleOf(kMediaAudio, 2000)), 1);
    ASSERT_EQ(pipeline->pushSample(sampleOf(kMediaAudio, 2050)), 1);
    // The limit is held against what is already queued. 2000 to 2050 spans 50, so 2100 still goes
    // in; the span is then 100, and 2150 is refused.
    ASSERT_EQ(pipeline->pushSample(sampleOf(kMediaAudio, 2100)), 1);
    StreamSample* refused = sampleOf(kMediaAudio, 2150);
    EXPECT_EQ(pipeline->pushSample(refused), 0);
    refused->release();
}

TEST_F(PipelineFixture, LateVideoPassesAFullQueueUpToTheHardCap)
{
    ASSERT_EQ(open(2, kNoTrack, 100), 1);
    pipeline->stop(0);
    VideoFrameRecord frame;
    // Called for its time and not for a picture: it tells the pipeline that playback stands at
    // 500, and samples before that count as late.
    pipeline->getVideoFrame(500, &frame, false);
    ASSERT_EQ(pipeline->pushSample(sampleOf(kMediaVideo, 600)), 1);
    ASSERT_EQ(pipeline->pushSample(sampleOf(kMediaVideo, 700)), 1);
    // 600 to 700 already spans the limit of 100, and 800 is not late, so it is refused.
    StreamSample* early = sampleOf(kMediaVideo, 800);
    EXPECT_EQ(pipeline->pushSample(early), 0);
    early->release();
    EXPECT_EQ(pipeline->pushSample(sampleOf(kMediaVideo, 400)), 1) << "late: taken past the limit";
    StreamDecodeStats stats;
    pipeline->getStats(stats);
    // Three samples with sampleOf's default payload of 2 bytes.
    EXPECT_EQ(stats.videoQueueBytes, 6u);
    // Past the cap late samples are dropped (counted), not queued.
    const std::vector<uint8_t> big(StreamDecodePipeline::kLateVideoCapBytes, 0);
    // The queue is still below the cap when this late sample arrives, so it goes in whole and
    // carries the queue past the cap.
    EXPECT_EQ(pipeline->pushSample(sampleOf(kMediaVideo, 450, big)), 1);
    // Returns 1 although the sample is dropped: the pipeline has taken it over, so the test must
    // not release it. The drop shows in droppedFrames alone.
    EXPECT_EQ(pipeline->pushSample(sampleOf(kMediaVideo, 460)), 1);
    // The last queued sample is at 450 and the first at 600, a span of -150, which the time limit
    // on its own would let pass.
    StreamSample* onTime = sampleOf(kMediaVideo, 900);
    EXPECT_EQ(pipeline->pushSample(onTime), 0) << "the late ones made the span negative; the cap still holds";
    onTime->release();
    pipeline->getStats(stats);
    EXPECT_EQ(stats.videoQueueBytes, 6u + big.size());
    EXPECT_EQ(stats.droppedFrames, 1u);
}

TEST_F(PipelineFixture, OtherSampleKindsAreLetGo)
{
    ASSERT_EQ(open(kNoTrack, kNoTrack), 1);
    pipeline->stop(0);
    // Here 1 means taken over, not queued: neither sample adds bytes to a queue, and the test has
    // nothing to release.
    EXPECT_EQ(pipeline->pushSample(sampleOf(18, 0)), 1);
    EXPECT_EQ(pipeline->pushSample(sampleOf(13, 0)), 1);
    StreamDecodeStats stats;
    pipeline->getStats(stats);
    EXPECT_EQ(stats.audioQueueBytes + stats.videoQueueBytes, 0u);
}

TEST_F(PipelineFixture, SeekKeepsTheFirstChangeSampleOfEachQueue)
{
    // Has to come before open, because the maker copies it into the decoder it makes.
    maker.audioTakes = false;
    ASSERT_EQ(open(2, 0x20), 1);
    pipeline->stop(1);
    // The audio decoder takes nothing, so the audio thread holds at most
    // the first sample; the seek's flush drops the queues either way.
    pipeline->pushSample(sampleOf(kMediaAudioConfiguration, 10, {0x2f}, 0x20));
    pipeline->pushSample(sampleOf(kMediaAudio, 20));
    pipeline->pushSample(sampleOf(kMediaAudioConfiguration, 30, {0x2f}, 0x20));
    pipeline->pushSample(sampleOf(kMediaVideoConfiguration, 11, {0x12}, 2));
    pipeline->pushSample(sampleOf(kMediaVideo, 21));
    pipeline->pushSample(sampleOf(kMediaVideoConfiguration, 31, {0x12}, 2));
    // Empties both queues except for the first configuration sample in each, resets the output and
    // gets the threads working again. What is fed afterwards therefore shows what was kept.
    pipeline->seek(0);
    ASSERT_TRUE(eventually([&] { return log.has("sorenson feed 12@11"); }));
    EXPECT_FALSE(log.has("sorenson feed 12@31"));
    EXPECT_FALSE(log.has("sorenson feed 9@21"));
    EXPECT_TRUE(log.has("sorenson reset 0"));
    EXPECT_TRUE(log.has("audio flush"));
    StreamDecodeStats stats;
    pipeline->getStats(stats);
    EXPECT_EQ(stats.videoQueueBytes, 0u);
    EXPECT_LE(stats.audioQueueBytes, 1u) << "at most the first change, if the thread has not taken it";
}

TEST_F(PipelineFixture, PicturesAreDecodedAheadAndGoBackToTheirDecoder)
{
    ASSERT_EQ(open(2, kNoTrack), 1);
    for (int32_t time = 0; time <= 80; time += 40)
        pipeline->pushSample(sampleOf(kMediaVideo, time));
    // Each picture as soon as it is ready: the one decoded ahead goes out
    // and the next is decoded into its record.
    std::vector<int32_t> shown;
    for (int i = 0; i < 3; ++i) {
        VideoFrameRecord frame;
        // Polled, as pictures come from the decode thread. With kUnlimitedTime a picture is due
        // whatever its timestamp, so the test need not keep a clock.
        ASSERT_TRUE(eventually([&] { return pipeline->getVideoFrame(DecodedFrameQueue::kUnlimitedTime, &frame, false); }));
        shown.push_back(frame.timestamp);
        // Sends the record back to the decoder that made it and clears its producer.
        pipeline->releaseVideoFrame(frame);
        EXPECT_EQ(frame.producer, nullptr);
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 40, 80}));
    EXPECT_FALSE(pipeline->noFrameYet());
    EXPECT_EQ(log.count("sorenson discard 40"), 1);
}

TEST_F(PipelineFixture, AudioReachesTheRingWithGapsAndFormatChanges)
{
    ASSERT_EQ(open(kNoTrack, 0x20), 1);
    // 400 bytes last little more than 2 ms, yet the stretch up to 100 is not filled. Just the gap,
    // from 100 to 200, turns into silence.
    pipeline->pushSample(sampleOf(kMediaAudio, 0, std::vector<uint8_t>(400, 5)));
    pipeline->pushSample(sampleOf(kMediaAudioGap, 100, {}));
    pipeline->pushSample(sampleOf(kMediaAudioConfiguration, 200, {0x3f}, 0x30));
    pipeline->pushSample(sampleOf(kMediaAudio, 200, std::vector<uint8_t>(100, 6)));
    // Read once the gap has a chunk after it: a gap with none is silence
    // without end.
    ASSERT_TRUE(eventually([&] { return log.has("audio feed 8@200"); }));
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(100000);
    PcmRequest request;
    request.destination = buffer.data();
    request.maximum = static_cast<uint32_t>(buffer.size());
    // A read can stop at the format change, so the pieces are gathered until both the bytes and
    // the format event have come through.
    ASSERT_TRUE(eventually([&] {
        if (pipeline->readPcm(request))
            out.insert(out.end(), buffer.begin(), buffer.begin() + request.delivered);
        return sink.has("format 200 22050") && out.size() >= 400 + 17640 + 100;
    }));
    // 100 ms of silence at 44100 Hz stereo 16-bit is 17640 bytes.
    ASSERT_EQ(out.size(), 400u + 17640u + 100u);
    EXPECT_EQ(out[399], 5);
    EXPECT_EQ(out[400], 0);
    EXPECT_EQ(out[400 + 17639], 0);
    EXPECT_EQ(out[400 + 17640], 6);
    // The last read started with the data stamped 200.
    EXPECT_EQ(request.timestamp, 200u);
    EXPECT_TRUE(log.has("audio format 48"));
    EXPECT_TRUE(sink.has("info 0 1"));
}

TEST_F(PipelineFixture, EndOfStreamReachesBothDecodersOnceTheQueuesEmpty)
{
    ASSERT_EQ(open(2, 0x20), 1);
    pipeline->pushSample(sampleOf(kMediaVideo, 0));
    pipeline->pushSample(sampleOf(kMediaAudio, 0));
    // The end is marked at once, but the decoders hear of it after the queued samples have been
    // taken, hence the wait.
    pipeline->endOfStream();
    EXPECT_TRUE(pipeline->endOfDataSignalled());
    ASSERT_TRUE(eventually([&] { return log.has("audio end") && log.has("sorenson end"); }));
    EXPECT_EQ(log.count("audio end"), 1);
}

TEST_F(PipelineFixture, ErrorThreeFromThePlatformRowEndsTheVideo)
{
    // Has to be set before open, as the host passes it to the decoder when it makes it.
    host.failWith = 3;
    ASSERT_EQ(open(7, kNoTrack), 1);
    pipeline->pushSample(sampleOf(kMediaVideo, 0, {0x17, 0x01}));
    ASSERT_TRUE(eventually([&] { return sink.has("error 9 3"); }));
    // Code 3 from this row gives up the video altogether: no other decoder is switched in and the
    // current one is gone. The thread ends on its own, so that is awaited.
    EXPECT_FALSE(sink.has("switched"));
    EXPECT_FALSE(pipeline->hasVideoDecoder());
    EXPECT_TRUE(eventually([&] { return !pipeline->videoRunning(); }));
}

TEST_F(PipelineFixture, OtherErrorsReachTheSinkAndDropTheSample)
{
    // Unlike 3 in the test above, 5 costs just the sample, and the decoder stays.
    host.failWith = 5;
    ASSERT_EQ(open(7, kNoTrack), 1);
    pipeline->pushSample(sampleOf(kMediaVideo, 0, {0x17, 0x01}));
    ASSERT_TRUE(eventually([&] { return sink.has("error 9 5"); }));
    EXPECT_TRUE(pipeline->hasVideoDecoder());
    StreamDecodeStats stats;
    EXPECT_TRUE(eventually([&] {
        pipeline->getStats(stats);
        return stats.videoQueueBytes == 0;
    }));
    // A failing feed leaves the sample with the pipeline. Were it kept in the queue, it would be
    // fed again and raise a further event each time.
    EXPECT_EQ(sink.events().size(), 1u) << "reported once, not for ever";
}

TEST_F(PipelineFixture, OpenVideoRefusesAacAndAddsALateTrack)
{
    ASSERT_EQ(open(kNoTrack, 0x20), 1);
    // The refusal starts no video thread, so the single "prepare" counted at the end belongs to
    // the second call.
    EXPECT_EQ(pipeline->openVideo(formatFor(2, kAudioFormatAac)), 0);
    EXPECT_FALSE(pipeline->hasVideoDecoder());
    EXPECT_FALSE(pipeline->videoRunning());
    EXPECT_EQ(pipeline->openVideo(formatFor(2, 0x20)), 1);
    EXPECT_EQ(pipeline->decoderRow(), 3);
    EXPECT_TRUE(eventually([&] { return log.count("prepare") == 1; }));
}

TEST_F(PipelineFixture, EachVideoThreadIsPreparedOnce)
{
    ASSERT_EQ(open(4, 0x20), 1);
    ASSERT_TRUE(eventually([&] { return log.count("prepare") == 1; }));
    // A seek brings a new video thread, which is prepared again, while the same decoder is reset
    // to the new time.
    pipeline->seek(1000);
    ASSERT_TRUE(eventually([&] { return log.count("prepare") == 2; }));
    EXPECT_TRUE(log.has("vp6 reset 1000"));
    // Stopping starts no thread, so the count of prepared threads stays at 2.
    pipeline->stop(0);
    EXPECT_FALSE(pipeline->videoRunning());
    EXPECT_FALSE(pipeline->audioRunning());
    EXPECT_EQ(log.count("prepare"), 2);
}

TEST_F(PipelineFixture, ACodecChangeSwitchesTheDecoder)
{
    ASSERT_EQ(open(2, kNoTrack), 1);
    // The sample's changedCodec of 4 asks for vp6, table row 1, in place of sorenson, row 3.
    pipeline->pushSample(sampleOf(kMediaVideoConfiguration, 0, {0x14}, 4));
    ASSERT_TRUE(eventually([&] { return pipeline->decoderRow() == 1; }));
    // The old decoder is told that its stream has ended, while the change sample itself goes to
    // its successor.
    EXPECT_TRUE(log.has("sorenson end"));
    EXPECT_TRUE(eventually([&] { return log.has("vp6 feed 12@0"); })) << "the change goes to the new decoder";
    EXPECT_TRUE(sink.has("info 0 1"));
}

} // namespace
} // namespace coreplayer
