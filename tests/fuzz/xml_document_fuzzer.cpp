// Feeds arbitrary text to the older engine's XML document parser (the
// first byte picks the movie's version and ignoreWhite), then writes the
// tree, clones it deeply, writes the clone, and requires both texts to be
// equal; the clone's text is parsed again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzLegacyPlayer.h"
#include "player/core/legacy/xml/XMLDocumentRecord.h"
#include "player/core/util/StringRep16.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace coreplayer;
    if (size < 1 || size > (1 << 16))
        return 0;
    const uint8_t mode = data[0];
    std::u16string units;
    for (size_t i = 1; i + 1 < size; i += 2)
        units += char16_t(data[i] | data[i + 1] << 8);
    withLegacyPlayer(5 + (mode >> 4) % 6, [&](CorePlayer& player) {
        StringRep16* text = StringRep16::create(player.gc(), units.data(), uint32_t(units.size()), false);
        XMLDocumentRecord* document = XMLDocumentRecord::create(player, nullptr, nullptr);
        document->setIgnoreWhite(mode & 1);
        document->parse(text);
        std::u16string written;
        document->write(written);
        std::u16string cloned;
        document->clone(true)->write(cloned);
        if (written != cloned)
            std::abort();
        document->parse(StringRep16::create(player.gc(), cloned.data(), uint32_t(cloned.size()), false));
    });
    return 0;
}
