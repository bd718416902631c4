// The MP3 tag reader over arbitrary bytes: the tag at the start (every
// version, through unsynchronisation, compressed frames and every text
// encoding), its size, and the "TAG" record at the end.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "player/media/sound/Id3Reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The bytes get an allocation of their own, so a read past them is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    const int32_t length = int32_t(bytes.size());
    const int32_t version = coreplayer::Id3Reader::tagVersion(bytes.data(), length);
    if (version != -1 && (version < 2 || version > 4))
        abort();
    if (coreplayer::Id3Reader::tagSize(bytes.data(), length) < 0)
        abort();
    coreplayer::Id3Reader reader;
    const int32_t whole = reader.readHeader(bytes.data(), length);
    if (whole < -1 || whole > length)
        abort();
    std::string id;
    std::string text;
    while (reader.nextFrame(id, text)) {
        if (id.size() != 4 || (reader.version() != 3 && reader.version() != 4))
            abort();
    }
    const std::vector<coreplayer::Id3Field> trailer = coreplayer::Id3Reader::readTrailer(bytes.data(), length);
    if (!trailer.empty() && trailer.size() != 6 && trailer.size() != 7)
        abort();
    return 0;
}
