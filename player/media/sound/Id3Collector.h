#pragma once

// Collects the ID3 tags of an older-engine Sound while its MP3 data arrives
// and tells the script once per tag: the version 2 tag at the start is
// gathered until whole, the version 1 record is copied from the last chunk,
// and the object's "onID3" is called with true when either became
// available (a sound embedded in its movie tells what its character holds).

#include <cstdint>

namespace coreplayer {

class CorePlayer;
class ScriptObject;
struct OlderSoundRecord;

class Id3Collector {
public:
    // Stages: 2 and 3 may hold the start of the data, 3 and 4 its end; 0
    // carries no data.
    enum Stage : int32_t { kNoData = 0, kFirst = 2, kOnly = 3, kLast = 4 };

    // Nothing for an object that is no Sound. embedded: the character data
    // of the sound the object attached, or null.
    static void onSoundData(CorePlayer& player, ScriptObject& sound, const uint8_t* bytes, int32_t length,
                            int32_t stage, const uint8_t* embedded = nullptr, int32_t embeddedLength = 0);

private:
    // Whether the chunk completed the version 2 tag just now.
    static bool collectTag(OlderSoundRecord& record, const uint8_t* bytes, int32_t length);
};

} // namespace coreplayer
