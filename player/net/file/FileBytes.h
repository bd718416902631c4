#pragma once

// The script's ByteArray as a file load fills it or a save empties it, on
// the player thread: the array's side reports a length it cannot take to
// the script itself.

#include <cstdint>

namespace coreplayer {

class FileBytes {
public:
    virtual ~FileBytes() = default;
    virtual uint32_t length() const = 0;
    virtual uint32_t position() const = 0;
    virtual void setPosition(uint32_t position) = 0;
    // False when the array refused the length.
    virtual bool setLength(uint32_t length) = 0;
    // At the position, which moves past them.
    virtual void writeBytes(const uint8_t* bytes, uint32_t count) = 0;
    virtual void readBytes(uint8_t* into, uint32_t count) = 0;
};

} // namespace coreplayer
