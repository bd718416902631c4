/*
 * Runs the strings-table parser on UTF-16 literals and on raw byte files, and compares what its
 * lookups give in UTF-8. Each result is an optional table: an empty optional means the input was
 * refused, which differs from a table without the wanted key. The file test writes one temporary
 * file again and again, so each write must be closed before the next read.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/bundle/StringsTable.h"

namespace host {
namespace {

// A refused table and a missing key both give "(none)", so a failed parse shows up as a text
// mismatch and no null pointer is followed.
std::string stringsTableValue(const std::optional<StringsTable>& table, const char* key)
{
    const std::string* value = table ? table->find(key) : nullptr;
    return value ? *value : "(none)";
}

TEST(StringsTableTest, EntriesWithCommentsEscapesAndBareWords)
{
    // The literal is raw, so the backslashes reach the parser unchanged; \101 is octal for 65, the
    // letter A.
    const auto table = StringsTable::parse(uR"(/* A title */
"title" = "Réglages";
// a line comment
"quote" = "say \"hi\"\n\ttab \\ \U00e9 \101";
bare_word = other.word;
"alone";
"emoji" = "😀 \UD83D\UDE00";
"title" = "Einstellungen";
)");
    ASSERT_TRUE(table);
    // Six statements, but "title" occurs twice and counts once.
    EXPECT_EQ(table->size(), 5u);
    EXPECT_EQ(stringsTableValue(table, "title"), "Einstellungen") << "the last entry of a key counts";
    EXPECT_EQ(stringsTableValue(table, "quote"), "say \"hi\"\n\ttab \\ \u00e9 A");
    EXPECT_EQ(stringsTableValue(table, "bare_word"), "other.word");
    EXPECT_EQ(stringsTableValue(table, "alone"), "alone");
    // The pair D83D DE00 written as two escapes must join into the one code point U+1F600, just
    // like the emoji typed directly.
    EXPECT_EQ(stringsTableValue(table, "emoji"), "\U0001F600 \U0001F600");
    EXPECT_EQ(stringsTableValue(table, "missing"), "(none)");
}

TEST(StringsTableTest, MalformedTablesAreRefused)
{
    const char16_t* cases[] = {
        u"\"a\" = \"b\"",          // no semicolon
        u"\"a\" = \"b;",           // unclosed quote
        u"\"a\" = ;",              // no value
        u"/* open comment",        // unclosed comment
        u"\"a\" = \"\\U12\";",     // short escape
        u"= \"b\";",               // no key
    };
    // The printed length tells which case failed.
    for (const char16_t* text : cases)
        EXPECT_FALSE(StringsTable::parse(text)) << std::u16string(text).size();
    // A text with nothing but blanks and comments is valid and gives an empty table, not a
    // refusal.
    EXPECT_TRUE(StringsTable::parse(u"  /* nothing */ "));
}

TEST(StringsTableTest, FilesAreUtf16InTheOrderTheirMarkSays)
{
    // The process id keeps test processes running at the same time from sharing the file.
    const std::filesystem::path path = std::filesystem::temp_directory_path()
                                       / ("StringsTableTest-" + std::to_string(getpid()) + ".strings");
    const std::u16string text = u"\"k\" = \"é\";";
    // Splits each unit by shifts, so the bytes don't depend on the machine's own order: é (U+00E9)
    // becomes 00 E9 in big-endian and E9 00 in little-endian. The stream closes when the lambda
    // returns, so the bytes are in the file before it is read.
    auto writeUnits = [&](const char* mark, bool bigEndian, bool oddByte) {
        std::ofstream out(path, std::ios::binary);
        out << mark;
        for (char16_t unit : text) {
            const char high = char(unit >> 8), low = char(unit & 0xFF);
            out.put(bigEndian ? high : low).put(bigEndian ? low : high);
        }
        if (oddByte)
            out.put('\n');
    };
    writeUnits("\xFF\xFE", false, false);
    EXPECT_EQ(stringsTableValue(StringsTable::readFile(path.string()), "k"), "é");
    writeUnits("\xFE\xFF", true, false);
    EXPECT_EQ(stringsTableValue(StringsTable::readFile(path.string()), "k"), "é");
    // Without a mark the units are read as big-endian.
    writeUnits("", true, false);
    EXPECT_EQ(stringsTableValue(StringsTable::readFile(path.string()), "k"), "é");
    writeUnits("\xFF\xFE", false, true);
    EXPECT_FALSE(StringsTable::readFile(path.string())) << "an odd byte is no UTF-16";
    std::filesystem::remove(path);
    EXPECT_FALSE(StringsTable::readFile(path.string()));
}

} // namespace
} // namespace host
