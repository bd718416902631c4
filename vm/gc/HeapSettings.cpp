/*
 * Resets a settings record to its defaults, then overlays two limits from the environment.
 */
#include "vm/gc/HeapSettings.h"

#include <cstdlib>

namespace TVgc {

namespace {

void readLimit(const char* name, uint64_t& limit)
{
    // Text without digits reads as 0; -1 becomes all ones, which for heapLimit means none.
    if (const char* value = std::getenv(name))
        limit = static_cast<uint64_t>(std::strtol(value, nullptr, 10));
}

} // namespace

void readHeapLimitEnvironment(HeapSettings& settings)
{
    settings = HeapSettings{};
    readLimit("TVGC_HEAP_LIMIT", settings.heapLimit);
    readLimit("TVGC_HEAP_SOFT_LIMIT", settings.heapSoftLimit);
}

} // namespace TVgc
