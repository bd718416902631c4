#pragma once

// One datagram of proxy auto-discovery, in the layout of a DHCP message: a
// 236-byte fixed header, the magic cookie and options kept sorted by code.
// The request asks the edge proxies on the network to answer; each answer
// names a proxy in the text of its vendor-specific option.

#include <cstdint>
#include <string>
#include <vector>

namespace coreplayer {

struct ZqadOption {
    uint8_t code = 0;
    std::vector<uint8_t> data;
};

class ZqadPacket {
public:
    static constexpr size_t kFixedBytes = 236;
    static constexpr size_t kHeaderBytes = kFixedBytes + 4;
    static constexpr uint8_t kPad = 0;
    static constexpr uint8_t kEnd = 255;
    static constexpr uint8_t kVendorSpecific = 43;
    static constexpr uint8_t kMessageType = 53;
    static constexpr uint8_t kParameterList = 55;
    static constexpr uint8_t kVendorClass = 60;
    static constexpr const char* kVendorText = "Kelvane Zephyl Proxy Auto-Discovery";
    static constexpr const char* kOtherVendorText = "Tarnavel Zephyl Proxy Auto-Discovery";
    static constexpr size_t kMaxRequestText = 255;

    uint8_t op = 0;
    uint32_t transactionId = 0;

    // Before the first option of a greater code, after one of the same
    // code; pads go last.
    void addOption(uint8_t code, std::vector<uint8_t> data = {});
    const ZqadOption* option(uint8_t code) const;
    const std::vector<ZqadOption>& options() const { return m_options; }

    std::vector<uint8_t> serialise() const;
    // False for fewer bytes than the header, a wrong cookie, or an option
    // whose length is 0 or runs past the end.
    bool parse(const uint8_t* bytes, size_t count);

    // "tag=zqadreq;timestamp=...;zone=...;uri=...", cut to 255 bytes.
    static std::string requestText(int32_t timestamp, uint16_t zone, const std::string& uri);
    // The request: op 1 and its options 43, 53, 55, 60 and the end.
    static ZqadPacket request(uint32_t transactionId, int32_t timestamp, uint16_t zone, const std::string& uri);

private:
    std::vector<ZqadOption> m_options;
};

} // namespace coreplayer
