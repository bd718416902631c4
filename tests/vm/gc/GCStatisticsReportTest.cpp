/*
 * Runs one incremental mark and sweep with printing captured, and searches the text for the
 * collector's report lines. The same collection is run with the -memstats option and without it,
 * where nothing at all may be printed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GCFixture.h"
#include "vm/gc/GCOptions.h"
#include "vm/gc/GCRoot.h"

namespace TVgc {
namespace {

class GCStatisticsReportTest : public GCFixture {
protected:
    void* slots[4] = {};

    // One incremental mark with work for its increment (a large object always
    // waits on the mark stack), then the sweep.
    std::string reportOfACollection()
    {
        GCRoot root(gc, slots, sizeof slots);
        slots[0] = gc->allocate(5000, GC::ContainsPointers);
        PrintCapture capture;
        gc->startIncrementalMark();
        gc->finishIncrementalMark(false, true);
        // The text is copied into the result before the capture and the root are destroyed on
        // return.
        return PrintCapture::text();
    }
};

TEST_F(GCStatisticsReportTest, MemstatsOptionTurnsTheMemReportsOn)
{
    bool bad = false;
    // The option changes the settings of the heap already in use, so it must take effect without a
    // new collector.
    ASSERT_TRUE(parseGcOptions(heap->mutableSettings(), "-memstats", bad));
    const std::string report = reportOfACollection();
    EXPECT_NE(report.find("[mem] mark(1) "), std::string::npos) << report;
    EXPECT_NE(report.find("[mem] sweep-start\n"), std::string::npos) << report;
    EXPECT_NE(report.find("[mem] sweep(1) reclaimed "), std::string::npos) << report;
}

TEST_F(GCStatisticsReportTest, WithoutStatisticsTheCollectorPrintsNothing)
{
    EXPECT_EQ(reportOfACollection(), "");
}

} // namespace
} // namespace TVgc
