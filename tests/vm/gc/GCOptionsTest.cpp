/*
 * Feeds option strings to parseGcOptions and checks its two answers separately: the return value
 * says whether the option is known, the flag whether its value is unusable. The other tests read
 * the HeapSettings back to see which fields a good value fills and that a bad one leaves them at
 * their defaults.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "vm/gc/GCOptions.h"
#include "vm/gc/HeapSettings.h"

namespace TVgc {
namespace {

// Stored as the cut-off of the last load given, so that entry has no upper bound.
constexpr double kLargest = std::numeric_limits<double>::max();

struct OptionCase {
    const char* option;
    const char* next;
    bool recognised;
    bool bad;
};

TEST(GCOptionsTest, RecognisedOptionsAnswerTrueAndBadValuesRaiseTheFlag)
{
    // A known option with a bad value still answers true, so callers must look at the flag as
    // well. The long -load list has fifteen numbers, eight loads and seven cut-offs, and is
    // refused. "-memstatsX" shows that a matching prefix is not enough.
    const OptionCase cases[] = {
        {"-memstats", nullptr, true, false},
        {"-memstats-verbose", nullptr, true, false},
        {"-memlimit=200000", nullptr, true, false},
        {"-memlimit", "300", true, false},
        {"-memlimit", nullptr, true, true},
        {"-memlimit=lots", nullptr, true, true},
        {"-eagersweep", nullptr, true, false},
        {"-load=2.0,20,1.5", nullptr, true, false},
        {"-load=0.5", nullptr, true, true},
        {"-load=2,10,3,20,4,30,5,40,6,50,7,60,8,70,9", nullptr, true, true},
        {"-load=2,-1", nullptr, true, true},
        {"-load=2,10,", nullptr, true, true},
        {"-load=inf", nullptr, true, true},
        {"-loadCeiling=1.5", nullptr, true, false},
        {"-loadCeiling=0.9", nullptr, true, true},
        {"-loadCeiling=1.5x", nullptr, true, true},
        {"-gcwork=0.5", nullptr, true, false},
        {"-gcwork=1.5", nullptr, true, true},
        {"-gcwork=0", nullptr, true, true},
        {"-gcwork", nullptr, true, true},
        {"-memstatsX", nullptr, false, false},
        {"-verbose", nullptr, false, false},
    };
    for (const OptionCase& c : cases) {
        // The null check matters: building a std::string from a null pointer is undefined.
        SCOPED_TRACE(std::string(c.option) + " " + (c.next ? c.next : "(none)"));
        // Settings and flag are new for each case, so an error cannot leak into the next one.
        HeapSettings settings;
        bool bad = false;
        EXPECT_EQ(parseGcOptions(settings, c.option, bad, c.next), c.recognised);
        EXPECT_EQ(bad, c.bad);
    }
}

TEST(GCOptionsTest, FlagOptionsSwitchTheirSettingsOn)
{
    HeapSettings settings;
    bool bad = false;
    parseGcOptions(settings, "-memstats", bad);
    EXPECT_TRUE(settings.gcstats);
    EXPECT_FALSE(settings.verbose);
    parseGcOptions(settings, "-eagersweep", bad);
    EXPECT_TRUE(settings.eagerSweeping);

    HeapSettings verbose;
    parseGcOptions(verbose, "-memstats-verbose", bad);
    EXPECT_TRUE(verbose.gcstats);
    EXPECT_TRUE(verbose.verbose);
    EXPECT_FALSE(bad);
}

TEST(GCOptionsTest, ValuesFollowAnyEqualsSignsAndSpacesOrComeAsTheNextArgument)
{
    // In the second case a space, a sign, a space and another sign stand between the name and the
    // 7, and all four are skipped.
    const struct {
        const char* option;
        const char* next;
        uint64_t limit;
    } cases[] = {
        {"-memlimit=200000", nullptr, 200000},
        {"-memlimit = =7", nullptr, 7},
        {"-memlimit", "300", 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        HeapSettings settings;
        bool bad = false;
        parseGcOptions(settings, c.option, bad, c.next);
        EXPECT_EQ(settings.heapLimit, c.limit);
    }
}

TEST(GCOptionsTest, LoadTableFillsFromTheStartAndItsLastEntryCoversEveryLargerHeap)
{
    HeapSettings settings;
    bool bad = false;
    // Numbers alternate between load and cut-off: 2.0 applies up to 20, then 1.5 has no cut-off of
    // its own and gets the largest double.
    parseGcOptions(settings, "-load=2.0,20,1.5", bad);
    ASSERT_FALSE(bad);
    EXPECT_EQ(settings.gcLoad[0], 2.0);
    EXPECT_EQ(settings.gcLoadCutoff[0], 20.0);
    EXPECT_EQ(settings.gcLoad[1], 1.5);
    EXPECT_EQ(settings.gcLoadCutoff[1], kLargest);
    EXPECT_EQ(settings.gcLoad[2], 1.75) << "later entries keep their values";

    HeapSettings pair;
    // The 40 is a valid number, but its pair is the last one, so kLargest takes its place.
    parseGcOptions(pair, "-load=3,40", bad);
    EXPECT_EQ(pair.gcLoad[0], 3.0);
    EXPECT_EQ(pair.gcLoadCutoff[0], kLargest) << "a final pair's own cut-off is dropped";
}

TEST(GCOptionsTest, BadValuesChangeNothing)
{
    // In the long table every number is good and only their count is wrong, so a parser that wrote
    // entries into the settings as it went would be caught here.
    const char* options[] = {"-load=0.5", "-load=2,10,3,20,4,30,5,40,6,50,7,60,8,70,9", "-loadCeiling=0.9", "-gcwork=1.5"};
    for (const char* option : options) {
        SCOPED_TRACE(option);
        HeapSettings settings;
        bool bad = false;
        parseGcOptions(settings, option, bad);
        EXPECT_TRUE(bad);
        // Comparing with an untouched object keeps the test independent of what the defaults are.
        const HeapSettings defaults;
        for (int i = 0; i < HeapSettings::kLoadSteps; ++i) {
            EXPECT_EQ(settings.gcLoad[i], defaults.gcLoad[i]);
            EXPECT_EQ(settings.gcLoadCutoff[i], defaults.gcLoadCutoff[i]);
        }
        EXPECT_EQ(settings.gcLoadCeiling, defaults.gcLoadCeiling);
        EXPECT_EQ(settings.gcEfficiency, defaults.gcEfficiency);
    }
}

TEST(GCOptionsTest, CeilingAndEfficiencyTakeTheirNumbers)
{
    HeapSettings settings;
    bool bad = false;
    parseGcOptions(settings, "-loadCeiling=2", bad);
    // 1 is accepted here while 1.5 is refused above, as is 0.
    parseGcOptions(settings, "-gcwork=1", bad);
    EXPECT_FALSE(bad);
    EXPECT_EQ(settings.gcLoadCeiling, 2.0);
    EXPECT_EQ(settings.gcEfficiency, 1.0);
}

} // namespace
} // namespace TVgc
