// The desktop's clipboard under the test's display server, judged by
// xclip: what the board puts there xclip pastes, what xclip copies the
// board reads, unless it is too long or not UTF-8.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "host/clipboard/SdlClipboard.h"
#include "tests/host/XWindowPixels.h"
#include "tests/host/Xclip.h"

namespace host {
namespace {

using test::Xclip;

// The text the board reads once xclip owns the selection with it, bounded.
std::optional<std::string> readOnceOwned(SdlClipboard& board, const std::string& expected)
{
    // A limit of five seconds, because the other process takes the selection at a time of its own
    // choosing.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::optional<std::string> text;
    while (std::chrono::steady_clock::now() < end) {
        // Asks SDL directly and not the board. The board gives no text for what it refuses, so a
        // refusal would look the same as text that has not arrived yet.
        char* held = SDL_GetClipboardText();
        const bool owned = held && expected == held;
        // SDL allocates the text for the caller, so it is freed in each round, after the
        // comparison.
        SDL_free(held);
        if (owned)
            return board.plainText(10);
        SDL_Delay(10);
    }
    ADD_FAILURE() << "xclip never owned the selection";
    return std::nullopt;
}

class SdlClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here leaves the board null, and googletest then does not run the test's body,
        // which would use it.
        if (!windowtest::haveDisplay())
            GTEST_SKIP() << "no display server";
        std::string error;
        board = SdlClipboard::open(&error);
        ASSERT_TRUE(board) << error;
    }

    std::unique_ptr<SdlClipboard> board;
    test::SelectionLock lock;
};

TEST_F(SdlClipboardTest, AnotherProgramPastesWhatTheBoardCopied)
{
    // Three characters in five bytes: the comparison is of bytes, so text converted to another
    // encoding on the way would fail.
    board->setPlainText("\xc3\xbcn\xc3\xaf", 10);
    Xclip paste({"-o"});
    ASSERT_TRUE(paste.started());
    EXPECT_EQ(paste.printedUntilExit(5000), "\xc3\xbcn\xc3\xaf");
    EXPECT_EQ(board->plainText(10), "\xc3\xbcn\xc3\xaf");
    EXPECT_TRUE(board->hasText());
}

TEST_F(SdlClipboardTest, TheBoardReadsWhatAnotherProgramCopied)
{
    // Rich text of our own comes first, so that there is something for the other program's copy to
    // displace.
    board->setRichAndPlainText("<b>ours</b>", "ours", 10);
    EXPECT_EQ(board->richText(), "<b>ours</b>");
    // With -quiet xclip stays in the foreground, so the started process itself holds the selection
    // while the board reads it.
    Xclip copy({"-i", "-quiet"});
    ASSERT_TRUE(copy.started());
    copy.write("theirs \xe2\x82\xac");
    EXPECT_EQ(readOnceOwned(*board, "theirs \xe2\x82\xac"), "theirs \xe2\x82\xac");
    EXPECT_EQ(board->richText(), std::nullopt) << "the rich text went with our copy";
}

TEST_F(SdlClipboardTest, TextThatIsNotUtf8OrTooLongIsNoText)
{
    std::string error;
    // The bound of 4 applies to this board alone. Five characters are no text for it, while the
    // fixture's board reads the same selection in full.
    std::unique_ptr<SdlClipboard> small = SdlClipboard::open(&error, 4);
    ASSERT_TRUE(small) << error;
    {
        Xclip copy({"-i", "-quiet"});
        ASSERT_TRUE(copy.started());
        copy.write("12345");
        EXPECT_EQ(readOnceOwned(*small, "12345"), std::nullopt);
        EXPECT_FALSE(small->hasText());
        EXPECT_EQ(board->plainText(10), "12345") << "within the default bound";
    }
    Xclip copy({"-i", "-quiet"});
    ASSERT_TRUE(copy.started());
    // The bytes ff and fe occur nowhere in UTF-8, so one valid letter in front does not save the
    // text.
    copy.write("a\xff\xfe");
    EXPECT_EQ(readOnceOwned(*board, "a\xff\xfe"), std::nullopt);
}

TEST(SdlClipboardUtf8Test, OnlyWellFormedUtf8IsText)
{
    // The refused rows are a byte that starts nothing, a sequence cut short, a slash spelled in
    // two and in three bytes, the surrogate U+D800, U+110000, which is one past the last code
    // point, and a continuation byte alone.
    const struct {
        const char* bytes;
        bool valid;
    } cases[] = {
        {"plain", true},
        {"\xc3\xbc", true},
        {"\xe2\x82\xac", true},
        {"\xf0\x9f\x98\x80", true},
        {"\xff", false},
        {"\xc3", false},
        {"\xc0\xaf", false},
        {"\xe0\x80\xaf", false},
        {"\xed\xa0\x80", false},
        {"\xf4\x90\x80\x80", false},
        {"\x80", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SdlClipboard::isValidUtf8(c.bytes), c.valid) << c.bytes;
}

} // namespace
} // namespace host
