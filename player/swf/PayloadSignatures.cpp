#include "player/swf/PayloadSignatures.h"

#include <cstring>

#include "player/core/util/AsciiCase.h"

namespace coreplayer {

namespace {

bool startsWith(const uint8_t* bytes, int32_t count, const char* signature, int32_t length)
{
    return count >= length && std::memcmp(bytes, signature, static_cast<size_t>(length)) == 0;
}

// Continuation bytes a lead byte announces; -1 for a byte no character starts with.
int32_t continuationsAfter(uint8_t lead)
{
    if (lead < 0x80)
        return 0;
    if (lead >= 0xc0 && lead <= 0xdf)
        return 1;
    if (lead >= 0xe0 && lead <= 0xef)
        return 2;
    if (lead >= 0xf0 && lead <= 0xf7)
        return 3;
    if (lead >= 0xf8 && lead <= 0xfb)
        return 4;
    if (lead >= 0xfc && lead <= 0xfd)
        return 5;
    return -1;
}

} // namespace

bool isSwfSignature(const uint8_t* bytes, int32_t count)
{
    if (count < 3)
        return false;
    const char first = static_cast<char>(toUpperAsciiByte(bytes[0]));
    return (first == 'F' || first == 'C' || first == 'Z') && toUpperAsciiByte(bytes[1]) == 'W' && toUpperAsciiByte(bytes[2]) == 'S';
}

bool isPngSignature(const uint8_t* bytes, int32_t count)
{
    return startsWith(bytes, count, "\x89PNG\r\n\x1a\n", 8);
}

bool isGifSignature(const uint8_t* bytes, int32_t count)
{
    return startsWith(bytes, count, "GIF87a", 6) || startsWith(bytes, count, "GIF89a", 6);
}

bool isJpegXrSignature(const uint8_t* bytes, int32_t count)
{
    return startsWith(bytes, count, "\x49\x49\xbc\x01", 4);
}

bool isAtfSignature(const uint8_t* bytes, int32_t count)
{
    return startsWith(bytes, count, "ATF", 3);
}

bool isJpegSignature(const uint8_t* bytes, int32_t count)
{
    return startsWith(bytes, count, "\xff\xd8", 2);
}

bool isValidUtf8Prefix(const uint8_t* bytes, int32_t count, int32_t& pending)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t byte = bytes[i];
        if (pending > 0) {
            if (byte < 0x80 || byte > 0xbf)
                return false;
            --pending;
            continue;
        }
        const int32_t owed = continuationsAfter(byte);
        if (owed < 0)
            return false;
        pending = owed;
    }
    return true;
}

} // namespace coreplayer
