#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "vm/gc/GC.h"

namespace TVgc {

// How hard the collectors of the tests work, from the environment variable
// VYR_GC_STRESS. Unset, a test's collector works only when the test asks; a
// stress mode makes collections so frequent that an object a test holds where
// nothing marks it is lost at once instead of by bad luck:
//   greedy          a full collection at every allocation (tools/gc-stress.sh);
//   incremental     marking from the first page on, in 1 ms increments
//                   interleaved with allocation (./test.sh runs it);
//   nonincremental  full collections from a threshold of 16 pages.
enum class CollectorStress { None, Greedy, Incremental, NonIncremental };

inline CollectorStress readCollectorStress()
{
    const char* value = std::getenv("VYR_GC_STRESS");
    if (!value || !*value)
        return CollectorStress::None;
    const std::string_view mode(value);
    if (mode == "greedy")
        return CollectorStress::Greedy;
    if (mode == "incremental")
        return CollectorStress::Incremental;
    if (mode == "nonincremental")
        return CollectorStress::NonIncremental;
    std::fprintf(stderr, "VYR_GC_STRESS=%s: expected greedy, incremental or nonincremental\n", value);
    std::exit(2);
}

inline CollectorStress collectorStress()
{
    static const CollectorStress stress = readCollectorStress();
    return stress;
}

inline bool underCollectorStress() { return collectorStress() != CollectorStress::None; }

// The settings of every collector a test fixture makes, unless the test is
// about the collector's own modes.
inline CollectorSettings testCollectorSettings()
{
    CollectorSettings settings;
    switch (collectorStress()) {
    case CollectorStress::None:
        // Far beyond what a test allocates: the test decides when collections run.
        settings.threshold = 1u << 19;
        break;
    case CollectorStress::Greedy:
        settings.mode = CollectorMode::Greedy;
        break;
    case CollectorStress::Incremental:
        settings.threshold = 1;
        settings.incrementalValidation = true;
        break;
    case CollectorStress::NonIncremental:
        settings.mode = CollectorMode::NonIncremental;
        settings.threshold = 16;
        break;
    }
    return settings;
}

} // namespace TVgc

// For a test whose assertions depend on when collections happen (mark colours,
// cache sizes, capacities after a sweep): skipped under stress, saying why.
#define SKIP_UNDER_COLLECTOR_STRESS(why)                                                                               \
    if (::TVgc::underCollectorStress())                                                                                \
    GTEST_SKIP() << "depends on when collections happen: " << (why)
