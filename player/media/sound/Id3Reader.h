#pragma once

// The tags of an MP3 file: the 128-byte "TAG" record at its end and the
// tag of versions 2 to 4 at its start, as (name, UTF-8 text) fields.

#include <cstdint>
#include <string>
#include <vector>

namespace coreplayer {

struct Id3Field {
    std::string name;
    std::string text;
};

class Id3Reader {
public:
    static constexpr int32_t kTrailerBytes = 128;
    static constexpr int32_t kHeaderBytes = 10;

    // Whether the bytes end in a "TAG" record.
    static bool hasTrailer(const uint8_t* data, int32_t length);
    // The record's songName, artist, album, year, comment, track (only when
    // the comment leaves its byte 125 zero) and genre.
    static std::vector<Id3Field> readTrailer(const uint8_t* data, int32_t length);
    // The major version of a tag at the start (2 to 4), else -1.
    static int32_t tagVersion(const uint8_t* data, int32_t length);
    // The bytes the tag at the start takes, header and footer included; 0
    // without one.
    static int32_t tagSize(const uint8_t* data, int32_t length);
    // Each frame of the tag at the start as its id and its text, in order.
    static std::vector<Id3Field> readFrames(const uint8_t* data, int32_t length);
    // Trailing spaces, tabs, line feeds and carriage returns removed.
    static std::string trimmed(std::string text);
};

} // namespace coreplayer
