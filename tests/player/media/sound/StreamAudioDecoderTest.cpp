/*
 * Checks StreamAudioDecoder from opening to the last piece read, together with the helpers that
 * work out format words and packet sizes. Messages built by audioMessage go in through feed, and
 * readPiece draws the sound out as an answer, a byte length and a timestamp. While one message is
 * still being read, feed refuses another; reading on until the answer is 0, or flushing, makes
 * room. RampDecoders supplies block codecs whose output length is predictable, whereas G.711 and
 * ADPCM output is compared with a reference decoder and with stored fixtures.
 */
#include "player/media/sound/StreamAudioDecoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "player/media/StreamSample.h"
#include "player/media/sound/G711Codec.h"
#include "player/media/sound/G711SoundDecoder.h"
#include "player/media/sound/Resample16.h"
#include "player/media/sound/SoundDecoderFactory.h"
#include "player/media/sound/StreamAudioFormat.h"
#include "tests/StreamBytes.h"

namespace coreplayer {
namespace {

TEST(StreamAudioFormatTest, FormatWordsFromAndToLayouts)
{
    struct Case {
        int32_t rate, bytesPerSample, channels, word;
    };
    // The word holds a rate step in bits 2 and 3, then 2 for 16-bit samples and 1 for stereo:
    // 22050 Hz, 16-bit mono is 2 * 4 + 2 = 10. Both 5512 and 5513 count as step 0. Rates of 8000
    // and 48000 have no step of their own and get step 3, the one 44100 has.
    const Case made[] = {
        {44100, 2, 2, 15}, {5513, 1, 1, 0}, {5512, 2, 1, 2}, {11025, 1, 2, 5}, {22050, 2, 1, 10}, {8000, 1, 1, 12},
        {48000, 2, 2, 15},
    };
    for (const Case& c : made)
        EXPECT_EQ(makeSoundFormatWord(c.rate, c.bytesPerSample, c.channels), c.word) << c.rate;

    struct Parsed {
        int32_t word, rate, channels, bytesPerSample;
    };
    // Read the other way, 9 is 2 * 4 + 1: step 2 for 22050 Hz, no 16-bit flag, and stereo. Step 0
    // comes back as 5512.
    const Parsed parsed[] = {{6, 11025, 1, 2}, {15, 44100, 2, 2}, {0, 5512, 1, 1}, {9, 22050, 2, 1}};
    for (const Parsed& c : parsed) {
        const PcmLayout layout = parseSoundFormatWord(c.word);
        EXPECT_EQ(layout.rate, c.rate) << c.word;
        EXPECT_EQ(layout.channels, c.channels) << c.word;
        EXPECT_EQ(layout.bytesPerSample, c.bytesPerSample) << c.word;
    }
}

// Puts the code in a one-byte header in front of the data. The code may be a bare codec or a codec
// combined with a format word. The caller has to release the message unless feed answers 1, which
// hands it to the decoder.
StreamSample* audioMessage(int32_t code, int32_t timestamp, const std::vector<uint8_t>& data,
                           int32_t kind = kMediaAudio)
{
    std::vector<uint8_t> payload{static_cast<uint8_t>(code)};
    payload.insert(payload.end(), data.begin(), data.end());
    StreamSample::Fields fields;
    fields.kind = kind;
    fields.timestamp = timestamp;
    fields.headerLength = 1;
    return StreamSample::create(fields, payload.data(), static_cast<int32_t>(payload.size()));
}

// Sets just the three fields the tests vary and leaves the rest of the record at its defaults.
AudioFormatRecord outputOf(int32_t rate, int32_t channels, int32_t bytesPerSample)
{
    AudioFormatRecord output;
    output.sampleRate = rate;
    output.channels = static_cast<uint8_t>(channels);
    output.bytesPerSample = static_cast<uint8_t>(bytesPerSample);
    return output;
}

TEST(StreamAudioFormatTest, SamplesPerPacketByCode)
{
    struct Case {
        int32_t code, dataBytes;
        AudioFormatRecord output;
        int32_t samples;
    };
    // PCM divides bytes by frame size: 400 / (2 * 2) = 100, and zero channels give 0 instead of a
    // division by zero. For mono ADPCM, 80 bits less 2 and 22 leave 28 codes, and the header's own
    // sample makes 29; stereo has two headers and two codes a frame, so 34 bits give 8 + 1 = 9.
    // Nellymoser gives 4 samples a byte. G.711 and Speex give a fixed count whatever the length,
    // and MP3 and AAC answer -1.
    const Case cases[] = {
        {kStreamSoundPcm, 400, outputOf(44100, 2, 2), 100},
        {kStreamSoundPcmLittleEndian, 400, outputOf(44100, 1, 1), 400},
        {kStreamSoundPcm, 400, outputOf(44100, 0, 2), 0},
        // Counted from the bits: a 2-bit code width, one block header of
        // 22 bits, then 2-bit codes (the zero bytes say width 2).
        {kStreamSoundAdpcm, 10, outputOf(44100, 1, 2), 29},
        {kStreamSoundAdpcm, 10, outputOf(11025, 2, 2), 9},
        {kStreamSoundAdpcm, 0, outputOf(11025, 1, 2), 0},
        {kStreamSoundNellymoser8k, 64, outputOf(11025, 1, 2), 256},
        {kStreamSoundNellymoser16k, 128, outputOf(22050, 1, 2), 512},
        {kStreamSoundNellymoser, 64, outputOf(44100, 1, 2), 256},
        {kStreamSoundALaw, 7, outputOf(11025, 1, 2), 640},
        {kStreamSoundMuLaw, 900, outputOf(11025, 1, 2), 640},
        {kStreamSoundSpeex, 42, outputOf(22050, 1, 2), 2560},
        {kStreamSoundMp3, 417, outputOf(44100, 2, 2), -1},
        {kStreamSoundAac, 300, outputOf(44100, 2, 2), -1},
    };
    for (const Case& c : cases) {
        StreamSample* message = audioMessage(c.code, 0, std::vector<uint8_t>(size_t(c.dataBytes)));
        EXPECT_EQ(samplesPerPacket(c.code, *message, c.output), c.samples) << "code " << c.code;
        message->release();
    }
}

// A block codec of the platform: a packet of L bytes gives L x 4 samples of
// a ramp, as Nellymoser does; it can be made to take configuration.
class RampSoundDecoder final : public SoundDecoder {
public:
    int32_t decode(void* destination, int32_t frames, int32_t flags) override
    {
        // Hands out no more than the packet has left, so a short or zero answer marks its end.
        // lastAsked records the request and not the number produced, which lets a test see how
        // many samples StreamAudioDecoder expected of a packet.
        const int32_t produced = std::min(frames, m_left);
        auto* out = static_cast<int16_t*>(destination);
        for (int32_t i = 0; out && i < produced; ++i)
            out[i] = static_cast<int16_t>(m_next++ * 8);
        m_left -= produced;
        lastAsked = frames;
        return produced;
    }
    bool takesFormat(const StreamSample* configuration, const StreamFormatRecord* format) override
    {
        // Neither argument is looked at; the test decides the answer beforehand.
        return takesConfiguration;
    }

    int32_t lastAsked = 0;
    bool takesConfiguration = false;

protected:
    void initFromRecord(SoundData* record, bool reset) override
    {
        // Each record starts the ramp again from 0, and a packet of 64 bytes allows 256 samples.
        m_left = record->dataLength * 4;
        m_next = 0;
    }

private:
    int32_t m_left = 0;
    int32_t m_next = 0;
};

class RampDecoders final : public PlatformSoundDecoders {
public:
    // Answers null for a codec outside this list, which is how the tests get a platform that
    // cannot decode AAC.
    std::unique_ptr<SoundDecoder> createSoundDecoder(int32_t codec) override
    {
        if (codec != kStreamSoundNellymoser8k && codec != kStreamSoundNellymoser && codec != kStreamSoundSpeex &&
            codec != kStreamSoundNellymoser16k)
            return nullptr;
        auto decoder = std::make_unique<RampSoundDecoder>();
        made = decoder.get();
        return decoder;
    }
    // Points at the decoder made last without owning it, so it may be used only while the
    // StreamAudioDecoder that received it is alive.
    RampSoundDecoder* made = nullptr;
};

// The decoder is given up through release and not deleted directly, so the smart pointer needs its
// own deleter.
struct DecoderRelease {
    void operator()(StreamDecoder* decoder) const { decoder->release(); }
};
using StreamAudioDecoderPtr = std::unique_ptr<StreamAudioDecoder, DecoderRelease>;

struct OpenedDecoder {
    StreamAudioDecoderPtr decoder;
    AudioFormatRecord output;
    int32_t opened;
};

// The output record is passed by value and changed by open, so the returned copy shows the format
// the decoder settled on, next to open's answer. Without a platform the codec has to be one the
// decoder handles itself.
OpenedDecoder openFor(int32_t code, AudioFormatRecord output, PlatformSoundDecoders* platform = nullptr)
{
    StreamAudioDecoderPtr decoder(new StreamAudioDecoder(platform));
    AudioFormatRecord input;
    input.codec = code;
    const int32_t opened = decoder->open(input, &output);
    return OpenedDecoder{std::move(decoder), output, opened};
}

struct Piece {
    int32_t answer, length, timestamp;
    bool operator==(const Piece&) const = default;
};

// Lets a failed comparison print the three numbers of a piece. It has to stay in Piece's namespace
// for GoogleTest to find it.
std::ostream& operator<<(std::ostream& out, const Piece& piece)
{
    return out << "{" << piece.answer << ", " << piece.length << ", " << piece.timestamp << "}";
}

Piece readPiece(StreamDecoder& decoder, std::vector<uint8_t>& buffer, int32_t capacity)
{
    // The filler and the two -1 values reveal what a read left alone: an expected timestamp of -1
    // means readSamples never set it.
    buffer.assign(size_t(capacity), 0xee);
    SampleDestination destination;
    destination.buffer = buffer.data();
    destination.capacity = capacity;
    destination.length = -1;
    destination.timestamp = -1;
    const int32_t answer = decoder.readSamples(&destination);
    return Piece{answer, destination.length, destination.timestamp};
}

TEST(StreamAudioDecoderTest, OpenFixesEachCodecsOutputFormat)
{
    RampDecoders platform;
    struct Case {
        int32_t code;
        AudioFormatRecord asked;
        int32_t opened, rate, channels, bytesPerSample, speech;
    };
    // PCM and ADPCM keep the rate and channels asked for but raise 8-bit output to 16-bit. Plain
    // Nellymoser keeps the rate too, while its 8k and 16k forms are fixed at 11025 and 22050.
    // A-law and mu-law come out at 11025 and Speex at 22050, all three marked as speech.
    // RampDecoders has no AAC decoder, so that open answers 0, yet the output record is still
    // filled in.
    const Case cases[] = {
        {kStreamSoundPcm, outputOf(22050, 2, 1), 1, 22050, 2, 2, 0},
        {kStreamSoundPcmLittleEndian, outputOf(44100, 1, 2), 1, 44100, 1, 2, 0},
        {kStreamSoundNellymoser16k, outputOf(44100, 1, 2), 1, 22050, 1, 2, 0},
        {kStreamSoundNellymoser8k, outputOf(44100, 1, 2), 1, 11025, 1, 2, 0},
        {kStreamSoundNellymoser, outputOf(16000, 1, 2), 1, 16000, 1, 2, 0},
        {kStreamSoundALaw, outputOf(8000, 1, 2), 1, 11025, 1, 2, 1},
        {kStreamSoundMuLaw, outputOf(8000, 1, 2), 1, 11025, 1, 2, 1},
        {kStreamSoundSpeex, outputOf(16000, 1, 2), 1, 22050, 1, 2, 1},
        {kStreamSoundAac, outputOf(22050, 1, 1), 0, 44100, 2, 2, 0},
        {kStreamSoundAdpcm, outputOf(22050, 1, 1), 1, 22050, 1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        const OpenedDecoder opened = openFor(c.code, c.asked, &platform);
        EXPECT_EQ(opened.opened, c.opened);
        EXPECT_EQ(opened.output.sampleRate, c.rate);
        EXPECT_EQ(opened.output.channels, c.channels);
        EXPECT_EQ(opened.output.bytesPerSample, c.bytesPerSample);
        EXPECT_EQ(opened.output.speech, c.speech);
        // The marker is set even for AAC, where open answers 0, so a marker alone does not prove
        // that a codec was opened.
        EXPECT_NE(opened.output.openMarker, 0u);
    }

    StreamAudioDecoderPtr decoder(new StreamAudioDecoder(nullptr));
    AudioFormatRecord input;
    // An input of version 1 is turned away before the output is marked. The decoder then has no
    // codec, so feed refuses the message, which the test must release, and a read answers 0.
    input.version = 1;
    AudioFormatRecord output = outputOf(44100, 2, 2);
    EXPECT_EQ(decoder->open(input, &output), 0);
    EXPECT_EQ(output.openMarker, 0u);
    StreamSample* message = audioMessage(0, 0, {1, 2, 3, 4});
    EXPECT_EQ(decoder->feed(message), 0) << "no codec";
    SampleDestination destination;
    EXPECT_EQ(decoder->readSamples(&destination), 0);
    message->release();
}

TEST(StreamAudioDecoderTest, PcmComesInPiecesTimedFromTheMessage)
{
    OpenedDecoder opened = openFor(kStreamSoundPcm, outputOf(44100, 2, 2));
    StreamDecoder& decoder = *opened.decoder;
    std::vector<uint8_t> samples(1000 * 4);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> buffer;
    EXPECT_EQ(readPiece(decoder, buffer, 1764).answer, 0) << "before any message";
    ASSERT_EQ(decoder.feed(audioMessage(kStreamSoundPcm | 15, 1000, samples)), 1);
    StreamSample* waiting = audioMessage(kStreamSoundPcm | 15, 2000, samples);
    // A refused message is left as it was and stays with the caller, and the same one is fed again
    // at the end of the test.
    EXPECT_EQ(decoder.feed(waiting), 0) << "while busy";

    std::vector<uint8_t> delivered;
    // 441 frames a piece of the 1,000, the last one short; the read that
    // finds nothing ends the message.
    const Piece expected[] = {{1, 1764, 1000}, {1, 1764, 1010}, {1, 118 * 4, 1020}, {0, 0, 1022}};
    // Time advances with the frames already delivered: 441 frames at 44100 Hz are 10 ms, so the
    // pieces start at 1000, 1010 and 1020. The last 118 frames last 2.67 ms, cut to 2, so the read
    // that finds nothing carries 1022.
    for (const Piece& piece : expected) {
        EXPECT_EQ(readPiece(decoder, buffer, 1764), piece);
        // A length still at -1 would put the end before the beginning, so it is raised to 0.
        delivered.insert(delivered.end(), buffer.begin(), buffer.begin() + std::max(piece.length, 0));
    }
    EXPECT_EQ(delivered, samples);
    EXPECT_EQ(decoder.feed(waiting), 1) << "the message ended";
}

std::vector<uint8_t> muLawTone(size_t count)
{
    // The source is a sawtooth that repeats every 40 samples and climbs in steps of 600 from
    // -12000 to 11400.
    std::vector<uint8_t> codes(count);
    for (size_t i = 0; i < count; ++i)
        codes[i] = linearToMuLaw(static_cast<int16_t>((i % 40) * 600 - 12000));
    return codes;
}

// The G.711 decoder's own 640 samples of each packet, stretched to 882.
std::vector<uint8_t> stretchedG711(G711SoundDecoder& reference, const std::vector<uint8_t>& codes)
{
    SoundData sound;
    sound.format = kStreamSoundMuLaw | 2;
    sound.data = codes.data();
    sound.dataLength = static_cast<int32_t>(codes.size());
    // The same reference decoder is opened anew for each packet, in step with the decoder under
    // test, so both see the same sequence of packets.
    reference.open(&sound, false, true);
    // Sized for the stretched result because resample16 works in place: 640 samples at 8000 Hz
    // last 80 ms, which is 882 samples at 11025 Hz.
    std::vector<int16_t> samples(882);
    EXPECT_EQ(reference.decode(samples.data(), 640, 0), 640);
    resample16(samples.data(), 640, 882);
    std::vector<uint8_t> bytes(882 * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

TEST(StreamAudioDecoderTest, SpeechPacketsAreStretchedTo11025Hz)
{
    OpenedDecoder opened = openFor(kStreamSoundMuLaw, outputOf(8000, 1, 2));
    StreamDecoder& decoder = *opened.decoder;
    G711SoundDecoder reference(kStreamSoundMuLaw);
    const std::vector<uint8_t> codes = muLawTone(640);
    for (int32_t packet = 0; packet < 2; ++packet) {
        SCOPED_TRACE(packet);
        // Packets follow each other by their own length, 640 samples at 8000 Hz being 80 ms.
        const int32_t time = 500 + packet * 80;
        ASSERT_EQ(decoder.feed(audioMessage(kStreamSoundMuLaw | 2, time, codes)), 1);
        std::vector<uint8_t> buffer;
        std::vector<uint8_t> delivered;
        // The packet comes to 882 * 2 = 1764 bytes, so a read of 1000 leaves 764. Unlike PCM, both
        // pieces carry the time of the message itself.
        EXPECT_EQ(readPiece(decoder, buffer, 1000), (Piece{1, 1000, time}));
        delivered.insert(delivered.end(), buffer.begin(), buffer.end());
        EXPECT_EQ(readPiece(decoder, buffer, 2000), (Piece{1, 882 * 2 - 1000, time}));
        delivered.insert(delivered.end(), buffer.begin(), buffer.begin() + (882 * 2 - 1000));
        EXPECT_EQ(delivered, stretchedG711(reference, codes));
        EXPECT_EQ(readPiece(decoder, buffer, 2000).answer, 0) << "delivered whole";
    }
}

TEST(StreamAudioDecoderTest, BlockPacketsBeyondTheBufferAreDroppedAndNellymoserAtItsRateIsNotStretched)
{
    RampDecoders platform;
    struct Case {
        int32_t code, dataBytes;
        Piece first;
        int32_t decodedSamples; // 0: never decoded
    };
    // The 8k form goes from 8000 to 11025 Hz, so 256 samples become 352.8, cut to 352; the 16k
    // form has the same ratio. Plain Nellymoser opened at 8000 Hz stays at 256. Speex goes from
    // 16000 to 22050 Hz, 2560 to 3528. At 1024 bytes the packet decodes to 4096 samples and is
    // still taken; one byte more would make 4100, so it is dropped with an answer of 1, a length
    // of 0 and no timestamp.
    const Case cases[] = {
        {kStreamSoundNellymoser8k, 64, {1, 352 * 2, 7}, 256},
        {kStreamSoundNellymoser16k, 64, {1, 352 * 2, 7}, 256},
        {kStreamSoundNellymoser, 64, {1, 256 * 2, 7}, 256},
        {kStreamSoundSpeex, 640, {1, 3528 * 2, 7}, 2560},
        {kStreamSoundNellymoser8k, 1024, {1, 5644 * 2, 7}, 4096},
        {kStreamSoundNellymoser8k, 1025, {1, 0, -1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + ", " + std::to_string(c.dataBytes) + " bytes");
        OpenedDecoder opened = openFor(c.code, outputOf(8000, 1, 2), &platform);
        ASSERT_EQ(opened.opened, 1);
        // Cleared after opening, so that a value of 0 further down proves the dropped packet never
        // reached the codec.
        platform.made->lastAsked = 0;
        ASSERT_EQ(opened.decoder->feed(audioMessage(c.code | 2, 7, std::vector<uint8_t>(size_t(c.dataBytes)))), 1);
        std::vector<uint8_t> buffer;
        EXPECT_EQ(readPiece(*opened.decoder, buffer, 32768), c.first);
        EXPECT_EQ(platform.made->lastAsked, c.decodedSamples);
        EXPECT_EQ(readPiece(*opened.decoder, buffer, 32768).answer, 0) << "the message is gone";
        StreamSample* next = audioMessage(c.code | 2, 8, {1});
        // Taking another message shows that the one before it, delivered or dropped, no longer
        // keeps the decoder busy.
        EXPECT_EQ(opened.decoder->feed(next), 1);
    }
}

TEST(StreamAudioDecoderTest, ConfigurationMessagesGoToTheCodec)
{
    RampDecoders platform;
    // The codec's answer decides what feed answers. An accepted configuration belongs to the
    // decoder, while a refused one is still the test's to release. In neither case is there sound
    // to read afterwards.
    for (bool takes : {false, true}) {
        OpenedDecoder opened = openFor(kStreamSoundNellymoser, outputOf(8000, 1, 2), &platform);
        platform.made->takesConfiguration = takes;
        StreamSample* configuration = audioMessage(kStreamSoundNellymoser, 0, {1, 2}, kMediaAudioConfiguration);
        EXPECT_EQ(opened.decoder->feed(configuration), takes ? 1 : 0);
        if (!takes)
            configuration->release();
        std::vector<uint8_t> buffer;
        EXPECT_EQ(readPiece(*opened.decoder, buffer, 100).answer, 0) << "nothing loaded";
    }
}

TEST(StreamAudioDecoderTest, FlushEndsTheMessageAndRestartsTheCodec)
{
    OpenedDecoder opened = openFor(kStreamSoundPcm, outputOf(11025, 1, 2));
    StreamDecoder& decoder = *opened.decoder;
    std::vector<uint8_t> samples(400);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> buffer;
    // Flushing before anything was fed must do no harm, and the next message is taken as usual.
    decoder.flush();
    ASSERT_EQ(decoder.feed(audioMessage(kStreamSoundPcm | 6, 40, samples)), 1);
    EXPECT_EQ(readPiece(decoder, buffer, 100), (Piece{1, 100, 40}));
    decoder.flush();
    EXPECT_EQ(readPiece(decoder, buffer, 100).answer, 0) << "until the next message";
    ASSERT_EQ(decoder.feed(audioMessage(kStreamSoundPcm | 6, 90, samples)), 1);
    EXPECT_EQ(readPiece(decoder, buffer, 100), (Piece{1, 100, 90}));
    // The first 200 sample bytes all differ, so going on from byte 100, where the flushed message
    // stopped, would be noticed.
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.end()), std::vector<uint8_t>(samples.begin(), samples.begin() + 100))
        << "from the start of the new message";
}

TEST(StreamAudioDecoderTest, ARefusedFormatChangeReopensWithTheNewFormat)
{
    OpenedDecoder opened = openFor(kStreamSoundALaw, outputOf(8000, 1, 2));
    StreamDecoder& decoder = *opened.decoder;
    // The packet is there only to be pending when the format changes. It is never decoded, so
    // mu-law codes serve for an A-law message.
    ASSERT_EQ(decoder.feed(audioMessage(kStreamSoundALaw | 2, 0, muLawTone(640))), 1);
    AudioFormatRecord input;
    input.codec = kStreamSoundPcm;
    AudioFormatRecord output = outputOf(22050, 2, 1);
    // The switch from A-law to PCM succeeds by opening again: the output is set as open would set
    // it, 8-bit raised to 16-bit and the speech mark cleared, and the packet still waiting is
    // discarded.
    EXPECT_EQ(decoder.checkFormat(input, &output), 1);
    EXPECT_EQ(output.sampleRate, 22050);
    EXPECT_EQ(output.bytesPerSample, 2);
    EXPECT_EQ(output.speech, 0);
    std::vector<uint8_t> buffer;
    EXPECT_EQ(readPiece(decoder, buffer, 100).answer, 0) << "the pending packet went";
    ASSERT_EQ(decoder.feed(audioMessage(kStreamSoundPcm | 11, 30, std::vector<uint8_t>(40, 9))), 1);
    // The 40 bytes are fewer than the 100 asked for, so one piece delivers the whole message.
    EXPECT_EQ(readPiece(decoder, buffer, 100), (Piece{1, 40, 30}));
}

class RecordingLink final : public StreamPipelineLink {
public:
    void requestData(int32_t tagType) override { asked.push_back(tagType); }
    std::vector<int32_t> asked;
};

TEST(StreamAudioDecoderTest, DataIsAskedForAsAudioTags)
{
    for (int32_t code : {kStreamSoundPcm, kStreamSoundAdpcm}) {
        // Declared before the decoder, which is given its address, so that it is destroyed after
        // it.
        RecordingLink link;
        StreamAudioDecoderPtr decoder(new StreamAudioDecoder(nullptr));
        AudioFormatRecord input;
        input.codec = code;
        input.link = &link;
        AudioFormatRecord output = outputOf(44100, 2, 2);
        decoder->open(input, &output);
        decoder->requestData();
        // The whole list is compared, so one call must pass on exactly one request, with 8, the
        // FLV tag type for audio. No message has been fed by then.
        EXPECT_EQ(link.asked, std::vector<int32_t>{8}) << "code " << code;
    }
}

std::vector<uint8_t> soundFixture(const std::string& name)
{
    std::ifstream in(std::string(VYR_SOUND_FIXTURES) + "/" + name, std::ios::binary);
    return vyr::test::streamBytes<std::vector<uint8_t>>(in);
}

// Each fixture is one FLV ADPCM packet at 22,050 Hz (ffmpeg's encoder's
// first, or codes of every width over whole blocks) with ffmpeg's decoding
// of it: a stream message of it gives every frame ffmpeg decodes, and the
// same samples.
TEST(StreamAudioDecoderTest, AnAdpcmMessageGivesEveryFrameFfmpegDecodes)
{
    for (const char* name : {"encoded-mono", "encoded-stereo", "codes2-mono", "codes3-stereo", "codes4-mono",
                             "codes5-stereo"}) {
        SCOPED_TRACE(name);
        // The channel count comes from the file name alone, so a new stereo fixture needs the word
        // in its name.
        const int32_t channels = std::string(name).find("stereo") != std::string::npos ? 2 : 1;
        const std::vector<uint8_t> data = soundFixture(std::string(name) + ".adpcm");
        const std::vector<uint8_t> reference = soundFixture(std::string(name) + ".ffmpeg.raw");
        // Without these two checks an empty pair of files would compare as equal and the test
        // would prove nothing.
        ASSERT_FALSE(data.empty());
        ASSERT_FALSE(reference.empty());
        // 22 kHz, 16-bit, mono or stereo.
        const int32_t tag = kStreamSoundAdpcm | 2 << 2 | 2 | (channels - 1);
        StreamSample* message = audioMessage(tag, 0, data);
        // Frames in the reference are its bytes over 2 bytes a sample and over the channels. The
        // count has to be taken before feed, which hands the message to the decoder.
        EXPECT_EQ(samplesPerPacket(kStreamSoundAdpcm, *message, outputOf(22050, channels, 2)),
                  int32_t(reference.size()) / 2 / channels);

        OpenedDecoder opened = openFor(kStreamSoundAdpcm, outputOf(22050, channels, 2));
        ASSERT_EQ(opened.decoder->feed(message), 1);
        std::vector<uint8_t> delivered;
        std::vector<uint8_t> buffer;
        // The limit keeps a decoder that never reports the end from looping for ever. It allows 64
        // * 4096 = 262144 bytes, so a longer fixture would need more turns.
        for (int32_t turn = 0; turn < 64; ++turn) {
            const Piece piece = readPiece(*opened.decoder, buffer, 4096);
            if (piece.answer == 0)
                break;
            delivered.insert(delivered.end(), buffer.begin(), buffer.begin() + std::max(piece.length, 0));
        }
        EXPECT_EQ(delivered.size(), reference.size());
        // Compared as a truth value so that a mismatch does not print the bytes; the size check
        // before it tells a wrong length from wrong samples.
        EXPECT_TRUE(delivered == reference) << "the samples ffmpeg decodes";
    }
}

} // namespace
} // namespace coreplayer
