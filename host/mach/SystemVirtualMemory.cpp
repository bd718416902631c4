/*
 * Carries out the virtual-memory interface with Linux calls and translates arguments and results
 * between the two. The region walk feeds /proc/self/smaps line by line to a reader, which gathers
 * one region's counters and hands it to the visitor once the next header or the end of the file
 * shows that it is complete.
 */
#include "host/mach/SystemVirtualMemory.h"

#include <sys/mman.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstring>

namespace host {

namespace {

constexpr size_t kPageSize = 4096;

// Translates bit by bit; bits other than read, write and execute are dropped.
int systemProtection(int protection)
{
    int result = PROT_NONE;
    if (protection & kProtRead)
        result |= PROT_READ;
    if (protection & kProtWrite)
        result |= PROT_WRITE;
    if (protection & kProtExecute)
        result |= PROT_EXEC;
    return result;
}

// Reads /proc/self/smaps: a header line "start-end perms offset dev inode
// path" opens each region, capitalised "Key: value kB" lines follow it.
class SmapsReader {
public:
    SmapsReader(VirtualMemory::RegionVisitor visit, void* context) : m_visit(visit), m_context(context) {}

    void readLine(const char* line)
    {
        // Headers start with an address in lowercase hexadecimal, so a capital letter marks a
        // counter line.
        if (line[0] >= 'A' && line[0] <= 'Z') {
            addCounter(line);
            return;
        }
        finishRegion();
        startRegion(line);
    }

    // Does nothing when no region is open, so it may be called before the first header and again
    // at the end.
    void finishRegion()
    {
        if (!m_open)
            return;
        m_visit(m_region, m_context);
        ++m_regions;
        m_open = false;
    }

    size_t regions() const { return m_regions; }

private:
    void startRegion(const char* line)
    {
        unsigned long start = 0;
        unsigned long end = 0;
        // A line that is no header leaves no region open, and the counters after it are then
        // ignored.
        if (std::sscanf(line, "%lx-%lx", &start, &end) != 2)
            return;
        // The end is exclusive: "1000-3000" gives a size of 0x2000 bytes.
        m_region = RegionTopInfo{start, end - start, 0, 0};
        m_open = true;
    }

    void addCounter(const char* line)
    {
        if (!m_open)
            return;
        unsigned long kilobytes = 0;
        // sscanf returns 1 only when the key matches and a number follows. Clean and dirty pages
        // add up in one count.
        if (std::sscanf(line, "Private_Clean: %lu kB", &kilobytes) == 1
            || std::sscanf(line, "Private_Dirty: %lu kB", &kilobytes) == 1)
            m_region.privatePagesResident += pagesOf(kilobytes);
        else if (std::sscanf(line, "Shared_Clean: %lu kB", &kilobytes) == 1
                 || std::sscanf(line, "Shared_Dirty: %lu kB", &kilobytes) == 1)
            m_region.sharedPagesResident += pagesOf(kilobytes);
    }

    // 12 kB, for example, is 3 pages of 4096 bytes.
    static uint32_t pagesOf(unsigned long kilobytes) { return static_cast<uint32_t>(kilobytes * 1024 / kPageSize); }

    VirtualMemory::RegionVisitor m_visit;
    void* m_context;
    RegionTopInfo m_region{};
    bool m_open = false;
    size_t m_regions = 0;
};

} // namespace

SystemVirtualMemory& SystemVirtualMemory::instance()
{
    static SystemVirtualMemory system;
    return system;
}

uintptr_t SystemVirtualMemory::map(uintptr_t address, size_t size, int protection, bool fixed, int tag)
{
    // With MAP_FIXED, Linux replaces whatever is already mapped in the range; without it the
    // address is just a hint.
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS | (fixed ? MAP_FIXED : 0);
    void* result = ::mmap(reinterpret_cast<void*>(address), size, systemProtection(protection), flags, -1, 0);
    return result == MAP_FAILED ? kMapFailed : reinterpret_cast<uintptr_t>(result);
}

bool SystemVirtualMemory::unmap(uintptr_t address, size_t size)
{
    return ::munmap(reinterpret_cast<void*>(address), size) == 0;
}

KernReturn SystemVirtualMemory::deallocate(uintptr_t address, size_t size)
{
    return ::munmap(reinterpret_cast<void*>(address), size) == 0 ? kKernSuccess : kKernInvalidArgument;
}

KernReturn SystemVirtualMemory::mapFixed(uintptr_t address, size_t size, int currentProtection,
                                         int maximumProtection, Inheritance inheritance, int tag)
{
    // A fixed mapping that succeeds lies exactly at the address, so any other result, kMapFailed
    // included, is a failure.
    if (map(address, size, currentProtection, true, tag) != address)
        return kKernNoSpace;
    // MADV_DONTFORK keeps the range out of child processes, which is how no inheritance is
    // expressed here.
    if (inheritance == kInheritNone && ::madvise(reinterpret_cast<void*>(address), size, MADV_DONTFORK) != 0)
        return kKernFailure;
    return kKernSuccess;
}

bool SystemVirtualMemory::walkRegions(RegionVisitor visit, void* context)
{
    std::FILE* smaps = std::fopen("/proc/self/smaps", "r");
    if (!smaps)
        return false;
    SmapsReader reader(visit, context);
    char line[512];
    while (std::fgets(line, sizeof line, smaps)) {
        // Noted before the line is handled, because the loop below overwrites the buffer. The
        // addresses stand at the front, so a cut path does not harm the parsing.
        const bool overlong = std::strchr(line, '\n') == nullptr;
        reader.readLine(line);
        // The rest of an overlong line (a long path) carries nothing to read.
        while (overlong && std::fgets(line, sizeof line, smaps) && !std::strchr(line, '\n')) {
        }
    }
    // No header follows the last region, so it has to be handed over here.
    reader.finishRegion();
    const bool closed = std::fclose(smaps) == 0;
    // A walk that found no region counts as failed.
    return closed && reader.regions() > 0;
}

bool SystemVirtualMemory::osRelease(char* buffer, size_t length)
{
    struct utsname names;
    // A buffer of length 0 has no room even for the terminator. A longer release string is cut to
    // fit and still terminated.
    if (length == 0 || ::uname(&names) != 0)
        return false;
    std::snprintf(buffer, length, "%s", names.release);
    return true;
}

} // namespace host
