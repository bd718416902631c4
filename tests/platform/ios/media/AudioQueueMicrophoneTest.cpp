// The regular microphone input over its input queue: the frame size of
// each format, 8-bit capture as the high bytes of the sound, chunks that
// take bytes of several buffers and buffers that end one chunk and begin
// the next, the wait of a read that finds nothing, and the restart after
// an interruption of a queue that still runs.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "host/audioqueue/AudioInputQueue.h"
#include "host/audiosession/AudioSession.h"
#include "platform/ios/media/AudioQueueMicrophone.h"
#include "platform/ios/media/AudioSessionModule.h"
#include "tests/platform/ios/media/CountedInputWait.h"

namespace {

using coreplayer::AudioQueueMicrophone;
using coreplayer::MicrophoneInputFormat;

// A ramp of samples handed over a few frames per read, so that a packet
// takes several buffers; the end of the ramp ends the source.
class RampSource : public host::AudioInputSource {
public:
    RampSource(size_t samples, size_t framesPerRead) : m_framesPerRead(framesPerRead)
    {
        // A step of 257 changes both bytes of a sample each time, so a lost, repeated or swapped
        // byte shows up. The values run from -20000 and stay within 16 bits up to index 205;
        // longer ramps wrap round.
        for (size_t i = 0; i < samples; ++i)
            ramp.push_back(int16_t(i * 257 - 20000));
    }
    bool start(int32_t rate, int32_t channelCount) override
    {
        startedRate = rate;
        channels = channelCount;
        return true;
    }
    void stop() override {}
    // The result and got say different things: false means the source has ended, while true with
    // got at 0 means nothing is due yet.
    bool read(uint8_t* destination, size_t capacity, size_t& got) override
    {
        got = 0;
        if (m_at >= ramp.size())
            return !endsWithRamp;
        // The source always gives 16-bit samples, even when the microphone captures 8 bits, so the
        // frame size depends on the channels alone.
        const size_t frameBytes = size_t(channels) * 2;
        const size_t frames = std::min(capacity / frameBytes, m_framesPerRead);
        // The last read may be short: 100 mono samples at 7 frames per read give fourteen reads of
        // 7 and one of 2, if the buffers have room for 7.
        const size_t samples = std::min(frames * size_t(channels), ramp.size() - m_at);
        std::memcpy(destination, ramp.data() + m_at, samples * 2);
        m_at += samples;
        got = samples * 2;
        ++reads;
        return true;
    }

    std::vector<int16_t> ramp;
    int32_t startedRate = 0;
    int32_t channels = 1;
    // Counts reads that gave samples; those that found nothing or the end are left out.
    int32_t reads = 0;
    // Else nothing more is ever due.
    bool endsWithRamp = true;

private:
    size_t m_framesPerRead;
    size_t m_at = 0;
};

class AudioQueueMicrophoneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counter is a global, so a wait from an earlier test would otherwise carry over.
        mictest::g_inputWaitMs = 0;
        host::AudioSession::install(&session);
    }
    // The session is a member of the fixture and dies with it, so the installed pointer must be
    // taken back first.
    void TearDown() override { host::AudioSession::install(nullptr); }

    // An input over the source, its reads filling the queue.
    std::unique_ptr<AudioQueueMicrophone> inputOver(size_t samples, size_t framesPerRead, RampSource** source)
    {
        // The raw pointer is taken before the move empties made. The input owns the source from
        // then on, so *source is good only as long as the input keeps it.
        auto made = std::make_unique<RampSource>(samples, framesPerRead);
        *source = made.get();
        return std::make_unique<AudioQueueMicrophone>(std::move(made), &mictest::countInputWait);
    }

    // Every packet the input gives until it ends.
    static std::vector<std::vector<uint8_t>> drain(AudioQueueMicrophone& input, size_t packetBytes)
    {
        std::vector<std::vector<uint8_t>> packets;
        std::vector<uint8_t> packet(packetBytes);
        bool got = false;
        // Stops at the first read that answers false. A read without a packet is passed over, and
        // the limit of 1000 turns keeps an input that never ends from hanging the test.
        for (int32_t turn = 0; turn < 1000 && input.read(packet.data(), got); ++turn) {
            if (got)
                packets.push_back(packet);
        }
        return packets;
    }

    host::AudioSession session;
};

TEST_F(AudioQueueMicrophoneTest, EachFormatCapturesWholeFramesOfItsSizeAndEightBitsAreTheHighBytes)
{
    const struct {
        int32_t channels;
        int32_t bytesPerSample;
        // Channels times bytes per sample, so mono 16-bit and stereo 8-bit both give 2; the
        // channel count passed to the source tells them apart.
        uint32_t frameBytes;
    } cases[] = {{2, 2, 4}, {1, 1, 1}, {1, 2, 2}, {2, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " x " << c.bytesPerSample);
        MicrophoneInputFormat format;
        format.sampleRateHz = 8000;
        format.channels = c.channels;
        format.bytesPerSample = c.bytesPerSample;
        format.samplesPerPacket = 16;
        RampSource* source = nullptr;
        // Samples and not frames: 16 frames in each of 4 packets, times the channels, which makes
        // 128 for stereo.
        auto input = inputOver(size_t(16 * 4 * c.channels), 64, &source);
        ASSERT_TRUE(input->open(format));
        ASSERT_NE(input->queue(), nullptr);
        EXPECT_EQ(input->queue()->format().bytesPerFrame, c.frameBytes);
        EXPECT_EQ(source->startedRate, 8000);
        EXPECT_EQ(source->channels, c.channels);

        const auto packets = drain(*input, size_t(format.bytesPerPacket()));
        ASSERT_EQ(packets.size(), 4u) << "the ramp's four packets, then the end";
        for (size_t p = 0; p < packets.size(); ++p) {
            for (size_t k = 0; k < size_t(16 * c.channels); ++k) {
                const int16_t sample = source->ramp[p * size_t(16 * c.channels) + k];
                if (c.bytesPerSample == 2) {
                    int16_t got;
                    std::memcpy(&got, packets[p].data() + 2 * k, 2);
                    ASSERT_EQ(got, sample) << p << ":" << k;
                } else {
                    // The first sample, -20000, is B1E0 in hex, so its 8-bit form is B1, or -79 as
                    // a signed byte. The value is signed and cut down, not rounded.
                    ASSERT_EQ(int8_t(packets[p][k]), int8_t(sample >> 8)) << p << ":" << k;
                }
            }
        }
    }
    MicrophoneInputFormat odd;
    odd.bytesPerSample = 3;
    RampSource* source = nullptr;
    // Only sizes of 1 and 2 bytes are captured above, and 3 makes open fail. The input is a
    // temporary that is gone after this statement, so source must not be used afterwards.
    EXPECT_FALSE(inputOver(64, 64, &source)->open(odd));
}

TEST_F(AudioQueueMicrophoneTest, ChunksTakeTheBytesOfSeveralBuffersAndABufferCanEndOneChunkAndBeginTheNext)
{
    // 10-frame packets from reads of 3 and of 7 frames: every chunk is made
    // of several buffers, and most buffers end one chunk and begin another.
    for (size_t perRead : {size_t(3), size_t(7)}) {
        SCOPED_TRACE(perRead);
        MicrophoneInputFormat format;
        format.samplesPerPacket = 10;
        RampSource* source = nullptr;
        auto input = inputOver(100, perRead, &source);
        ASSERT_TRUE(input->open(format));
        const auto packets = drain(*input, 20);
        ASSERT_EQ(packets.size(), 10u);
        // Packets and reads must not line up one to one: 100 samples take at least 34 reads of 3
        // frames or 15 reads of 7.
        EXPECT_GT(source->reads, 10);
        std::vector<int16_t> heard(100);
        // Ten packets of 10 samples cover the ramp exactly, so comparing the joined result finds
        // gaps, repeats and swaps alike.
        for (size_t p = 0; p < packets.size(); ++p)
            std::memcpy(heard.data() + 10 * p, packets[p].data(), 20);
        EXPECT_EQ(heard, source->ramp) << "every byte once, in order";
    }
}

TEST_F(AudioQueueMicrophoneTest, AReadWithNothingReadyWaitsTwentyMillisecondsAndReportsNothing)
{
    MicrophoneInputFormat format;
    format.samplesPerPacket = 10;
    RampSource* source = nullptr;
    // Less than a packet comes.
    auto input = inputOver(5, 5, &source);
    // Half a packet arrives and then nothing, without an end, which is the state in which a read
    // has to wait.
    source->endsWithRamp = false;
    ASSERT_TRUE(input->open(format));
    std::vector<uint8_t> packet(20);
    // Starts as true so that the read has to clear it.
    bool got = true;
    EXPECT_TRUE(input->read(packet.data(), got));
    EXPECT_FALSE(got);
    EXPECT_EQ(mictest::g_inputWaitMs, 20);
    // Now the source reports its end. The five samples left over are not handed out as a short
    // packet.
    source->endsWithRamp = true;
    EXPECT_FALSE(input->read(packet.data(), got)) << "the source ended short of a packet";
    EXPECT_EQ(mictest::g_inputWaitMs, 20) << "an ended source is not waited for";
    input->close();
    EXPECT_FALSE(input->read(packet.data(), got)) << "a closed input reads nothing";
}

TEST_F(AudioQueueMicrophoneTest, AnInterruptionEndingOnARunningQueueRestartsItAndAStoppedOneStaysStopped)
{
    MicrophoneInputFormat format;
    format.samplesPerPacket = 10;
    RampSource* source = nullptr;
    auto input = inputOver(100, 10, &source);
    ASSERT_TRUE(input->open(format));
    EXPECT_EQ(vyr::AudioSessionModule::activeInputs(), 1);
    std::vector<uint8_t> packet(20);
    bool got = false;
    ASSERT_TRUE(input->read(packet.data(), got));
    // Adds back the chunk just read. A buffer holds one 10-frame packet here, so eight buffers
    // take 80 of the ramp's 100 samples and the source still has some for the restart.
    const size_t first = input->readyChunks() + (got ? 1 : 0);
    EXPECT_EQ(first, 8u) << "the eight buffers filled";

    session.interrupt(true);
    // Taken once the interruption has begun, so any later read of the source would show.
    const int32_t readsBefore = source->reads;
    // Chunks captured before the interruption are still handed out during it; only after they are
    // used up does a read come back empty.
    while (input->readyChunks() > 0)
        ASSERT_TRUE(input->read(packet.data(), got));
    ASSERT_TRUE(input->read(packet.data(), got));
    EXPECT_FALSE(got) << "the system stopped the queue";
    EXPECT_EQ(source->reads, readsBefore);
    // This is the condition the restart depends on: a queue that reports running when the
    // interruption ends is started again, as the next steps show.
    EXPECT_TRUE(input->queue()->isRunning()) << "though it still reports running";

    session.interrupt(false);
    ASSERT_TRUE(input->read(packet.data(), got));
    EXPECT_TRUE(got) << "restarted at the interruption's end";
    EXPECT_GT(source->reads, readsBefore);

    session.interrupt(true);
    // Stopped on purpose during the second interruption, so the queue no longer reports running at
    // its end and must be left alone.
    input->queue()->stop();
    session.interrupt(false);
    EXPECT_FALSE(input->queue()->isRunning()) << "a stopped queue stays stopped";
    input->close();
    // The count is shared by the whole module, and close gives back the one that open took.
    EXPECT_EQ(vyr::AudioSessionModule::activeInputs(), 0);
}

} // namespace
