/*
 * Answers how many pages are free by reading /proc/meminfo and converting its kilobytes to pages.
 * The parser takes plain text, so it can be run without the file, and install() swaps the object
 * that current() returns.
 */
#include "host/mach/MemoryStatistics.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace host {

namespace {

const MemoryStatistics* installedStatistics = nullptr;

} // namespace

bool MemoryStatistics::availableKilobytes(const std::string& meminfo, uint64_t& kilobytes)
{
    static constexpr char kKey[] = "MemAvailable:";
    size_t at = 0;
    while (at < meminfo.size()) {
        const size_t end = meminfo.find('\n', at);
        const std::string line = meminfo.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // Moved on before the checks, so that continue cannot loop on the same line; a last line
        // without a newline ends the loop.
        at = end == std::string::npos ? meminfo.size() : end + 1;
        if (line.compare(0, sizeof kKey - 1, kKey) != 0)
            continue;
        const char* digits = line.c_str() + sizeof kKey - 1;
        while (*digits == ' ' || *digits == '\t')
            ++digits;
        // strtoull would accept a sign or give 0 for no digits, so a digit is required first.
        if (*digits < '0' || *digits > '9')
            return false;
        char* stop = nullptr;
        kilobytes = std::strtoull(digits, &stop, 10);
        return true;
    }
    return false;
}

bool MemoryStatistics::freePages(uint64_t& pages, uint64_t& pageSize) const
{
    std::ifstream file("/proc/meminfo");
    if (!file)
        return false;
    std::ostringstream text;
    text << file.rdbuf();
    uint64_t kilobytes = 0;
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0 || !availableKilobytes(text.str(), kilobytes))
        return false;
    pageSize = uint64_t(page);
    // For example, 2048 kB with 4096-byte pages gives 512 pages; a partial page is dropped.
    pages = kilobytes * 1024 / pageSize;
    return true;
}

const MemoryStatistics& MemoryStatistics::current()
{
    static const MemoryStatistics system;
    return installedStatistics ? *installedStatistics : system;
}

void MemoryStatistics::install(const MemoryStatistics* statistics)
{
    installedStatistics = statistics;
}

} // namespace host
