#pragma once

// The tags of an MP3 file: the 128-byte "TAG" record at its end and the
// tag of versions 2 to 4 at its start. The reader walks the starting tag's
// frames (versions 3 and 4; a version 2 tag is recognised but gives none)
// through unsynchronisation, compression and the four text encodings, and
// gives the text, URL and comment frames as UTF-8.

#include <cstddef>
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
    // A declared frame size past this is not read.
    static constexpr uint32_t kLargestDeclaredFrame = 715827882;
    // The compressed frames of one tag inflate to at most this in all, and
    // to at most kInflateRatio times the tag: a small tag cannot ask for a
    // large buffer, nor a large one of many frames for many.
    static constexpr size_t kLargestInflatedFrame = size_t(16) << 20;
    static constexpr size_t kInflateRatio = 64;

    virtual ~Id3Reader() = default;

    // -1 without a usable tag (9 bytes or fewer, no "ID3", a major version
    // outside 2..4, header flags other than unsynchronisation, extended
    // header and footer); 0 when the bytes end before the tag does; else
    // the tag's length, header included. Skips an extended header.
    int32_t readHeader(const uint8_t* data, int32_t length);
    // The next frame that gives text; false at the end of the tag, at the
    // padding or at a damaged frame.
    bool nextFrame(std::string& id, std::string& text);
    int32_t version() const { return m_version; }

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
    // Each frame of the tag at the start that gives text, in order.
    static std::vector<Id3Field> readFrames(const uint8_t* data, int32_t length);
    // Trailing spaces, tabs, line feeds and carriage returns removed.
    static std::string trimmed(std::string text);

private:
    enum class Frame { kText, kSkipped, kEnd };

    Frame readFrame(std::string& id, std::string& text);
    // One byte, a 0x00 after 0xFF passed over when unsync; false at the end.
    bool take(uint8_t& byte, bool unsync);
    bool takeInteger(uint32_t& value, bool syncsafe, bool unsync);
    // count bytes as the frame stores them (version 4) or as they read
    // (version 3), into out.
    bool takeBody(size_t count, bool unsync, std::vector<uint8_t>& out);
    bool skipBody(size_t count, bool unsync);
    size_t tagBytes() const { return size_t(m_end); }
    // False for a frame whose encoding is unknown, which is skipped.
    bool decodeFrameText(const std::string& id, const std::vector<uint8_t>& body, std::string& text);
    // Decodes one string from at; returns where the next one starts.
    size_t decodeString(uint8_t encoding, const uint8_t* bytes, size_t at, size_t size, std::string& out);
    void appendUnit(std::string& out, uint32_t unit);

    const uint8_t* m_data = nullptr;
    size_t m_length = 0;
    size_t m_position = 0;
    int64_t m_end = -1;
    bool m_unsync = false;
    int32_t m_version = 4;
    uint8_t m_lastByte = 0;
    bool m_stopAfterThis = false;
    uint32_t m_pendingLead = 0;
    // What the tag's compressed frames may still inflate to.
    size_t m_inflateLeft = 0;
};

} // namespace coreplayer
