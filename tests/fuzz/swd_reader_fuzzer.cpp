// The SWD reader over arbitrary bytes: whatever it keeps must be consistent
// with what it was given: each file id once, every location's offsets
// mapped back to it, register tables in code-offset order.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "player/core/debugger/DebuggerMovie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint32_t next = 1;
    coreplayer::DebuggerMovie movie(1);
    const bool read = movie.readSwd(data, size, [&] { return next++; });
    if (read != (size == 0 || coreplayer::DebuggerMovie::acceptsSwd(data, size)))
        abort();
    for (size_t i = 0; i < movie.scripts().size(); ++i) {
        for (size_t j = i + 1; j < movie.scripts().size(); ++j) {
            if (movie.scripts()[i].fileId == movie.scripts()[j].fileId)
                abort();
        }
        if (!movie.holdsFile(movie.scripts()[i].fileId))
            abort();
    }
    for (const auto& [location, offsets] : movie.locations()) {
        if (offsets.empty())
            abort();
    }
    for (const auto& [offset, location] : movie.offsetLocations()) {
        if (!movie.locations().count(location) || !movie.locations().at(location).count(offset))
            abort();
    }
    for (size_t i = 1; i < movie.registerNames().size(); ++i) {
        if (movie.registerNames()[i - 1].codeOffset > movie.registerNames()[i].codeOffset)
            abort();
    }
    return 0;
}
