/*
 * Turns VM strings, C strings and counted UTF-16 units into handles on StringRep16 bodies made
 * with the player's collector. Each factory ends in the player's shared empty body when no unit
 * remains, so an empty handle never needs a null test. C strings first pass through a temporary
 * buffer, where the movie version picks the decoder. Joining and comparing are left to the bodies,
 * and concat only changes which body this handle points to.
 */
#include "player/core/util/ZephylString16.h"

#include <cstring>
#include <memory>

#include "host/codepage/CodePage.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/StringRep16.h"
#include "player/core/util/TextEncodings.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf16View.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

// Texts up to this many bytes are decoded on the stack.
constexpr size_t kStackBytes = 255;

// Buffers from systemAlloc must go back through systemFree, so unique_ptr's default delete would
// not do.
struct FreeUnits {
    void operator()(char16_t* units) const { TVgc::systemFree(units); }
};

// Decodes into buffer (room for length + 1 units) and answers the unit count.
int32_t decodeModern(const char* text, size_t length, char16_t* buffer)
{
    int32_t count = decodeUtf8(reinterpret_cast<const uint8_t*>(text), int32_t(length), buffer, int32_t(length) + 1);
    // A final 0 unit is not part of the text and is left out of the count; testing count first
    // keeps the index from going below zero.
    if (count > 0 && buffer[count - 1] == 0)
        --count;
    return count;
}

// Joins a lead byte and its follower into one unit, high byte first, without mapping to Unicode.
// Where 0x82 is a lead byte, the bytes 82 A0 41 give the two units 0x82A0 and 0x0041. A lead byte
// at the very end has no partner and becomes a unit by itself. There are never more units than
// bytes, so the caller's buffer suffices.
int32_t decodeLegacy(const char* text, size_t length, char16_t* buffer)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    int32_t count = 0;
    for (size_t i = 0; i < length; ++i) {
        if (host::isDoubleByteLead(bytes[i]) && i + 1 < length) {
            buffer[count++] = char16_t(bytes[i] << 8 | bytes[i + 1]);
            ++i;
        } else {
            buffer[count++] = bytes[i];
        }
    }
    return count;
}

} // namespace

ZephylString16 ZephylString16::fromPlayerEmpty(CorePlayer& player)
{
    return ZephylString16(player.emptyString());
}

ZephylString16 ZephylString16::fromVmString(CorePlayer& player, razuvez::String* s)
{
    if (!s || s->length() == 0)
        return fromPlayerEmpty(player);
    // The view has to live until create returns, since create is given its pointer.
    razuvez::StringUtf16View view(s);
    return ZephylString16(StringRep16::create(player.gc(), view.c_str(), uint32_t(view.length()), false));
}

ZephylString16 ZephylString16::fromCString(CorePlayer& player, const char* text, int32_t swfVersion)
{
    if (!text || !*text)
        return fromPlayerEmpty(player);
    // The decoders count in int32_t and decodeModern passes length + 1, which would overflow at
    // INT32_MAX.
    const size_t length = std::strlen(text);
    if (length >= size_t(INT32_MAX))
        TVgc::GCHeap::failTooLarge();
    char16_t stackBuffer[kStackBytes + 1];
    std::unique_ptr<char16_t, FreeUnits> heapBuffer;
    char16_t* buffer = stackBuffer;
    // A text of 255 bytes uses the 256 stack units; one of 256 bytes takes 257 units from the
    // heap.
    if (length > kStackBytes) {
        heapBuffer.reset(static_cast<char16_t*>(TVgc::systemAlloc((length + 1) * sizeof(char16_t), 0)));
        buffer = heapBuffer.get();
    }
    const bool legacy = swfVersion < 6;
    const int32_t count = legacy ? decodeLegacy(text, length, buffer) : decodeModern(text, length, buffer);
    // Bytes were present, but decoding may still leave no unit.
    if (count == 0)
        return fromPlayerEmpty(player);
    return ZephylString16(StringRep16::create(player.gc(), buffer, uint32_t(count), legacy));
}

ZephylString16 ZephylString16::fromUnits(CorePlayer& player, const char16_t* units, int32_t count, int32_t swfVersion)
{
    // The count is tested before the unit is read, so a count of zero or less reads nothing. The
    // units a, b, 0, c with count 4 give length 2.
    int32_t length = 0;
    while (length < count && units[length])
        ++length;
    if (length == 0)
        return fromPlayerEmpty(player);
    return ZephylString16(StringRep16::create(player.gc(), units, uint32_t(length), swfVersion < 6));
}

void ZephylString16::concat(CorePlayer& player, const ZephylString16& other)
{
    if (other.m_body->isEmpty())
        return;
    // With nothing on the left, the handle shares the other's body and no new one is made.
    if (m_body->isEmpty()) {
        m_body = other.m_body;
        return;
    }
    m_body = StringRep16::concatenate(player.gc(), m_body, other.m_body);
}

bool ZephylString16::equals(const ZephylString16& other) const
{
    return StringRep16::compare(m_body, other.m_body) == 0;
}

} // namespace coreplayer
