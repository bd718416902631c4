/*
 * Reads ID3 metadata from a byte buffer: the fixed-layout record at the end through readTrailer(),
 * and the frame-based tag at the start through readHeader() followed by nextFrame(), a pair that
 * readFrames() wraps. readHeader() sets the tag's bounds and flags, and later reads advance
 * m_position from there. nextFrame() repeats readFrame() until it has text or reaches the end, and
 * decodeFrameText() turns bodies into UTF-8. The reader points into the caller's data, which must
 * outlive it. Version 2 tags pass the header check but yield no frames.
 */
#include "player/media/sound/Id3Reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace coreplayer {

namespace {

constexpr uint8_t kUnsyncFlag = 0x80;
constexpr uint8_t kFooterFlag = 0x10;
constexpr uint8_t kExtendedHeaderFlag = 0x40;

// Joins four bytes of seven bits each, ignoring the top bits: 00 00 02 01 is 2 * 128 + 1 = 257.
uint32_t synchsafe(const uint8_t* p) { return uint32_t(p[0] & 0x7f) << 21 | uint32_t(p[1] & 0x7f) << 14 | uint32_t(p[2] & 0x7f) << 7 | (p[3] & 0x7f); }
uint32_t bigEndian(const uint8_t* p, int32_t bytes)
{
    uint32_t value = 0;
    for (int32_t i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

void appendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xc0 | code >> 6);
        out += char(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += char(0xe0 | code >> 12);
        out += char(0x80 | (code >> 6 & 0x3f));
        out += char(0x80 | (code & 0x3f));
    } else {
        out += char(0xf0 | code >> 18);
        out += char(0x80 | (code >> 12 & 0x3f));
        out += char(0x80 | (code >> 6 & 0x3f));
        out += char(0x80 | (code & 0x3f));
    }
}

std::string field(const uint8_t* record, int32_t from, int32_t to)
{
    const char* start = reinterpret_cast<const char*>(record + from);
    const size_t bytes = size_t(to - from);
    std::string latin1(start, strnlen(start, bytes));
    std::string out;
    for (unsigned char c : latin1)
        appendUtf8(out, c);
    return Id3Reader::trimmed(out);
}

} // namespace

std::string Id3Reader::trimmed(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

bool Id3Reader::hasTrailer(const uint8_t* data, int32_t length)
{
    return data && length >= kTrailerBytes && std::memcmp(data + length - kTrailerBytes, "TAG", 3) == 0;
}

std::vector<Id3Field> Id3Reader::readTrailer(const uint8_t* data, int32_t length)
{
    std::vector<Id3Field> fields;
    if (!hasTrailer(data, length))
        return fields;
    const uint8_t* record = data + length - kTrailerBytes;
    // A zero at byte 125 means byte 126 is a track number, which shortens the comment from 30
    // bytes to 28.
    const bool hasTrack = record[125] == 0;
    fields.push_back({"songName", field(record, 3, 33)});
    fields.push_back({"artist", field(record, 33, 63)});
    fields.push_back({"album", field(record, 63, 93)});
    fields.push_back({"year", field(record, 93, 97)});
    fields.push_back({"comment", field(record, 97, hasTrack ? 125 : 127)});
    if (hasTrack)
        fields.push_back({"track", std::to_string(record[126])});
    fields.push_back({"genre", std::to_string(record[127])});
    return fields;
}

// Stricter than readHeader() on two points: it refuses revision 0xff and size bytes with their top
// bit set. It does not look at the flags.
int32_t Id3Reader::tagVersion(const uint8_t* data, int32_t length)
{
    if (!data || length < kHeaderBytes || std::memcmp(data, "ID3", 3) != 0)
        return -1;
    const uint8_t major = data[3];
    if (major < 2 || major > 4 || data[4] == 0xff)
        return -1;
    for (int32_t i = 6; i < kHeaderBytes; ++i) {
        if (data[i] & 0x80)
            return -1;
    }
    return major;
}

int32_t Id3Reader::tagSize(const uint8_t* data, int32_t length)
{
    if (tagVersion(data, length) < 0)
        return 0;
    // Size 1000 gives 1010 bytes with the header, or 1020 for a version 4 tag with a footer.
    // readHeader() leaves the footer out of its result.
    const int64_t footer = (data[3] == 4 && (data[5] & kFooterFlag)) ? kHeaderBytes : 0;
    return int32_t(std::min<int64_t>(int64_t(synchsafe(data + 6)) + kHeaderBytes + footer, INT32_MAX));
}

std::vector<Id3Field> Id3Reader::readFrames(const uint8_t* data, int32_t length)
{
    std::vector<Id3Field> fields;
    Id3Reader reader;
    if (reader.readHeader(data, length) < 0)
        return fields;
    Id3Field frame;
    while (reader.nextFrame(frame.name, frame.text))
        fields.push_back(frame);
    return fields;
}

// Gives -1 for no usable tag, 0 when the data ends before the tag does, and otherwise the tag's
// length including its header. After a 0, frames can still be read as far as the bytes reach.
int32_t Id3Reader::readHeader(const uint8_t* data, int32_t length)
{
    m_data = data;
    m_length = data && length > 0 ? size_t(length) : 0;
    m_position = 0;
    // Stays -1 until the magic, version and flags are accepted; while it is -1, readFrame() ends
    // at once.
    m_end = -1;
    m_lastByte = 0;
    m_stopAfterThis = false;
    m_pendingLead = 0;
    if (m_length <= 9 || std::memcmp(data, "ID3", 3) != 0)
        return -1;
    const uint8_t major = data[3];
    const uint8_t flags = data[5];
    if (major < 2 || major > 4 || (flags & ~(kUnsyncFlag | kExtendedHeaderFlag | kFooterFlag)) != 0)
        return -1;
    m_version = major;
    m_unsync = (flags & kUnsyncFlag) != 0;
    m_end = int64_t(kHeaderBytes) + synchsafe(data + 6);
    // One allowance serves the whole tag: each frame about to be inflated takes its declared size
    // from it, so many small frames cannot add up past it.
    m_inflateLeft = std::min(kLargestInflatedFrame, kInflateRatio * tagBytes());
    m_position = kHeaderBytes;
    if (major > 2 && (flags & kExtendedHeaderFlag)) {
        uint32_t extended = 0;
        // Version 4 counts the size field in the size, version 3 does not.
        if (!takeInteger(extended, major == 4, false))
            return m_length < size_t(m_end) ? 0 : -1;
        // With a size of 6, version 3 skips 6 more bytes and version 4 only 2, since its 4 size
        // bytes are already read.
        const size_t skip = major == 4 ? (extended >= 4 ? extended - 4 : 0) : extended;
        m_position = std::min<size_t>(m_position + skip, size_t(m_end));
    }
    if (m_length < size_t(m_end))
        return 0;
    return int32_t(std::min<int64_t>(m_end, INT32_MAX));
}

bool Id3Reader::nextFrame(std::string& id, std::string& text)
{
    for (;;) {
        switch (readFrame(id, text)) {
        case Frame::kText:
            return true;
        case Frame::kEnd:
            return false;
        case Frame::kSkipped:
            break;
        }
    }
}

bool Id3Reader::take(uint8_t& byte, bool unsync)
{
    const size_t end = std::min(m_length, size_t(std::max<int64_t>(m_end, 0)));
    if (m_position >= end)
        return false;
    byte = m_data[m_position++];
    // In unsynchronised data a zero stored after 0xff is filler: ff 00 e0 reads as ff e0.
    // m_lastByte carries across calls, so the pair is caught even when it spans two fields.
    if (unsync && m_lastByte == 0xff && byte == 0) {
        if (m_position >= end)
            return false;
        byte = m_data[m_position++];
    }
    m_lastByte = unsync ? byte : 0;
    return true;
}

bool Id3Reader::takeInteger(uint32_t& value, bool syncsafe, bool unsync)
{
    uint8_t bytes[4];
    for (uint8_t& byte : bytes) {
        if (!take(byte, unsync))
            return false;
    }
    value = syncsafe ? synchsafe(bytes) : bigEndian(bytes, 4);
    return true;
}

bool Id3Reader::takeBody(size_t count, bool unsync, std::vector<uint8_t>& out)
{
    out.clear();
    // In version 4, stored ff 00 e0 41 fills a size of 4 and yields 3 bytes. Version 3 counts the
    // bytes after removal and would read a fifth stored byte to reach 4.
    if (m_version == 4) {
        // A version 4 size counts the stored bytes.
        const size_t stop = m_position + count;
        uint8_t byte = 0;
        uint8_t previous = 0;
        while (m_position < stop) {
            if (!take(byte, false))
                return false;
            const bool inserted = unsync && previous == 0xff && byte == 0;
            previous = byte;
            if (!inserted)
                out.push_back(byte);
        }
        return true;
    }
    out.reserve(count);
    uint8_t byte = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!take(byte, unsync))
            return false;
        out.push_back(byte);
    }
    return true;
}

// Version 3 must read byte by byte, since only the bytes themselves show how many zeros were
// inserted. Version 4 can jump, and take() still stops at the data's end afterwards.
bool Id3Reader::skipBody(size_t count, bool unsync)
{
    if (m_version == 4) {
        m_position += count;
        return m_position <= size_t(m_end);
    }
    uint8_t byte = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!take(byte, unsync))
            return false;
    }
    return true;
}

Id3Reader::Frame Id3Reader::readFrame(std::string& id, std::string& text)
{
    if (m_version < 3 || m_end < 0 || m_stopAfterThis || m_position + kHeaderBytes > size_t(m_end))
        return Frame::kEnd;
    // Version 3 reads the whole tag through unsynchronisation, version 4
    // only the frames' bodies.
    const bool headerUnsync = m_version == 3 && m_unsync;
    uint8_t name[4];
    for (uint8_t& c : name) {
        if (!take(c, headerUnsync))
            return Frame::kEnd;
    }
    // An all-zero name is the padding after the last frame.
    if ((name[0] | name[1] | name[2] | name[3]) == 0)
        return Frame::kEnd;
    uint32_t size = 0;
    uint8_t status = 0;
    uint8_t format = 0;
    if (!takeInteger(size, m_version == 4, headerUnsync) || !take(status, headerUnsync) || !take(format, headerUnsync))
        return Frame::kEnd;
    // Unsynchronised bytes only ever read fewer than they store, so no size
    // past the tag's end can be met.
    if (int32_t(size) < 0 || int64_t(m_position) + int64_t(size) > m_end)
        return Frame::kEnd;
    id.assign(reinterpret_cast<const char*>(name), 4);
    // A flag outside the masks below could mean extra fields of unknown layout, so the body is
    // passed over whole. When even that fails, the next frame's start is unknown and reading ends.
    const uint32_t flags = uint32_t(status) << 8 | format;
    bool compressed = false;
    bool encrypted = false;
    bool grouped = false;
    bool hasLength = false;
    bool bodyUnsync = m_unsync;
    if (m_version == 3) {
        compressed = format & 0x80;
        encrypted = format & 0x40;
        grouped = format & 0x20;
        if (flags & ~uint32_t(0xe0e0))
            return skipBody(size, bodyUnsync) ? Frame::kSkipped : Frame::kEnd;
    } else {
        grouped = format & 0x40;
        compressed = format & 0x08;
        encrypted = format & 0x04;
        bodyUnsync = m_unsync || (format & 0x02);
        hasLength = format & 0x01;
        if (flags & ~uint32_t(0x704f))
            return skipBody(size, bodyUnsync) ? Frame::kSkipped : Frame::kEnd;
    }
    const bool wanted = name[0] == 'T' || name[0] == 'W' || id == "COMM";
    if (!wanted)
        return skipBody(size, bodyUnsync) ? Frame::kSkipped : Frame::kEnd;
    std::vector<uint8_t> body;
    if (!takeBody(size, bodyUnsync, body))
        return Frame::kEnd;
    // The bytes before the frame's data: a version 3 decompressed size,
    // encryption method and group; version 4's group, method and length.
    size_t at = 0;
    uint32_t declared = 0;
    const auto takeByte = [&]() { return at < body.size() ? (++at, true) : false; };
    const auto takeSize = [&](bool syncsafe) {
        if (body.size() - at < 4)
            return false;
        declared = syncsafe ? synchsafe(body.data() + at) : bigEndian(body.data() + at, 4);
        at += 4;
        return true;
    };
    bool fits = true;
    if (m_version == 3)
        fits = (!compressed || takeSize(false)) && (!encrypted || takeByte()) && (!grouped || takeByte());
    else
        fits = (!grouped || takeByte()) && (!encrypted || takeByte()) && (!hasLength || takeSize(true));
    // The body is already consumed, so the position stands at the next frame and only this one is
    // lost.
    if (!fits || encrypted)
        return Frame::kSkipped;
    std::vector<uint8_t> data(body.begin() + std::ptrdiff_t(at), body.end());
    if (compressed) {
        // The declared size is checked before the output buffer is allocated. A compressed version
        // 4 frame without a length field is skipped because that size would be unknown.
        if (declared > m_inflateLeft || (m_version == 4 && !hasLength))
            return Frame::kSkipped;
        m_inflateLeft -= declared;
        std::vector<uint8_t> inflated(declared);
        uLongf produced = declared;
        // Bad or wrongly sized output ends the whole tag, while a frame over the allowance is
        // merely skipped.
        if (uncompress(inflated.data(), &produced, data.data(), uLong(data.size())) != Z_OK || produced != declared)
            return Frame::kEnd;
        data.swap(inflated);
    }
    text.clear();
    return decodeFrameText(id, data, text) ? Frame::kText : Frame::kSkipped;
}

bool Id3Reader::decodeFrameText(const std::string& id, const std::vector<uint8_t>& body, std::string& text)
{
    const uint8_t encoding = body.empty() ? 0 : body[0];
    if (encoding > 3)
        return false;
    const bool comment = id == "COMM";
    const size_t at = comment ? 4 : 1;
    // A frame with no text is the last one told, without text.
    if (body.size() <= at || body.size() - at > size_t(kLargestDeclaredFrame) + 1) {
        // Overlong text takes this path too: the frame is reported with empty text, and the next
        // readFrame() call ends.
        m_stopAfterThis = true;
        return true;
    }
    const size_t size = body.size();
    // These frames carry a description before the value. decodeString() returns the index after
    // the description's terminator, which is where the value starts. The WXXX value is read as
    // Latin-1 whatever the encoding byte says.
    if (comment || id.compare(1, 3, "XXX") == 0) {
        std::string description;
        const size_t value = decodeString(encoding, body.data(), at, size, description);
        decodeString(id[0] == 'W' ? 0 : encoding, body.data(), value, size, text);
        return true;
    }
    decodeString(encoding, body.data(), at, size, text);
    return true;
}

// Encoding 0 is converted from Latin-1, 3 is copied as UTF-8, and 1 and 2 are read as 16-bit
// units. The result is the index past the terminator, or the end of the input when there is none.
size_t Id3Reader::decodeString(uint8_t encoding, const uint8_t* bytes, size_t at, size_t size, std::string& out)
{
    // An unpaired lead left by one string must not swallow the first unit of the next.
    m_pendingLead = 0;
    if (encoding == 0 || encoding == 3) {
        for (; at < size; ++at) {
            const uint8_t c = bytes[at];
            if (c == 0)
                return at + 1;
            if (encoding == 3)
                out += char(c);
            else
                appendUtf8(out, c);
        }
        return at;
    }
    bool little = false;
    // In encoding 1 a leading ff fe selects little-endian, so ff fe 41 00 gives the letter A.
    if (encoding == 1 && size - at >= 2 && bytes[at] == 0xff && (bytes[at + 1] == 0xfe || bytes[at + 1] == 0xff)) {
        little = bytes[at + 1] == 0xfe;
        at += 2;
    }
    for (; at + 1 < size; at += 2) {
        const uint32_t unit = little ? uint32_t(bytes[at] | bytes[at + 1] << 8) : uint32_t(bytes[at] << 8 | bytes[at + 1]);
        if (unit == 0)
            return at + 2;
        appendUnit(out, unit);
    }
    return size;
}

void Id3Reader::appendUnit(std::string& out, uint32_t unit)
{
    // A lead waits for its trail; any other unit after it drops both.
    if (m_pendingLead) {
        // Lead d83d and trail de00 give 0x10000 + 0xf400 + 0x200 = 0x1f600, written as one
        // four-byte sequence. The lead is cleared in either case, so a broken pair does not affect
        // later units.
        const uint32_t lead = m_pendingLead;
        m_pendingLead = 0;
        if (unit >= 0xdc00 && unit <= 0xdfff)
            appendUtf8(out, 0x10000 + ((lead - 0xd800) << 10) + (unit - 0xdc00));
        return;
    }
    if (unit >= 0xd800 && unit <= 0xdbff) {
        m_pendingLead = unit;
        return;
    }
    appendUtf8(out, unit);
}


} // namespace coreplayer
