// The XML socket's receiving side over arbitrary bytes: the first byte
// picks the read sizes, the message limit and the decoding (as received for
// content older than SWF 6, UTF-16 after a mark, the code page or UTF-8);
// the rest arrives in those reads. Every message must come out whole: the
// texts of the messages, the held bytes and the dropped ones account for
// every byte that is not a zero.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "player/net/socket/XmlMessageFraming.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t choice = data[0];
    const std::vector<uint8_t> bytes(data + 1, data + size);
    const size_t readSize = size_t(choice & 0x0f) + 1;
    const size_t limit = (choice & 0x10) ? 8 : coreplayer::XmlMessageFraming::kDefaultMessageLimit;
    const bool asReceived = choice & 0x20;
    const bool useCodePage = choice & 0x40;
    coreplayer::XmlMessageFraming framing(limit);
    size_t framed = 0;
    size_t zeros = 0;
    for (size_t at = 0; at < bytes.size(); at += readSize) {
        const size_t count = std::min(readSize, bytes.size() - at);
        for (size_t i = at; i < at + count; ++i)
            zeros += bytes[i] == 0;
        const auto sink = [&](const std::string& text) {
            if (asReceived)
                framed += text.size();
            if (text.find('\0') != std::string::npos && asReceived)
                abort();
        };
        if (framing.receive(bytes.data() + at, count, useCodePage, sink, asReceived)
            == coreplayer::XmlMessageFraming::kMessageTooLong) {
            if (framing.heldBytes() != 0)
                abort();
            return 0;
        }
        if (framing.heldBytes() > limit)
            abort();
    }
    if (asReceived && framed + framing.heldBytes() + zeros != bytes.size())
        abort();
    return 0;
}
