/*
 * Runs a CoreMicrophone against scripted packets and a virtual clock, then checks the messages its
 * consumer received and the values its setters settled on. The fixture's make() gives the device a
 * factory for ScriptedInput. Except in the last test, captureLoop() runs on the test's own thread
 * and returns once the script is used up, so results can be read straight after it. In each
 * message that carries data, byte 0 is the format byte and the coded sound follows. The clock, the
 * record of opens and the consumer are shared by all devices one test makes, so tests that capture
 * repeatedly clear what they compare.
 */
#include "player/media/microphone/CoreMicrophone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>

#include <speex/speex.h>

#include "MicrophoneDoubles.h"
#include "tests/ToneMeasure.h"
#include "player/media/microphone/MicrophoneFormat.h"
#include "player/media/sound/G711Codec.h"

namespace coreplayer {
namespace {

using mictest::RecordingConsumer;
using mictest::ScriptedInput;

using vyr::test::kPi;

// A sine of the given frequency and peak, continuous across packets of the
// same size.
ScriptedInput::Fill tone(double hz, double peak, int32_t rate)
{
    // The sample index counts from the start of the script: with 256-sample packets at 8000 Hz,
    // packet 2 begins at sample 512, or 0.064 s. The phase therefore has no jump at packet
    // borders, and calling the fill again with the same packet and count gives the same samples.
    return [=](int32_t packet, int16_t* samples, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            // Widened to 64 bits before the multiplication so a long script cannot overflow the
            // index.
            const double t = double(int64_t(packet) * count + i) / rate;
            samples[i] = int16_t(std::lround(peak * std::sin(2 * kPi * hz * t)));
        }
    };
}

ScriptedInput::Fill constant(int16_t value)
{
    // The packet number is ignored, so every packet has the same peak and its activity level can
    // be worked out by hand.
    return [=](int32_t, int16_t* samples, int32_t count) { std::fill(samples, samples + count, value); };
}

class CoreMicrophoneTest : public ::testing::Test {
protected:
    // Replaces any earlier device, but not the consumer's messages or the record. The default gain
    // setting of 50 is unity, so samples reach the coder unscaled.
    void make(int32_t packets, ScriptedInput::Fill fill, int32_t gainSetting = 50)
    {
        m_packets = packets;
        m_fill = std::move(fill);
        // The factory captures the fixture, not copies of its fields. It reads the script,
        // clockStep and onExhausted when the device calls it, so a test may still set those hooks
        // after make() as long as capture has not begun.
        device = std::make_unique<CoreMicrophone>(0, "Microphone", gainSetting, false, [this] {
            auto input = std::make_unique<ScriptedInput>(record, &clock, m_packets, m_fill);
            input->clockStep = clockStep;
            input->onExhausted = onExhausted;
            return input;
        });
        // Lets the consumer note the device's activity level at the moment each message arrives.
        consumer.device = device.get();
        device->addConsumer(&consumer);
    }

    mictest::VirtualClock clock;
    ScriptedInput::Record record;
    // Installs itself as the Nellymoser kit when built and puts the previous one back when
    // destroyed, so each test counts only its own calls and encoders.
    mictest::RecordingNellymoserKit kit;
    RecordingConsumer consumer;
    // Left empty, each packet moves the clock by its own duration.
    std::function<double(int32_t, double)> clockStep;
    std::function<void()> onExhausted;
    // Declared after the clock, record, kit and consumer, so it is destroyed before them while the
    // things it points to still exist.
    std::unique_ptr<CoreMicrophone> device;

private:
    int32_t m_packets = 0;
    ScriptedInput::Fill m_fill;
};

TEST_F(CoreMicrophoneTest, ANewDeviceSendsNellymoserAt8kHzIn256SamplePackets)
{
    make(3, tone(440, 8000, 8000));
    EXPECT_EQ(device->codec(), "nellymoser");
    EXPECT_EQ(device->pendingFormat(), 0x52) << "the first format waits for the first open";
    EXPECT_EQ(device->lastGoodFormat(), 0x66);
    EXPECT_EQ(device->gainFactor(), 1.0f);
    EXPECT_EQ(device->activityLevel(), -1);

    // The fourth read fails, which ends the loop after three packets.
    device->captureLoop();
    ASSERT_EQ(record.opens.size(), 1u);
    EXPECT_EQ(record.opens[0].samplesPerPacket, 256);
    EXPECT_EQ(record.opens[0].sampleRateHz, 8000);
    ASSERT_EQ(consumer.messages.size(), 3u);
    for (const mictest::Received& message : consumer.messages) {
        ASSERT_EQ(message.data.size(), 1u + 64u) << "one 64-byte block per 256 samples";
        EXPECT_EQ(message.data[0], 0x52);
    }
    EXPECT_EQ(kit.calls, 3);
    // One encoder serves all three packets; a new one for each packet would lose any state the
    // codec carries between blocks.
    EXPECT_EQ(kit.encoders, 1);
    // A successful open uses up the pending format and makes it the last good one, to fall back on
    // later.
    EXPECT_EQ(device->pendingFormat(), -1);
    EXPECT_EQ(device->lastGoodFormat(), 0x52);
    EXPECT_EQ(device->measuredLevel(), -1.0f) << "nothing captures once the loop has left";
    EXPECT_EQ(record.closes, 1);
}

// For Nellymoser the 5, 11, 22 and 44 kHz rates step the low digit by 4 (0x62, 0x66, 0x6A, 0x6E),
// while 8 and 16 kHz have high digits of their own. For Speex the requested rate still shows in
// the byte, yet the rate reads 16. The G.711 codecs ignore the request and read 8.
TEST_F(CoreMicrophoneTest, CodecAndRateGiveTheFormatByte)
{
    struct Case {
        const char* codec;
        int32_t kHz;
        int32_t format;
        int32_t rateKHz;
    };
    const Case cases[] = {
        {"nellymoser", 11, 0x66, 11}, {"nellymoser", 5, 0x62, 5},   {"nellymoser", 8, 0x52, 8},
        {"nellymoser", 16, 0x42, 16}, {"nellymoser", 22, 0x6A, 22}, {"nellymoser", 48, 0x6E, 44},
        {"speex", 22, 0xBA, 16},      {"speex", 8, 0xB2, 16},       {"speex", 44, 0xBE, 16},
        {"pcma", 44, 0x72, 8},        {"pcmu", 11, 0x82, 8},
    };
    make(0, constant(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.codec) + " " + std::to_string(c.kHz));
        // The codec goes first because the same rate request gives different results under
        // different codecs. One device serves all rows, so each row also starts from the state the
        // row before left.
        ASSERT_TRUE(device->setCodec(c.codec));
        device->setRate(c.kHz);
        EXPECT_EQ(device->pendingFormat(), c.format);
        EXPECT_EQ(device->rateKHz(), c.rateKHz);
    }
}

TEST_F(CoreMicrophoneTest, LeavingSpeexKeepsItsRateSoNellymoserRunsAt16kHz)
{
    make(0, constant(0));
    ASSERT_TRUE(device->setCodec("speex"));
    device->setRate(22);
    EXPECT_EQ(device->pendingFormat(), 0xBA);
    ASSERT_TRUE(device->setCodec("nellymoser"));
    // The 22 asked for under Speex is not brought back: Speex's own 16 carries over, and
    // Nellymoser has a separate format byte for that rate.
    EXPECT_EQ(device->rateKHz(), 16);
    EXPECT_EQ(device->pendingFormat(), 0x42);
}

TEST_F(CoreMicrophoneTest, CodecTextsAreTakenInAnyCaseAndUnknownOnesChangeNothing)
{
    make(0, constant(0));
    EXPECT_TRUE(device->setCodec("SPEEX"));
    EXPECT_EQ(device->codec(), "speex");
    // Kept so the refused codec can be shown to leave the pending format alone as well as the
    // name.
    const int32_t pending = device->pendingFormat();
    EXPECT_FALSE(device->setCodec("mp3"));
    EXPECT_EQ(device->codec(), "speex");
    EXPECT_EQ(device->pendingFormat(), pending);
    EXPECT_TRUE(device->setCodec("PcMa"));
    EXPECT_EQ(device->pendingFormat(), 0x72);
}

TEST_F(CoreMicrophoneTest, FramesPerPacketIsKeptToOneToEightAndOnlyForFramedCodecs)
{
    make(0, constant(0));
    device->setFramesPerPacket(5);
    // The request for 5 is dropped, not stored for later, and the count stays at its initial 2.
    EXPECT_EQ(device->framesPerPacket(), 2) << "nellymoser has no frames to count";
    ASSERT_TRUE(device->setCodec("speex"));
    device->setFramesPerPacket(0);
    EXPECT_EQ(device->framesPerPacket(), 1);
    device->setFramesPerPacket(20);
    EXPECT_EQ(device->framesPerPacket(), 8);
    // The frame count changes the packet's length but not its format byte.
    EXPECT_EQ(device->pendingFormat(), 0xB2);

    device->setEncodeQuality(14);
    EXPECT_EQ(device->encodeQuality(), 10);
    device->setNoiseSuppressionLevel(7);
    // Suppression levels are zero or negative, so a positive value becomes 0, which means no
    // suppression.
    EXPECT_EQ(device->noiseSuppressionLevel(), 0);
    ASSERT_TRUE(device->setCodec("nellymoser"));
    device->setEncodeQuality(3);
    EXPECT_EQ(device->encodeQuality(), 10) << "speex options stay while another codec runs";
}

// The points fit 10^((gain - 50) / 50): 50 gives 1, 100 gives 10 and 0.001 gives just about 0.1.
// Below 0.001 the factor drops straight to 0 instead of following the curve. NaN counts as 0.
TEST_F(CoreMicrophoneTest, GainMapsFiftyToUnityAndMutesBelowAThousandth)
{
    struct Case {
        double gain;
        double read;
        double factor;
    };
    const Case cases[] = {
        {0.0005, 0, 0}, {0.001, 0.001, 0.1}, {50, 50, 1}, {100, 100, 10}, {200, 100, 10}, {-3, 0, 0}, {NAN, 0, 0},
    };
    make(0, constant(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gain);
        device->setGain(c.gain);
        EXPECT_DOUBLE_EQ(device->gain(), c.read);
        // The tolerance scales with the expected factor, so the muted rows demand exactly 0.
        EXPECT_NEAR(device->gainFactor(), c.factor, c.factor * 1e-3);
    }
    // The stored setting below 1 starts the device muted.
    CoreMicrophone quiet(0, "Microphone", 0, false, nullptr);
    EXPECT_EQ(quiet.gainFactor(), 0.0f);
    // Neither device captures, so no input factory is needed. The stored setting has the same
    // upper limit of 100 as setGain().
    CoreMicrophone loud(0, "Microphone", 250, false, nullptr);
    EXPECT_DOUBLE_EQ(loud.gain(), 100);
}

TEST_F(CoreMicrophoneTest, SilenceLevelAndTimeoutAreClamped)
{
    struct Case {
        double level;
        int32_t timeout;
        double readLevel;
        int32_t readTimeout;
    };
    // A timeout of -1 selects 2000 ms, while other negative values become 0. A NaN level becomes 0
    // and does not spoil the timeout passed with it.
    const Case cases[] = {{150, -1, 100, 2000}, {0, -5, 0, 0}, {-4, 300, 0, 300}, {NAN, 10, 0, 10}};
    make(0, constant(0));
    for (const Case& c : cases) {
        device->setSilenceLevel(c.level, c.timeout);
        EXPECT_DOUBLE_EQ(device->silenceLevel(), c.readLevel);
        EXPECT_EQ(device->silenceTimeout(), c.readTimeout);
    }
}

TEST_F(CoreMicrophoneTest, AQuietDeviceSendsOneEmptyMessageAndThenFollowsTheClock)
{
    // 10 loud packets, 20 quiet, 3 loud; 32 ms each, but the clock stops for
    // the quiet ones but one, so counting samples would run ahead of it.
    make(33, [](int32_t packet, int16_t* samples, int32_t count) {
        // A peak of 0 makes the tone pure silence.
        const bool loud = packet < 10 || packet >= 30;
        tone(300, loud ? 8000 : 0, 8000)(packet, samples, count);
    });
    clockStep = [](int32_t packet, double duration) { return packet >= 15 && packet < 30 ? 0.0 : duration; };
    // Quiet is timed from packet 10. Packet 13 is 96 ms later and still sent in full; packet 14 is
    // 128 ms later, past the 100 ms limit, and becomes the empty message.
    device->setSilenceLevel(10, 100);
    device->captureLoop();

    int32_t empty = 0;
    size_t firstAfterSilence = 0;
    for (size_t i = 0; i < consumer.messages.size(); ++i) {
        if (consumer.messages[i].data.empty()) {
            ++empty;
            // Holds the index of the message after the empty one. The empty one is at index 14, so
            // this ends as 15, the message for packet 30.
            firstAfterSilence = i + 1;
        }
    }
    EXPECT_EQ(empty, 1);
    // Loud 10, then 4 quiet packets before 100 ms of quiet have passed, the
    // empty one, then the 3 loud.
    ASSERT_EQ(consumer.messages.size(), 10u + 4u + 1u + 3u);
    EXPECT_EQ(firstAfterSilence, 15u);
    EXPECT_EQ(consumer.activityChanges, 3);
    // Covers only the 14 full messages before the empty one, the stretch where the clock moves 32
    // ms for every packet.
    for (size_t i = 1; i < 14; ++i)
        EXPECT_EQ(consumer.messages[i].timestamp - consumer.messages[i - 1].timestamp, 32) << i;
    // Packet 30 is read at 1000 + 16 * 32 ms of clock: the 15 quiet packets
    // the clock stood still for are not counted.
    EXPECT_EQ(consumer.messages[firstAfterSilence].timestamp, 1000 + 16 * 32);
}

TEST_F(CoreMicrophoneTest, EchoSuppressionHalvesTheSamplesWhileSomethingPlaysAndKeepsTheActivity)
{
    // Makes a fresh device for each setting and captures two packets. An ASSERT inside leaves only
    // this lambda, so the caller checks the message count itself before indexing.
    auto levels = [this](bool echo, bool playing) {
        consumer.messages.clear();
        make(2, constant(8000));
        ASSERT_TRUE(device->setCodec("pcma"));
        device->setUseEchoSuppression(echo);
        device->setOutputBusyProbe([playing] { return playing; });
        device->captureLoop();
    };
    levels(false, true);
    ASSERT_EQ(consumer.messages.size(), 2u);
    // Byte 1 is the first sample's A-law code, which must be decoded before its level can be
    // compared.
    const int32_t plain = aLawToLinear(consumer.messages[1].data[1]);
    const int32_t plainActivity = consumer.messages[1].activityLevel;
    levels(true, false);
    EXPECT_EQ(aLawToLinear(consumer.messages[1].data[1]), plain) << "nothing plays: nothing to suppress";
    levels(true, true);
    ASSERT_EQ(consumer.messages.size(), 2u);
    // Halving 8000 gives 4000. A-law steps are 128 wide there and 256 wide near 8000, so half a
    // step, 64 or 128, is the largest rounding error.
    EXPECT_NEAR(aLawToLinear(consumer.messages[1].data[1]), 4000, 64);
    EXPECT_NEAR(plain, 8000, 128);
    // Activity is taken from the samples before they are halved. It stays at 8000 * 100 / 16384 =
    // 48; measured afterwards it would read 24, and playback could push a speaker below the
    // silence level.
    EXPECT_EQ(consumer.messages[1].activityLevel, plainActivity);
    EXPECT_EQ(plainActivity, 8000 * 100 / 16384);
}

TEST_F(CoreMicrophoneTest, ThePacketsSampleCountFollowsTheCodec)
{
    struct Case {
        int32_t format;
        int32_t dataLength;
        int32_t frames;
        int32_t rateKHz;
        int32_t samples;
    };
    // With no data length the count is the codec's packet size: G.711 has 80 samples a frame, so 3
    // frames give 240, and Speex has 320 at 16 kHz or 160 at 8 kHz. With a length it follows the
    // bytes: 200 bytes of Nellymoser hold 3 whole 64-byte blocks, so 3 * 256 = 768. The last row
    // would overflow 32 bits and is held to the largest multiple of 256.
    const Case cases[] = {
        {0x02, 0, 1, 5, 128},    {0x0E, 0, 1, 44, 1024},  {0x0F, 400, 1, 44, 100},  {0x32, 10, 1, 5, 5},
        {0x12, 0, 1, 5, 256},    {0x1E, 0, 1, 44, 2048},  {0x42, 0, 1, 16, 768},    {0x52, 0, 1, 8, 256},
        {0x62, 0, 1, 5, 256},    {0x66, 0, 1, 11, 512},   {0x6A, 0, 1, 22, 1024},   {0x6E, 0, 1, 44, 2048},
        {0x66, 200, 1, 11, 768}, {0x72, 0, 3, 8, 240},    {0x82, 0, 8, 8, 640},     {0xB2, 0, 2, 16, 640},
        {0xB2, 0, 2, 8, 320},    {0x92, 0, 1, 8, 1024},   {0x66, INT32_MAX, 1, 11, INT32_MAX & ~255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        SoundData record;
        setSoundDataFormat(record, c.format, c.dataLength, true, c.frames, c.rateKHz);
        EXPECT_EQ(record.format, c.format);
        EXPECT_EQ(record.sampleCount, c.samples);
        EXPECT_EQ(record.complete, 1);
    }
    SoundData mp3;
    // A value the function would not produce by itself, so finding it again shows the field was
    // left alone.
    mp3.sampleCount = 77;
    setSoundDataFormat(mp3, 0x2E, 0, false, 1, 44);
    EXPECT_EQ(mp3.sampleCount, 77) << "MP3 packets carry their own count";
}

TEST_F(CoreMicrophoneTest, AnInputRefusingTheFormatIsOpenedOnceMoreWithTheLastGoodOne)
{
    make(2, tone(440, 8000, 11025));
    ASSERT_TRUE(device->setCodec("speex"));
    // The scripted input refuses by packet size. 640 is two wide-band Speex frames of 320 samples.
    record.refusedSamplesPerPacket = {640};
    device->captureLoop();
    ASSERT_EQ(record.opens.size(), 2u);
    EXPECT_EQ(record.opens[0].samplesPerPacket, 640);
    EXPECT_EQ(record.opens[1].samplesPerPacket, 512) << "Nellymoser at 11 kHz, the device's first good format";
    ASSERT_EQ(consumer.messages.size(), 2u);
    // The messages carry the format that was really opened, not the one requested, so a receiver
    // can decode them.
    EXPECT_EQ(consumer.messages[0].data[0], 0x66);
    EXPECT_EQ(device->pendingFormat(), -1);

    // Refused twice, the capture ends quietly.
    consumer.messages.clear();
    // The record outlives each capture, so the earlier opens must go before counting again.
    record.opens.clear();
    record.refusedSamplesPerPacket = {640, 512};
    device->setFramesPerPacket(2);
    device->captureLoop();
    // The requested format and one fallback are tried, with no third attempt.
    EXPECT_EQ(record.opens.size(), 2u);
    EXPECT_TRUE(consumer.messages.empty());
}

TEST_F(CoreMicrophoneTest, G711PacketsHoldTheTelephoneCodeOfEverySample)
{
    for (const char* codec : {"pcma", "pcmu"}) {
        SCOPED_TRACE(codec);
        consumer.messages.clear();
        make(1, tone(1000, 12000, 8000));
        ASSERT_TRUE(device->setCodec(codec));
        device->setFramesPerPacket(3);
        device->captureLoop();
        ASSERT_EQ(consumer.messages.size(), 1u);
        const std::vector<uint8_t>& data = consumer.messages[0].data;
        // Three frames of 80 samples, one byte each, after the format byte.
        ASSERT_EQ(data.size(), 1u + 240u);
        EXPECT_EQ(data[0], std::string(codec) == "pcma" ? 0x72 : 0x82);
        std::vector<int16_t> source(240);
        // Same packet number and count as the device's only packet, so these are exactly the
        // samples it read.
        tone(1000, 12000, 8000)(0, source.data(), 240);
        for (size_t i = 0; i < source.size(); ++i) {
            const uint8_t code = std::string(codec) == "pcma" ? linearToALaw(source[i]) : linearToMuLaw(source[i]);
            ASSERT_EQ(data[1 + i], code) << i;
        }
    }
}

// The frames libspeex's own decoder gives for the packets of a message
// list, wide-band.
std::vector<int16_t> decodeSpeex(const std::vector<mictest::Received>& messages, int32_t framesPerPacket)
{
    // One decoder runs through all packets because Speex predicts from earlier frames. Messages
    // must therefore be passed in the order they were sent.
    void* state = speex_decoder_init(speex_lib_get_mode(SPEEX_MODEID_WB));
    SpeexBits bits;
    speex_bits_init(&bits);
    std::vector<int16_t> out;
    for (const mictest::Received& message : messages) {
        // Empty silence messages and those with only a format byte hold no frames.
        if (message.data.size() < 2)
            continue;
        // Skips the format byte, which is not part of the Speex bit stream.
        speex_bits_read_from(&bits, reinterpret_cast<const char*>(message.data.data() + 1), int(message.data.size() - 1));
        for (int32_t f = 0; f < framesPerPacket; ++f) {
            int16_t frame[320];
            // Nonzero means the stream ended or is corrupt. The rest of this packet is left out,
            // so the caller sees it as a short sample count.
            if (speex_decode_int(state, &bits, frame) != 0)
                break;
            out.insert(out.end(), frame, frame + 320);
        }
    }
    speex_bits_destroy(&bits);
    speex_decoder_destroy(state);
    return out;
}

TEST_F(CoreMicrophoneTest, SpeexPacketsDecodeToTheToneTheyWereMadeOf)
{
    make(40, tone(600, 6000, 16000));
    ASSERT_TRUE(device->setCodec("speex"));
    // Keeps the preprocessor out of the way, as it could weaken a steady tone like noise.
    device->setNoiseSuppressionLevel(0);
    // With voice detection on, a steady tone reads as background noise and
    // is sent as comfort noise.
    device->setEnableVAD(0);
    device->captureLoop();
    ASSERT_EQ(consumer.messages.size(), 40u);
    EXPECT_EQ(consumer.messages[0].data[0], 0xB2);
    const std::vector<int16_t> decoded = decodeSpeex(consumer.messages, 2);
    ASSERT_EQ(decoded.size(), 40u * 640u);
    // Past the codec's start, the strongest frequency near the tone's is
    // the tone's, and its level is kept.
    const int16_t* tail = decoded.data() + 8000;
    // One second at 16 kHz. Starting at 8000, it ends at 24000, inside the 25600 decoded samples.
    const size_t count = 16000;
    EXPECT_NEAR(vyr::test::dominantFrequency(tail, count, 16000, 560, 640, 1), 600, 6);
    EXPECT_NEAR(vyr::test::levelAgainstSine(tail, count, 6000), 0, 1.0);
}

// What a bare libspeex encoder with the device's settings makes of frames.
std::vector<uint8_t> encodeBare(const std::vector<const int16_t*>& frames, int32_t rate)
{
    // Narrow-band or wide-band is chosen by rate, but the loop below reads 320 samples from each
    // pointer, the wide-band frame size.
    void* state = speex_encoder_init(speex_lib_get_mode(rate == 8000 ? SPEEX_MODEID_NB : SPEEX_MODEID_WB));
    int quality = 6;
    int vad = 1;
    speex_encoder_ctl(state, SPEEX_SET_QUALITY, &quality);
    speex_encoder_ctl(state, SPEEX_SET_VAD, &vad);
    SpeexBits bits;
    speex_bits_init(&bits);
    for (const int16_t* frame : frames) {
        // The encoder may overwrite its input, so it gets a copy. The caller may pass the same
        // buffer for two frames.
        std::vector<int16_t> copy(frame, frame + 320);
        speex_encode_int(state, copy.data(), &bits);
    }
    char packed[2048];
    // All frames are packed by a single write, so padding comes only at the end. Writing after
    // each frame would pad between them and no longer match a device packet byte for byte.
    const int length = speex_bits_write(&bits, packed, sizeof packed);
    speex_bits_destroy(&bits);
    speex_encoder_destroy(state);
    return std::vector<uint8_t>(packed, packed + length);
}

TEST_F(CoreMicrophoneTest, QuietSpeexFramesAreCodedAsTheNoiseFill)
{
    make(1, constant(0));
    ASSERT_TRUE(device->setCodec("speex"));
    // The level is 0 and the timeout the 2000 ms default, so this one 40 ms packet cannot turn
    // into an empty message.
    device->setSilenceLevel(0, -1);
    device->captureLoop();
    ASSERT_EQ(consumer.messages.size(), 1u);
    for (int32_t i = 0; i < CoreMicrophone::kNoiseFillSamples; ++i)
        ASSERT_LE(std::abs(device->noiseFill()[i]), 2);
    // Both frames are coded from the start of the same fill buffer, so it is passed twice.
    const std::vector<uint8_t> bare = encodeBare({device->noiseFill(), device->noiseFill()}, 16000);
    const std::vector<uint8_t>& data = consumer.messages[0].data;
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + 1, data.end()), bare);
}

TEST_F(CoreMicrophoneTest, TheSpeexPreprocessorRunsOnlyWithNoiseSuppression)
{
    const ScriptedInput::Fill noisy = [](int32_t packet, int16_t* samples, int32_t count) {
        // The seed depends only on the packet number, so the device and the reference below get
        // identical noise. The values stay within -4024 to 4023, well inside 16 bits.
        uint32_t seed = 12345u + uint32_t(packet);
        for (int32_t i = 0; i < count; ++i) {
            seed = seed * 1103515245u + 12345u;
            samples[i] = int16_t(int32_t((seed >> 16) & 0x7ff) - 1024 + (i % 40 < 20 ? 3000 : -3000));
        }
    };
    std::vector<int16_t> source(640);
    noisy(0, source.data(), 640);
    // The device's 640-sample packet is coded as two frames of 320.
    const std::vector<uint8_t> bare = encodeBare({source.data(), source.data() + 320}, 16000);

    for (int32_t level : {0, -30}) {
        SCOPED_TRACE(level);
        consumer.messages.clear();
        make(1, noisy);
        ASSERT_TRUE(device->setCodec("speex"));
        device->setNoiseSuppressionLevel(level);
        device->setSilenceLevel(0, -1);
        device->captureLoop();
        ASSERT_EQ(consumer.messages.size(), 1u);
        const std::vector<uint8_t> coded(consumer.messages[0].data.begin() + 1, consumer.messages[0].data.end());
        // Without suppression the bytes must match a plain encoder exactly. At -30 it is enough
        // that they differ, since the preprocessor's exact output is not pinned down.
        if (level == 0)
            EXPECT_EQ(coded, bare);
        else
            EXPECT_NE(coded, bare);
    }
}

TEST_F(CoreMicrophoneTest, RawSamplesAreKeptForScriptsAndSilentPacketsOnlyCount)
{
    make(7, [](int32_t packet, int16_t* samples, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            samples[i] = int16_t(packet < 3 || packet == 6 ? 5000 + i : 0);
    });
    // With a timeout of 0, the first quiet packet already gives the empty message.
    device->setSilenceLevel(10, 0);
    device->setSampleDataWanted(true);
    // What a player tick would take at each message.
    struct Take {
        size_t samples;
        int32_t counter;
        int16_t first;
    };
    std::vector<Take> takes;
    // Runs inside the capture loop right after each delivery, so every take drains what has
    // gathered since the one before.
    consumer.onMessage = [&] {
        std::vector<int16_t> samples;
        const int32_t counter = device->takeSampleData(samples);
        takes.push_back({samples.size(), counter, samples.empty() ? int16_t(0) : samples[0]});
    };
    device->captureLoop();
    // The silent packets 3 to 5 leave no samples but move the counter by 3 * 256. It reads 768 at
    // the empty message and 768 + 768 + 256 = 1792 at packet 6, so a script can tell how much
    // sound it missed.
    const std::vector<Take> expected = {
        {256, 256, 5000}, {256, 512, 5000}, {256, 768, 5000}, {0, 768, 0}, {256, 1792, 5000},
    };
    ASSERT_EQ(takes.size(), expected.size());
    for (size_t i = 0; i < takes.size(); ++i) {
        EXPECT_EQ(takes[i].samples, expected[i].samples) << i;
        EXPECT_EQ(takes[i].counter, expected[i].counter) << i;
        // A first sample of 5000 shows the buffer starts at a packet's beginning, with nothing
        // left over from earlier takes.
        EXPECT_EQ(takes[i].first, expected[i].first) << i;
    }
    device->setSampleDataWanted(false);
    std::vector<int16_t> none;
    EXPECT_EQ(device->takeSampleData(none), 0);
}

TEST_F(CoreMicrophoneTest, TheCaptureThreadRunsTheLoopUntilTheInputEnds)
{
    std::promise<void> exhausted;
    // Called from the capture thread. A promise can be set only once, and the scripted input drops
    // the callback after its first call.
    onExhausted = [&] { exhausted.set_value(); };
    make(5, tone(440, 8000, 8000));
    ASSERT_TRUE(device->startCapture());
    // The wait is limited so a stuck thread fails the test instead of hanging it.
    ASSERT_EQ(exhausted.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(device->stopCapture());
    EXPECT_FALSE(device->capturing());
    // The consumer's list has no lock, so it is read only after stopCapture() has returned.
    EXPECT_EQ(consumer.messages.size(), 5u);
    EXPECT_EQ(device->activityLevel(), -1);
}

} // namespace
} // namespace coreplayer
