/*
 * Decodes the AAC streams of FLV fixtures through StreamAudioDecoder and checks the format, timing
 * and content of the PCM that comes out. readAudioTags splits a fixture into tags, messageOf wraps
 * a tag as a stream message, and decodeStream feeds the messages in order, collecting samples and
 * counting pieces stamped with the wrong time. Content is judged by the sign changes of a known
 * tone, so no reference PCM is needed. The first tag has to be the sequence header: raw packets
 * fed before it are consumed but give no sound.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ios/audio/PlatformAudioDecoders.h"
#include "player/media/StreamSample.h"
#include "player/media/sound/StreamAudioDecoder.h"
#include "player/media/sound/StreamAudioFormat.h"
#include "tests/StreamBytes.h"

namespace vyr {
namespace {

using namespace coreplayer;

struct AudioTag {
    int32_t timestamp;
    std::vector<uint8_t> body;
};

// The count is at most 4; beyond that the first bytes are shifted out of the 32 bits.
uint32_t bigEndian(const uint8_t* bytes, int32_t count)
{
    uint32_t value = 0;
    for (int32_t i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// The audio tags of an FLV file: a 9-byte header, then tags of an 11-byte
// header and a body, each followed by its 4-byte size.
std::vector<AudioTag> readAudioTags(const std::string& name)
{
    std::ifstream file(std::string(VYR_AUDIO_FIXTURES) + "/" + name, std::ios::binary);
    const std::vector<uint8_t> bytes = vyr::test::streamBytes<std::vector<uint8_t>>(file);
    std::vector<AudioTag> tags;
    // The 13 skipped bytes are the file header and the 4-byte size field in front of the first
    // tag. The condition keeps a whole tag header readable; a body cut short by the end of the
    // file ends the walk below.
    for (size_t at = 13; at + 11 <= bytes.size();) {
        const uint32_t size = bigEndian(&bytes[at + 1], 3);
        // The low 24 bits come first and the top 8 follow in a byte of their own: 00 00 17, then
        // 01, is 0x01000017.
        const auto timestamp = static_cast<int32_t>(bigEndian(&bytes[at + 4], 3) | uint32_t(bytes[at + 7]) << 24);
        if (at + 11 + size > bytes.size())
            break;
        if (bytes[at] == kMediaAudio)
            tags.push_back(AudioTag{timestamp, std::vector<uint8_t>(&bytes[at + 11], &bytes[at + 11 + size])});
        // A tag at 13 with a 10-byte body puts the next one at 13 + 11 + 10 + 4 = 38.
        at += 11 + size + 4;
    }
    return tags;
}

StreamSample* messageOf(const AudioTag& tag)
{
    StreamSample::Fields fields;
    fields.kind = kMediaAudio;
    fields.timestamp = tag.timestamp;
    // The second of these two bytes is 0 for a sequence header and 1 for a raw AAC packet.
    fields.headerLength = 2;
    return StreamSample::create(fields, tag.body.data(), static_cast<int32_t>(tag.body.size()));
}

// Lets a unique_ptr end its decoder through release() instead of delete.
struct ReleaseDecoder {
    void operator()(StreamDecoder* decoder) const { decoder->release(); }
};

struct Decoded {
    std::vector<int16_t> samples;
    int32_t misplacedTimestamps = 0;
};

// Feeds every tag and reads each message out in pieces of 4,096 bytes.
Decoded decodeStream(StreamDecoder& decoder, const std::vector<AudioTag>& tags)
{
    Decoded decoded;
    std::vector<int16_t> piece(2048);
    for (const AudioTag& tag : tags) {
        EXPECT_EQ(decoder.feed(messageOf(tag)), 1);
        // Frames read from this message so far; each tag brings its own timestamp, so the count
        // restarts.
        int32_t offset = 0;
        for (;;) {
            SampleDestination destination;
            destination.buffer = piece.data();
            destination.capacity = 4096;
            if (decoder.readSamples(&destination) == 0)
                break;
            // A stereo 16-bit frame is 4 bytes, so a full piece holds 1,024 frames and the piece
            // after it is due 1024 * 1000 / 44100 = 23 ms after the tag's time.
            if (destination.timestamp != tag.timestamp + offset * 1000 / 44100)
                ++decoded.misplacedTimestamps;
            offset += destination.length / 4;
            decoded.samples.insert(decoded.samples.end(), piece.begin(), piece.begin() + destination.length / 2);
        }
    }
    return decoded;
}

// The samples are interleaved stereo, hence the steps of two; from has to be even or the channels
// swap. Zero counts as positive.
int32_t signChanges(const std::vector<int16_t>& samples, size_t from, size_t to, size_t channel)
{
    int32_t changes = 0;
    for (size_t i = from + 2; i < to; i += 2)
        changes += (samples[i - 2 + channel] < 0) != (samples[i + channel] < 0);
    return changes;
}

TEST(AacStreamAudioTest, AacComesOutAt44100HzStereo16BitWhateverTheStreamSays)
{
    struct Case {
        const char* file;
        int32_t frequency;
        int32_t sourceRate;
    };
    const Case cases[] = {{"aac-stereo-44100.flv", 1000, 44100}, {"aac-mono-22050.flv", 500, 22050}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<AudioTag> tags = readAudioTags(c.file);
        ASSERT_GT(tags.size(), 4u);
        ASSERT_EQ(tags[0].body[1], 0) << "a sequence header first";
        PlatformAudioDecoders platform;
        std::unique_ptr<StreamAudioDecoder, ReleaseDecoder> decoder(new StreamAudioDecoder(&platform));
        AudioFormatRecord input;
        input.codec = kStreamSoundAac;
        AudioFormatRecord output;
        // These three values differ from the expected ones, so the checks fail if open leaves the
        // record untouched.
        output.sampleRate = 11025;
        output.channels = 1;
        output.bytesPerSample = 1;
        ASSERT_EQ(decoder->open(input, &output), 1);
        EXPECT_EQ(output.sampleRate, 44100);
        EXPECT_EQ(output.channels, 2);
        EXPECT_EQ(output.bytesPerSample, 2);

        const Decoded decoded = decodeStream(*decoder, tags);
        EXPECT_EQ(decoded.misplacedTimestamps, 0);
        const size_t frames = decoded.samples.size() / 2;
        // The sequence header holds no sound and an AAC packet holds 1,024 frames at the source
        // rate, so one packet at 22,050 Hz becomes 2,048 frames here.
        const size_t encodedFrames = (tags.size() - 1) * 1024 * 44100 / size_t(c.sourceRate);
        EXPECT_LE(frames, encodedFrames);
        // More than 4 tags mean at least 4,096 encoded frames, so this unsigned subtraction cannot
        // wrap.
        EXPECT_GE(frames, encodedFrames - 2048);
        // A tenth of a second from the middle: the tone's sign changes
        // twice a period on both channels.
        const size_t from = frames / 2 * 2;
        const size_t to = from + 4410 * 2;
        for (size_t channel : {0u, 1u}) {
            const int32_t changes = signChanges(decoded.samples, from, to, channel);
            // In a tenth of a second 1,000 Hz has 100 periods and so 200 sign changes, which is
            // 1000 / 5; 500 Hz has 100.
            EXPECT_NEAR(changes, c.frequency / 5, 2) << "channel " << channel;
        }
    }
}

TEST(AacStreamAudioTest, RawPacketsBeforeTheSequenceHeaderAreDropped)
{
    const std::vector<AudioTag> tags = readAudioTags("aac-stereo-44100.flv");
    ASSERT_GT(tags.size(), 3u);
    PlatformAudioDecoders platform;
    std::unique_ptr<StreamAudioDecoder, ReleaseDecoder> decoder(new StreamAudioDecoder(&platform));
    AudioFormatRecord input;
    input.codec = kStreamSoundAac;
    AudioFormatRecord output;
    ASSERT_EQ(decoder->open(input, &output), 1);
    std::vector<int16_t> piece(2048);
    SampleDestination destination;
    destination.buffer = piece.data();
    destination.capacity = 4096;
    // Starting at 1 leaves out the sequence header in tag 0.
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(decoder->feed(messageOf(tags[i])), 1) << "consumed";
        EXPECT_EQ(decoder->readSamples(&destination), 0) << "and dropped";
    }
    // The same decoder now gets the stream from its header on, which shows that the dropped
    // packets did not spoil it.
    const Decoded decoded = decodeStream(*decoder, tags);
    // Two of the tags.size() - 1 packets may be missing from the output; the 2 is for the samples
    // of a frame.
    EXPECT_GT(decoded.samples.size(), 2u * 1024 * (tags.size() - 3));
}

} // namespace
} // namespace vyr
