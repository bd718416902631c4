#pragma once

// The script declarations the game's movie is built from, in the order the
// build hands them to the generator: the library's .decl files, sorted.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace coreplayer::test {

inline std::vector<std::string> gameDeclFiles()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(GAME_LIBRARY_DIR)) {
        if (entry.path().extension() == ".decl")
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace coreplayer::test
