// A server's bytes through a connection's reader: the handshake, then
// chunks, handed over in pieces of the size the first byte chooses, and
// every completed message routed to the connection, its two streams (one
// in each routing mode) or the pending list, with control messages and
// user control events applied on the way.

#include <cstddef>
#include <cstdint>

#include "player/net/rtmp/RtmpDoubles.h"

using namespace rtmptest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t piece = size_t(data[0] % 64) + 1;
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    FakeCore core;
    FakeStream buffered(core, 1);
    buffered.bufferMode = true;
    FakeStream direct(core, 2);
    core.streams = {&buffered, &direct};
    core.connection = NetConnectionIO::create(core, clock);
    NetConnectionIO& io = *core.connection;
    for (size_t at = 1; at < size && !io.reader().hasError(); at += piece) {
        const size_t count = at + piece <= size ? piece : size - at;
        io.deliverBytes(data + at, int32_t(count));
        clock->now += 7;
    }
    // What the reader's events queued goes out through the writer.
    void* context = nullptr;
    while (MediaMessage* message = io.writer().takeWholeMessage(context))
        message->release();
    return 0;
}
