#pragma once

// The pixels of a PNG file, read with libpng.

#include <string>

#include "tools/swf/MovieTags.h"

namespace swfbuild {

class PngFile {
public:
    // Throws std::runtime_error naming the file.
    static Pixels read(const std::string& path);
};

}
