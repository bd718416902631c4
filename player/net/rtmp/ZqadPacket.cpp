#include "player/net/rtmp/ZqadPacket.h"

#include <algorithm>
#include <cstring>

namespace coreplayer {

namespace {

const uint8_t kCookie[4] = {0x63, 0x82, 0x53, 0x63};

bool singleByte(uint8_t code)
{
    return code == ZqadPacket::kPad || code == ZqadPacket::kEnd;
}

} // namespace

void ZqadPacket::addOption(uint8_t code, std::vector<uint8_t> data)
{
    ZqadOption added{code, std::move(data)};
    if (code == kPad) {
        m_options.push_back(std::move(added));
        return;
    }
    auto at = m_options.begin();
    for (; at != m_options.end(); ++at) {
        if (at->code == code) {
            ++at;
            break;
        }
        if (at->code > code || at->code == kPad)
            break;
    }
    m_options.insert(at, std::move(added));
}

const ZqadOption* ZqadPacket::option(uint8_t code) const
{
    for (const ZqadOption& option : m_options) {
        if (option.code == code)
            return &option;
    }
    return nullptr;
}

std::vector<uint8_t> ZqadPacket::serialise() const
{
    std::vector<uint8_t> bytes(kFixedBytes, 0);
    bytes[0] = op;
    // The id goes out in little-endian order.
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = uint8_t(transactionId >> (8 * i));
    bytes.insert(bytes.end(), kCookie, kCookie + 4);
    for (const ZqadOption& option : m_options) {
        bytes.push_back(option.code);
        if (singleByte(option.code))
            continue;
        bytes.push_back(uint8_t(option.data.size()));
        bytes.insert(bytes.end(), option.data.begin(), option.data.end());
    }
    return bytes;
}

bool ZqadPacket::parse(const uint8_t* bytes, size_t count)
{
    m_options.clear();
    if (count < kHeaderBytes || std::memcmp(bytes + kFixedBytes, kCookie, 4) != 0)
        return false;
    op = bytes[0];
    transactionId = 0;
    for (int i = 0; i < 4; ++i)
        transactionId |= uint32_t(bytes[4 + i]) << (8 * i);
    for (size_t at = kHeaderBytes; at < count;) {
        const uint8_t code = bytes[at++];
        if (code == kEnd)
            break;
        if (code == kPad)
            continue;
        if (at >= count)
            return false;
        const size_t length = bytes[at++];
        if (length == 0 || length > count - at)
            return false;
        addOption(code, std::vector<uint8_t>(bytes + at, bytes + at + length));
        at += length;
    }
    return true;
}

std::string ZqadPacket::requestText(int32_t timestamp, uint16_t zone, const std::string& uri)
{
    std::string text = "tag=zqadreq;timestamp=" + std::to_string(timestamp) + ";zone=" + std::to_string(zone)
                       + ";uri=" + uri;
    if (text.size() > kMaxRequestText)
        text.resize(kMaxRequestText);
    return text;
}

ZqadPacket ZqadPacket::request(uint32_t transactionId, int32_t timestamp, uint16_t zone, const std::string& uri)
{
    ZqadPacket packet;
    packet.op = 1;
    packet.transactionId = transactionId;
    const char* vendor = kVendorText;
    packet.addOption(kVendorClass, std::vector<uint8_t>(vendor, vendor + std::strlen(vendor)));
    packet.addOption(kEnd);
    packet.addOption(kMessageType, {8});
    packet.addOption(kParameterList, {kVendorSpecific});
    const std::string text = requestText(timestamp, zone, uri);
    packet.addOption(kVendorSpecific, std::vector<uint8_t>(text.begin(), text.end()));
    return packet;
}

} // namespace coreplayer
