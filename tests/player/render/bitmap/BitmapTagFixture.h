/*
 * Byte vectors grow field by field, low byte first, into a tag: pixel rows go through
 * zlibCompress, losslessBody puts the image fields before them, and makeTag adds the header and
 * character id. CharacterCore takes those bytes over and keeps them alive, since its block and
 * core are made from pointers into them. Decoding then runs against a TestBitmapHost, whose cache
 * and abort count the tests read back. The tests set up the host before the character, so the core
 * is gone before the cache that may track it.
 */
#pragma once

// Bitmap tags made in memory, a player double for decoding, and character
// cores over the tags' bytes.

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "player/render/bitmap/BitmapCache.h"
#include "player/render/bitmap/BitmapDecodeHost.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/swf/SwfDataBlock.h"

namespace coreplayer::bitmaptest {

using Bytes = std::vector<uint8_t>;

inline void appendU16(Bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

inline void appendU32(Bytes& out, uint32_t v)
{
    appendU16(out, v & 0xffff);
    appendU16(out, v >> 16);
}

inline void appendBytes(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

inline Bytes zlibCompress(const Bytes& raw)
{
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size);
    // size goes in as the worst case from compressBound and comes back as the length written, so
    // the surplus must be cut off.
    compress2(out.data(), &size, raw.data(), uLong(raw.size()), 9);
    out.resize(size);
    return out;
}

// A tag in the long header form: the body follows the character id 1.
inline Bytes makeTag(uint32_t code, const Bytes& body)
{
    Bytes tag;
    appendU16(tag, code << 6 | 0x3f);
    // The length counts the two-byte character id too: a 12-byte body is declared as 14 and makes
    // a tag of 20 bytes.
    appendU32(tag, uint32_t(body.size() + 2));
    appendU16(tag, 1);
    appendBytes(tag, body);
    return tag;
}

inline Bytes losslessBody(uint32_t format, uint32_t width, uint32_t height, int colorTableSize, const Bytes& packed)
{
    Bytes body{uint8_t(format)};
    appendU16(body, width);
    appendU16(body, height);
    // A negative size stands for formats without a palette, whose body has no such byte.
    if (colorTableSize >= 0)
        body.push_back(uint8_t(colorTableSize));
    appendBytes(body, packed);
    return body;
}

// The player's side of decoding, recording what decoding asks of it.
class TestBitmapHost : public BitmapDecodeHost {
public:
    BitmapCache& bitmapCache() override { return cache; }
    int32_t governingSwfVersion() override { return swfVersion; }
    int32_t swfVersionCeiling() override { return 66; }
    bool isBitmapSizeAllowed(int32_t width, int32_t height) override
    {
        if (width < 0 || height < 0)
            return false;
        return width < 8192 && height < 8192 && int64_t(width) * height < 16777216;
    }
    void abortExecution() override { ++aborts; }
    TVgc::TelemetryTarget* telemetry() override { return nullptr; }

    BitmapCache cache;
    int32_t swfVersion = 13;
    int aborts = 0;
};

// A movie's bytes and the core of the character they define.
struct CharacterCore {
    explicit CharacterCore(Bytes tagBytes) : bytes(std::move(tagBytes))
    {
        block = SwfDataBlock::create(bytes.data(), int32_t(bytes.size()));
        core = std::make_unique<SBitmapCore>(block, bytes.data(), int32_t(bytes.size()));
    }
    ~CharacterCore()
    {
        // As a member the core would be destroyed only after this body, so it is reset by hand,
        // ahead of the block it was built over.
        core.reset();
        block->release();
    }

    // The result is also 0 when the lock yields no pixels. Four bytes are read as one native word,
    // so this suits 32-bit formats only.
    uint32_t wordAt(int32_t x, int32_t y)
    {
        core->lockBits();
        uint32_t word = 0;
        if (uint8_t* pixels = core->pixels())
            std::memcpy(&word, pixels + y * core->rowBytes() + 4 * x, 4);
        core->unlockBits();
        return word;
    }

    Bytes bytes;
    SwfDataBlock* block = nullptr;
    std::unique_ptr<SBitmapCore> core;
};

} // namespace coreplayer::bitmaptest
