// An MP4 download through file playback's MP4 demuxer: the file arrives in
// pieces whose size its length chooses, the structure is parsed again until
// the movie reader takes it, samples become messages turn by turn, and
// seeks to times taken from the file's own bytes come in between.

#include <cstddef>
#include <cstdint>

#include "player/net/rtmp/MediaMessage.h"
#include "player/net/stream/Mp4Demuxer.h"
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
    if (size < 8)
        return 0;
    const size_t piece = (size % 61) * 64 + 1;
    PagedMemoryStore store;
    DroppingSink sink;
    Mp4Demuxer demuxer(store, sink, (size & 1) != 0);
    demuxer.setExpectedTotal(int64_t(size));
    bool ready = false;
    int32_t turns = 0;
    for (size_t at = 0; at < size; at += piece) {
        const size_t count = at + piece <= size ? piece : size - at;
        store.lock(false);
        int64_t end = 0;
        store.seek(0, StreamByteSource::kFromEnd, end);
        store.write(data + at, int64_t(count));
        store.unlock(false);
        if (!ready) {
            const Mp4Demuxer::OpenResult result = demuxer.open();
            if (result == Mp4Demuxer::kStructureInvalid || result == Mp4Demuxer::kNoSupportedTrack)
                return 0;
            ready = result == Mp4Demuxer::kReady;
        }
        for (int32_t step = 0; ready && step < 16 && turns < 4096; ++step, ++turns) {
            DemuxTurn turn;
            if (turns % 7 == 6)
                demuxer.seekStep(int32_t(data[size_t(turns) % size]) * 37, turn);
            else
                demuxer.readNext(turn);
        }
    }
    return 0;
}
