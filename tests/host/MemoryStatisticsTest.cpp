/*
 * Checks how the available memory is parsed from meminfo text and how the process-wide statistics
 * object answers and is replaced. The parser is fed fixed strings, while the live query runs on
 * the actual machine and is therefore held only to lower bounds.
 */
#include "host/mach/MemoryStatistics.h"

#include <gtest/gtest.h>

namespace {

TEST(MemoryStatistics, TheAvailableLineOfMeminfoIsRead)
{
    struct Case {
        const char* text;
        bool found;
        uint64_t kilobytes;
    };
    const Case cases[] = {
        {"MemTotal:       16384 kB\nMemFree:          900 kB\nMemAvailable:    4096 kB\n", true, 4096},
        {"MemAvailable:\t12 kB", true, 12},
        {"MemAvailable:0 kB\n", true, 0},
        // MemFree is not what may be had, and a line without digits tells nothing.
        {"MemTotal: 100 kB\nMemFree: 50 kB\n", false, 0},
        {"MemAvailable: kB\n", false, 0},
        {"XMemAvailable: 10 kB\n", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        uint64_t kilobytes = 0;
        EXPECT_EQ(host::MemoryStatistics::availableKilobytes(c.text, kilobytes), c.found) << c.text;
        // A refused text leaves the output at the 0 it was set to.
        EXPECT_EQ(kilobytes, c.kilobytes) << c.text;
    }
}

class NoStatistics : public host::MemoryStatistics {
public:
    // Reports failure, an answer the real object has just been shown not to give.
    bool freePages(uint64_t&, uint64_t&) const override { return false; }
};

TEST(MemoryStatistics, ThisMachineAnswersInPagesAndTestsReplaceIt)
{
    uint64_t pages = 0;
    uint64_t pageSize = 0;
    ASSERT_TRUE(host::MemoryStatistics::current().freePages(pages, pageSize));
    EXPECT_GE(pageSize, 4096u);
    EXPECT_GT(pages, 0u);
    NoStatistics none;
    host::MemoryStatistics::install(&none);
    EXPECT_FALSE(host::MemoryStatistics::current().freePages(pages, pageSize));
    // Null brings the machine's own statistics back before the local object is destroyed.
    host::MemoryStatistics::install(nullptr);
    EXPECT_TRUE(host::MemoryStatistics::current().freePages(pages, pageSize));
}

} // namespace
