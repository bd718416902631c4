// Writes the seed corpus of the relay client fuzzer: an allocation with its
// lifetime, refreshes, error answers, Data indications from IPv4 and IPv6
// peers, a forged answer from elsewhere and datagrams that are no STUN.

#include <cstdint>
#include <string>
#include <vector>

#include "SeedFolder.h"

namespace {

std::string be16(uint32_t value) { return {char(value >> 8), char(value & 0xFF)}; }
std::string be32(uint32_t value) { return be16(value >> 16) + be16(value & 0xFFFF); }

const std::string kCookie("\x21\x12\xA4\x42", 4);
const std::string kTransaction(12, '\x01');

std::string attribute(uint16_t type, const std::string& value)
{
    std::string out = be16(type) + be16(uint32_t(value.size())) + value;
    out.resize((out.size() + 3) & ~size_t(3), '\0');
    return out;
}

std::string message(uint16_t type, const std::string& attributes)
{
    return be16(type) + be16(uint32_t(attributes.size())) + kCookie + kTransaction + attributes;
}

// An XOR address of the family (1 or 2) from plain address bytes.
std::string xorAddress(uint8_t family, uint16_t port, const std::string& address)
{
    const std::string mask = kCookie + kTransaction;
    std::string value = std::string(1, '\0') + char(family) + be16(port ^ 0x2112);
    for (size_t i = 0; i < address.size(); ++i)
        value += char(address[i] ^ mask[i]);
    return value;
}

// One record of the input: the datagram, its source and the seconds after.
std::string record(const std::string& datagram, uint8_t source, uint8_t seconds)
{
    return be16(uint32_t(datagram.size())) + datagram + char(source) + char(seconds);
}

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    const std::string relayed = attribute(0x0016, xorAddress(1, 50000, std::string("\xC6\x33\x64\x07", 4)));
    const std::string success = message(0x0103, relayed + attribute(0x000D, be32(600)));
    const std::string refresh = message(0x0104, attribute(0x000D, be32(86400)));
    const std::string error = message(0x0113, attribute(0x0009, std::string("\0\0\x04\x01", 4)));
    const std::string data4 = message(0x0017, attribute(0x0012, xorAddress(1, 1935, std::string("\xCB\0\x71\x09", 4))) +
                                                  attribute(0x0013, "\x0B\x01\x02\x03\x04"));
    const std::string data6 =
        message(0x0017, attribute(0x0012, xorAddress(2, 1935, std::string("\x20\x01\x0D\xB8", 4) + std::string(11, '\0') + "\x09")) +
                            attribute(0x0013, std::string(40, '\x0D')));
    const std::vector<std::string> seeds = {
        std::string(1, '\0') + record(success, 2, 1) + record(data4, 2, 0) + record(refresh, 4, 200),
        std::string(1, '\1') + record(error, 0, 10) + record(error, 0, 30) + record(success, 0, 0),
        std::string(1, '\2') + record(success, 0, 0) + record(data6, 6, 0) + record(data4, 1, 250),
        std::string(1, '\0') + record(std::string(19, '\0'), 0, 0) + record(std::string("\x40") + success.substr(1), 1, 0),
        std::string(1, '\3') + record(success, 1, 40) + record(message(0x0104, ""), 0, 0),
    };
    for (size_t i = 0; i < seeds.size(); ++i)
        if (!fuzzseeds::writeSeed(folder, int(i), seeds[i]))
            return 1;
    return 0;
}
