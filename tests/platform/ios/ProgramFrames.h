#pragma once

// The PNG files a run of the main program wrote into a folder, in the order
// it showed their frames: each is named by the tick that showed it, so a
// movie slower than the ticks leaves gaps between the numbers.

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vyr::stagetest {

inline std::vector<std::filesystem::path> framesInOrder(const std::filesystem::path& folder)
{
    std::vector<std::pair<long, std::filesystem::path>> numbered;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() == ".png" && stem.rfind("frame-", 0) == 0)
            numbered.emplace_back(std::stol(stem.substr(6)), entry.path());
    }
    std::sort(numbered.begin(), numbered.end());
    std::vector<std::filesystem::path> paths;
    for (auto& [tick, path] : numbered)
        paths.push_back(std::move(path));
    return paths;
}

} // namespace vyr::stagetest
