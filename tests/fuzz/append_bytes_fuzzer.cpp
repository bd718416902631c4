// A script's appended bytes through the stream's parser into a playback
// buffer: the first byte chooses the chunk size, and each chunk's first
// byte may ask for one of the actions (a reset for a new file, a reset for
// a seek, the end of the sequence) before the chunk is appended. The
// buffer is drained when it grows, as the decode thread would.

#include <cstddef>
#include <cstdint>

#include "player/net/rtmp/MediaMessage.h"
#include "player/net/stream/AppendBytesParser.h"
#include "player/net/stream/PlaybackBuffer.h"
#include "player/net/stream/PlaybackOwnerDouble.h"

using namespace coreplayer;

namespace {

class FuzzStream final : public AppendBytesListener {
public:
    FuzzStream()
    {
        owner.buffer = &buffer;
        owner.current = 0;
        buffer.setBufferTime(3000);
    }

    void pushAppended(MediaMessage* message) override
    {
        buffer.push(message, false);
        if (++pushed % 64 == 0)
            drain();
    }
    uint32_t appendedStreamId() const override { return 1; }
    void endOfAppendedData() override { buffer.markEndOfStream(); }
    void seekPoint(uint32_t, int64_t) override {}

    void drain()
    {
        buffer.bufferLength(true);
        for (int32_t channel = 0; channel < PlaybackBuffer::kChannels; ++channel) {
            while (MediaMessage* head = buffer.popHead(channel))
                head->release();
        }
        buffer.enterBuffering();
    }

    vyr::test::OwnerDouble owner;
    PlaybackBuffer buffer{owner};
    int32_t pushed = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t chunkSize = size_t(data[0]) + 1;
    FuzzStream stream;
    stream.owner.seekable = (data[1] & 1) != 0;
    AppendBytesParser parser(stream);
    for (size_t at = 2; at < size; at += chunkSize) {
        const size_t count = at + chunkSize <= size ? chunkSize : size - at;
        // Actions are rare, so that most inputs parse whole files.
        switch (data[at]) {
        case 0xf1:
            parser.resetParserState(true);
            break;
        case 0xf2:
            parser.resetParserState(false);
            break;
        case 0xf3:
            parser.endSequence();
            break;
        default:
            break;
        }
        parser.feed(data + at, count);
    }
    parser.endSequence();
    stream.drain();
    return 0;
}
