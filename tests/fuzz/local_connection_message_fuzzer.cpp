// The local connections' segment as another program may have left it: the
// input fills the message slot's length and bytes and the name table, and
// every reading operation stays inside the segment; the message is then
// read as a receiver reads one, its header and every value after it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzLegacyPlayer.h"
#include "player/core/legacy/amf/AmfZeroStream.h"
#include "player/net/local/LocalConnectionMessage.h"
#include "player/net/local/LocalSegmentAccessor.h"

namespace {

class FuzzLock final : public coreplayer::LocalSegmentLock {
public:
    bool lock() override { return true; }
    void unlock() override {}
    uint32_t now() override { return 100000; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using coreplayer::LocalSegmentAccessor;
    if (size < 4)
        return 0;
    std::vector<uint8_t> memory(LocalSegmentAccessor::kSegmentBytes, 0);
    FuzzLock lock;
    LocalSegmentAccessor accessor(lock);
    accessor.attach(memory.data(), true);
    // The first four bytes are the slot's length; then half the rest is the
    // message, half the table (its end left as the segment's last byte).
    uint32_t length;
    std::memcpy(&length, data, 4);
    std::memcpy(memory.data() + 12, &length, 4);
    const size_t half = (size - 4) / 2;
    std::memcpy(memory.data() + LocalSegmentAccessor::kMessageOffset, data + 4, std::min(half, LocalSegmentAccessor::kMessageBytes));
    std::memcpy(memory.data() + LocalSegmentAccessor::kTableOffset, data + 4 + half,
                std::min(size - 4 - half, LocalSegmentAccessor::kTableBytes - 1));
    if (const auto name = accessor.readTargetName()) {
        if (name->size() >= 1024)
            std::abort();
        accessor.listenerVersion(*name, 1);
    }
    if (const auto message = accessor.peekMessage()) {
        if (message->empty() || message->size() > LocalSegmentAccessor::kMessageBytes)
            std::abort();
        coreplayer::withLegacyPlayer(10, [&](coreplayer::CorePlayer& player) {
            coreplayer::AmfZeroStream reader(player, message->data(), int32_t(message->size()), false);
            coreplayer::LocalConnectionHeader header;
            if (!coreplayer::LocalConnectionMessage::readHeader(reader, player, header))
                return;
            while (!reader.error() && reader.stream().position() < reader.stream().length()) {
                coreplayer::ScriptAtom value = coreplayer::ScriptAtom::undefined();
                reader.readValue(value);
                value.clear();
            }
        });
    }
    accessor.listNames("", "");
    accessor.addName("fuzz", 0, 0, '3');
    accessor.removeName("fuzz", 3);
    accessor.expireMessage();
    return 0;
}
