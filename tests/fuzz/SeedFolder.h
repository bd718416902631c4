#pragma once

// What the fuzzers' seed-writing programs share: the folder they are given,
// writing the numbered seed files into it, and seeds written as hex.

#include <cstdio>
#include <string>
#include <string_view>

namespace fuzzseeds {

// The one argument, the seed folder; null, after the usage, without it.
inline const char* seedFolder(int argc, char** argv)
{
    if (argc == 2)
        return argv[1];
    std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return nullptr;
}

// Writes the folder's file seed<index>; false, having said why, when it
// cannot.
inline bool writeSeed(const std::string& folder, int index, std::string_view bytes)
{
    const std::string path = folder + "/seed" + std::to_string(index);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
        std::perror(path.c_str());
        return false;
    }
    return true;
}

// The bytes of a text of hex digit pairs.
inline std::string bytesOfHex(std::string_view hex)
{
    std::string bytes;
    for (size_t at = 0; at + 1 < hex.size(); at += 2)
        bytes += char(std::stoi(std::string(hex.substr(at, 2)), nullptr, 16));
    return bytes;
}

// The whole program of a corpus of hex seeds: its exit status.
template <size_t Count>
int writeHexSeeds(int argc, char** argv, const char* const (&seeds)[Count])
{
    const char* folder = seedFolder(argc, argv);
    if (!folder)
        return 2;
    for (size_t index = 0; index < Count; ++index) {
        if (!writeSeed(folder, int(index), bytesOfHex(seeds[index])))
            return 1;
    }
    return 0;
}

} // namespace fuzzseeds
