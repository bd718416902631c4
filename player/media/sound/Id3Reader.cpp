#include "player/media/sound/Id3Reader.h"

#include <algorithm>
#include <cstring>

namespace coreplayer {

namespace {

constexpr uint8_t kFooterFlag = 0x10;
constexpr uint8_t kExtendedHeaderFlag = 0x40;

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

// Up to the first NUL of the encoding; *used gets the bytes taken,
// terminator included.
std::string decodeText(uint8_t encoding, const uint8_t* p, int32_t length, int32_t* used = nullptr)
{
    std::string out;
    int32_t i = 0;
    if (encoding == 1 || encoding == 2) {
        bool little = false;
        if (encoding == 1 && length >= 2 && ((p[0] == 0xff && p[1] == 0xfe) || (p[0] == 0xfe && p[1] == 0xff))) {
            little = p[0] == 0xff;
            i = 2;
        }
        for (; i + 1 < length; i += 2) {
            uint32_t unit = little ? uint32_t(p[i] | p[i + 1] << 8) : uint32_t(p[i] << 8 | p[i + 1]);
            if (unit == 0) {
                i += 2;
                break;
            }
            if (unit >= 0xd800 && unit < 0xdc00 && i + 3 < length) {
                const uint32_t low = little ? uint32_t(p[i + 2] | p[i + 3] << 8) : uint32_t(p[i + 2] << 8 | p[i + 3]);
                if (low >= 0xdc00 && low < 0xe000) {
                    unit = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
                    i += 2;
                }
            }
            appendUtf8(out, unit >= 0xd800 && unit < 0xe000 ? 0xfffd : unit);
        }
    } else {
        for (; i < length; ++i) {
            if (p[i] == 0) {
                ++i;
                break;
            }
            if (encoding == 3)
                out += char(p[i]);
            else
                appendUtf8(out, p[i]);
        }
    }
    if (used)
        *used = std::min(i, length);
    return out;
}

// A text frame: its encoding byte, then the text; a comment frame has a
// language and a description before the text.
std::string frameText(const char* id, const uint8_t* body, int32_t length)
{
    if (length < 1)
        return {};
    const uint8_t encoding = body[0];
    ++body;
    --length;
    if (std::strcmp(id, "COMM") == 0 || std::strcmp(id, "COM") == 0) {
        if (length < 3)
            return {};
        body += 3;
        length -= 3;
        int32_t used = 0;
        decodeText(encoding, body, length, &used);
        body += used;
        length -= used;
    }
    return decodeText(encoding, body, length);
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
    const int64_t footer = (data[3] == 4 && (data[5] & kFooterFlag)) ? kHeaderBytes : 0;
    return int32_t(std::min<int64_t>(int64_t(synchsafe(data + 6)) + kHeaderBytes + footer, INT32_MAX));
}

std::vector<Id3Field> Id3Reader::readFrames(const uint8_t* data, int32_t length)
{
    std::vector<Id3Field> fields;
    const int32_t version = tagVersion(data, length);
    if (version < 0)
        return fields;
    const int32_t end = int32_t(std::min<int64_t>(int64_t(synchsafe(data + 6)) + kHeaderBytes, length));
    int32_t at = kHeaderBytes;
    if (version > 2 && (data[5] & kExtendedHeaderFlag) && at + 4 <= end) {
        const uint32_t extended = version == 4 ? synchsafe(data + at) : bigEndian(data + at, 4) + 4;
        at = int32_t(std::min<int64_t>(int64_t(at) + extended, end));
    }
    const int32_t idBytes = version == 2 ? 3 : 4;
    const int32_t headerBytes = version == 2 ? 6 : 10;
    while (at + headerBytes <= end) {
        const uint8_t* header = data + at;
        if (header[0] == 0)
            break;
        char id[5] = {};
        for (int32_t i = 0; i < idBytes; ++i) {
            const uint8_t c = header[i];
            if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
                return fields;
            id[i] = char(c);
        }
        const uint32_t size = version == 2 ? bigEndian(header + 3, 3) : version == 4 ? synchsafe(header + 4) : bigEndian(header + 4, 4);
        at += headerBytes;
        if (size > uint32_t(end - at))
            break;
        fields.push_back({id, frameText(id, data + at, int32_t(size))});
        at += int32_t(size);
    }
    return fields;
}

} // namespace coreplayer
