// Feeds arbitrary bytes, as a peer's packets bring them, to the peer-to-peer
// library's readers of variable-length integers, option lists and wire
// addresses, and as text to its hexadecimal reader. Beyond memory safety each keeps its
// promises: nothing is read past the end it is given, a value read back
// encodes to what was read (unless it saturated), an option rebuilt from
// what was read reads the same again, an address read writes back the bytes
// it came from (less the flag bits it ignores) and prints within its
// capacity, and hexadecimal text either appends its bytes whole or leaves
// the buffer as it was.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "player/net/rtmfp/base/ByteBuffer.h"
#include "player/net/rtmfp/base/SocketAddress.h"
#include "player/net/rtmfp/base/Vlu.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapEntryLock.h"
#include "vm/gc/HeapSettings.h"

namespace {

using namespace coreplayer::rtmfp;

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// A value that did not saturate is written back with the bytes it took,
// unless it was read with leading zero groups.
void checkValue(const uint8_t* start, uint32_t consumed, uint64_t value)
{
    uint8_t encoded[kMaxVluBytes];
    const uint32_t length = encodeVlu(value, encoded);
    require(length >= 1 && length <= kMaxVluBytes);
    if (value == UINT64_MAX || start[0] == 0x80)
        return;
    require(length == consumed);
    require(std::memcmp(encoded, start, length) == 0);
}

// The input as a list of options, each rebuilt and read again.
void walkOptions(const uint8_t* data, size_t size)
{
    const uint8_t* at = data;
    const uint8_t* end = data + size;
    while (at < end) {
        uint32_t length = 0;
        const uint32_t head = decodeVluLength(at, &length, end);
        if (!head)
            return;
        require(head <= uint32_t(end - at) && length <= uint32_t(end - at) - head);
        const uint8_t* body = at + head;
        uint64_t type = 0;
        const uint32_t typeBytes = decodeVlu(body, &type, body + length);
        if (typeBytes) {
            require(typeBytes <= length);
            checkValue(body, typeBytes, type);
            ByteBuffer rebuilt;
            require(appendOption(type, body + typeBytes, length - typeBytes, &rebuilt));
            uint32_t again = 0;
            const uint32_t againHead = decodeVluLength(rebuilt.data(), &again, rebuilt.data() + rebuilt.length());
            require(againHead && againHead + again == rebuilt.length());
            uint64_t againType = 0;
            require(decodeVlu(rebuilt.data() + againHead, &againType, rebuilt.data() + rebuilt.length()));
            require(againType == type);
        }
        at = body + length;
    }
}

void readAddress(const uint8_t* data, size_t size)
{
    SocketAddress address;
    const uint32_t read = address.fromWire(data, data + size);
    if (!read)
        return;
    require(read == 7 || read == 19);
    require(read <= size);
    uint8_t written[SocketAddress::kMaxWireLength];
    require(address.toWire(written) == read);
    require(written[0] == (data[0] & 0x83));
    require(std::memcmp(written + 1, data + 1, read - 1) == 0);
    char text[SocketAddress::kTextCapacity];
    require(address.toText(text, 0) < SocketAddress::kTextCapacity);
}

void readHexText(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const uint8_t lead = 0x5A;
    ByteBuffer buffer(&lead, 1);
    const size_t digits = std::strlen(text.c_str());
    if (!buffer.appendHexText(text.c_str())) {
        require(buffer.length() == 1 && buffer.data()[0] == lead);
        return;
    }
    require(digits % 2 == 0 && buffer.length() == 1 + digits / 2);
    ByteBuffer written;
    require(written.appendAsHex(buffer.data() + 1, buffer.length() - 1));
    for (size_t i = 0; i < digits; ++i)
        require(written.data()[i] == std::tolower(static_cast<unsigned char>(text[i])));
}

bool startHeap()
{
    TVgc::initEntryLock();
    TVgc::GCHeap::init(TVgc::HeapSettings{});
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = startHeap();
    (void)started;
    if (size) {
        uint64_t value = 0;
        const uint32_t consumed = decodeVlu(data, &value, data + size);
        require(consumed <= size);
        if (consumed)
            checkValue(data, consumed, value);
    }
    walkOptions(data, size);
    readAddress(data, size);
    readHexText(data, size);
    return 0;
}
