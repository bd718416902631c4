#pragma once

// The player's UTF-16 string: a handle to an immutable StringRep16 body,
// never null (the empty string is the player's shared empty body).

#include <cstdint>

namespace razuvez {
class String;
}

namespace coreplayer {

class CorePlayer;
class StringRep16;

class ZephylString16 {
public:
    static ZephylString16 fromPlayerEmpty(CorePlayer& player);
    static ZephylString16 fromVmString(CorePlayer& player, razuvez::String* s);
    // Above version 5 the bytes are UTF-8; up to 5 every byte is a unit,
    // except that a double-byte character of the system code page makes one.
    static ZephylString16 fromCString(CorePlayer& player, const char* text, int32_t swfVersion);
    // The count ends early at a 0 unit.
    static ZephylString16 fromUnits(CorePlayer& player, const char16_t* units, int32_t count, int32_t swfVersion);

    // this + other without copying either side's units.
    void concat(CorePlayer& player, const ZephylString16& other);
    bool equals(const ZephylString16& other) const;

    StringRep16* body() const { return m_body; }

private:
    explicit ZephylString16(StringRep16* body) : m_body(body) {}

    StringRep16* m_body;
};

} // namespace coreplayer
