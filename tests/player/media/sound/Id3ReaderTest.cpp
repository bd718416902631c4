#include "player/media/sound/Id3Reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace coreplayer {
namespace {

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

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
    return text + std::string(width - text.size(), pad);
}

std::string trailer(const std::string& comment, bool hasTrack)
{
    std::string record = "TAG" + padded("Song\t", 30, ' ') + padded("Artist", 30, '\0') + padded("Album", 30, ' ')
                         + "1999";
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

std::string synchsafe(size_t n)
{
    return {char(n >> 21 & 0x7f), char(n >> 14 & 0x7f), char(n >> 7 & 0x7f), char(n & 0x7f)};
}

std::string bigEndian(size_t n) { return {char(n >> 24), char(n >> 16 & 0xff), char(n >> 8 & 0xff), char(n & 0xff)}; }

std::string tag(int version, char flags, const std::string& body)
{
    return std::string("ID3") + char(version) + '\0' + flags + synchsafe(body.size()) + body;
}

std::string frame3(const std::string& id, const std::string& body) { return id + bigEndian(body.size()) + std::string(2, '\0') + body; }
std::string frame4(const std::string& id, const std::string& body) { return id + synchsafe(body.size()) + std::string(2, '\0') + body; }

// Frames of each version, each text encoding, a comment's language and
// description passed over; a bad frame id ends the reading.
TEST(Id3ReaderTest, TheStartingTagGivesEachFramesText)
{
    const std::string latin = std::string(1, '\0') + "Caf\xe9";
    const std::string utf16 = std::string("\x01\xff\xfe", 3) + std::string("H\0i\0\0\0", 6);
    const std::string utf16be = std::string("\x02\0H\0i", 5);
    const std::string comment = std::string(1, '\3') + "eng" + "desc" + std::string(1, '\0') + "Nice";
    const struct {
        std::string data;
        std::string frames;
    } cases[] = {
        {tag(3, 0, frame3("TIT2", latin) + frame3("COMM", comment) + frame3("TPE1", utf16)),
         "TIT2=Caf\xc3\xa9;COMM=Nice;TPE1=Hi;"},
        {tag(4, 0, frame4("TALB", utf16be) + frame4("TRCK", std::string(1, '\3') + "12")), "TALB=Hi;TRCK=12;"},
        {tag(2, 0, "TT2" + std::string("\0\0\5", 3) + latin), "TT2=Caf\xc3\xa9;"},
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

// The tag's size counts its header, and the footer of a version 4 tag.
TEST(Id3ReaderTest, TheTagSizeCountsHeaderAndFooter)
{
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
