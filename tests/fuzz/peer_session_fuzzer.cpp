// Feeds arbitrary datagrams to an instance's receivePacket, as the far end
// of its open session would send them, and runs what they post: start-up
// chunks, session chunks under the session's keys (the seeds are recorded
// start-up and session packets of a seeded pair), damaged and short
// datagrams. No crash, sanitizer report or leak; a session the input closed
// is opened again for the next.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "PeerPair.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapSettings.h"

namespace {

std::unique_ptr<peerpair::PeerPair> g_pair;

peerpair::PeerPair* openPair()
{
    if (!g_pair || !g_pair->isOpen()) {
        g_pair.reset();
        g_pair = std::make_unique<peerpair::PeerPair>();
        if (!g_pair->open())
            __builtin_trap();
    }
    return g_pair.get();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool heap = (TVgc::GCHeap::init(TVgc::HeapSettings{}), true);
    (void)heap;
    if (size > 9000)
        return 0;
    peerpair::PeerPair* pair = openPair();
    pair->responder.receive(data, uint32_t(size), pair->initiator);
    // What the datagram set going, with the far end answering.
    pair->run(1);
    pair->run(200);
    return 0;
}
