/*
 * Builds and reads the tagged, big-endian records of a shared object's file. compose gathers a
 * record's contents in a scratch string first, so that appendRecord knows the length when it
 * writes the tag. parse and fileHoldsLongName both go through readRecord, which holds a record
 * against the end of the file and hands back offsets into it. readU16 and readU32 check nothing
 * themselves, so each caller tests the bounds before calling them.
 */
#include "player/storage/shared/SharedObjectFile.h"

#include <limits>

#include "player/core/util/CStrings.h"

namespace coreplayer {

namespace {

// Serves both as the mask for the tag's length bits and as the long-form mark, so a length stored
// in the tag itself is at most 62.
constexpr uint16_t kLongForm = 0x3f;

uint32_t readU32(const std::string& bytes, size_t at)
{
    // Each char goes through uint8_t first: where char is signed, a byte such as 0x80 would
    // otherwise extend its sign over the higher bytes.
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8 | static_cast<uint8_t>(bytes[at + 3]);
}

uint16_t readU16(const std::string& bytes, size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) << 8 | static_cast<uint8_t>(bytes[at + 1]));
}

// A 16-bit length and its bytes, all before end.
bool readText(const std::string& bytes, size_t& at, size_t end, std::string& text)
{
    if (at + 2 > end)
        return false;
    const size_t length = readU16(bytes, at);
    if (at + 2 + length > end)
        return false;
    text = bytes.substr(at + 2, length);
    at += 2 + length;
    return true;
}

} // namespace

void SharedObjectFile::appendU16(std::string& out, uint16_t value)
{
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value);
}

void SharedObjectFile::appendU32(std::string& out, uint32_t value)
{
    appendU16(out, static_cast<uint16_t>(value >> 16));
    appendU16(out, static_cast<uint16_t>(value));
}

bool SharedObjectFile::appendText(std::string& out, const std::string& text)
{
    if (text.size() > std::numeric_limits<uint16_t>::max())
        return false;
    appendU16(out, static_cast<uint16_t>(text.size()));
    out += text;
    return true;
}

void SharedObjectFile::appendRecord(std::string& out, uint16_t code, const std::string& contents)
{
    // The long form is used even for short contents. A body's tag is 2 << 6 | 0x3f = 0x00BF.
    appendU16(out, static_cast<uint16_t>(code << 6 | kLongForm));
    appendU32(out, static_cast<uint32_t>(contents.size()));
    out += contents;
}

bool SharedObjectFile::compose(const std::string& name, uint32_t serverWord, const std::string& data,
    const std::string& longName, std::string& file)
{
    std::string body;
    appendU32(body, kSignature);
    appendU16(body, kVersion);
    appendU32(body, serverWord);
    if (!appendText(body, name))
        return false;
    body += data;
    // Tested here because appendRecord narrows the size to 32 bits without a check.
    if (body.size() > std::numeric_limits<uint32_t>::max())
        return false;
    // The failures above leave file as it was; a long name over 65535 bytes fails further down,
    // with the body record already in file.
    file.clear();
    appendRecord(file, kBodyRecord, body);
    if (longName.empty())
        return true;
    std::string record;
    if (!appendText(record, longName))
        return false;
    appendRecord(file, kLongNameRecord, record);
    return true;
}

bool SharedObjectFile::readRecord(const std::string& file, size_t offset, uint16_t& code, size_t& start, size_t& end)
{
    if (offset + 2 > file.size())
        return false;
    const uint16_t tag = readU16(file, offset);
    // A tag of 0x00C5 gives code 3 and length 5.
    code = tag >> 6;
    uint64_t length = tag & kLongForm;
    start = offset + 2;
    if (length == kLongForm) {
        if (start + 4 > file.size())
            return false;
        length = readU32(file, start);
        start += 4;
    }
    // start is at most file.size() here, so the subtraction cannot wrap, and no sum of start and
    // an unchecked length is formed.
    if (length > file.size() - start)
        return false;
    end = start + static_cast<size_t>(length);
    return true;
}

bool SharedObjectFile::parse(const std::string& file, Body& body)
{
    uint16_t code = 0;
    size_t start = 0;
    size_t end = 0;
    if (file.size() < kMinimumLength || !readRecord(file, 0, code, start, end) || code != kBodyRecord)
        return false;
    if (end - start < 6 || readU32(file, start) != kSignature)
        return false;
    body.version = readU16(file, start + 4);
    if (body.version < 2 || body.version > kVersion)
        return false;
    size_t at = start + 6;
    body.serverWord = 0;
    // Versions 2 and 3 have no server word: their name follows the version directly and serverWord
    // stays 0.
    if (body.version == kVersion) {
        if (at + 4 > end)
            return false;
        body.serverWord = readU32(file, at);
        at += 4;
    }
    if (!readText(file, at, end, body.name))
        return false;
    body.dataStart = at;
    // The data ends with the body record, not with the file, so a long-name record after it is
    // left out.
    body.dataEnd = end;
    return true;
}

bool SharedObjectFile::fileHoldsLongName(const std::string& file, const std::string& longName)
{
    if (file.size() < kMinimumLength)
        return false;
    uint16_t code = 0;
    size_t start = 0;
    size_t end = 0;
    // Even an empty record moves offset on by its tag's 2 bytes, so the loop ends; a record that
    // is cut short ends it too.
    for (size_t offset = 0; readRecord(file, offset, code, start, end); offset = end) {
        if (code != kLongNameRecord)
            continue;
        std::string text;
        size_t at = start;
        // The first long-name record decides, match or not. Sizes are compared as well because a C
        // string ends at its first zero byte.
        return readText(file, at, end, text) && equalsNoCase(text.c_str(), longName.c_str()) &&
               text.size() == longName.size();
    }
    return false;
}

} // namespace coreplayer
