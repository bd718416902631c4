// Writes the seed corpus of the discovery reply fuzzer: answers as a proxy
// sends them, and the request itself.

#include <string>
#include <vector>

#include "SeedFolder.h"
#include "player/net/rtmp/ZqadPacket.h"

namespace {

// Wraps the text in a packet of op 2: the vendor string and the text become option values without
// a terminating NUL, and the end option, which has no value, is added last.
std::string reply(const std::string& vendor, const std::string& text)
{
    coreplayer::ZqadPacket packet;
    packet.op = 2;
    packet.transactionId = 0x01020304;
    packet.addOption(coreplayer::ZqadPacket::kVendorClass, std::vector<uint8_t>(vendor.begin(), vendor.end()));
    packet.addOption(coreplayer::ZqadPacket::kMessageType, {5});
    packet.addOption(coreplayer::ZqadPacket::kVendorSpecific, std::vector<uint8_t>(text.begin(), text.end()));
    packet.addOption(coreplayer::ZqadPacket::kEnd);
    const std::vector<uint8_t> bytes = packet.serialise();
    // Copying by range keeps zero bytes, which a conversion from a C string would stop at.
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    const std::vector<uint8_t> request = coreplayer::ZqadPacket::request(7, 1234, 5, "rtmp://a/b").serialise();
    // The two replies differ in vendor text, in address form (IPv4, then bracketed IPv6) and in
    // the fields after it.
    const std::string seeds[] = {
        reply(coreplayer::ZqadPacket::kVendorText, "tag=zqadresp;proxyinfo=10.0.0.5:1935;affinity=2;region=eu;pool=a"),
        reply(coreplayer::ZqadPacket::kOtherVendorText, "tag=zqadresp;proxyinfo=[fe80::1]:1936;wait=5;timestamp=9"),
        std::string(request.begin(), request.end()),
    };
    int index = 0;
    for (const std::string& seed : seeds) {
        // Replies take indexes 0 and 1, the request 2; a failed write ends the run with 1, and
        // later seeds are not attempted.
        if (!fuzzseeds::writeSeed(folder, index++, seed))
            return 1;
    }
    return 0;
}
