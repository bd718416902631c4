// The clipboard stand-ins: the phone's keeps nothing, the in-process one
// keeps the last text in UTF-8 and hands old content its bytes back.

#include <gtest/gtest.h>

#include "host/clipboard/Clipboard.h"

namespace host {
namespace {

TEST(ClipboardTest, ThePhonesClipboardKeepsNothing)
{
    // No test installs a clipboard before this line, so current() answers with the built-in one,
    // which accepts both setters and still reports no text.
    Clipboard& clipboard = Clipboard::current();
    clipboard.setPlainText("a", 10);
    clipboard.setRichAndPlainText("<b>a</b>", "a", 10);
    EXPECT_FALSE(clipboard.hasText());
    EXPECT_FALSE(clipboard.storesText());
    EXPECT_EQ(clipboard.plainText(10), std::nullopt);
    EXPECT_EQ(clipboard.richText(), std::nullopt);
}

TEST(ClipboardTest, AnInstalledClipboardKeepsTheLastText)
{
    InProcessClipboard clipboard;
    // install() is given the address of a local, so install(nullptr) below has to run before the
    // local goes out of scope. The checks in between are EXPECTs, which let the test go on to that
    // line after a failure.
    Clipboard::install(&clipboard);
    EXPECT_EQ(&Clipboard::current(), &clipboard);
    EXPECT_TRUE(clipboard.storesText());
    EXPECT_FALSE(clipboard.hasText());
    // The two bytes c3 a9 are one non-ASCII character in UTF-8, so a store that narrowed the text
    // to ASCII would fail here.
    clipboard.setRichAndPlainText("<b>\xc3\xa9</b>", "\xc3\xa9", 10);
    EXPECT_TRUE(clipboard.hasText());
    EXPECT_EQ(clipboard.plainText(10), "\xc3\xa9");
    EXPECT_EQ(clipboard.richText(), "<b>\xc3\xa9</b>");
    clipboard.setPlainText("plain", 10);
    EXPECT_EQ(clipboard.richText(), std::nullopt) << "plain text replaces the rich text";
    clipboard.setPlainText("", 10);
    EXPECT_FALSE(clipboard.hasText()) << "an empty text is no text";
    clipboard.setRichAndPlainText("<b>a</b>", "a", 10);
    clipboard.clear();
    EXPECT_EQ(clipboard.richText(), std::nullopt);
    EXPECT_FALSE(clipboard.hasText());
    Clipboard::install(nullptr);
    EXPECT_NE(&Clipboard::current(), &clipboard);
}

TEST(ClipboardTest, OldContentReadsAndWritesAscii)
{
    InProcessClipboard clipboard;
    // Set under 5 and read under both 5 and 6: ASCII letters come back as the same bytes either
    // way.
    clipboard.setPlainText("abc", 5);
    EXPECT_EQ(clipboard.plainText(5), "abc");
    EXPECT_EQ(clipboard.plainText(6), "abc");
}

} // namespace
} // namespace host
