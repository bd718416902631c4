// Writes the stream speaker fuzzer's seeds: a G.711 talk with a lost and a
// late packet, Speex frames, PCM past the queue's maximum, a header packet
// and an end of talk, and format changes between them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "SeedFolder.h"

namespace {

// Assembles four byte scripts of messages and pulls and writes each as one seed. A message is six
// header bytes, with length and step low byte first, followed by its payload; a pull is a single
// byte 1. Length has to stay below 65536, since the header keeps 16 bits of it while the payload
// loop runs to the full value.
struct Seed {
    std::vector<uint8_t> bytes;

    void message(uint8_t op, uint8_t format, uint32_t length, uint32_t step, uint8_t fill)
    {
        bytes.push_back(op);
        bytes.push_back(format);
        bytes.push_back(uint8_t(length));
        bytes.push_back(uint8_t(length >> 8));
        bytes.push_back(uint8_t(step));
        bytes.push_back(uint8_t(step >> 8));
        for (uint32_t i = 0; i < length; ++i)
            bytes.push_back(uint8_t(fill + i * 7));
    }
    void pulls(int count)
    {
        for (int i = 0; i < count; ++i)
            bytes.push_back(1);
    }
};

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    int index = 0;
    bool ok = true;
    // The view carries its size, so zero bytes inside a seed don't end it.
    auto write = [&](const Seed& seed) {
        return fuzzseeds::writeSeed(folder, index++,
                                    std::string_view(reinterpret_cast<const char*>(seed.bytes.data()), seed.bytes.size()));
    };
    Seed g711{{0x00}};
    for (int i = 0; i < 12; ++i) {
        if (i == 5)
            continue;
        // Packet 5 is left out, so packet 6 steps 40, twice the usual 20, to cover the gap.
        g711.message(i == 8 ? 3 : 0, 0x72, 160, i == 6 ? 40 : 20, uint8_t(i));
        g711.pulls(2);
    }
    g711.message(0, 0x72, 0, 20, 0);
    // write stands before ok, so a failed seed doesn't keep the later ones from being written.
    ok = write(g711) && ok;

    Seed speex{{0x80}};
    for (int i = 0; i < 6; ++i) {
        speex.message(0x20, 0xB2, 42, 40, uint8_t(i * 3));
        speex.pulls(2);
    }
    ok = write(speex) && ok;

    Seed pcm{{0x00}};
    // Forty messages of 4410 bytes, 176400 in all, with no pull between them.
    for (int i = 0; i < 40; ++i)
        pcm.message(0x20, 0x3A, 4410, 100, uint8_t(i));
    pcm.bytes.push_back(2);
    pcm.message(0, 0x0F, 4, 0, 0);
    pcm.message(0x40, 0x3E, 900, 10, 9);
    pcm.message(0, 0x3E, 0, 10, 0);
    ok = write(pcm) && ok;

    Seed switches{{0x00}};
    switches.message(0, 0xB2, 30, 20, 1);
    switches.message(0, 0x82, 80, 20, 2);
    switches.message(0, 0x2E, 200, 26, 3);
    switches.message(0, 0x66, 128, 46, 4);
    switches.pulls(3);
    ok = write(switches) && ok;
    return ok ? 0 : 1;
}
