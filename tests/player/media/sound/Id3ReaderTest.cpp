/*
 * Checks the ID3 reader on tags assembled byte by byte and on files written by other programs.
 * Small builders nest into each other: text goes into a frame, frames go into a tag, and the
 * result is turned into a byte vector and handed to the reader. The fields that come back are
 * flattened into one string, so a single comparison covers names, values and order. The reader is
 * entered in separate ways: the trailing 128-byte record, the header alone, the walk over the
 * frames, and the version and size queries.
 */
#include "player/media/sound/Id3Reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestPaths.h"

namespace coreplayer {
namespace {

// Copies by the string's length, so zero bytes inside a tag survive. The builders rely on this,
// and give explicit lengths to literals that contain zeros.
std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Joins the fields in the order they were read, so a wrong order fails the comparison too.
std::string fieldsText(const std::vector<Id3Field>& fields)
{
    std::string text;
    for (const Id3Field& field : fields)
        text += field.name + "=" + field.text + ";";
    return text;
}

// A 30-byte field: the text, then the padding.
std::string padded(const std::string& text, size_t width, char pad)
{
    // The text must not be longer than width: the subtraction is unsigned and would wrap to a huge
    // count.
    return text + std::string(width - text.size(), pad);
}

std::string trailer(const std::string& comment, bool hasTrack)
{
    // TAG, three 30-byte fields and the year take 97 bytes. The padding differs between fields,
    // and the title ends in a tab, so that spaces, tabs and zeros must all be trimmed.
    std::string record = "TAG" + padded("Song\t", 30, ' ') + padded("Artist", 30, '\0') + padded("Album", 30, ' ')
                         + "1999";
    // Both branches add 30 bytes. With a track, the comment fills bytes 97 to 124, byte 125 is
    // zero and byte 126 holds the track; the genre then lands on byte 127.
    if (hasTrack)
        record += padded(comment, 28, ' ') + std::string(1, '\0') + std::string(1, char(7));
    else
        record += padded(comment, 30, ' ');
    return record + std::string(1, char(17));
}

// The 128-byte record at the end: each field cut and trimmed; the track
// only when the comment leaves byte 125 zero.
TEST(Id3ReaderTest, TheTrailingRecordGivesItsFields)
{
    // The first row has four bytes in front, so the record must be found from the end of the data.
    // The third drops the leading T, leaving 127 bytes, and the fourth is far too short; both give
    // no fields.
    const struct {
        std::string data;
        std::string fields;
    } cases[] = {
        {"xxxx" + trailer("Fine", true),
         "songName=Song;artist=Artist;album=Album;year=1999;comment=Fine;track=7;genre=17;"},
        {trailer(padded("A long comment", 30, 'z'), false),
         "songName=Song;artist=Artist;album=Album;year=1999;comment=A long commentzzzzzzzzzzzzzzzz;genre=17;"},
        {trailer("x", true).substr(1), ""},
        {"TAG", ""},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> data = bytesOf(c.data);
        EXPECT_EQ(fieldsText(Id3Reader::readTrailer(data.data(), int32_t(data.size()))), c.fields) << c.data.size();
    }
}

// Seven bits go in each byte and the top bit stays clear: 300 = 2 * 128 + 44 becomes 0, 0, 2, 44.
// Sizes of 2^28 and up do not fit.
std::string synchsafe(size_t n)
{
    return {char(n >> 21 & 0x7f), char(n >> 14 & 0x7f), char(n >> 7 & 0x7f), char(n & 0x7f)};
}

// Uses all eight bits of each byte: 300 becomes 0, 0, 1, 44. The two encodings agree only below
// 128.
std::string bigEndian(size_t n) { return {char(n >> 24), char(n >> 16 & 0xff), char(n >> 8 & 0xff), char(n & 0xff)}; }

// The header is ten bytes: ID3, major version, a zero revision, flags and the size. That size
// counts the body only and is synchsafe in all versions.
std::string tag(int version, char flags, const std::string& body)
{
    return std::string("ID3") + char(version) + '\0' + flags + synchsafe(body.size()) + body;
}

// Version 3 frames carry a plain big-endian size and version 4 frames a synchsafe one. Both are
// followed here by two zero flag bytes, and the size leaves out the ten-byte frame header.
std::string frame3(const std::string& id, const std::string& body) { return id + bigEndian(body.size()) + std::string(2, '\0') + body; }
std::string frame4(const std::string& id, const std::string& body) { return id + synchsafe(body.size()) + std::string(2, '\0') + body; }

// Frames of each version, each text encoding, a comment's language and
// description passed over; a bad frame id ends the reading.
TEST(Id3ReaderTest, TheStartingTagGivesEachFramesText)
{
    // The first byte of a text frame is its encoding: 0 is ISO-8859-1, 1 is UTF-16 with a
    // byte-order mark, 2 is big-endian UTF-16 without one, 3 is UTF-8. The reader's output is
    // UTF-8, so 0xe9 comes back as 0xc3 0xa9.
    const std::string latin = std::string(1, '\0') + "Caf\xe9";
    const std::string utf16 = std::string("\x01\xff\xfe", 3) + std::string("H\0i\0\0\0", 6);
    const std::string utf16be = std::string("\x02\0H\0i", 5);
    const std::string comment = std::string(1, '\3') + "eng" + "desc" + std::string(1, '\0') + "Nice";
    // Zero padding ends the walk just as a malformed id does. With flag 0x40 an extended header
    // comes first; its size of 6 leaves out its own four bytes, so ten bytes are passed over. The
    // tag cut to 30 bytes promises 60 and gives nothing.
    const struct {
        std::string data;
        std::string frames;
    } cases[] = {
        {tag(3, 0, frame3("TIT2", latin) + frame3("COMM", comment) + frame3("TPE1", utf16)),
         "TIT2=Caf\xc3\xa9;COMM=Nice;TPE1=Hi;"},
        {tag(4, 0, frame4("TALB", utf16be) + frame4("TRCK", std::string(1, '\3') + "12")), "TALB=Hi;TRCK=12;"},
        // A version 2 tag is recognised but gives no frames.
        {tag(2, 0, "TT2" + std::string("\0\0\5", 3) + latin), ""},
        {tag(3, 0, frame3("TIT2", latin) + frame3("ti!2", latin)), "TIT2=Caf\xc3\xa9;"},
        {tag(3, 0, frame3("TIT2", latin) + std::string(10, '\0')), "TIT2=Caf\xc3\xa9;"},
        {tag(3, 0x40, bigEndian(6) + std::string(6, '\0') + frame3("TYER", std::string(1, '\0') + "2001")),
         "TYER=2001;"},
        {tag(3, 0, frame3("TIT2", std::string(40, 'x'))).substr(0, 30), ""},
        {tag(5, 0, frame3("TIT2", latin)), ""},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> data = bytesOf(c.data);
        EXPECT_EQ(fieldsText(Id3Reader::readFrames(data.data(), int32_t(data.size()))), c.frames) << c.frames;
    }
}

// Only the second flag byte, which describes the frame's format, is set. Its bits differ by
// version: compression is 0x80 in version 3 and 0x08 in version 4, so the two builders take
// different values.
std::string frame3Flags(const std::string& id, char format, const std::string& body)
{
    return id + bigEndian(body.size()) + std::string(1, '\0') + format + body;
}
std::string frame4Flags(const std::string& id, char format, const std::string& body)
{
    return id + synchsafe(body.size()) + std::string(1, '\0') + format + body;
}

std::string compressed(const std::string& text)
{
    // compressBound gives the largest size the output can need. compress then stores the real
    // length in size, and the resize cuts off the unused rest.
    uLongf size = compressBound(uLong(text.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()));
    out.resize(size);
    return out;
}

// Writes the FF FE mark, two bytes per character and a two-byte terminator: "b" becomes FF FE 62
// 00 00 00. The high byte is fixed at zero, so the input must be ASCII.
std::string utf16le(const std::string& ascii)
{
    std::string out = "\xff\xfe";
    for (char c : ascii)
        out += std::string(1, c) + '\0';
    return out + std::string(2, '\0');
}

// What the header tells: no tag, a tag still arriving, or its length.
TEST(Id3ReaderTest, TheHeaderTellsWhetherTheTagIsThere)
{
    // The body is 12 bytes, so the whole tag is 22. Cut to 12 bytes it still has its complete
    // header and reads as 0, still arriving; cut to nine it has no full header and reads as -1.
    const std::string body = frame3("TIT2", std::string(1, '\0') + "x");
    const struct {
        const char* label;
        std::string data;
        int32_t expected;
    } cases[] = {
        {"version 3", tag(3, 0, body), int32_t(10 + body.size())},
        {"major version 5", tag(5, 0, body), -1},
        {"experimental flag 0x20", tag(3, 0x20, body), -1},
        {"unsync, extended header and footer flags", tag(4, char(0xd0), body), int32_t(10 + body.size())},
        {"nine bytes", tag(3, 0, body).substr(0, 9), -1},
        {"shorter than the tag", tag(3, 0, body).substr(0, 12), 0},
        {"no ID3", "XD3" + tag(3, 0, body).substr(3), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<uint8_t> data = bytesOf(c.data);
        Id3Reader reader;
        EXPECT_EQ(reader.readHeader(data.data(), int32_t(data.size())), c.expected);
    }
}

// The frames' rules: descriptions passed over, URLs as ISO-8859-1,
// surrogate pairs, byte-order marks, unsynchronisation, compression and
// its cap, and which frames are skipped or end the walk.
TEST(Id3ReaderTest, FramesGiveTheirValueText)
{
    const std::string latin = std::string(1, '\0') + "ok";
    // Description and value each bring their own byte-order mark and terminator, so the
    // description has to be passed over in two-byte units.
    const std::string txxx = std::string(1, '\1') + utf16le("a") + utf16le("b");
    const std::string comm = std::string(1, '\0') + "eng" + "the description" + std::string(1, '\0') + "the comment";
    // The encoding byte covers the description only; the URL after it is ISO-8859-1 although the
    // frame says UTF-16.
    const std::string wxxx = std::string(1, '\1') + utf16le("d") + "http://x/\xe9";
    // D800 followed by DC00 is the pair for U+10000, F0 90 80 80 in UTF-8. In the next string D800
    // is followed by a plain A, which is consumed with it, leaving empty text.
    const std::string pair = std::string("\x02\xd8\x00\xdc\x00", 5);
    const std::string loneLead = std::string("\x02\xd8\x00\x00\x41", 5);
    // After encoding 1, FE FF is kept as the character U+FEFF and so appears in the result as EF
    // BB BF, while FF FF is dropped. The text after either is read as big-endian.
    const std::string marks = std::string("\x01\xfe\xff\x00\x41", 5);
    const std::string bigMark = std::string("\x01\xff\xff\x00\x41", 5);
    // Unsynchronisation puts a zero after 0xff, so these five bytes stand for four. The version 3
    // row gives the frame size as 4, counted after the zero is removed; the version 4 row gives
    // the stored size, 5.
    const std::string ffText = std::string(1, '\0') + "a\xff" + std::string(1, '\0') + "b";
    const std::string packed = compressed(std::string(1, '\0') + "inflated");
    // The prefix is the inflated size: the encoding byte plus the eight letters of "inflated" make
    // 9. The version 4 row writes the same number as a synchsafe value and sets 0x09, compression
    // together with the length field.
    const std::string packedFrame = bigEndian(9) + packed;
    // TALB after a questionable frame shows how that frame was treated: present if it was only
    // skipped, absent if it ended the walk. An oversized claim is skipped, but a claim of 8 for 9
    // inflated bytes ends the walk. In the row without text, "\x00" becomes an empty std::string,
    // so the frame size is 0.
    const struct {
        const char* label;
        std::string data;
        std::string frames;
    } cases[] = {
        {"TXXX in UTF-16 gives its value", tag(3, 0, frame3("TXXX", txxx)), "TXXX=b;"},
        {"COMM gives its comment", tag(4, 0, frame4("COMM", comm)), "COMM=the comment;"},
        {"WXXX reads its URL as ISO-8859-1", tag(3, 0, frame3("WXXX", wxxx)), "WXXX=http://x/\xc3\xa9;"},
        {"a surrogate pair", tag(4, 0, frame4("TIT2", pair)), "TIT2=\xf0\x90\x80\x80;"},
        {"a lead without trail drops both", tag(4, 0, frame4("TIT2", loneLead)), "TIT2=;"},
        {"FE FF is text", tag(3, 0, frame3("TIT2", marks)), "TIT2=\xef\xbb\xbf" "A;"},
        {"FF FF is a big-endian mark", tag(3, 0, frame3("TIT2", bigMark)), "TIT2=A;"},
        {"unknown flags skip the frame only", tag(3, 0, frame3Flags("TIT2", 0x01, latin) + frame3("TALB", latin)),
         "TALB=ok;"},
        {"other frames skipped", tag(3, 0, frame3("APIC", "xyz") + frame3("TALB", latin)), "TALB=ok;"},
        {"an encoding above 3 skips", tag(3, 0, frame3("TIT2", "\x04x") + frame3("TALB", latin)), "TALB=ok;"},
        {"an encrypted frame skips", tag(3, 0, frame3Flags("TIT2", 0x40, "\x01" + latin) + frame3("TALB", latin)),
         "TALB=ok;"},
        {"a frame without text is the last", tag(3, 0, frame3("TIT2", "\x00") + frame3("TALB", latin)), "TIT2=;"},
        {"tag unsynchronisation in version 3",
         tag(3, char(0x80), "TIT2" + bigEndian(4) + std::string(2, '\0') + ffText), "TIT2=a\xc3\xbf" "b;"},
        {"frame unsynchronisation in version 4", tag(4, 0, frame4Flags("TIT2", 0x02, ffText)), "TIT2=a\xc3\xbf" "b;"},
        {"a compressed version 3 frame", tag(3, 0, frame3Flags("TIT2", char(0x80), packedFrame)), "TIT2=inflated;"},
        {"a compressed version 4 frame", tag(4, 0, frame4Flags("TIT2", 0x09, synchsafe(9) + packed)), "TIT2=inflated;"},
        {"a wrong inflated size ends the walk",
         tag(3, 0, frame3Flags("TIT2", char(0x80), bigEndian(8) + packed) + frame3("TALB", latin)), ""},
        {"past 64 times the tag is not inflated",
         tag(3, 0, frame3Flags("TIT2", char(0x80), bigEndian(64 * 200) + packed) + frame3("TALB", latin)), "TALB=ok;"},
        {"past 16 MiB is not inflated",
         tag(3, 0, frame3Flags("TIT2", char(0x80), bigEndian(17u << 20) + packed) + frame3("TALB", latin)), "TALB=ok;"},
        {"a frame past the tag ends the walk", tag(3, 0, frame3("TALB", latin)).substr(0, 14) + std::string(20, 'x'), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<uint8_t> data = bytesOf(c.data);
        EXPECT_EQ(fieldsText(Id3Reader::readFrames(data.data(), int32_t(data.size()))), c.frames);
    }
}

// A version 3 tag of exactly size bytes: the frames, then padding.
std::string paddedTag(const std::string& frames, size_t size)
{
    // size includes the ten-byte header, and the frames must fit in the rest. The exact total
    // matters because the inflate budget is a multiple of it.
    return tag(3, 0, frames + std::string(size - 10 - frames.size(), '\0'));
}

// A compressed version 3 frame whose text inflates to size bytes.
std::string inflatingFrame(const std::string& id, size_t size)
{
    // size counts the encoding byte, so the text read back is one shorter: 64000 gives 63999. A
    // run of one letter compresses far enough to fit in a small tag.
    return frame3Flags(id, char(0x80), bigEndian(size) + compressed(std::string(1, '\0') + std::string(size - 1, 'x')));
}

// The names and text lengths of the frames the tag gives.
std::string frameLengths(const std::string& data)
{
    // Compares lengths instead of texts, which keeps megabytes of x out of the failure messages.
    const std::vector<uint8_t> bytes = bytesOf(data);
    std::string out;
    for (const Id3Field& field : Id3Reader::readFrames(bytes.data(), int32_t(bytes.size())))
        out += field.name + "=" + std::to_string(field.text.size()) + ";";
    return out;
}

// The compressed frames of one tag share one budget: 64 times the tag's
// bytes, at most 16 MiB in all. A frame past what is left is skipped and
// the walk goes on.
TEST(Id3ReaderTest, CompressedFramesShareOneInflateBudget)
{
    const std::string plain = frame3("TALB", std::string(1, '\0') + "ok");
    const size_t small = 1000;
    // 64 times 300 KiB is 18.75 MiB, so here the 16 MiB cap is the lower limit. Three frames of 6
    // MiB add up to 18 MiB and would pass the other one.
    const size_t large = size_t(300) << 10;
    const size_t mib = size_t(1) << 20;
    // In the third row the budget is 64000. TIT2 and TPE1 use 60000, TCON asks for 30000 and is
    // skipped without using any, and TYER takes exactly the remaining 4000. TALB is not compressed
    // and needs no budget.
    const struct {
        const char* label;
        std::string data;
        std::string frames;
    } cases[] = {
        {"right at 64 times the tag", paddedTag(inflatingFrame("TIT2", 64 * small) + plain, small),
         "TIT2=63999;TALB=2;"},
        {"one byte past 64 times the tag", paddedTag(inflatingFrame("TIT2", 64 * small + 1) + plain, small), "TALB=2;"},
        {"frames adding up past 64 times the tag",
         paddedTag(inflatingFrame("TIT2", 30000) + inflatingFrame("TPE1", 30000) + inflatingFrame("TCON", 30000)
                       + inflatingFrame("TYER", 4000) + plain,
                   small),
         "TIT2=29999;TPE1=29999;TYER=3999;TALB=2;"},
        {"frames adding up past 16 MiB",
         paddedTag(inflatingFrame("TIT2", 6 * mib) + inflatingFrame("TPE1", 6 * mib) + inflatingFrame("TCON", 6 * mib)
                       + plain,
                   large),
         "TIT2=" + std::to_string(6 * mib - 1) + ";TPE1=" + std::to_string(6 * mib - 1) + ";TALB=2;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(frameLengths(c.data), c.frames);
    }
}

std::vector<std::string> sortedFields(const std::vector<Id3Field>& fields)
{
    std::vector<std::string> texts;
    for (const Id3Field& field : fields)
        texts.push_back(field.name + "=" + field.text);
    // Both sides are sorted before comparing, so the order of frames in a file does not matter
    // here.
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Tags other writers made (mutagen, and lame for a whole MP3): each file
// gives the frames mutagen reads in it.
TEST(Id3ReaderTest, TagsOfAnotherWriterReadBack)
{
    std::ifstream expected(std::string(VYR_ID3_FIXTURES) + "/expected.txt");
    ASSERT_TRUE(expected.good());
    std::string line;
    int32_t files = 0;
    // A line holds a file name and then the expected fields as name=text, all separated by tabs.
    while (std::getline(expected, line)) {
        std::istringstream columns(line);
        std::string name;
        std::getline(columns, name, '\t');
        std::vector<std::string> wanted;
        for (std::string field; std::getline(columns, field, '\t');)
            wanted.push_back(field);
        std::sort(wanted.begin(), wanted.end());
        std::ifstream in(std::string(VYR_ID3_FIXTURES) + "/" + name, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Id3Reader reader;
        const int32_t tagLength = reader.readHeader(data.data(), int32_t(data.size()));
        EXPECT_GT(tagLength, 0) << name;
        // An .id3 file ends where its tag ends, so the length must match exactly. For the whole
        // MP3 only a positive length is required.
        if (name.ends_with(".id3"))
            EXPECT_EQ(tagLength, int32_t(data.size())) << name << " is the tag alone";
        EXPECT_EQ(sortedFields(Id3Reader::readFrames(data.data(), int32_t(data.size()))), wanted) << name;
        ++files;
    }
    // Without this count an empty list would pass, since the loop body would not run at all.
    EXPECT_EQ(files, 3);
}

// The tag's size counts its header, and the footer of a version 4 tag.
TEST(Id3ReaderTest, TheTagSizeCountsHeaderAndFooter)
{
    // 300 body bytes and the header make 310. Flag 0x10 adds ten bytes for a footer in version 4,
    // 10 + 20 + 10 = 40, but is ignored in version 3, giving 30. A size byte with its top bit set,
    // such as 0x80, is not synchsafe, so the header is rejected with version -1 and size 0.
    const struct {
        std::string data;
        int32_t version;
        int32_t size;
    } cases[] = {
        {tag(3, 0, std::string(300, '\0')), 3, 310},
        {tag(4, 0x10, std::string(20, '\0')), 4, 40},
        {tag(3, 0x10, std::string(20, '\0')), 3, 30},
        {std::string("ID3\x03\x00\x00\x80\x00\x00\x00", 10), -1, 0},
        {std::string("ID3\x01\x00\x00\x00\x00\x00\x00", 10), -1, 0},
        {std::string("IDX\x03\x00\x00\x00\x00\x00\x00", 10), -1, 0},
        {"ID3", -1, 0},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> data = bytesOf(c.data);
        EXPECT_EQ(Id3Reader::tagVersion(data.data(), int32_t(data.size())), c.version) << c.size;
        EXPECT_EQ(Id3Reader::tagSize(data.data(), int32_t(data.size())), c.size) << c.size;
    }
}

} // namespace
} // namespace coreplayer
