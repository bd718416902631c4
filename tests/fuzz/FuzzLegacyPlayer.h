#pragma once

// A bare player of the older engine for the fuzzers of its codecs, its
// root movie of the version an input chooses; made per input on a fresh
// collector.

#include <cstdint>

#include "FuzzPlayerHost.h"
#include "player/core/player/RootMovieInfo.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/HeapEntryFrame.h"

namespace coreplayer {

class FuzzRootMovie : public RootMovieInfo {
public:
    explicit FuzzRootMovie(int32_t version) : m_version(version) {}
    int32_t swfVersion() const override { return m_version; }
    bool namesUndefinedAsText() const override { return false; }

private:
    int32_t m_version;
};

// Runs body(player) on a new player of that version.
template <class Body>
void withLegacyPlayer(int32_t swfVersion, Body body)
{
    startFuzzHeapOnce();
    TVgc::HeapEntryFrame entry;
    auto* gc = new TVgc::GC(TVgc::GCHeap::instance(), TVgc::CollectorSettings());
    {
        TVgc::GCThreadScope scope(gc);
        FuzzPlayerGlobals globals;
        FuzzRootMovie movie(swfVersion);
        CorePlayer* player = globals.createPlatformPlayer(gc);
        player->setRootMovie(&movie);
        body(*player);
        delete player;
    }
    delete gc;
}

} // namespace coreplayer
