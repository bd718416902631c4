/*
 * Decompresses blocks with zlib in two ways: inflate takes a complete zlib stream, and
 * inflatePrimed takes raw deflate data that refers back to a dictionary. In both, capacity enters
 * as the room in destination and leaves as the bytes written, and a failure leaves it unchanged.
 */
#include "player/media/video/ZlibBlockInflater.h"

#include <zlib.h>

namespace coreplayer {

bool ZlibBlockInflater::inflate(uint8_t* destination, int64_t& capacity, const uint8_t* source, int64_t length) {
    if (length == 0)
        return true;
    uLongf produced = static_cast<uLongf>(capacity);
    if (uncompress(destination, &produced, source, static_cast<uLong>(length)) != Z_OK)
        return false;
    capacity = static_cast<int64_t>(produced);
    return true;
}

bool ZlibBlockInflater::inflatePrimed(uint8_t* destination, int64_t& capacity, const uint8_t* dictionary,
                                      int64_t dictionaryLength, const uint8_t* source, int64_t length) {
    z_stream stream{};
    // Negative window bits select raw deflate, without zlib header or checksum.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(source);
    stream.avail_in = static_cast<uInt>(length);
    stream.next_out = destination;
    stream.avail_out = static_cast<uInt>(capacity);
    const bool finished = inflateSetDictionary(&stream, dictionary, static_cast<uInt>(dictionaryLength)) == Z_OK &&
                          ::inflate(&stream, Z_FINISH) == Z_STREAM_END;
    if (finished)
        capacity = static_cast<int64_t>(stream.total_out);
    // Frees zlib's state on success and failure alike, after total_out has been read.
    inflateEnd(&stream);
    return finished;
}

} // namespace coreplayer
