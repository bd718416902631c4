// Feeds arbitrary bytes, as an XML socket peer sends them, to the message
// framing: once whole and once in reads of a size the first byte chooses,
// under a small message limit. Beyond memory safety the framing keeps its
// promises: the reads give the same messages as the whole, no message
// holds a zero byte, and nothing held passes the limit.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "player/net/socket/XmlMessageFraming.h"

namespace {

using namespace coreplayer;

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

struct Run {
    std::vector<std::string> messages;
    bool refused = false;
};

Run frame(const uint8_t* data, size_t size, size_t step, size_t limit, bool useCodePage)
{
    XmlMessageFraming framing(limit);
    Run run;
    for (size_t at = 0; at < size && !run.refused; at += step) {
        const size_t count = std::min(step, size - at);
        run.refused = framing.receive(data + at, count, useCodePage, [&](const std::string& text) {
            require(text.find('\0') == std::string::npos);
            run.messages.push_back(text);
        }) == XmlMessageFraming::kMessageTooLong;
        require(framing.heldBytes() <= limit);
    }
    return run;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t step = size_t(data[0] % 16) + 1;
    const bool useCodePage = data[0] & 0x80;
    const size_t limit = size_t(data[1]) + 1;
    const Run whole = frame(data + 2, size - 2, size, limit, useCodePage);
    const Run pieces = frame(data + 2, size - 2, step, limit, useCodePage);
    require(whole.refused == pieces.refused);
    require(whole.messages == pieces.messages);
    return 0;
}
