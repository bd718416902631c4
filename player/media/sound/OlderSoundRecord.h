#pragma once

// The native data of an older-engine Sound object (kind 9): the target it
// mixes, the library sound it attached, the load it started, the ID3 tags
// collected from a loaded MP3 file, whether a load asks for the target's
// policy file and whether that file refused the loaded data.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace coreplayer {

struct OlderSoundRecord {
    static constexpr int32_t kNone = -1;

    // The version 2 tag as it arrives: its whole length once the header was
    // read, the bytes so far, and whether it was read and held a tag.
    struct TagCollection {
        size_t size = 0;
        std::vector<uint8_t> bytes;
        bool done = false;
        bool complete() const { return size != 0 && bytes.size() == size; }
    };

    // The target path given to the constructor; empty for the global mix.
    std::string target;
    // The attached library sound's character id, 1 after a load.
    int32_t soundId = kNone;
    // The level of the loaded sound file.
    int32_t loadId = kNone;
    // The last 128 bytes of a loaded MP3 file when they begin with "TAG".
    std::vector<uint8_t> id3v1;
    TagCollection id3v2;
    bool checkPolicyFile = false;
    // The loaded file's host refused its policy file: the file plays, but
    // its tags stay out of the loading movie's reach.
    bool dataRefused = false;
};

} // namespace coreplayer
