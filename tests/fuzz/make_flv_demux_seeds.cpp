// Writes the seed corpus of the FLV demuxer fuzzer: small files of audio,
// Sorenson and AVC tags with configuration tags, equal times and a missing
// end of sequence, each behind the three bytes that choose the piece size,
// the SWF version and the seek rate.

#include <string>

#include "SeedFolder.h"
#include "player/net/stream/FlvBytes.h"

namespace {

std::string seedOf(uint8_t piece, uint8_t swf, uint8_t seeks, const vyr::test::FlvBytes& flv)
{
    std::string bytes = {char(piece), char(swf), char(seeks)};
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
    sorenson.video(0, true).audio(0).video(40, false).audio(40).video(1000, true).video(1000, false).video(1040, true);
    vyr::test::FlvBytes avc;
    avc.avc(0, true, 0).aacHeader(0).avc(0, true, 1).avc(40, false, 1).avc(80, true, 1).avc(120, true, 0, 2)
        .avc(120, true, 1);
    vyr::test::FlvBytes ended;
    ended.avc(0, true, 0).avc(0, true, 1).avc(40, true, 2).tag(18, 0, {2, 0, 1, 'x'});
    const std::string seeds[] = {
        seedOf(0, 3, 0x81, sorenson), seedOf(3, 2, 0x02, sorenson), seedOf(1, 5, 0x83, avc),
        seedOf(7, 1, 0x05, avc), seedOf(2, 6, 0x81, ended), seedOf(255, 0, 0, ended),
    };
    for (int i = 0; i < int(std::size(seeds)); ++i) {
        if (!fuzzseeds::writeSeed(folder, i, seeds[i]))
            return 1;
    }
    return 0;
}
