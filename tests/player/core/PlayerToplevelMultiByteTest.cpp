/*
 * Checks how the toplevel maps charset names to code pages and how a MemoryStream reads and writes
 * multi-byte text under a named charset. Tests build a stream over given bytes or an empty one,
 * make the call, then compare UTF-8 text, raw bytes or the stream position. The last test covers
 * system code page decoding, which depends on a player setting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/core/player/CorePlayer.h"
#include "tests/player/core/MultiByteCases.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "tests/vm/builtins/bytes/MemoryStream.h"

namespace coreplayer {
namespace {

using razuvez::MemoryStream;

class PlayerToplevelMultiByteTest : public PlayerVmCoreFixture {
protected:
    razuvez::String* name(const char* text) { return core->newStringFromUtf8CString(text); }

    // A null string becomes "(null)", so a failed decode shows up as a plain mismatch.
    static std::string utf8(razuvez::String* text)
    {
        return text ? razuvez::StringUtf8View(text).c_str() : "(null)";
    }
};

TEST_F(PlayerToplevelMultiByteTest, CharsetNamesMapToWindowsCodePagesWithoutCase)
{
    const struct {
        const char* charSet;
        uint32_t codePage;
    } cases[] = {
        {"shift_jis", 932}, {"SHIFT_JIS", 932}, {"utf-8", 65001}, {"utf-16be", 1201},
        {"windows-1252", 1252}, {"no-such-charset", 0}, {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toplevel->charsetToCodePage(name(c.charSet)), c.codePage) << c.charSet;
}

TEST_F(PlayerToplevelMultiByteTest, TextReadsAndWritesAsPythonsCodecsEncodeIt)
{
    for (const MultiByteCase& c : kMultiByteCases) {
        MemoryStream input(toplevel, c.bytes);
        EXPECT_EQ(utf8(input.readMultiByte(uint32_t(c.bytes.size()), name(c.charSet))), c.utf8) << c.charSet;

        MemoryStream output(toplevel, {});
        output.writeMultiByte(name(c.utf8), name(c.charSet));
        EXPECT_EQ(output.bytes(), c.bytes) << c.charSet;
    }
}

TEST_F(PlayerToplevelMultiByteTest, ReadingStopsAtTheFirstNulAndTakesWholeUnitsOfUtf16)
{
    // The first read consumes 'a', 0 and 'b' although its text ends at the NUL, so the second read
    // starts at 0x00 0x41.
    MemoryStream input(toplevel, {'a', 0, 'b', 0x00, 0x41, 0x00});
    EXPECT_EQ(utf8(input.readMultiByte(3, name("utf-8"))), "a");
    EXPECT_EQ(input.position(), 3u);
    // Three bytes of UTF-16 read as one unit, the third byte stays.
    EXPECT_EQ(utf8(input.readMultiByte(3, name("utf-16be"))), "A");
    EXPECT_EQ(input.position(), 5u);
}

TEST_F(PlayerToplevelMultiByteTest, UndefinedBytesReadAsReplacementCharacters)
{
    // 0x81 is undefined in Windows-1252; a Shift-JIS lead byte at the end
    // has no second byte.
    MemoryStream input(toplevel, {'a', 0x81, 'b', 'c', 0x93});
    // The literal is split because "\xBDb" would be read as one longer hex escape.
    EXPECT_EQ(utf8(input.readMultiByte(3, name("windows-1252"))), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(utf8(input.readMultiByte(2, name("shift_jis"))), "c\xEF\xBF\xBD");
}

TEST_F(PlayerToplevelMultiByteTest, TextTheCodePageCannotHoldIsWrittenAsItsUtf16Units)
{
    MemoryStream output(toplevel, {});
    // U+65E5 does not exist in Latin-1, so the whole string, 'a' included, goes out low byte
    // first: E5 65, then 61 00.
    output.writeMultiByte(name("\xE6\x97\xA5" "a"), name("iso-8859-1"));
    EXPECT_EQ(output.bytes(), (std::vector<uint8_t>{0xE5, 0x65, 'a', 0x00}));
}

TEST_F(PlayerToplevelMultiByteTest, SystemCodePageTextOnlyWhileTheSettingIsOn)
{
    const uint8_t bytes[] = {'G', 'r', 0xC3, 0xB6};
    EXPECT_EQ(toplevel->decodeSystemCodePage(bytes, sizeof bytes), nullptr);
    player->versions().useCodePage = true;
    EXPECT_EQ(utf8(toplevel->decodeSystemCodePage(bytes, sizeof bytes)), "Gr\xC3\xB6");
}

} // namespace
} // namespace coreplayer
