// Writes the seed corpus of the peer packet fuzzer: decrypted packets of
// each mode holding every kind of chunk the library reads, with padding,
// an exact end and a damaged last chunk.

#include <cstdint>
#include <string>
#include <vector>

#include "SeedFolder.h"

namespace {

// Packets are built as strings: a start-up or session prefix, then chunks, each made of a type
// byte, a two-byte length with the high byte first, and a payload. Payloads are themselves joined
// from literals, length-prefixed fields and shared constants, and main writes the finished packets
// as numbered seeds until one fails. A payload must stay below 65536 bytes, since higher length
// bits are dropped.
std::string chunk(uint8_t type, const std::string& payload)
{
    return std::string(1, char(type)) + char(payload.size() >> 8) + char(payload.size() & 0xFF) + payload;
}

// A literal's bytes, zeros included.
template <size_t N>
std::string raw(const char (&bytes)[N])
{
    // N includes the literal's terminating zero, which is left out: "\x03\x00" has N = 3 and gives
    // two bytes.
    return std::string(bytes, N - 1);
}

// The length is a single byte, so the field can hold at most 255 bytes; kTag comes out as 0x10 and
// its sixteen bytes.
std::string counted(const std::string& bytes) { return std::string(1, char(bytes.size())) + bytes; }

const std::string kTag(16, '\x2A');
const std::string kStartup("\x0B\x12\x34", 3);
// The explicit length keeps the zero byte, where a plain literal would end after three bytes.
const std::string kSession("\x4D\x12\x34\x00\x10", 5);

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    const std::string id("\x02\x00\x00\x00", 4);
    const std::string v4("\x00\xC0\x00\x02\x07\x07\x8F", 7);
    const std::string v6 = std::string("\x80", 1) + std::string(15, '\0') + "\x01\x01\xBB";
    // The first chunk's payload is 1 + 3 + 16 = 20 bytes, so its header is 30 00 14 and the six
    // 0xFF bytes lie outside it as padding. The split in "\x00" "abcdefgh" stops the hex escape
    // from taking in the letters after it.
    const std::vector<std::string> seeds = {
        kStartup + chunk(0x30, counted("\x0F\x01\x02") + kTag) + std::string(6, '\xFF'),
        kStartup + chunk(0x70, counted(kTag) + counted(std::string(96, 'c')) + "\x0A\x0D\x01\x02"),
        kStartup + chunk(0x71, counted(kTag) + v4 + v6 + v4),
        kStartup + chunk(0x79, counted(std::string(96, 'o')) + std::string(96, 'n')),
        kStartup + chunk(0x38, id + counted(std::string(96, 'c')) + counted("\x03\x0A\x01\x02") +
                                   counted(std::string(40, 'k')) + "\x01"),
        kStartup + chunk(0x78, id + counted(std::string(40, 'k')) + "\x01"),
        kSession + chunk(0x10, std::string("\x90\x03\x01\x01\x04\x00TC\x00", 9) + "first") +
            chunk(0x11, "\x30middle") + chunk(0x11, "\x21last"),
        kSession + chunk(0x51, raw("\x03\x7F\x05\x00\x02\x03\x00")) + chunk(0x50, "\x03\x10\x05\xFF\x01") +
            chunk(0x18, "\x03") + chunk(0x5E, raw("\x03\x00")),
        kSession + chunk(0x0F, counted("\x0F\x01") + v6 + kTag) + chunk(0x01, "") + chunk(0x41, raw("\x00" "abcdefgh")),
        kSession + chunk(0x0C, "") + chunk(0x4C, "") + chunk(0x10, raw("\x00\x05")),
    };
    int index = 0;
    for (const std::string& seed : seeds) {
        if (!fuzzseeds::writeSeed(folder, index++, seed))
            return 1;
    }
    return 0;
}
