// A progressive download's bytes through the FLV demuxer: the file arrives
// in pieces of the size the first byte chooses, the worker's turns read
// tags between the pieces, and seeks to times taken from the input come in
// at the rate the third byte chooses, under the SWF version the second
// chooses; at the end the AVC end of sequence is queued.

#include <cstddef>
#include <cstdint>

#include "player/net/rtmp/MediaMessage.h"
#include "player/net/stream/FlvDemuxer.h"
#include "player/net/stream/PagedMemoryStore.h"

using namespace coreplayer;

namespace {

class DroppingSink final : public DemuxMessageSink {
public:
    void putMessage(MediaMessage* message) override { message->release(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const size_t piece = size_t(data[0]) * 4 + 1;
    const int32_t swfVersion = 6 + data[1] % 7;
    const int32_t seekEvery = data[2] % 8;
    const uint8_t* file = data + 3;
    const size_t length = size - 3;
    PagedMemoryStore store;
    DroppingSink sink;
    FlvDemuxer demuxer(store, sink);
    demuxer.setSwfVersion(swfVersion);
    if (data[2] & 0x80)
        demuxer.setExpectedTotal(int64_t(length));
    bool flv = false;
    bool seeking = false;
    int32_t target = 0;
    int32_t turns = 0;
    for (size_t at = 0; at < length || turns < 4096; at += piece) {
        if (at < length) {
            const size_t count = at + piece <= length ? piece : length - at;
            store.lock(false);
            int64_t end = 0;
            store.seek(0, StreamByteSource::kFromEnd, end);
            store.write(file + at, int64_t(count));
            store.unlock(false);
        }
        if (!flv) {
            const FlvDemuxer::Container container = demuxer.recognize();
            if (container == FlvDemuxer::kFlvContainer)
                flv = true;
            else if (container != FlvDemuxer::kNotKnownYet)
                return 0;
        }
        bool progressed = false;
        for (int32_t step = 0; flv && step < 8 && turns < 4096; ++step, ++turns) {
            DemuxTurn turn;
            if (!seeking && seekEvery && turns % (seekEvery * 3) == seekEvery) {
                seeking = true;
                target = int32_t(file[size_t(turns) % length]) << (turns % 16);
            }
            if (seeking) {
                const FlvDemuxer::SeekResult result = demuxer.seekStep(target, turn);
                seeking = result == FlvDemuxer::kSeekPending;
            } else {
                demuxer.readNext(turn);
            }
            progressed |= turn.tagTime != -1;
            if (turn.tagTime == -1)
                break;
        }
        if (at >= length && !progressed)
            break;
    }
    demuxer.queueEndOfSequence();
    return 0;
}
