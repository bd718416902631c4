// Writes the seed corpus of the MP3 tag fuzzer: tags of each version with
// text and comment frames in each text encoding, user-defined frames, an
// unsynchronised tag, a compressed frame, and a "TAG" record.

#include <string>

#include "SeedFolder.h"

namespace {

std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += char(v);
    return out;
}

std::string tag(int version, const std::string& frames)
{
    const size_t n = frames.size();
    return "ID3" + bytes({version, 0, 0, int(n >> 21 & 0x7f), int(n >> 14 & 0x7f), int(n >> 7 & 0x7f), int(n & 0x7f)}) + frames;
}

std::string frame(const std::string& id, const std::string& body, bool synchsafe)
{
    const size_t n = body.size();
    const int shift = synchsafe ? 7 : 8;
    const int mask = synchsafe ? 0x7f : 0xff;
    return id + bytes({int(n >> 3 * shift & mask), int(n >> 2 * shift & mask), int(n >> shift & mask), int(n & mask), 0, 0}) + body;
}

std::string trailer()
{
    std::string record = "TAG";
    record += std::string("Song") + std::string(26, ' ');
    record += std::string("Artist") + std::string(24, '\0');
    record += std::string("Album") + std::string(25, ' ');
    record += "2001";
    record += std::string("Note") + std::string(24, ' ') + bytes({0, 7});
    record += bytes({12});
    return record;
}

const std::string kSeeds[] = {
    tag(3, frame("TIT2", bytes({0}) + "Song", false) + frame("COMM", bytes({0}) + "eng" + bytes({0}) + "note", false)),
    tag(4, frame("TPE1", bytes({3}) + "Artist", true) + frame("TALB", bytes({1, 0xff, 0xfe, 'A', 0, 'b', 0}), true)),
    tag(2, "TT2" + bytes({0, 0, 5, 0}) + "Song" + "COM" + bytes({0, 0, 9, 0}) + "eng" + bytes({0}) + "note"),
    tag(3, frame("TRCK", bytes({2, 0, '7'}), false)) + std::string(16, '\xff') + trailer(),
    trailer(),
    tag(3, frame("TXXX", bytes({1, 0xff, 0xfe, 'a', 0, 0, 0, 0xff, 0xfe, 'b', 0, 0xd8, 0, 0xdc, 0}), false)
               + frame("WXXX", bytes({1, 0xff, 0xfe, 'd', 0, 0, 0}) + "http://x/", false)),
    // The tag's unsynchronisation flag, a 0x00 after each 0xFF.
    "ID3" + bytes({3, 0, 0x80, 0, 0, 0, 15, 'T', 'I', 'T', '2', 0, 0, 0, 4, 0, 0, 0, 'a', 0xff, 0, 'b'}),
    // A compressed version 4 frame with its data length indicator (3 bytes).
    tag(4, frame("TIT2", bytes({0, 0, 0, 3, 120, 156, 99, 200, 200, 4, 0, 1, 60, 0, 210}), true)
               .replace(9, 1, bytes({9}))),
};

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    int index = 0;
    for (const std::string& seed : kSeeds) {
        if (!fuzzseeds::writeSeed(folder, index++, seed))
            return 1;
    }
    return 0;
}
