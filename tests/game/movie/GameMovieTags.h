/*
 * Parses a whole movie in the constructor and keeps the results in public fields that tests read
 * directly. Each tag holds its own copy of its bytes, so the input need not outlive the object.
 * Input under 21 bytes, or a tag longer than the bytes left, throws std::runtime_error.
 */
#pragma once

// The tags of an uncompressed movie file, read straight from its bytes: the
// header fields and each top-level tag's code and body. Sprites' own tags stay
// inside their DefineSprite bodies.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace coreplayer::test {

class GameMovieTags {
public:
    struct Tag {
        int code = 0;
        std::vector<uint8_t> body;
    };

    explicit GameMovieTags(const std::vector<uint8_t>& bytes)
    {
        if (bytes.size() < 21)
            throw std::runtime_error("no movie header");
        signature.assign(bytes.begin(), bytes.begin() + 3);
        version = bytes[3];
        const int bits = bytes[8] >> 3;
        const auto field = [&](int index) {
            int32_t value = 0;
            for (int i = 0; i < bits; ++i) {
                // Bits count from byte 8, past the five that give the field width: with 16-bit
                // fields, field 1 starts at bit 21, inside byte 10.
                const size_t bit = 5 + static_cast<size_t>(index * bits + i);
                value = value << 1 | ((bytes[8 + bit / 8] >> (7 - bit % 8)) & 1);
            }
            return value;
        };
        // The fields run xmin, xmax, ymin, ymax in twips, so a stage 1024 pixels wide gives 20480.
        width = field(1) - field(0);
        height = field(3) - field(2);
        // Tags are byte-aligned, so the rectangle is rounded up: 16-bit fields make 69 bits, which
        // take 9 bytes and put the rate at byte 17.
        size_t at = 8 + (5 + 4 * static_cast<size_t>(bits) + 7) / 8;
        // The rate is 8.8 fixed point, low byte first: 60 frames a second reads as 15360.
        rate = bytes[at] | bytes[at + 1] << 8;
        frameCount = bytes[at + 2] | bytes[at + 3] << 8;
        at += 4;
        while (at + 2 <= bytes.size()) {
            const int header = bytes[at] | bytes[at + 1] << 8;
            at += 2;
            // The low six bits are the length and the rest the code; 0x3f means that a 32-bit
            // length follows.
            size_t length = header & 0x3f;
            if (length == 0x3f) {
                length = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<size_t>(bytes[at + 3]) << 24;
                at += 4;
            }
            if (at + length > bytes.size())
                throw std::runtime_error("a tag runs past the end");
            tags.push_back(Tag{header >> 6, std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                                                 bytes.begin() + static_cast<std::ptrdiff_t>(at + length))});
            at += length;
            // The End tag is stored too, and whatever follows it is ignored.
            if (tags.back().code == 0)
                break;
        }
    }

    // The symbol table's entries: class name to character id.
    std::vector<std::pair<std::string, uint16_t>> symbols() const
    {
        std::vector<std::pair<std::string, uint16_t>> out;
        for (const Tag& tag : tags) {
            if (tag.code != 76)
                continue;
            // Entries start after the two-byte count.
            size_t at = 2;
            for (int i = 0; i < (tag.body[0] | tag.body[1] << 8); ++i) {
                const uint16_t id = static_cast<uint16_t>(tag.body[at] | tag.body[at + 1] << 8);
                at += 2;
                std::string name;
                while (tag.body[at])
                    name += static_cast<char>(tag.body[at++]);
                ++at;
                out.emplace_back(name, id);
            }
        }
        return out;
    }

    static bool definesCharacter(int code)
    {
        for (int defining : {2, 6, 7, 10, 11, 14, 20, 21, 22, 32, 33, 34, 35, 36, 37, 39, 46, 48, 60, 75, 83, 84, 87, 90})
            if (code == defining)
                return true;
        return false;
    }

    std::string signature;
    int version = 0;
    int32_t width = 0, height = 0;
    int rate = 0, frameCount = 0;
    std::vector<Tag> tags;
};

}
