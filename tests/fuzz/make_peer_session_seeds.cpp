// Writes the seed corpus of the peer session fuzzer: every datagram the
// initiator of a seeded pair sends to the responder while their session
// opens, then its session packets: pings, a mobility check's shape, a
// forwarded hello, user data, acknowledgements, a close request.

#include <string>
#include <vector>

#include "PeerPair.h"
#include "SeedFolder.h"
#include "player/net/rtmfp/ChunkCodec.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapSettings.h"

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    TVgc::GCHeap::init(TVgc::HeapSettings{});
    std::vector<std::string> seeds;
    {
        peerpair::PeerPair pair;
        pair.initiator.onSend = [&](const std::vector<uint8_t>& datagram) {
            seeds.emplace_back(datagram.begin(), datagram.end());
        };
        if (!pair.open())
            return 1;
        coreplayer::rtmfp::Session* session = pair.initiatorSession();
        const uint8_t mobility[41] = {0x00, 1, 0, 0, 0, 0, 0, 0, 0};
        const std::string forwarded = std::string("\x03\x0F\x01\x02", 4) + std::string("\x00\x0A\x00\x00\x03\x07\x8F", 7) +
                                      std::string(16, 'T');
        const std::string data = std::string("\x80\x02\x01\x01\x04\x00TC\x00", 9) + "message";
        session->queueChunk(coreplayer::rtmfp::kChunkPing, nullptr, 0);
        session->queueChunk(coreplayer::rtmfp::kChunkPing, reinterpret_cast<const uint8_t*>("abc"), 3);
        session->queueChunk(coreplayer::rtmfp::kChunkPingReply, mobility, sizeof mobility);
        session->queueChunk(coreplayer::rtmfp::kChunkForwardedHello,
                            reinterpret_cast<const uint8_t*>(forwarded.data()), uint32_t(forwarded.size()));
        session->queueChunk(coreplayer::rtmfp::kChunkUserData, reinterpret_cast<const uint8_t*>(data.data()),
                            uint32_t(data.size()));
        session->queueChunk(coreplayer::rtmfp::kChunkAckRanges, reinterpret_cast<const uint8_t*>("\x02\x7F\x01\x00\x00"), 5);
        session->queueChunk(coreplayer::rtmfp::kChunkCloseRequest, nullptr, 0);
        pair.run(10);
    }
    TVgc::GCHeap::destroy();
    int index = 0;
    for (const std::string& seed : seeds) {
        if (!fuzzseeds::writeSeed(folder, index++, seed))
            return 1;
    }
    return seeds.size() > 8 ? 0 : 1;
}
