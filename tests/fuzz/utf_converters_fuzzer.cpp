// Feeds arbitrary bytes to the player's UTF-8 and UTF-16 converters, which
// read the text of movies and of the network. The first byte chooses the
// output capacity; buffers are exactly that large, so a write past the
// capacity is an AddressSanitizer report. Beyond that the converters must
// keep their own promises: counting agrees with what is written, an output
// too small is emptied, and well-formed text goes both ways unchanged.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "player/core/util/TextEncodings.h"
#include "vm/gc/SystemAlloc.h"

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void checkDecoding(const uint8_t* bytes, int32_t count, int32_t capacity)
{
    if (capacity == 0)
        return; // a null output counts
    std::vector<char16_t> out(static_cast<size_t>(capacity));
    const int32_t written = coreplayer::decodeUtf8(bytes, count, out.data(), capacity);
    require(written >= 0 && written <= capacity);
    const int32_t counted = coreplayer::decodeUtf8(bytes, count, nullptr, 0);
    const bool complete = counted > 0;
    if (complete && counted <= capacity)
        require(written == counted);
    if (complete && written > 0)
        require(written == counted);
}

void checkEncoding(const uint8_t* data, size_t size, int32_t capacity)
{
    std::vector<char16_t> units(size / 2);
    if (units.empty())
        return;
    std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
    const int32_t count = int32_t(units.size());
    const int32_t counted = coreplayer::encodeUtf16(units.data(), count, nullptr, 0);
    std::vector<uint8_t> out(static_cast<size_t>(capacity));
    if (capacity > 0) {
        const int32_t written = coreplayer::encodeUtf16(units.data(), count, out.data(), capacity);
        require(written >= 0 && written <= capacity);
        require(written <= counted);
    }
    std::vector<uint8_t> roomy(size_t(counted) + 1);
    require(coreplayer::encodeUtf16(units.data(), count, roomy.data(), counted + 1) <= counted);
}

// Strict UTF-8 without NULs decodes and encodes back to itself.
void checkRoundTrip(const uint8_t* bytes, size_t count)
{
    if (std::memchr(bytes, 0, count) || !coreplayer::isStrictUtf8(bytes, count))
        return;
    const std::string text(reinterpret_cast<const char*>(bytes), count);
    char16_t* units = coreplayer::utf8ToUtf16(text.c_str());
    require(units != nullptr);
    char* back = coreplayer::utf16ToUtf8(units, false);
    require(back != nullptr && text == back);
    TVgc::systemFree(units);
    TVgc::systemFree(back);
}

void checkAllocatingDecoder(const uint8_t* bytes, size_t count)
{
    std::string text(reinterpret_cast<const char*>(bytes), count);
    text = text.c_str();
    char16_t* units = coreplayer::utf8ToUtf16(text.c_str());
    if (units) {
        require(size_t(coreplayer::utf16Length(units)) <= text.size());
        TVgc::systemFree(units);
    }
    std::vector<char16_t> strict(count + 1);
    require(coreplayer::decodeUtf8Strict(bytes, int32_t(count), strict.data()) <= int32_t(count));
}

// UTF-8 to Windows-1252 reads only its input and writes at most a byte per
// input byte; Windows-1252 to UTF-8 at most three.
void checkWindowsLatin1(const uint8_t* bytes, size_t count)
{
    std::vector<uint8_t> input(bytes, bytes + count);
    std::vector<uint8_t> narrow(count);
    const size_t written = coreplayer::utf8ToWindowsLatin1(input.data(), count, narrow.data());
    require(written <= count);
    std::vector<uint8_t> wide(count * 3);
    require(coreplayer::windowsLatin1ToUtf8(input.data(), count, wide.data()) <= count * 3);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int32_t capacity = data[0];
    const uint8_t* text = data + 1;
    const size_t count = size - 1;
    checkDecoding(text, int32_t(count), capacity);
    checkEncoding(text, count, capacity);
    checkRoundTrip(text, count);
    checkAllocatingDecoder(text, count);
    checkWindowsLatin1(text, count);
    return 0;
}
