#pragma once

// The platform a benchmark's player runs on: no host behind it, so a player
// it is asked for is a plain core player.

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/RootMovieInfo.h"

namespace bench {

class BenchGlobals : public coreplayer::PlatformGlobals {
public:
    coreplayer::CorePlayer* constructPlatformPlayer(TVgc::GC* gc) override
    {
        return new coreplayer::CorePlayer(this, gc, nullptr);
    }
};

// The root movie of a player whose shapes are built by the newest rules.
class Version13Movie : public coreplayer::RootMovieInfo {
public:
    int32_t swfVersion() const override { return 13; }
    bool namesUndefinedAsText() const override { return false; }
};

// What every player benchmark's main shares: the command line read (1, and
// nothing made, for an argument the library does not know), then body run
// with the platform and the collector of the whole run; body registers and
// runs the cases and answers main's result.
template <class Body>
int runPlayerBenchmarks(int argc, char** argv, Body body)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const BenchCollector collector;
    BenchGlobals globals;
    const int result = body(globals, collector);
    benchmark::Shutdown();
    return result;
}

} // namespace bench
