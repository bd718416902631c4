#pragma once

// Writes a Movie exactly as its fields say: the 8-byte file header, the frame
// RECT, rate and frame count, then every tag with a short header when its
// length is below 63 and it is not forced long, else the 6-byte form. The
// file length defaults to the image's length, the frame count to the number
// of ShowFrame tags of the main timeline. pack() compresses the body behind
// the first 8 bytes as the header's compression says; nothing is checked, so
// a malformed model or image gives the matching malformed file.

#include <cstdint>
#include <vector>

#include "tools/swf/Movie.h"
#include "tools/swf/MovieImage.h"
#include "tools/swf/RecordSink.h"

namespace swfbuild {

class MovieWriter {
public:
    // The movie before compression, with the layout of every named element
    // (the signature already that of its compression).
    static MovieImage writeImage(const Movie& movie);
    // The file: header and compressed body, with the layout of MovieLayout's
    // compressed names. An uncompressed image comes back as it is.
    static MovieImage pack(const MovieImage& image, Compression compression);
    static std::vector<uint8_t> write(const Movie& movie);

    // One tag with its header, its fields recorded under `name` (and `label`).
    static void writeTag(RecordSink& out, const Tag& tag, const std::string& name);

private:
    static void writeHeader(RecordSink& out, const Movie& movie);
};

}
