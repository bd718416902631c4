// The bytes of a shared object's file, written and read back.

#include <gtest/gtest.h>

#include <string>

#include "player/storage/shared/SharedObjectFile.h"

namespace coreplayer {
namespace {

// Pins the file format byte for byte, by comparing composed files with bytes put together by hand
// and by parsing good and damaged ones. A file is one record with signature, version, server word,
// name and data, followed by a second record when the object has a long name. bytesOf makes the
// binary parts from integers, so zero bytes can stand inside them.
std::string bytesOf(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

// The data section of "options" holding sound = true in AMF0.
const std::string kSoundSection = bytesOf({0, 0, 0, 0, 0, 5}) + "sound" + bytesOf({1, 1, 0});

TEST(SharedObjectFile, BodyBytesAreExact)
{
    std::string file;
    ASSERT_TRUE(SharedObjectFile::compose("options", 0, kSoundSection, "", file));
    // 0x21 is the length after the first six bytes: 4 of signature, 2 of version, 4 of server
    // word, 2 + 7 of name and 14 of data make 33.
    const std::string expected =
        bytesOf({0x00, 0xBF, 0, 0, 0, 0x21}) + "TCSO" + bytesOf({0, 4, 0, 0, 0, 0, 0, 7}) + "options" + kSoundSection;
    EXPECT_EQ(file, expected);
    ASSERT_TRUE(SharedObjectFile::compose("options", 0x01020304, kSoundSection, "/h/options.sol", file));
    // The first record ends at 6 + 33 = 39. The second one's length 16 is 2 bytes of name length
    // and 14 of name.
    EXPECT_EQ(file.substr(39), bytesOf({0x00, 0xFF, 0, 0, 0, 16, 0, 14}) + "/h/options.sol");
    SharedObjectFile::Body body;
    ASSERT_TRUE(SharedObjectFile::parse(file, body));
    EXPECT_EQ(body.serverWord, 0x01020304u);
    EXPECT_EQ(body.name, "options");
    EXPECT_EQ(file.substr(body.dataStart, body.dataEnd - body.dataStart), kSoundSection);
    EXPECT_TRUE(SharedObjectFile::fileHoldsLongName(file, "/H/OPTIONS.SOL"));
    EXPECT_FALSE(SharedObjectFile::fileHoldsLongName(file, "/h/options.so"));
    // The name's length has two bytes, so 65535 is the longest it can state.
    EXPECT_FALSE(SharedObjectFile::compose(std::string(65536, 'n'), 0, "", "", file));
}

TEST(SharedObjectFile, VersionsLengthsAndDamage)
{
    auto body = [](int version, const std::string& rest) {
        const std::string contents = "TCSO" + bytesOf({0, version}) + rest;
        return bytesOf({0x00, 0xBF, 0, 0, 0, static_cast<int>(contents.size())}) + contents;
    };
    const std::string named = bytesOf({0, 1}) + "n" + kSoundSection;
    // The short form keeps its length in the second byte, so the record is 2 + 12 = 14 bytes; the
    // table cuts the text there.
    const std::string shortForm = bytesOf({0x00, 0x80 | 12}) + "TCSO" + bytesOf({0, 3, 0, 1}) + "n" + bytesOf({0, 0, 0, 0}) + "x";
    const struct {
        const char* label;
        std::string file;
        bool parsed;
        // Only version 4 has this word; versions 2 and 3 read as 0.
        uint32_t serverWord;
    } cases[] = {
        {"version 2", body(2, named), true, 0},
        {"version 3", body(3, named), true, 0},
        {"version 4", body(4, bytesOf({0, 0, 0, 9}) + named), true, 9},
        {"version 1", body(1, named), false, 0},
        {"version 5", body(5, named), false, 0},
        {"short form", shortForm.substr(0, 14), true, 0},
        {"nine bytes", body(2, named).substr(0, 9), false, 0},
        {"length past the end", body(2, named).substr(0, 20), false, 0},
        {"name past the body", body(2, bytesOf({0, 40}) + "n"), false, 0},
        {"wrong signature", "XCSO" + body(2, named).substr(4), false, 0},
        {"long-name record first", bytesOf({0x00, 0xFF, 0, 0, 0, 6, 0, 4}) + "TCSO", false, 0},
    };
    for (const auto& c : cases) {
        SharedObjectFile::Body parsed;
        EXPECT_EQ(SharedObjectFile::parse(c.file, parsed), c.parsed) << c.label;
        if (c.parsed)
            EXPECT_EQ(parsed.serverWord, c.serverWord) << c.label;
    }
}

} // namespace
} // namespace coreplayer
