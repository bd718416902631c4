#include "TestPaths.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

namespace vyr::test {

namespace {

std::filesystem::path programFolder()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        std::fprintf(stderr, "cannot find the test program's own file: %s\n", error.message().c_str());
        std::abort();
    }
    return program.parent_path();
}

} // namespace

const char* besideProgram(const char* relative)
{
    static std::mutex lock;
    static const std::filesystem::path folder = programFolder();
    // Nodes of a map keep their place, so each text handed out stays valid.
    static std::map<std::string, std::string> resolved;
    const std::lock_guard<std::mutex> held(lock);
    auto [entry, added] = resolved.try_emplace(relative);
    if (added) {
        // A folder named "." or "dir/" comes out without its last separator.
        std::string path = (folder / relative).lexically_normal().string();
        if (path.size() > 1 && path.back() == '/')
            path.pop_back();
        entry->second = std::move(path);
    }
    return entry->second.c_str();
}

} // namespace vyr::test
