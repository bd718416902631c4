/*
 * Builds AMF0 byte strings by chained calls and reads back just enough of an answer to recognise
 * it. Each writer call appends a type marker and its value to one growing buffer, so the order of
 * the calls is the order on the wire. The reading functions work on a plain pointer and size,
 * check the bounds before they touch a value, and take only a leading command name and number;
 * anything further in is looked for as raw text.
 */
#pragma once

// The few AMF0 values the end-to-end test writes for its commands and
// reads from the server's answers.

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace rtmptest {

class Amf0Bytes {
public:
    Amf0Bytes& string(const std::string& text)
    {
        m_bytes.push_back(0x02);
        shortText(text);
        return *this;
    }
    Amf0Bytes& number(double value)
    {
        m_bytes.push_back(0x00);
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        // Sends the double's bits highest byte first, whatever the byte order of the machine.
        for (int shift = 56; shift >= 0; shift -= 8)
            m_bytes.push_back(uint8_t(bits >> shift));
        return *this;
    }
    Amf0Bytes& boolean(bool value)
    {
        m_bytes.push_back(0x01);
        m_bytes.push_back(value ? 1 : 0);
        return *this;
    }
    Amf0Bytes& null()
    {
        m_bytes.push_back(0x05);
        return *this;
    }
    Amf0Bytes& object(const std::vector<std::pair<std::string, std::string>>& texts,
                      const std::vector<std::pair<std::string, double>>& numbers)
    {
        // Keys are written without a marker, their values with one. The texts all come before the
        // numbers, and an empty key followed by 0x09 closes the object.
        m_bytes.push_back(0x03);
        for (const auto& [key, value] : texts) {
            shortText(key);
            string(value);
        }
        for (const auto& [key, value] : numbers) {
            shortText(key);
            number(value);
        }
        m_bytes.insert(m_bytes.end(), {0x00, 0x00, 0x09});
        return *this;
    }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    // A two-byte length, high byte first, then the bytes; the text must fit in 65535 bytes.
    void shortText(const std::string& text)
    {
        m_bytes.push_back(uint8_t(text.size() >> 8));
        m_bytes.push_back(uint8_t(text.size()));
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    }

    std::vector<uint8_t> m_bytes;
};

// The command name and transaction id at the head of an AMF0 command.
struct Amf0CommandHead {
    std::string name;
    double transaction = -1;
    // Stays 0 unless both name and number were read, so test this and not the name, which may be
    // set alone.
    size_t end = 0;
};

inline bool readAmf0Number(const uint8_t* data, size_t size, size_t at, double& value)
{
    // A number takes nine bytes, marker included. On failure the value is left as it was.
    if (at + 9 > size || data[at] != 0x00)
        return false;
    uint64_t bits = 0;
    for (int i = 1; i <= 8; ++i)
        bits = bits << 8 | data[at + size_t(i)];
    std::memcpy(&value, &bits, 8);
    return true;
}

inline Amf0CommandHead readAmf0CommandHead(const uint8_t* data, size_t size)
{
    Amf0CommandHead head;
    if (size < 3 || data[0] != 0x02)
        return head;
    // For a seven-letter name the number starts at 3 + 7 = 10 and the head ends at 19.
    const size_t length = size_t(data[1]) << 8 | data[2];
    if (3 + length > size)
        return head;
    head.name.assign(reinterpret_cast<const char*>(data + 3), length);
    if (readAmf0Number(data, size, 3 + length, head.transaction))
        head.end = 3 + length + 9;
    return head;
}

inline bool containsText(const uint8_t* data, size_t size, const std::string& text)
{
    // Built with an explicit size, so zero bytes in the data don't end the search.
    return std::string(reinterpret_cast<const char*>(data), size).find(text) != std::string::npos;
}

} // namespace rtmptest
