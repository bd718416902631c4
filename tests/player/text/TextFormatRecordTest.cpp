// A text format's record: what a new one holds and how its tab stops are
// replaced.

#include "player/text/TextFormatRecord.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "tests/player/core/PlayerFixture.h"
#include "vm/gc/GCObject.h"
#include "vm/platform/PlatformOutput.h"

namespace coreplayer {
namespace text_format_record_test {

// The record lives in a collector object, as in a TextFormat's native side.
struct FormatOwner : TVgc::GCObject {
    explicit FormatOwner(CorePlayer* player) : record(player) {}
    TextFormatRecord record;
};

class TextFormatRecordTest : public PlayerFixture {
protected:
    // Keeps just the latest owner, the one TearDown frees, so a test should call this once.
    TextFormatRecord& newRecord()
    {
        owner = hold(new (gc, TVgc::GC::ContainsPointers) FormatOwner(player));
        return owner->record;
    }
    // A record without stops gives a null pointer and a count of 0, which makes an empty vector.
    std::vector<int32_t> tabs(const TextFormatRecord& record)
    {
        return std::vector<int32_t>(record.tabStops(), record.tabStops() + record.tabStopCount());
    }
    // The tab stops are freed by an explicit call while the fixture is still up. The owner is null
    // if a test made no record.
    void TearDown() override
    {
        if (owner)
            owner->record.freeTabStops();
        PlayerFixture::TearDown();
    }

    FormatOwner* owner = nullptr;
};

TEST_F(TextFormatRecordTest, ANewRecordHasNothingGiven)
{
    // The mask tells which properties were given; at 0, the values below are plain defaults.
    const TextFormatRecord& record = newRecord();
    EXPECT_EQ(record.setMask, 0u);
    EXPECT_EQ(record.align, TextFormatRecord::kAlignLeft);
    EXPECT_EQ(record.display, TextFormatRecord::kDisplayBlock);
    EXPECT_EQ(record.tabStops(), nullptr);
    EXPECT_EQ(record.tabStopCount(), 0);
    EXPECT_EQ(record.font(), player->emptyString());
    EXPECT_EQ(record.url(), player->emptyString());
    EXPECT_EQ(record.target(), player->emptyString());
    EXPECT_EQ(record.player(), player);
    EXPECT_EQ(record.size, 0);
    EXPECT_EQ(record.letterSpacing, 0.0);
    EXPECT_FALSE(record.bold || record.italic || record.underline || record.bullet || record.kerning);
}

TEST_F(TextFormatRecordTest, TabStopsAreCopiedReplacedAndAlwaysMarkedGiven)
{
    TextFormatRecord& record = newRecord();
    std::vector<int32_t> first{10, 20, 30};
    record.setTabStops(first.data(), 3);
    // Changing the caller's list after the call shows whether the record kept a pointer to it or
    // its own copy.
    first[0] = 99;
    EXPECT_EQ(tabs(record), (std::vector<int32_t>{10, 20, 30})) << "the caller's buffer was copied";
    EXPECT_EQ(record.setMask, uint32_t(TextFormatRecord::kTabStops));

    // Shorter than the first list, so a leftover third stop would be seen; the negative value is
    // kept as it is.
    const int32_t second[] = {-5, 7};
    record.setTabStops(second, 2);
    EXPECT_EQ(tabs(record), (std::vector<int32_t>{-5, 7}));

    struct Case {
        const char* what;
        const int32_t* values;
        int32_t count;
    };
    // Each of these means no stops. A null list counts as empty even though its count says 2.
    const Case empties[] = {{"a count of 0", second, 0}, {"a null list", nullptr, 2}, {"a negative count", second, -1}};
    for (const Case& c : empties) {
        record.setMask = 0;
        // Two stops are put in first so that the next call has a list to drop.
        record.setTabStops(second, 2);
        record.setTabStops(c.values, c.count);
        EXPECT_EQ(record.tabStopCount(), 0) << c.what;
        EXPECT_EQ(record.tabStops(), nullptr) << c.what;
        EXPECT_EQ(record.setMask, uint32_t(TextFormatRecord::kTabStops)) << c.what;
    }
}

// EXPECT_DEATH matches its pattern against the standard error of the dying process, so the
// player's message has to be sent there.
void printToStandardError(const char* text)
{
    std::fputs(text, stderr);
}

TEST_F(TextFormatRecordTest, ATabListTooLongToAllocateStopsTheProcess)
{
    TextFormatRecord& record = newRecord();
    const int32_t one = 1;
    // The statement runs in a child process, so neither the print hook nor the stop reaches the
    // other tests. The list holds a single value, so the test relies on the count being refused
    // before any values are copied.
    EXPECT_DEATH(
        {
            razuvez::setPrintHook(printToStandardError);
            record.setTabStops(&one, TextFormatRecord::kMaxTabStops + 1);
        },
        "Implementation limit exceeded: attempting to allocate too-large object");
}

} // namespace text_format_record_test
} // namespace coreplayer
