/*
 * Turns the bitmap, sound and stream statements of a description into tags. A statement is read
 * strictly left to right into a local tag structure; pixels or samples are then generated or
 * loaded from a file, encoded, and handed to m_builder. Tags with an id also pass it to define,
 * and applyTagOptions comes last because it reads the words left on the line. Files read here by
 * path are added to m_inputs. Errors thrown by the PNG, WAV and sound encoding calls are caught
 * and reported through the reader, so that they name the statement.
 */
#include "tools/swf/JpegCodec.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/PngFile.h"
#include "tools/swf/SoundEncoder.h"
#include "tools/swf/WavFile.h"

namespace swfbuild {

namespace {

// Interpolates the four bytes of a packed colour separately, so no channel carries into its
// neighbour. Step 0 gives `from` and step steps - 1 gives exactly `to`; a single step gives `from`
// and avoids dividing by zero. The arithmetic is signed because a channel may fall: from 255 to 0
// in 3 steps, step 1 is 255 + (-255 * 1 / 2) = 128.
uint32_t mix(uint32_t from, uint32_t to, uint32_t step, uint32_t steps)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((from >> shift) & 0xff), b = static_cast<int>((to >> shift) & 0xff);
        const int value = steps <= 1 ? a : a + (b - a) * static_cast<int>(step) / static_cast<int>(steps - 1);
        out |= static_cast<uint32_t>(value) << shift;
    }
    return out;
}

// Alpha goes in the top byte: r 1, g 2, b 3, a 255 becomes 0xff010203. The channels are widened
// before shifting because an alpha of 128 or more, promoted only to int, would reach the sign bit.
uint32_t argbOf(const Rgba& c)
{
    return uint32_t{c.a} << 24 | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
}

// The defaults describe "pcm": uncompressed 16-bit samples. kbps matters only when the codec is
// MP3.
struct SoundCoding {
    uint8_t codec = SoundEncoder::kUncompressed;
    bool sixteenBit = true;
    int kbps = 64;
};

// Reads the coding word and, for mp3 only, an optional "kbps" right after it. "pcm" needs no
// branch of its own since it keeps the defaults; the last test merely excludes it from the error.
SoundCoding soundCoding(StatementReader& r)
{
    SoundCoding coding;
    const std::string kind = r.word();
    if (kind == "pcm8") {
        coding.sixteenBit = false;
    } else if (kind == "native") {
        coding.codec = SoundEncoder::kUncompressedNative;
    } else if (kind == "mp3") {
        coding.codec = SoundEncoder::kMp3;
        if (r.accept("kbps"))
            coding.kbps = static_cast<int>(r.integer(8, 320));
    } else if (kind != "pcm") {
        r.fail("unknown sound coding " + kind);
    }
    return coding;
}

// Encoder failures are runtime errors without a position; r.fail rethrows their text as an error
// of this statement.
Mp3Encoding mp3Encoding(StatementReader& r, const std::vector<int16_t>& samples, uint32_t rate, int channels, int kbps)
{
    try {
        return SoundEncoder::mp3Encoding(samples, rate, channels, kbps);
    } catch (const std::runtime_error& error) {
        r.fail(error.what());
    }
}

// Passes on the frames alone; a caller that also needs the encoder delay calls mp3Encoding
// directly, as mp3SoundFromFile does.
std::vector<Mp3Frame> mp3Frames(StatementReader& r, const std::vector<int16_t>& samples, const Waveform& wave, int kbps)
{
    return mp3Encoding(r, samples, wave.rate, wave.channels, kbps).frames;
}

// MP3 is always declared as 16-bit. formatByte reports bad arguments with std::invalid_argument,
// which is not a std::runtime_error, so the catch type here differs from the one in mp3Encoding.
uint8_t soundFormat(StatementReader& r, const SoundCoding& coding, uint32_t rate, int channels)
{
    try {
        return SoundEncoder::formatByte(coding.codec, rate, coding.sixteenBit || coding.codec == SoundEncoder::kMp3, channels == 2);
    } catch (const std::invalid_argument& error) {
        r.fail(error.what());
    }
}

}

// A png brings its own size. The generated kinds share the operands width, height and first
// colour, read in that order, and fill argb row by row from the top.
Pixels MovieDescription::pixelSource(StatementReader& r)
{
    const std::string kind = r.word();
    if (kind == "png") {
        const std::filesystem::path path = input(r.string());
        m_inputs.push_back(path);
        try {
            return PngFile::read(path.string());
        } catch (const std::runtime_error& error) {
            r.fail(error.what());
        }
    }
    Pixels pixels;
    pixels.width = r.u16();
    pixels.height = r.u16();
    // The cell size is an operand of checker only. Its minimum of 1 keeps the divisions below from
    // dividing by zero.
    const uint32_t cell = kind == "checker" ? static_cast<uint32_t>(r.integer(1, 0xffff)) : 1;
    const uint32_t from = argbOf(r.color());
    if (kind == "checker") {
        const uint32_t other = argbOf(r.color());
        // The parity of column cell plus row cell picks the colour. With cell 8, pixel (8, 0)
        // gives 1 + 0, the other colour, and (8, 8) gives 1 + 1, the first colour again.
        for (uint32_t y = 0; y < pixels.height; ++y) {
            for (uint32_t x = 0; x < pixels.width; ++x)
                pixels.argb.push_back((x / cell + y / cell) % 2 ? other : from);
        }
    } else if (kind == "solid") {
        // The product is computed as size_t, since 65535 * 65535 does not fit in an int.
        pixels.argb.assign(size_t{pixels.width} * pixels.height, from);
    } else if (kind == "gradient") {
        // The gradient runs left to right, so all rows are alike.
        const uint32_t to = argbOf(r.color());
        for (uint32_t y = 0; y < pixels.height; ++y) {
            for (uint32_t x = 0; x < pixels.width; ++x)
                pixels.argb.push_back(mix(from, to, x, pixels.width));
        }
    } else {
        r.fail("unknown pixel source " + kind);
    }
    return pixels;
}

void MovieDescription::bitmap(StatementReader& r)
{
    const uint16_t id = r.u16();
    const std::string kind = r.word();
    // The builder returns a reference to the added tag; its address is kept so that the branches
    // can share the define and option steps at the end.
    Tag* tag = nullptr;
    if (kind == "lossless") {
        DefineBitsLossless bitmap;
        bitmap.id = id;
        // Options must come before the pixel source: the loop stops at the first word that is not
        // an option, and pixelSource takes that word as its kind.
        while (r.nextIsOneOf({"version", "format", "color_table_size"})) {
            const std::string option = r.word();
            if (option == "version")
                bitmap.version = static_cast<int>(r.integer(1, 2));
            else if (option == "format")
                bitmap.format = static_cast<uint8_t>(r.integer(3, 5));
            else
                bitmap.colorTableSize = r.u8();
        }
        bitmap.pixels = pixelSource(r);
        tag = &m_builder.defineBitsLossless(bitmap);
    } else if (kind == "jpeg") {
        DefineBitsJpeg bitmap;
        bitmap.id = id;
        int quality = 90;
        while (r.nextIsOneOf({"version", "quality", "deblocking", "alpha_offset"})) {
            const std::string option = r.word();
            if (option == "version")
                bitmap.version = static_cast<int>(r.integer(1, 4));
            else if (option == "quality")
                quality = static_cast<int>(r.integer(1, 100));
            else if (option == "deblocking")
                bitmap.deblocking = r.u16();
            else
                bitmap.alphaOffset = r.u32();
        }
        // The pixels stay available after encoding because JPEG has no alpha channel; versions 3
        // and 4 take the alpha plane from the same pixels.
        const Pixels pixels = pixelSource(r);
        bitmap.image = JpegCodec::encode(pixels, quality);
        // Version 1 stores only the image part of the split stream, while the other versions store
        // the encoder's whole output.
        if (bitmap.version == 1)
            bitmap.image = JpegCodec::split(bitmap.image).image;
        if (bitmap.version >= 3)
            bitmap.alpha = JpegCodec::alphaPlane(pixels);
        tag = &m_builder.defineBitsJpeg(bitmap);
    } else if (kind == "file") {
        // The file's bytes become the image as they are, without decoding, and none of the jpeg
        // options are read.
        DefineBitsJpeg bitmap;
        bitmap.id = id;
        bitmap.image = fileBytes(r, r.string());
        tag = &m_builder.defineBitsJpeg(bitmap);
    } else {
        r.fail("unknown bitmap kind " + kind);
    }
    define(id);
    applyTagOptions(r, *tag);
}

// Returns the samples and also fills `wave`, whose rate, channels and frames the callers need for
// the format byte and sample count. Options may come in any order, and a repeated one replaces the
// earlier value.
std::vector<int16_t> MovieDescription::waveform(StatementReader& r, Waveform& wave)
{
    r.expect("wave");
    const std::string kind = r.word();
    if (kind == "sine")
        wave.kind = Waveform::Kind::Sine;
    else if (kind == "square")
        wave.kind = Waveform::Kind::Square;
    else if (kind == "saw")
        wave.kind = Waveform::Kind::Saw;
    else if (kind == "silence")
        wave.kind = Waveform::Kind::Silence;
    else
        r.fail("unknown wave " + kind);
    while (r.nextIsOneOf({"freq", "amplitude", "rate", "channels", "samples"})) {
        const std::string option = r.word();
        if (option == "freq")
            wave.frequency = r.number();
        else if (option == "amplitude")
            wave.amplitude = static_cast<int>(r.integer(0, 32767));
        else if (option == "rate")
            wave.rate = r.u32();
        else if (option == "channels")
            wave.channels = static_cast<int>(r.integer(1, 2));
        else
            wave.frames = r.u32();
    }
    return SoundEncoder::synthesize(wave);
}

void MovieDescription::mp3SoundFromFile(StatementReader& r, int kbps, DefineSound& sound)
{
    const SoundCoding coding{SoundEncoder::kMp3, true, kbps};
    const std::filesystem::path path = input(r.string());
    m_inputs.push_back(path);
    WavSound wav;
    try {
        wav = WavFile::read(path.string());
    } catch (const std::runtime_error& error) {
        r.fail(error.what());
    }
    sound.format = soundFormat(r, coding, wav.rate, wav.channels);
    // The count comes from the WAV file, not from the MP3 frames, which hold a fixed number of
    // samples and so may run past the end.
    sound.sampleCount = wav.frames();
    const Mp3Encoding encoding = mp3Encoding(r, wav.samples, wav.rate, wav.channels, coding.kbps);
    for (const Mp3Frame& frame : encoding.frames)
        sound.data.insert(sound.data.end(), frame.bytes.begin(), frame.bytes.end());
    // The player skips what the encoder put before the first sample, so the
    // sound starts on its first sample; a "seek" after the file overrides it.
    sound.seekSamples = static_cast<uint16_t>(encoding.encoderDelay);
}

// The data comes from one of three sources: raw bytes with a stated format and count, a sound
// file, or a synthesized wave. "seek" and "loaded" are read after it, so they override what the
// source set.
void MovieDescription::sound(StatementReader& r)
{
    DefineSound sound;
    sound.id = r.u16();
    if (r.accept("raw")) {
        r.expect("format");
        sound.format = r.u8();
        r.expect("samples");
        sound.sampleCount = r.u32();
        sound.data = r.bytes();
    } else {
        const SoundCoding coding = soundCoding(r);
        if (r.accept("file")) {
            if (coding.codec != SoundEncoder::kMp3)
                r.fail("a sound file is encoded as mp3");
            mp3SoundFromFile(r, coding.kbps, sound);
        } else {
            Waveform wave;
            // This must run before the format and count are taken, because it fills `wave`.
            const std::vector<int16_t> samples = waveform(r, wave);
            sound.format = soundFormat(r, coding, wave.rate, wave.channels);
            sound.sampleCount = wave.frames;
            if (coding.codec == SoundEncoder::kMp3) {
                for (const Mp3Frame& frame : mp3Frames(r, samples, wave, coding.kbps))
                    sound.data.insert(sound.data.end(), frame.bytes.begin(), frame.bytes.end());
            } else {
                sound.data = SoundEncoder::pcm(samples, coding.sixteenBit);
            }
        }
    }
    while (r.nextIsOneOf({"seek", "loaded"})) {
        if (r.word() == "seek")
            sound.seekSamples = r.u16();
        else
            sound.loadedSound = true;
    }
    define(sound.id);
    applyTagOptions(r, m_builder.defineSound(sound));
}

// Splits a synthesized wave into blocks by the movie's frame rate, so the header's rate must be
// set by the time this runs. A stream has no id, hence no define.
void MovieDescription::stream(StatementReader& r)
{
    SoundStreamHead head;
    if (r.accept("version"))
        head.version = static_cast<int>(r.integer(1, 2));
    const SoundCoding coding = soundCoding(r);
    Waveform wave;
    const std::vector<int16_t> samples = waveform(r, wave);
    // The header holds the rate in 8.8 fixed point: 0x1800 / 256 is 24 frames per second. Zero is
    // refused before the division below.
    const double fps = m_builder.header().rate / 256.0;
    if (fps <= 0)
        r.fail("a streamed sound needs a frame rate");
    try {
        head.format = SoundEncoder::formatByte(coding.codec, wave.rate, coding.sixteenBit || coding.codec == SoundEncoder::kMp3,
                                               wave.channels == 2);
    } catch (const std::invalid_argument& error) {
        r.fail(error.what());
    }
    // The low four bits hold rate, sample size and channels; the codec in the high four bits is
    // left out.
    head.playback = head.format & 0x0f;
    // The fraction is dropped: 22050 / 24 = 918.75 gives 918.
    head.samplesPerBlock = static_cast<uint16_t>(wave.rate / fps);
    std::vector<StreamBlock> blocks;
    if (coding.codec == SoundEncoder::kMp3) {
        head.latencySeek = 0;
        blocks = SoundEncoder::mp3Blocks(mp3Frames(r, samples, wave, coding.kbps), wave.rate, fps);
    } else {
        blocks = SoundEncoder::pcmBlocks(samples, wave.channels, wave.rate, coding.sixteenBit, fps);
    }
    applyTagOptions(r, m_builder.streamSound(head, std::move(blocks)));
}

}
