#pragma once

// What the fuzzers' seed-writing programs share: the folder they are given,
// and writing the numbered seed files into it.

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

} // namespace fuzzseeds
