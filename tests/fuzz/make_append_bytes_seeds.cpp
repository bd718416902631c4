// Writes the seed corpus of the appended-bytes fuzzer: small FLV files of
// Sorenson, AVC and audio-only tags behind the two bytes that choose the
// chunk size and whether the buffer seeks in itself.

#include <string>

#include "SeedFolder.h"
#include "player/net/stream/FlvBytes.h"

namespace {

std::string seedOf(uint8_t chunkSize, uint8_t seekable, const vyr::test::FlvBytes& flv)
{
    std::string bytes = {char(chunkSize), char(seekable)};
    bytes.append(flv.bytes.begin(), flv.bytes.end());
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    vyr::test::FlvBytes sorenson;
    sorenson.video(0, true).audio(0).video(40, false).audio(40).video(1000, true).video(1000, true).video(980, false);
    vyr::test::FlvBytes avc;
    avc.avc(0, true, 0).aacHeader(0).avc(0, true, 1).avc(40, false, 1).tag(9, 1, {0x52, 0});
    vyr::test::FlvBytes audioOnly;
    audioOnly.bytes[4] = 4;
    audioOnly.audio(0).tag(18, 0, {2, 0, 1, 'x'}).audio(23).tag(8, 46, {}).audio(69);
    const std::string seeds[] = {
        seedOf(255, 0, sorenson), seedOf(0, 1, sorenson), seedOf(6, 0, avc),
        seedOf(31, 1, avc), seedOf(2, 0, audioOnly), seedOf(255, 1, audioOnly),
    };
    for (int i = 0; i < int(std::size(seeds)); ++i) {
        if (!fuzzseeds::writeSeed(folder, i, seeds[i]))
            return 1;
    }
    return 0;
}
