/*
 * Feeds a UI text table from memory and checks how it parses names and texts, when it loads and
 * how long the shared instance lives. MemoryUITextTable replaces the three file steps, so a test
 * controls whether a file is found and what it holds. A lookup loads the table on demand, and the
 * number of locateFile calls shows whether it tried again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "player/core/runtime/ProcessCleanup.h"
#include "player/core/runtime/UITextTable.h"

namespace coreplayer {
namespace {

// A table over a file held in memory; no file at all while it is unset.
class MemoryUITextTable : public UITextTable {
public:
    MemoryUITextTable() : UITextTable(nullptr) {}

    bool present = false;
    std::string bytes;
    int locateCalls = 0;

protected:
    bool locateFile(std::string& path) override
    {
        ++locateCalls;
        // The path is filled in even when the result is false; the in-memory overrides ignore it.
        path = "ContentUIText.xml";
        return present;
    }
    bool fileSize(const std::string&, int64_t& size) override
    {
        size = int64_t(bytes.size());
        return true;
    }
    int64_t readFile(const std::string&, uint8_t* buffer, int64_t capacity) override
    {
        // A buffer that is too small gets nothing at all rather than the first part of the file.
        if (capacity < int64_t(bytes.size()))
            return 0;
        std::memcpy(buffer, bytes.data(), bytes.size());
        return int64_t(bytes.size());
    }
};

// The entries cover a repeated name, an empty val, a str without a name, text inside a child
// element and two vals in one str.
constexpr const char* kUITexts = R"(<?xml version="1.0" encoding="utf-8"?>
<asf>
  <str name="cut"><val>Cut</val></str>
  <str name="copy"><val>Copy</val></str>
  <str name="empty"><val/></str>
  <str name="copy"><val>Copy again</val></str>
  <str><val>nameless</val></str>
  <str name="nested"><val><b>bold</b>after</val></str>
  <str name="two"><val>first</val><val>second</val></str>
</asf>)";

// The UTF-16 form of an ASCII text, with its byte-order mark.
std::string uiTextUtf16(const std::string& text, bool bigEndian)
{
    // Suits ASCII alone, since the high byte is written as zero: 'C' becomes 43 00, or 00 43 in
    // big-endian order.
    std::string out = bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
    for (char c : text) {
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}

TEST(UITextTableTest, TheLaterTextOfANameWinsAndAValWithoutTextAddsNothing)
{
    MemoryUITextTable table;
    table.present = true;
    table.bytes = kUITexts;
    // Text inside the nested element is not collected, so "nested" gives just "after". The second
    // val replaces the first, and the unknown name "paste" gives an empty text, just as the empty
    // entry does.
    const std::pair<const char*, const char*> cases[] = {
        {"cut", "Cut"}, {"copy", "Copy again"}, {"empty", ""}, {"nested", "after"}, {"two", "second"}, {"paste", ""},
    };
    for (const auto& [name, text] : cases)
        EXPECT_EQ(table.lookup(std::string(name)), text) << name;
    EXPECT_TRUE(table.isLoaded());
}

TEST(UITextTableTest, EveryByteOrderMarkReadsAsTheUtf8Form)
{
    // All three forms keep the declaration encoding="utf-8", so for the UTF-16 ones the mark has
    // to win over it.
    const std::string forms[] = {
        uiTextUtf16(kUITexts, false),
        uiTextUtf16(kUITexts, true),
        std::string("\xEF\xBB\xBF") + kUITexts,
    };
    for (const std::string& form : forms) {
        MemoryUITextTable table;
        table.present = true;
        table.bytes = form;
        EXPECT_EQ(table.lookup(std::string("copy")), "Copy again");
        EXPECT_EQ(table.lookup(std::string("cut")), "Cut");
    }
}

TEST(UITextTableTest, AMissingOrBrokenFileIsLookedForAgainAtEveryLookup)
{
    MemoryUITextTable table;
    EXPECT_EQ(table.lookup(std::string("cut")), "");
    EXPECT_EQ(table.lookup(std::string("cut")), "");
    EXPECT_EQ(table.locateCalls, 2);
    EXPECT_FALSE(table.isLoaded());

    table.present = true;
    // The elements are never closed, so parsing fails and the table stays unloaded.
    table.bytes = "<asf><str name='cut'>";
    EXPECT_EQ(table.lookup(std::string("cut")), "");
    EXPECT_FALSE(table.isLoaded());

    table.bytes = kUITexts;
    EXPECT_EQ(table.lookup(std::string("cut")), "Cut");
    // Two lookups without a file, one with the broken file and one with the good file make four.
    // The lookup of "copy" adds none, because the table is loaded by then.
    EXPECT_EQ(table.locateCalls, 4);
    table.lookup(std::string("copy"));
    EXPECT_EQ(table.locateCalls, 4);
}

TEST(UITextTableTest, TheProcessTableLivesUntilTheRuntimeCleansUp)
{
    UITextTable* table = UITextTable::instance(nullptr);
    EXPECT_EQ(UITextTable::instance(nullptr), table);
    // No bundle is installed: nothing to read, nothing kept.
    EXPECT_EQ(table->lookup(std::string("cut")), "");
    // Other code in the process may have registered cleanups too, hence at least one rather than
    // exactly one.
    const int32_t registered = ProcessCleanup::registeredCount();
    ProcessCleanup::runAll();
    EXPECT_GE(registered, 1);
    EXPECT_EQ(ProcessCleanup::registeredCount(), 0);
    // The new table is not compared with the old pointer, since a new object may get the same
    // address. The last runAll removes it again.
    UITextTable* fresh = UITextTable::instance(nullptr);
    EXPECT_NE(fresh, nullptr);
    ProcessCleanup::runAll();
}

} // namespace
} // namespace coreplayer
