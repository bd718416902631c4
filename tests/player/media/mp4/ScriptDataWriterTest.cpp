// The script-data bodies of an MP4 file, read back by the player's AMF0
// reader: onMetaData of a movie of the box writer, onTextData for each
// modifier box of a timed-text sample, onImageData and onXMPData, and the
// writer's AMF3 integers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "player/media/mp4/ScriptDataWriter.h"
#include "tests/player/media/mp4/Amf0Judge.h"
#include "tests/player/media/mp4/Mp4Movies.h"
#include "tests/player/media/mp4/ScriptDataReadBack.h"

namespace coreplayer {
namespace {

using mp4build::box;
using mp4build::ByteWriter;
using mp4build::fullBox;

// Two lower-case digits a byte, high half first and no separators: 0x0A gives "0a". Fixed runs of
// bytes can then be compared or searched for as substrings.
std::string hexOf(const std::vector<uint8_t>& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// Seven bits go in each byte, highest group first, with the top bit set while more bytes follow; a
// fourth byte carries eight. So 0x80 is 1 x 128 + 0 and gives 81 00. The cases sit on both sides
// of each change of length, up to 0x3FFFFFFF, the last value before the single zero.
TEST(ScriptDataWriterU29Test, ValuesTakeOneToFourBytesAndLargerOnesASingleZero)
{
    const struct {
        uint32_t value;
        const char* hex;
    } cases[] = {
        {0, "00"},           {0x7F, "7f"},           {0x80, "8100"},           {0x3FFF, "ff7f"},
        {0x4000, "818000"},  {0x1FFFFF, "ffff7f"},   {0x200000, "80c08000"},   {0x3FFFFFFF, "ffffffff"},
        {0x40000000, "00"},  {0xFFFFFFFF, "00"},
    };
    const Mp4MovieReader reader;
    for (const auto& c : cases) {
        ScriptDataWriter writer(reader, true);
        // Even with the AMF3 flag set, begin() puts no byte of its own in the buffer: the hex
        // compared below is the integer alone.
        writer.begin();
        writer.writeU29(c.value);
        EXPECT_EQ(hexOf(writer.detach()), c.hex) << std::hex << c.value;
    }
}

TEST(ScriptDataWriterTextTest, CodesAndLanguagesAsText)
{
    EXPECT_EQ(ScriptDataWriter::fourCCText(mp4Code("avc1")), "avc1");
    // The byte 0xA9 is taken as a Latin-1 character and becomes the two UTF-8 bytes C2 A9; the
    // three ASCII letters stay one byte each.
    EXPECT_EQ(ScriptDataWriter::fourCCText(0xA96E616D), "\xC2\xA9nam");
    // A packed language holds three letters of five bits, each its character code less 0x60: "eng"
    // is 5, 14, 7, or 0x15C7.
    EXPECT_EQ(ScriptDataWriter::languageText(mp4build::packedLanguage("eng")), "eng");
    // A letter of 0 comes out as the grave accent, written as a space.
    EXPECT_EQ(ScriptDataWriter::languageText(0), "   ");
}

class ScriptDataWriterTest : public ScriptDataReadBackTest {
protected:
    // A movie with a timed-text track (for the track count) whose movie
    // time scale is 1000.
    void SetUp() override
    {
        // GoogleTest calls only this override, so the base class's setup has to be run from here.
        ScriptDataReadBackTest::SetUp();
        mp4build::MoviePlan movie;
        movie.tracks = {plainVideoTrack(1, 100)};
        // Swapping the description and the handler makes a timed-text track of the video plan. Its
        // one sample doesn't matter, as the tests pass their sample bytes straight to the writer.
        movie.tracks[0].descriptions = {mp4build::timedTextEntry({})};
        movie.tracks[0].handler = "text";
        bytes = mp4build::writeMovie(movie).bytes;
        SpanSourceReader source(bytes);
        // A fatal failure here keeps the test body from running on a reader without a movie.
        ASSERT_EQ(reader.parse(source), Mp4MovieReader::Status::kDone);
    }

    // Builds the onTextData body of track 0 and gives its value as the text of show(), or "none"
    // when the writer returns an empty body. The checks on the way make sure that the handler name
    // and one value are all the body holds.
    std::string textData(const std::vector<uint8_t>& sample, bool amf3 = false)
    {
        ScriptDataWriter writer(reader, amf3);
        const std::vector<uint8_t> body = writer.buildTextData(0, sample.data(), int64_t(sample.size()));
        if (body.empty())
            return "none";
        // The zero byte that opens an AMF3 body isn't part of the AMF0 values, so reading starts
        // after it.
        const ReadBody read = readBack(body, amf3 ? 1 : 0);
        EXPECT_EQ(read.error, "");
        EXPECT_EQ(read.left, 0u);
        EXPECT_EQ(read.handler, "onTextData");
        return read.value;
    }

    // A member, so the movie's bytes last as long as the reader parsed from them; the source over
    // them ends with SetUp.
    std::vector<uint8_t> bytes;
    Mp4MovieReader reader;
};

// A timed-text sample: a 16-bit count of text bytes, the text, then the modifier boxes back to
// back. "hi" starts as 00 02 68 69.
std::vector<uint8_t> textSample(const std::string& text, std::initializer_list<mp4build::Bytes> boxes)
{
    ByteWriter sample;
    sample.u16(text.size()).text(text);
    for (const mp4build::Bytes& modifier : boxes)
        sample.bytes(modifier);
    return sample.take();
}

TEST_F(ScriptDataWriterTest, EachModifierBoxOfATimedTextSampleBecomesItsProperty)
{
    // Field values differ within most boxes so that a swapped pair shows: the text box is stored
    // top, left, bottom, right as 1, 2, 30, 40. Times are divided by the scale of 1000, so a
    // karaoke end of 1500 reads 1.5 and a delay of 250 reads 0.25. The shadow offsets are signed,
    // which makes 0xFFFE -2. A box of an unknown type adds no property and doesn't stop the
    // message.
    const struct {
        const char* name;
        mp4build::Bytes box;
        std::vector<std::string> members;
    } cases[] = {
        {"styl", box("styl", ByteWriter().u16(1).u16(0).u16(2).u16(1).u8(1).u8(12).u32(0xFF0000FF).take()),
         {"style:{0:{endchar:2,facestyleflags:1,fontid:1,fontsize:12,startchar:0,textcolor:4278190335}}"}},
        {"hlit", box("hlit", ByteWriter().u16(1).u16(3).take()), {"highlight:{endchar:3,startchar:1}"}},
        {"hclr", box("hclr", ByteWriter().u32(0x00FF00FF).take()), {"highlightcolor:16711935"}},
        {"krok", box("krok", ByteWriter().u32(500).u16(2).u32(1000).u16(0).u16(1).u32(1500).u16(1).u16(2).take()),
         {"karaoke:{highlight:{0:{endchar:1,endtime:1,startchar:0},1:{endchar:2,endtime:1.5,startchar:1}},starttime:0.5}"}},
        {"dlay", box("dlay", ByteWriter().u32(250).take()), {"scrolldelay:0.25"}},
        {"href", box("href", ByteWriter().u16(0).u16(2).u8(5).text("a.htm").u8(3).text("alt").take()),
         {"hypertext:{alt:\"alt\",endchar:2,startchar:0,url:\"a.htm\"}"}},
        {"tbox", box("tbox", ByteWriter().u16(1).u16(2).u16(30).u16(40).take()),
         {"textbox:{bottom:30,left:2,right:40,top:1}"}},
        {"blnk", box("blnk", ByteWriter().u16(0).u16(1).take()), {"blink:{endchar:1,startchar:0}"}},
        {"twrp", box("twrp", ByteWriter().u8(1).take()), {"wrapflag:1"}},
        {"drpo", box("drpo", ByteWriter().u16(0xFFFE).u16(3).take()), {"dropshadowoffsetx:-2", "dropshadowoffsety:3"}},
        {"drpt", box("drpt", ByteWriter().u16(128).take()), {"dropshadowalpha:128"}},
        {"another box", box("zzzz", ByteWriter().u32(7).take()), {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> members = c.members;
        // Text and track id are in each message, whatever the box adds.
        members.insert(members.end(), {"text:\"hi\"", "trackid:0"});
        // Sorted to match show(), which orders by bare name. Sorting whole "name:value" strings
        // agrees with that here because a colon sorts before the letters: "text:" still comes
        // ahead of "textbox:".
        std::sort(members.begin(), members.end());
        std::string expected = "{";
        for (const std::string& member : members)
            expected += (expected.size() > 1 ? "," : "") + member;
        expected += "}";
        // The box last in the sample: its last byte is read like the others.
        EXPECT_EQ(textData(textSample("hi", {c.box})), expected) << c.name;
    }
}

// One bad box costs the whole message, including text that was read correctly. A size of 0 or a
// text length that runs past the sample is no such error and still gives a message.
TEST_F(ScriptDataWriterTest, MalformedTimedTextSamplesGiveNoMessage)
{
    // The limits behind the "none" cases: a box header takes 8 bytes, so a size of 7 can't be
    // right and 4 remaining bytes can't hold one. The text box needs 8 bytes of fields and has 4.
    // Two style records need 2 + 2 x 12 = 26 bytes and the box has 14. A sample of one byte can't
    // hold the 16-bit text length.
    const struct {
        const char* name;
        std::vector<uint8_t> sample;
        // A size of 1 means that a 64-bit size follows the type: 17 is the 16-byte header plus the
        // flag byte. The UTF-16 length of 8 counts bytes, the byte order mark and three characters
        // of two bytes each; the mark itself is left out of the text.
        const char* value;
    } cases[] = {
        {"a box of 7 bytes", textSample("hi", {ByteWriter().u32(7).code("hclr").take()}), "none"},
        {"a box short of its fields", textSample("hi", {box("tbox", ByteWriter().u16(1).u16(2).take())}), "none"},
        {"a style count past the box", textSample("hi", {box("styl", ByteWriter().u16(2).zeros(12).take())}), "none"},
        {"a header cut short", textSample("hi", {ByteWriter().u32(12).take()}), "none"},
        {"a box of size 0 ends the boxes", textSample("hi", {ByteWriter().u32(0).code("hclr").take()}),
         "{text:\"hi\",trackid:0}"},
        {"a 64-bit size", textSample("hi", {ByteWriter().u32(1).code("twrp").u64(17).u8(0).take()}),
         "{text:\"hi\",trackid:0,wrapflag:0}"},
        {"a text length past the sample gives the rest", ByteWriter().u16(50).text("partial").take(),
         "{text:\"partial\",trackid:0}"},
        {"one byte", {0}, "none"},
        {"UTF-16 text, big-endian", ByteWriter().u16(8).u16(0xFEFF).u16(0x0048).u16(0x00E9).u16(0x4E2D).take(),
         "{text:\"H\xC3\xA9\xE4\xB8\xAD\",trackid:0}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textData(c.sample), c.value) << c.name;

    // The movie has one track, so index 1 is the first that is out of range; the sample itself is
    // well formed, leaving the index as the only reason for an empty body.
    ScriptDataWriter writer(reader, false);
    const std::vector<uint8_t> sample = textSample("hi", {});
    EXPECT_TRUE(writer.buildTextData(1, sample.data(), int64_t(sample.size())).empty()) << "a track past the count";
}

TEST_F(ScriptDataWriterTest, Amf3BodiesStartWithAZeroByteAndTheOthersWithTheHandlerName)
{
    const std::vector<uint8_t> sample = textSample("hi", {});
    for (bool amf3 : {false, true}) {
        ScriptDataWriter writer(reader, amf3);
        // Only the opening bytes are compared, so the text sample serves as image data too, and
        // the XMP body is built although no packet was searched for.
        const std::vector<std::vector<uint8_t>> bodies = {
            writer.buildMetaData(), writer.buildTextData(0, sample.data(), int64_t(sample.size())),
            writer.buildImageData(0, sample.data(), int64_t(sample.size())), writer.buildXMPData(amf3)};
        for (const std::vector<uint8_t>& body : bodies) {
            // Guards the reads of body[0] and body[1] below. The 0x02 expected there is the AMF0
            // marker of a string, here the handler name.
            ASSERT_GE(body.size(), 2u);
            EXPECT_EQ(body[0], amf3 ? 0x00 : 0x02);
            EXPECT_EQ(body[amf3 ? 1 : 0], 0x02);
        }
    }
}

TEST_F(ScriptDataWriterTest, ImageDataCarriesTheBytesOnlyAsAnAmf3ByteArray)
{
    const std::vector<uint8_t> image = {0xFF, 0xD8, 0xFF, 0xD9};
    // Without AMF3 there is no byte array to write, so the "data" property is left out and the
    // track id stands alone.
    ScriptDataWriter plain(reader, false);
    const ReadBody read = readBack(plain.buildImageData(0, image.data(), 4));
    EXPECT_EQ(read.handler, "onImageData");
    EXPECT_EQ(read.value, "{trackid:0}");
    EXPECT_EQ(read.left, 0u);

    ScriptDataWriter amf3(reader, true);
    const std::vector<uint8_t> body = amf3.buildImageData(0, image.data(), 4);
    // ... "data", then AMF3: a byte array of 4 bytes (header 4 x 2 + 1).
    const std::string hex = hexOf(body);
    // The last 16 bytes: the name's length 4 and "data", 11 to switch from AMF0 to AMF3, 0c for a
    // byte array, its header and four bytes, then 00 00 09 to end the object.
    EXPECT_EQ(hex.substr(hex.size() - 32), "000464617461110c09ffd8ffd9000009");
    EXPECT_TRUE(amf3.buildImageData(1, image.data(), 4).empty());
}

TEST_F(ScriptDataWriterTest, XmpDataIsThePacketAsAString)
{
    mp4build::MoviePlan movie;
    movie.tracks = {plainVideoTrack(1, 100)};
    const mp4build::Bytes xmpId = {0xbe, 0x7a, 0xcf, 0xcb, 0x97, 0xa9, 0x42, 0xe8,
                                   0x9c, 0x71, 0x99, 0x94, 0x91, 0xe3, 0xaf, 0xac};
    // The box body is a 16-byte id followed directly by the packet, which has no length of its own
    // and runs to the end of the box.
    movie.before = {box("uuid", ByteWriter().bytes(xmpId).text("<x:xmpmeta/>").take())};
    const mp4build::Bytes file = mp4build::writeMovie(movie).bytes;
    Mp4MovieReader withXmp;
    SpanSourceReader source(file);
    // The reader has parsed nothing: findXmp does its own search of the source, and the writer
    // then needs only its result.
    ASSERT_TRUE(withXmp.findXmp(source));
    ScriptDataWriter writer(withXmp, false);
    const ReadBody read = readBack(writer.buildXMPData(false));
    EXPECT_EQ(read.handler, "onXMPData");
    EXPECT_EQ(read.value, "{data:\"<x:xmpmeta/>\"}");
}

} // namespace
} // namespace coreplayer

namespace coreplayer {
namespace {

// A movie with what onMetaData reports: an AVC track with two key frames and
// spherical metadata, an English AAC track, a timed-text track with a font,
// a 3GPP title in English, iTunes items, chapters and download rates.
class ScriptMetaDataTest : public ScriptDataReadBackTest {
protected:
    void SetUp() override
    {
        ScriptDataReadBackTest::SetUp();
        mp4build::MoviePlan movie;
        mp4build::TrackPlan video;
        video.descriptions = {mp4build::avcEntry(64, 32)};
        video.samples = evenSamples(4, 40);
        // Samples 0 and 2 are the key frames, so the seek points fall at 0 and 2 x 40 / 1000 =
        // 0.08 seconds. Four samples in 0.16 seconds also give the frame rate of 25.
        video.samples[0].sync = video.samples[2].sync = true;
        video.syncTable = true;
        video.trackBoxes = {box("uuid", ByteWriter()
                                            .u32(0xffcc8263).u32(0xf8554a93).u32(0x8814587a).u32(0x02521fdd)
                                            .text("<rdf:SphericalVideo/>")
                                            .take())};
        mp4build::TrackPlan audio;
        audio.handler = "soun";
        audio.descriptions = {mp4build::aacEntry(2, 44100)};
        audio.timeScale = 44100;
        audio.language = mp4build::packedLanguage("eng");
        // 2 x 4410 / 44100 is 0.2 seconds, longer than the video's 0.16 and the text's 0.1; this
        // is the duration onMetaData is expected to report.
        audio.samples = evenSamples(2, 4410);
        mp4build::TrackPlan text;
        text.handler = "text";
        text.descriptions = {mp4build::timedTextEntry({{1, "Serif"}})};
        text.samples = evenSamples(1, 100);
        movie.tracks = {video, audio, text};

        // An item is a box named by its code around a "data" box: a 32-bit type, 32 bits of zero,
        // then the value. Below, type 1 goes with text, 13 with pictures and 0 with the binary
        // track numbers.
        auto item = [](const char* code, uint32_t type, const mp4build::Bytes& value) {
            return box(code, box("data", ByteWriter().u32(type).u32(0).bytes(value).take()));
        };
        // The second and third words of "trkn" come back as its two elements, 3 and 9. The two
        // "covr" items stand next to each other to form a run, which the AMF3 test depends on.
        const mp4build::Bytes items = mp4build::concat({
            item("\xA9nam", 1, ByteWriter().text("Name").take()),
            item("trkn", 0, ByteWriter().u16(0).u16(3).u16(9).u16(0).take()),
            item("covr", 13, {0xFF, 0xD8, 0x01}),
            item("covr", 13, {0xFF, 0xD8, 0x02, 0x03}),
        });
        // A count of 2, then for each chapter a 64-bit time and a title with a length byte. The
        // time 1500 is read back as 1.5.
        const mp4build::Bytes chapters = fullBox("chpl", 0, 0, ByteWriter().u8(2).u64(0).u8(5).text("Start")
                                                                   .u64(1500).u8(3).text("End").take());
        // A length of 8 takes in the literal's closing zero, so the title is stored with its
        // terminator; the value read back has the 7 visible characters.
        const mp4build::Bytes title =
            fullBox("titl", 0, 0, ByteWriter().u16(mp4build::packedLanguage("eng")).text(std::string("A title", 8)).take());
        movie.movieBoxes = {box("udta", mp4build::concat({title, chapters, fullBox("meta", 0, 0, box("ilst", items))}))};
        movie.before = {fullBox("pdin", 0, 0, ByteWriter().u32(8000).u32(2).u32(16000).u32(1).take())};
        // Kept as a member because the tests take the expected moov position and sample offsets
        // from what the writer laid out.
        written = mp4build::writeMovie(movie);
        SpanSourceReader source(written.bytes);
        ASSERT_EQ(reader.parse(source), Mp4MovieReader::Status::kDone);
    }

    mp4build::WrittenMovie written;
    Mp4MovieReader reader;
};

TEST_F(ScriptMetaDataTest, TheMetaDataReadBackHoldsWhatTheMovieSays)
{
    ScriptDataWriter writer(reader, false);
    const std::vector<uint8_t> body = writer.buildMetaData();
    const ReadBody read = readBack(body);
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.left, 0u);
    EXPECT_EQ(read.handler, "onMetaData");
    const std::string seekpoints = "seekpoints:{0:{offset:" + std::to_string(written.sampleOffsets[0][0]) +
                                   ",time:0},1:{offset:" + std::to_string(written.sampleOffsets[0][2]) + ",time:0.08}}";
    // Names are in sorted order at each level, as show() lists them. The pictures read as 0
    // because plain AMF0 has no byte array for them, and two "covr" properties of one name leave a
    // single member in the object read. Only the audio track was given a language, so it alone
    // reports one.
    const std::string expected =
        "{aacaot:2,audiochannels:2,audiocodecid:\"mp4a\",audiosamplerate:44100,avclevel:31,avcprofile:100,"
        "chapters:{0:{time:0,title:\"Start\"},1:{time:1.5,title:\"End\"}},duration:0.2,height:32,moovposition:" +
        std::to_string(written.moovPosition) +
        ",progressivedownloadinfo:{0:{initialdelay:2,rate:8000},1:{initialdelay:1,rate:16000}}," + seekpoints +
        ",tags:{covr:0,titl-eng:\"A title\",trkn:{0:3,1:9},\xC2\xA9nam:\"Name\"},"
        "trackinfo:{0:{length:160,sampledescription:{0:{sampletype:\"avc1\"}},timescale:1000},"
        "1:{language:\"eng\",length:8820,sampledescription:{0:{sampletype:\"mp4a\"}},timescale:44100},"
        "2:{length:100,sampledescription:{0:{backgroundcolor:255,defaultstyle:{endchar:0,facestyleflags:0,fontid:1,"
        "fontsize:18,startchar:0,textcolor:4294967295},defaulttextbox:{bottom:60,left:0,right:400,top:0},"
        "displayflags:536870912,fonttable:{0:{fontid:1,fontname:\"Serif\"}},horizontaljustification:1,"
        "sampletype:\"tx3g\",verticaljustification:255}},timescale:1000}},"
        "videocodecid:\"avc1\",videoframerate:25,width:64}";
    EXPECT_EQ(read.value, expected);

    // The properties in the order they are written.
    const char* order[] = {"duration",     "moovposition",   "width",           "height",       "videocodecid",
                           "audiocodecid", "avcprofile",     "avclevel",        "aacaot",       "videoframerate",
                           "seekpoints",   "audiosamplerate", "audiochannels",  "tags",         "chapters",
                           "progressivedownloadinfo",         "trackinfo"};
    // The object read back no longer has the writing order, so the order is checked on the raw
    // bytes.
    const std::string bytes(body.begin(), body.end());
    size_t at = 0;
    for (const char* name : order) {
        // An AMF0 property name follows its 16-bit length, high byte first: "width" is 00 05 and
        // five letters. Searching with the length keeps a name from matching inside a longer one.
        const std::string written = std::string(1, char(std::strlen(name) >> 8)) + char(std::strlen(name)) + name;
        const size_t found = bytes.find(written, at);
        ASSERT_NE(found, std::string::npos) << name << " after " << at;
        // The next search starts from here, so a name written earlier than its place in the list
        // isn't found.
        at = found;
    }
    EXPECT_EQ(bytes.find("sphericalVideoInfo"), std::string::npos);
}

TEST_F(ScriptMetaDataTest, TheMetaDataBodyIsWhatTheOutsideDecoderReads)
{
    ScriptDataWriter writer(reader, false);
    const std::string offsets[] = {std::to_string(written.sampleOffsets[0][0]),
                                   std::to_string(written.sampleOffsets[0][2])};
    // Unlike show(), this text keeps the order written, repeated names and the count each array
    // declares: 0 for the outer one despite its members, 5 for the tags with both "covr" counted.
    // The number after # rises with each object or array met, and numbers are printed with up to
    // 17 digits, so 0.2 appears as 0.20000000000000001.
    const std::string expected =
        "s10:onMetaData\n"
        "a#0[0;duration=n0.20000000000000001,moovposition=n" + std::to_string(written.moovPosition) +
        ",width=n64,height=n32,videocodecid=s4:avc1,audiocodecid=s4:mp4a,avcprofile=n100,avclevel=n31,aacaot=n2,"
        "videoframerate=n25,seekpoints=a#1[2;0=o#2{time=n0,offset=n" + offsets[0] + "},1=o#3{time=n0.080000000000000002,"
        "offset=n" + offsets[1] + "}],audiosamplerate=n44100,audiochannels=n2,"
        "tags=a#4[5;titl-eng=s7:A title,\xC2\xA9nam=s4:Name,trkn=a#5[2;0=n3,1=n9],covr=n0,covr=n0],"
        "chapters=a#6[2;0=o#7{time=n0,title=s5:Start},1=o#8{time=n1.5,title=s3:End}],"
        "progressivedownloadinfo=a#9[2;0=o#10{rate=n8000,initialdelay=n2},1=o#11{rate=n16000,initialdelay=n1}],"
        "trackinfo=a#12[3;0=o#13{length=n160,timescale=n1000,sampledescription=a#14[1;0=o#15{sampletype=s4:avc1}]},"
        "1=o#16{length=n8820,timescale=n44100,language=s3:eng,sampledescription=a#17[1;0=o#18{sampletype=s4:mp4a}]},"
        "2=o#19{length=n100,timescale=n1000,sampledescription=a#20[1;0=o#21{sampletype=s4:tx3g,displayflags=n536870912,"
        "horizontaljustification=n1,verticaljustification=n255,backgroundcolor=n255,"
        "defaulttextbox=o#22{top=n0,left=n0,bottom=n60,right=n400},defaultstyle=o#23{startchar=n0,endchar=n0,fontid=n1,"
        "facestyleflags=n0,fontsize=n18,textcolor=n4294967295},fonttable=a#24[1;0=o#25{fontid=n1,fontname=s5:Serif}]}]}]]\n";
    EXPECT_EQ(amf0Judged(writer.buildMetaData()), expected);
}

TEST_F(ScriptMetaDataTest, WithAmf3PicturesAreByteArraysAndSphericalVideoComesLast)
{
    ScriptDataWriter writer(reader, true);
    const std::vector<uint8_t> body = writer.buildMetaData();
    const std::string hex = hexOf(body);
    // Each "covr" tag: both pictures of its run from there on.
    const std::string covr = "0004636f7672";
    // Each tag holds a strict array, 0a and a 32-bit count, whose elements each switch to AMF3
    // with 11. The byte array headers are twice the length plus one: 07 for 3 bytes, 09 for 4. The
    // first tag has both pictures, the second only the latter.
    EXPECT_NE(hex.find(covr + "0a00000002" "110c07ffd801" "110c09ffd80203" + covr + "0a00000001" "110c09ffd80203"),
              std::string::npos);
    const std::string spherical = "<rdf:SphericalVideo/>";
    const std::string name = "sphericalVideoInfo";
    // The property as bytes: name length 0x12 = 18, the name, an array of one string, then the
    // object's end. "0200" is the string marker with the high byte of the 16-bit length; the low
    // byte follows, 21 here.
    const std::string expectedEnd = "0012" + hexOf({name.begin(), name.end()}) + "0a00000001" "0200" +
                                    hexOf({uint8_t(spherical.size())}) + hexOf({spherical.begin(), spherical.end()}) +
                                    "000009";
    // Without this a shorter body would make the subtraction below wrap around, and substr would
    // throw instead of the test failing with a message.
    ASSERT_GE(hex.size(), expectedEnd.size());
    EXPECT_EQ(hex.substr(hex.size() - expectedEnd.size()), expectedEnd);
}

} // namespace
} // namespace coreplayer
