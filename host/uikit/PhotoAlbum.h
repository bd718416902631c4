#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

// The device's saved-photos album, kept on this machine as the folder
// "Media/DCIM" of the application's container: a save writes the next
// "IMG_NNNN.JPG" there on a later turn of the main run loop and then tells
// whether it could; enumerating the album lists its pictures, which is
// also how the user's permission to the library is learnt. Main thread only.
class PhotoAlbum {
public:
    static constexpr const char* kFolder = "Media/DCIM";

    // False when the container has no folder for it.
    static bool folder(std::string& path);
    // The completion runs a turn later with whether the picture was written.
    static void saveJpeg(std::vector<uint8_t> jpeg, std::function<void(bool saved)> completion);
    // The pictures' names in name order; false when the album cannot be
    // made or read.
    static bool enumerate(std::vector<std::string>& names);
};

} // namespace host
