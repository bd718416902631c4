// Writes the seed corpus of the RTMP chunk reader fuzzer: a server's side
// of a conversation as a player meets it (handshake, window, bandwidth and
// chunk size, the connect answer, stream begin, status, data, audio and
// video in every header format, an extended timestamp, an abort, a ping),
// cut into chunks by the connection's own writer, behind a first byte that
// chooses the size of the pieces the reader is handed.

#include <string>
#include <vector>

#include "SeedFolder.h"
#include "player/net/rtmp/ChunkDoubles.h"

namespace {

using namespace rtmptest;

struct Queued {
    std::vector<MediaMessage*> messages;
    size_t next = 0;
    static MediaMessage* take(void* context, int32_t, int32_t& streamId, int32_t& timestamp)
    {
        auto* queued = static_cast<Queued*>(context);
        if (queued->next == queued->messages.size())
            return nullptr;
        MediaMessage* message = queued->messages[queued->next++];
        streamId = int32_t(message->streamId());
        timestamp = int32_t(message->timestamp());
        return message;
    }
};

std::vector<uint8_t> text(const std::string& value)
{
    std::vector<uint8_t> bytes = {0x02, uint8_t(value.size() >> 8), uint8_t(value.size())};
    bytes.insert(bytes.end(), value.begin(), value.end());
    return bytes;
}

// The server's chunks of the messages, after its S0, S1 and S2.
std::string conversation(uint8_t split, const std::vector<MediaMessage*>& messages, bool growChunks)
{
    TestClock clock;
    RtmpChunkWriter writer(clock);
    BytePipe pipe;
    writer.setWriteFunction(BytePipe::write, &pipe);
    passHandshake(writer, pipe);
    if (growChunks)
        writer.queueControl(makeMessage(kRtmpSetChunkSize, bigEndian(4096)));
    Queued queued{messages};
    writer.registerStream(new ChunkStream(Queued::take, &queued, 0), 10, 0);
    pumpAll(writer);
    std::string bytes(1, char(split));
    const std::vector<uint8_t> handshake = serverHandshake();
    bytes.append(handshake.begin(), handshake.end());
    bytes.append(pipe.bytes.begin(), pipe.bytes.end());
    return bytes;
}

std::vector<MediaMessage*> session()
{
    std::vector<uint8_t> result = text("_result");
    const std::vector<uint8_t> status = join({text("onStatus"), {0, 0, 0, 0, 0, 0, 0, 0, 0, 5},
                                              text("NetStream.Play.Start")});
    std::vector<MediaMessage*> messages = {
        makeMessage(kRtmpWindowAckSize, bigEndian(5000000)),
        makeMessage(kRtmpSetPeerBandwidth, join({bigEndian(5000000), {2}})),
        makeMessage(kRtmpCommandAmf0, join({result, {0, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}})),
        makeMessage(kRtmpUserControl, {0, 0, 0, 0, 0, 1}),
        makeMessage(kRtmpCommandAmf0, status, 0, 1),
        makeMessage(kRtmpDataAmf0, text("onMetaData"), 0, 1),
    };
    for (uint32_t i = 0; i < 12; ++i) {
        messages.push_back(makeMessage(kRtmpVideo, std::vector<uint8_t>(i % 3 ? 300 : 5, uint8_t(0x17)), 66 * i, i % 2 + 1));
        messages.push_back(makeMessage(kRtmpAudio, std::vector<uint8_t>(i % 4 ? 209 : 3, uint8_t(0x2F)), 26 * i, 1));
    }
    messages.push_back(makeMessage(kRtmpUserControl, {0, 6, 1, 2, 3, 4}));
    messages.push_back(makeMessage(kRtmpUserControl, {0, 43, 0, 0, 0, 1, 0, 0, 1, 0}));
    messages.push_back(makeMessage(kRtmpVideo, std::vector<uint8_t>(700, 0x22), 0xFFFFFF, 1));
    messages.push_back(makeMessage(kRtmpDataAmf0, text("pending"), 0, 9));
    messages.push_back(makeMessage(kRtmpAcknowledgement, bigEndian(1000)));
    return messages;
}

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    const std::string seeds[] = {
        conversation(63, session(), false),
        conversation(0, session(), true),
        conversation(12, session(), false),
        std::string(1, '\x05') + std::string(1, '\x03') + std::string(3072, 'x')
            + std::string("\x02\x00\x00\x00\x00\x00\x04\x02\x00\x00\x00\x00\x00\x00\x00\x03", 16),
    };
    int index = 0;
    for (const std::string& seed : seeds) {
        if (!fuzzseeds::writeSeed(folder, index++, seed))
            return 1;
    }
    return 0;
}
