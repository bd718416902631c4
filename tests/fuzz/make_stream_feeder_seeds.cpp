// Writes the seed corpus of the stream feeder fuzzer: Sorenson and MP3, AVC
// and AAC with their headers and a seek's command frames, and a codec
// change, each between probes and passes.

#include <string>
#include <vector>

#include "SeedFolder.h"

namespace {

class Records {
public:
    Records(uint8_t refusals, uint8_t changes, uint8_t kind, uint8_t bufferTime)
        : bytes{char(refusals), char(changes), char(kind), char(bufferTime)}
    {
    }
    // The operation byte mod 3 gives the type: 0 audio, 1 video, 2 data.
    Records& message(uint8_t operation, uint16_t time, std::vector<uint8_t> payload)
    {
        bytes += char(operation);
        bytes += char(time >> 8);
        bytes += char(time & 0xff);
        bytes += char(payload.size());
        bytes.append(payload.begin(), payload.end());
        return *this;
    }
    Records& audio(uint16_t time, std::vector<uint8_t> payload) { return message(0, time, std::move(payload)); }
    Records& video(uint16_t time, std::vector<uint8_t> payload) { return message(1, time, std::move(payload)); }
    Records& op(uint8_t operation)
    {
        bytes += char(operation);
        return *this;
    }
    std::string bytes;
};

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    Records sorenson(0x00, 0, 0, 50);
    sorenson.video(0, {0x12, 0, 0}).audio(0, {0x2f, 0xff, 0xfb}).op(0xf1).op(0xf0).video(40, {0x22, 0, 0}).audio(26, {})
        .audio(52, {0x2f, 1}).op(0xf0);
    Records avc(0x24, 1, 2, 100);
    avc.video(0, {0x17, 0, 0, 0, 0, 1}).audio(0, {0xaf, 0, 0x12, 0x10}).op(0xf1).op(0xf0).video(40, {0x27, 1, 0, 0, 0, 9})
        .video(80, {0x57, 0, 0, 0, 0, 0}).video(80, {0x17, 1, 0, 0, 0, 9}).video(120, {0x57, 0, 0, 0, 0, 1})
        .op(0xf3).op(0xf0).op(0xf2).op(0xf0).op(0xf5).op(0xf4).op(0xf0);
    Records change(0x00, 0, 1, 0);
    change.video(0, {0x12, 0, 0}).op(0xf1).op(0xf0).video(40, {0x17, 0, 0, 0, 0, 2}).op(0xf0).op(0xf7).op(0xf1)
        .op(0xf6).video(12000, {0x27, 1, 0, 0, 0, 1}).op(0xf0);
    const std::string seeds[] = {sorenson.bytes, avc.bytes, change.bytes};
    for (int i = 0; i < int(std::size(seeds)); ++i) {
        if (!fuzzseeds::writeSeed(folder, i, seeds[i]))
            return 1;
    }
    return 0;
}
