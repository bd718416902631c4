/*
 * Compares the text the heap prints with lines built from its own region data. One test expects
 * the whole page map of a fresh heap, the other looks for single lines from a verbose heap's start
 * and end. Both depend on when the capture is created or cleared, since it collects everything
 * printed in between.
 */
#include "HeapFixture.h"

#include <cstdio>

namespace TVgc {
namespace {

class HeapMapTest : public HeapFixture {
protected:
    static std::string format(const char* pattern, const void* a, const void* b, const void* c = nullptr)
    {
        char line[200];
        // A pattern with two conversions ignores the third pointer, and a line too long for the
        // buffer is cut, not overrun.
        std::snprintf(line, sizeof line, pattern, a, b, c);
        return line;
    }
};

TEST_F(HeapMapTest, MapShowsEveryPageOfEveryRegion)
{
    const HeapRegion* region = partition().newestRegion();
    // A new heap's pages in use come first in the map. They and the free ones make up the 512
    // committed pages, and 4096 - 512 = 3584 dashes fill the 16777216-byte region.
    const uint64_t used = heap->allocatedPages();
    PrintCapture capture;
    heap->dumpRegions();
    const std::string expected = std::string("Heap representation format: \n")
                                 + "region base address - commitTop/reserveTop\n"
                                 + "[0 == free, 1 == committed, - = uncommitted]*\n" + "PARTITION 0\n"
                                 + format("0x%p -  0x%p/0x%p [16777216]\n", region->baseAddr, region->commitTop,
                                          region->reserveTop)
                                 + std::string(used, '1') + std::string(512 - used, '0') + std::string(4096 - 512, '-')
                                 + "\n16777216 bytes reserved\nTotal heap reservation: 16777216 bytes\n";
    EXPECT_EQ(PrintCapture::text(), expected);
}

TEST_F(HeapMapTest, VerboseHeapReportsItsGrowthAndItsLeaks)
{
    HeapSettings verbose;
    verbose.verbose = true;
    // The fixture's heap has already started without verbose output, so it is replaced once the
    // settings are ready and the capture is listening.
    GCHeap::destroy();
    PrintCapture capture;
    start(verbose);
    const HeapRegion* region = partition().newestRegion();
    const std::string reserved = format("reserved new region, %p - %p non-contiguous\n", region->baseAddr,
                                        region->reserveTop);
    EXPECT_NE(PrintCapture::text().find(reserved), std::string::npos);
    EXPECT_NE(PrintCapture::text().find("heap expanded by 512 pages\n"), std::string::npos);

    void* leaked = heap->alloc(2);
    // Drops the start-up text so that the searches below see just what the shutdown prints.
    PrintCapture::text().clear();
    GCHeap::destroy();
    char line[100];
    // The line shows the low 32 bits of the address, hence the narrowing cast.
    std::snprintf(line, sizeof line, "[0] Block 0x%x not freed\n",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(leaked)));
    EXPECT_NE(PrintCapture::text().find("Leaked 0 bytes in FixedMalloc slice 0\n"), std::string::npos);
    EXPECT_NE(PrintCapture::text().find(line), std::string::npos);
}

} // namespace
} // namespace TVgc
