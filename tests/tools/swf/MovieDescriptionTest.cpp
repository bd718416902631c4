// The text front end: statements become the tags the builder writes, errors
// name the file and line, and the same description always gives the same bytes.

#include "tools/swf/DescriptionError.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "tools/swf/SoundEncoder.h"
#include "tools/swf/SwfTestSupport.h"

namespace swfbuild::test {
namespace {

// Builds with "t.swfd" as the file name that errors quote and "." as the directory for files named
// in the text, hence "./missing.wav" in one expected message. The result is an image, not plain
// bytes, so tests can look up elements by name.
MovieImage describe(std::string_view text)
{
    return MovieWriter::writeImage(MovieDescription::build("t.swfd", text, ".").movie);
}

TEST(MovieDescriptionTest, StatementsBecomeTheirTags)
{
    const MovieImage image = describe(
        "movie version 9 size 550px 400px rate 12.5\n"
        "shape 1 version 3\n"
        "  fill linear spread reflect stop 0 #ff0000 stop 255 #0000ff80\n"
        "  line 20 #000000\n"
        "  move 0 0\n"
        "  fill0 1\n"
        "  to 0 100\n"
        "end\n"
        "place 1 depth 2 name \"a\" clip_depth 3\n"
        "frame long_header\n");
    // 550 and 400 pixels at 20 units each are 11000 and 8000, which take 15 signed bits per field.
    EXPECT_EQ(image.bytesOf("header.rect"), hexBytes("78 00 05 5F 00 00 0F A0 00"));
    // 12.5 * 256 is 3200, or 0x0C80, stored low byte first.
    EXPECT_EQ(image.bytesOf("header.rate"), hexBytes("80 0C"));
    EXPECT_EQ(image.bytesOf("header.frame_count"), hexBytes("01 00"));
    // Tag code 32 << 6 | 34 is 0x0822. The length 34 still fits the short header.
    EXPECT_EQ(image.bytesOf("shape(1).header"), hexBytes("22 08")) << "DefineShape3, 34 bytes";
    EXPECT_EQ(image.bytesOf("shape(1).fill[1].type"), hexBytes("10"));
    // The top two bits hold the spread, 1 for reflect, and the low four the number of stops: 0x40
    // | 2.
    EXPECT_EQ(image.bytesOf("shape(1).fill[1].gradient.count"), hexBytes("42"));
    // Stops count from 0 while fills and lines count from 1, so this is the second stop: ratio
    // 255, then red, green, blue and the alpha 80.
    EXPECT_EQ(image.bytesOf("shape(1).fill[1].gradient.stop[1]"), hexBytes("FF 00 00 FF 80"));
    // A colour written with six digits gets alpha FF when the shape version stores alpha.
    EXPECT_EQ(image.bytesOf("shape(1).line[1].color"), hexBytes("00 00 00 FF"));
    EXPECT_EQ(image.bytesOf("place(2)"), hexBytes("89 06 62 02 00 01 00 61 00 03 00"));
    // Tag code 1 with the length bits all set, then a 32-bit length of 0. The frame is tag 2
    // because the shape and the placement come before it.
    EXPECT_EQ(image.bytesOf("tag[2]"), hexBytes("7F 00 00 00 00 00"));
    EXPECT_EQ(image.bytesOf("tag[3]"), hexBytes("00 00")) << "End closes the movie";
}

TEST(MovieDescriptionTest, SpritesCountTheirFramesAndNameTheirTags)
{
    const MovieImage image = describe(
        "shape 1\n  move 0 0\nend\n"
        "sprite 2\n"
        "  place 1 depth 1\n"
        "  frame\n"
        "  label \"b\"\n"
        "  frame\n"
        "end\n"
        "place 2 depth 1\n");
    EXPECT_EQ(image.bytesOf("sprite(2).frame_count"), hexBytes("02 00"));
    // The sprite is tag 1 of the movie, so the same inner placement can be reached through the
    // sprite's label or through the tag's index.
    EXPECT_EQ(image.bytesOf("sprite(2).tag[0]"), image.bytesOf("tag[1].place(1)"));
    // Inside the sprite the tags are place, frame, label, frame and End, so the label is tag 2.
    EXPECT_EQ(image.bytesOf("sprite(2).tag[2].name"), hexBytes("62 00"));
    EXPECT_EQ(image.bytesOf("sprite(2).tag[4]"), hexBytes("00 00")) << "the sprite's End";
    // Both placements use depth 1. The id 2 shows that place(1) means the one outside the sprite,
    // which places the sprite itself.
    EXPECT_EQ(image.bytesOf("place(1).id"), hexBytes("02 00")) << "the movie's placement keeps the bare label";
    // The movie has no frame statement of its own, and the sprite's two frames do not count
    // towards it.
    EXPECT_EQ(image.bytesOf("header.frame_count"), hexBytes("00 00"));
}

TEST(MovieDescriptionTest, CheckerPixelsAlternateTheirColoursByCell)
{
    const MovieImage image = describe("bitmap 1 lossless version 2 checker 3 3 2 #ff0000 #0000ff80\n");
    // Descriptions put alpha last and Pixels puts it first, so #0000ff80 becomes 0x800000ff.
    const uint32_t red = 0xffff0000, blue = 0x800000ff;
    Pixels expected;
    expected.width = 3;
    expected.height = 3;
    // With cells of 2 pixels, a pixel is red where x / 2 + y / 2 is even. Row 0 gives 0, 0, 1, so
    // red, red, blue; row 2 gives 1, 1, 2, so blue, blue, red.
    expected.argb = {red, red, blue, red, red, blue, blue, blue, red};
    MovieBuilder builder;
    EXPECT_EQ(image.bytesOf("bitmap(1).body"), builder.defineBitsLossless({.id = 1, .version = 2, .pixels = expected}).body);
}

// The error is the start of the message, not all of it. A row that ends after "t.swfd:1: " checks
// the position and leaves the wording open.
struct ErrorCase {
    const char* text;
    const char* error;
};

// Bit counts in the messages are the fewest that hold the value, with a sign bit where the field
// is signed. An edge of 1000 is below 1024 and needs 10 + 1 bits, 100px is 2000 units and needs 11
// + 1, and a translation of 10 needs 4 + 1. Glyph index 5 is unsigned and needs 3. A shape that is
// never closed is reported at its opening line, not at the end of the text.
const ErrorCase kErrorCases[] = {
    {"movie version 10\nfrobnicate 1\n", "t.swfd:2: unknown element frobnicate"},
    {"frame\nmovie version 10\n", "t.swfd:2: the movie statement comes first, once"},
    {"place 5 depth 1\n", "t.swfd:1: place of undefined character 5"},
    {"shape 1\n  move 0 0\nend\nplace 1 depth 1 sparkle\n", "t.swfd:4: unknown element sparkle"},
    {"shape 1\n  wobble\nend\n", "t.swfd:2: unknown element wobble"},
    {"shape 1 version 3\n  line 20 #000000 join miter\nend\n", "t.swfd:2: caps, joins, scaling flags and fills of lines need DefineShape4"},
    {"shape 1\n  move 0 0\n  to 1000 0 bits 4\nend\n", "t.swfd:3: the edge needs 11 bits, 4 given"},
    {"shape 1 bounds 0 100px 0 100 bits 3\nend\n", "t.swfd:1: the RECT needs 12 bits, 3 given"},
    {"shape 1 index_bits 0 0\n  fill solid #000000\nend\n", "t.swfd:1: the style indices need 1 and 0 bits, 0 and 0 given"},
    {"text 1 glyph_bits 1\n  record glyphs 5 0\nend\n", "t.swfd:1: the glyph indices need 3 bits, 1 given"},
    {"shape 1\n  move 0 0\n", "t.swfd:1: a shape without its end"},
    {"sprite 2\n  place 1 depth 1\nend\n", "t.swfd:2: place of undefined character 1"},
    {"place depth 1 matrix translate 10 10 matrix_bits 0 0 3\n", "t.swfd:1: the matrix translation needs 5 bits, 3 given"},
    {"background #12345\n", "t.swfd:1: an odd number of hexadecimal digits"},
    {"metadata \"open\n", "t.swfd:1: a string without its closing quote"},
    {"bitmap 1 lossless png \"missing.png\"\n", "t.swfd:1: "},
    {"bitmap 1 lossless format 3 gradient 600 1 #000000 #ff8000\n", "t.swfd:1: a palette bitmap holds at most 256 colours"},
    {"bitmap 1 lossless checker 4 4 0 #000000 #ffffff\n", "t.swfd:1: "},
    {"sound 1 pcm file \"a.wav\"\n", "t.swfd:1: a sound file is encoded as mp3"},
    {"sound 1 mp3 file \"missing.wav\"\n", "t.swfd:1: ./missing.wav: cannot be read"},
};

TEST(MovieDescriptionTest, ErrorsNameTheFileAndLine)
{
    for (const ErrorCase& c : kErrorCases) {
        try {
            describe(c.text);
            // ADD_FAILURE records the failure and goes on, so one row without an error does not
            // hide the rows after it.
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const DescriptionError& error) {
            // Searching backwards from position 0 can match at the start alone, so a result of 0
            // means the message begins with the expected text.
            EXPECT_EQ(std::string(error.what()).rfind(c.error, 0), 0u) << error.what();
        }
    }
}

TEST(MovieDescriptionTest, SoundFilesOtherThan16BitPcmAreRefused)
{
    // RIFF header, then a fmt chunk of PCM (1) or float (3), channels, rate, bits.
    const auto wav = [](uint16_t encoding, uint16_t channels, uint16_t bits, const std::string& tail) {
        // The length 20 is given because the literal contains zero bytes, and the constructor
        // without a length would stop at the first of them.
        std::string b("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0", 20);
        // Encoding and channels are written as a low byte and a zero, so they must stay below 256.
        // 44 AC 00 00 is a rate of 44100.
        b += std::string{static_cast<char>(encoding), 0, static_cast<char>(channels), 0, 0x44, static_cast<char>(0xac), 0, 0};
        // The byte rate and the block alignment stay zero; the cases expect other errors, so the
        // reader must not stop at these two fields first.
        b += std::string{0, 0, 0, 0, 0, 0, static_cast<char>(bits), 0};
        return b + tail;
    };
    struct Case {
        std::string bytes;
        const char* error;
    };
    // Each tail is a chunk name, a 4-byte size and the data. The overrun case announces 4 bytes
    // and brings 2; the partial sample case brings 2 bytes where a stereo pair takes 4. The first
    // row fails before any chunk is read.
    const Case cases[] = {
        {"RIFX", "not a RIFF WAVE file"},
        {wav(1, 1, 8, std::string("data\2\0\0\0\0\0", 10)), "not 16-bit PCM"},
        {wav(3, 1, 16, std::string("data\2\0\0\0\0\0", 10)), "not 16-bit PCM"},
        {wav(1, 3, 16, std::string("data\6\0\0\0\0\0\0\0\0\0", 14)), "neither mono nor stereo"},
        {wav(1, 1, 16, std::string("data\4\0\0\0\0\0", 10)), "a chunk runs past the end of the file"},
        {wav(1, 2, 16, std::string("data\2\0\0\0\0\0", 10)), "the data holds a partial sample"},
        {wav(1, 1, 16, ""), "no format or no data chunk"},
    };
    const std::string path = tempPath(".wav");
    for (const Case& c : cases) {
        writeFile(path, Bytes(c.bytes.begin(), c.bytes.end()));
        try {
            describe("sound 1 mp3 file \"" + path + "\"\n");
            ADD_FAILURE() << "no error for: " << c.error;
        } catch (const DescriptionError& error) {
            EXPECT_EQ(std::string(error.what()), "t.swfd:1: " + path + ": " + c.error);
        }
    }
    // All cases overwrite the same file, so it is removed once, after the loop.
    std::remove(path.c_str());
}

TEST(MovieDescriptionTest, RawFieldsAreWrittenAsGiven)
{
    // Character 5 is not defined here, yet the raw placement is accepted, while the plain
    // statement in kErrorCases is refused. Signature, length and frame count are also written as
    // stated instead of being computed.
    const MovieImage image = describe(
        "movie version 6 signature \"XWS\" length 7 frames 9 no_end\n"
        "place 5 depth 1 raw flags 0x02 tag_length 1\n"
        "shape 1 index_bits 2 1 escape_counts\n  fill solid #000000\nend\n");
    EXPECT_EQ(image.bytesOf("header.signature"), hexBytes("58 57 53"));
    EXPECT_EQ(image.bytesOf("header.length"), hexBytes("07 00 00 00"));
    EXPECT_EQ(image.bytesOf("header.frame_count"), hexBytes("09 00"));
    EXPECT_EQ(image.bytesOf("place(1)"), hexBytes("81 06 02 01 00 05 00")) << "length 1 over a 5-byte body";
    // FF announces a 16-bit count, which escape_counts forces even for a count of 1 that would fit
    // in one byte.
    EXPECT_EQ(image.bytesOf("shape(1).fill_count"), hexBytes("FF 01 00"));
    EXPECT_EQ(image.bytesOf("shape(1).line_count"), hexBytes("FF 00 00"));
    // The fill index width is in the high four bits and the line index width in the low four.
    EXPECT_EQ(image.bytesOf("shape(1).index_bits"), hexBytes("21"));
    // The shape is the last statement, so its end is the end of the file when no End tag follows.
    EXPECT_EQ(image.span("shape(1)").end(), image.bytes().size()) << "no End";
}

TEST(MovieDescriptionTest, TheSameDescriptionAlwaysGivesTheSameBytes)
{
    const std::filesystem::path showcase = std::filesystem::path(SWF_TEST_DESCRIPTIONS) / "showcase.swfd";
    // Each side reads and builds the file anew, so anything carried over or varying between two
    // builds would show up as a difference.
    EXPECT_EQ(MovieWriter::write(MovieDescription::buildFile(showcase).movie), MovieWriter::write(MovieDescription::buildFile(showcase).movie));
}

TEST(MovieDescriptionTest, TheBuildTurnsTheTreesDescriptionsIntoMovies)
{
    // This movie was built from a description before the test runs. The tone below has to match
    // that description value for value, because the samples are compared exactly.
    const std::string movie = std::string(SWF_TEST_MOVIES) + "/streamed-tone.swf";
    Waveform tone;
    tone.frequency = 441;
    tone.amplitude = 12000;
    tone.rate = 11025;
    tone.frames = 5512;
    EXPECT_EQ(runCommand("ffmpeg -nostdin -loglevel error -i " + movie + " -f s16le -"), SoundEncoder::pcm(SoundEncoder::synthesize(tone), true));
}

}
}
