// A bitmap character's whole tag through the bits builder: the first byte
// picks the tag code (lossless, image data with or without alpha, JPEG with
// the movie's tables), the rest is the body after the character id. The
// character is sized from its header, decoded, purged and decoded again.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzBitmapHost.h"
#include "player/render/bitmap/BitsBuilder.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/bitmap/decode/JpegDecoder.h"
#include "player/swf/SwfDataBlock.h"
#include "player/swf/SwfStream.h"

namespace {

// A movie whose JPEG tables are those of a minimal baseline stream: none,
// so that tag 6 decodes only what its own data holds. Its decoder asks the
// host about sizes, as a movie's does.
class FuzzTablesMovie : public coreplayer::BitmapCharacterMovie {
public:
    explicit FuzzTablesMovie(coreplayer::BitmapDecodeHost* host) : decoder(host) {}
    coreplayer::JpegDecoder* jpegTablesDecoder() override { return &decoder; }
    coreplayer::JpegDecoder decoder;
};

constexpr uint32_t kCodes[] = {6, 20, 21, 35, 36, 90};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 0x100000)
        return 0;
    const uint32_t code = kCodes[data[0] % (sizeof kCodes / sizeof kCodes[0])];
    std::vector<uint8_t> tag;
    const uint32_t length = uint32_t(size - 1 + 2);
    tag.push_back(uint8_t(code << 6 | 0x3f));
    tag.push_back(uint8_t(code >> 2));
    for (int shift = 0; shift < 32; shift += 8)
        tag.push_back(uint8_t(length >> shift));
    tag.push_back(1);
    tag.push_back(0);
    tag.insert(tag.end(), data + 1, data + size);

    coreplayer::FuzzBitmapHost host;
    FuzzTablesMovie movie(&host);
    coreplayer::SwfStream noTables;
    bool notJpeg = false;
    const uint8_t emptyJpeg[] = {0xff, 0xd8, 0xff, 0xd9};
    noTables.attachRaw(emptyJpeg, 0, sizeof emptyJpeg);
    movie.decoder.open(noTables, notJpeg);

    coreplayer::SwfDataBlock* block = coreplayer::SwfDataBlock::create(tag.data(), int32_t(tag.size()));
    {
        coreplayer::SBitmapCore core(block, tag.data(), int32_t(tag.size()));
        coreplayer::buildCharacterBits(core, host, &movie, true);
        core.lockBits();
        core.unlockBits();
        host.cache.purgeOlderThan(coreplayer::BitmapCache::kPurgeAll);
        core.lockBits();
        core.unlockBits();
    }
    block->release();
    return 0;
}
