#pragma once

// The bytes of a shared object's file: a body record ("TCSO", version,
// server word, name, then the data section its object writes) and, for an
// object whose file name is a hash, a record with the full relative path.
// Records begin with a 16-bit tag, the code in the upper 10 bits and a
// length in the lower 6, 63 meaning that a 32-bit length follows; all
// integers are big-endian.

#include <cstdint>
#include <string>

namespace coreplayer {

class SharedObjectFile {
public:
    static constexpr uint16_t kBodyRecord = 2;
    static constexpr uint16_t kLongNameRecord = 3;
    static constexpr uint32_t kSignature = 0x5443534F;
    static constexpr uint16_t kVersion = 4;
    // Shorter files are never read.
    static constexpr size_t kMinimumLength = 10;

    // What a file's body holds; the data section is bytes [dataStart, dataEnd).
    struct Body {
        uint16_t version = 0;
        uint32_t serverWord = 0;
        std::string name;
        size_t dataStart = 0;
        size_t dataEnd = 0;
    };

    // False when a text needs more than a 16-bit length or the body more
    // than a 32-bit one.
    static bool compose(const std::string& name, uint32_t serverWord, const std::string& data,
        const std::string& longName, std::string& file);
    // False for a short file, a first record that is not a body or runs
    // past the end, a wrong signature or a version other than 2, 3 or 4.
    static bool parse(const std::string& file, Body& body);
    // Whether the first long-name record among the top-level records holds
    // the text, ignoring ASCII case.
    static bool fileHoldsLongName(const std::string& file, const std::string& longName);

private:
    static void appendU16(std::string& out, uint16_t value);
    static void appendU32(std::string& out, uint32_t value);
    static bool appendText(std::string& out, const std::string& text);
    static void appendRecord(std::string& out, uint16_t code, const std::string& contents);
    // The record at offset: its code and the span of its contents.
    static bool readRecord(const std::string& file, size_t offset, uint16_t& code, size_t& start, size_t& end);
};

} // namespace coreplayer
