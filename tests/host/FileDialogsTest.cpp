// Dialogs files: what a line may say, and each dialog taking the next
// answer of its kind in the file's order.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/dialogs/FileDialogs.h"

namespace host {
namespace {

TEST(FileDialogsTest, EachLineIsOneAnswerOrTheFileIsRefused)
{
    const struct {
        const char* text;
        // Empty for a text that must parse, so its first character also decides whether a null
        // result is expected.
        const char* error;
    } cases[] = {
        {"", ""},
        {"# the user\n\n  \nopen /tmp/a b.txt\ncancel\nsave /tmp/out.bin\ndirectory /tmp\n", ""},
        {"open\n", "line 1: not an answer: open"},
        {"open \n", "line 1: not an answer: open "},
        {"cancel now\n", "line 1: not an answer: cancel now"},
        {"pick /tmp/a\n", "line 1: not an answer: pick /tmp/a"},
        {"open /tmp/a\nsave\n", "line 2: not an answer: save"},
        {"open /tmp/a\r\ncancel\r\n# note\r\n\r\n", ""},
        {"open\t/tmp/a\n", ""},
        {"cancel\t\r\n", ""},
        {"save\r\n", "line 1: not an answer: save"},
    };
    for (const auto& c : cases) {
        std::string error;
        // The quoted line keeps its trailing blank ("open \n" is told as "open ") but loses a
        // carriage return ("save\r\n" is told as "save").
        const std::unique_ptr<ScriptedFileDialogs> dialogs = ScriptedFileDialogs::parse(c.text, &error);
        EXPECT_EQ(dialogs == nullptr, *c.error != '\0') << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(FileDialogsTest, AnswerPathsKeepNeitherTheLineEndNorTheSeparator)
{
    // Blanks before the word and the whole run of separators after it are dropped, while blanks
    // inside the path stay: "  open   /tmp/d\tx" gives "/tmp/d\tx", tab included.
    const struct {
        const char* text;
        const char* path;
    } cases[] = {
        {"open /tmp/a b.txt\r\n", "/tmp/a b.txt"},
        {"open\t/tmp/c\n", "/tmp/c"},
        {"  open   /tmp/d\tx\n", "/tmp/d\tx"},
    };
    for (const auto& c : cases) {
        std::string error;
        const std::unique_ptr<ScriptedFileDialogs> dialogs = ScriptedFileDialogs::parse(c.text, &error);
        ASSERT_NE(dialogs, nullptr) << c.text << error;
        ASSERT_TRUE(dialogs->openDialog(false, {}, "", "open"));
        EXPECT_EQ(dialogs->openAnswer(), std::optional(std::vector<std::string>{c.path})) << c.text;
    }
}

TEST(FileDialogsTest, ARefusedLongLineIsQuotedOnlyInPart)
{
    // The line is 5 + 1048576 characters long; the error quotes its first 200, which are "pick "
    // and 195 of the x's.
    const std::string line = "pick " + std::string(1 << 20, 'x');
    std::string error;
    EXPECT_EQ(ScriptedFileDialogs::parse(line + "\n", &error), nullptr);
    EXPECT_EQ(error, "line 1: not an answer: " + line.substr(0, 200));
}

TEST(FileDialogsTest, DialogsTakeTheFilesAnswersInOrder)
{
    std::string error;
    // Each kind of dialog walks the file on its own. Open dialogs meet /tmp/a b.txt, the cancel,
    // then /tmp/c, and using these up takes nothing from the save dialogs.
    const std::unique_ptr<ScriptedFileDialogs> dialogs =
        ScriptedFileDialogs::parse("open /tmp/a b.txt\ncancel\nopen /tmp/c\nsave /tmp/out.bin\ndirectory /tmp/d\n", &error);
    ASSERT_NE(dialogs, nullptr) << error;
    ASSERT_TRUE(dialogs->openDialog(false, {}, "", "first"));
    EXPECT_EQ(dialogs->openAnswer(), std::optional(std::vector<std::string>{"/tmp/a b.txt"}));
    ASSERT_TRUE(dialogs->openDialog(false, {}, "", "cancelled"));
    EXPECT_EQ(dialogs->openAnswer(), std::nullopt);
    ASSERT_TRUE(dialogs->openDialog(true, {}, "", "third"));
    EXPECT_EQ(dialogs->openAnswer(), std::optional(std::vector<std::string>{"/tmp/c"}));
    // The cancel ended the first save dialog too; the second takes the path.
    ASSERT_TRUE(dialogs->saveDialog("x", "", ""));
    // False is how a cancelled save shows here, after saveDialog itself has returned true.
    EXPECT_FALSE(dialogs->waitForSaveAnswer());
    ASSERT_TRUE(dialogs->saveDialog("y", "", ""));
    EXPECT_EQ(dialogs->saveAnswer(), std::optional<std::string>("/tmp/out.bin"));
    std::string folder;
    // The first directory dialog already gets its path: the cancel earlier in the file does not
    // end it.
    ASSERT_TRUE(dialogs->directoryDialog("where", "", folder));
    EXPECT_EQ(folder, "/tmp/d");
    // Answers used up: the phone's.
    ASSERT_TRUE(dialogs->openDialog(false, {}, "", "fourth"));
    // Running out of answers looks the same to the caller as a cancel: the dialog opens and its
    // answer is empty.
    EXPECT_EQ(dialogs->openAnswer(), std::nullopt);
}

} // namespace
} // namespace host
