/*
 * Lets tests write expected bytes as hex text, pass bytes through files and compare them with what
 * outside programs print. A typical round takes a path from tempPath, fills it with writeFile,
 * names it in a runCommand line and compares the returned bytes. No helper deletes a file, so the
 * caller removes the path afterwards.
 */
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/StreamBytes.h"

namespace swfbuild::test {

using Bytes = std::vector<uint8_t>;

// Each whitespace-separated token becomes one byte: "01 FF" gives {1, 255}. "0102" is a single
// token, of which the cast keeps 0x02.
inline Bytes hexBytes(std::string_view text)
{
    Bytes out;
    std::istringstream in{std::string(text)};
    std::string pair;
    while (in >> pair)
        out.push_back(static_cast<uint8_t>(std::stoul(pair, nullptr, 16)));
    return out;
}

// A file name of the running test, unique among parallel test processes.
inline std::string tempPath(std::string_view suffix)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterized tests have '/' in their names, which would otherwise act as a folder
    // separator.
    for (char& c : name) {
        if (c == '/')
            c = '_';
    }
    return ::testing::TempDir() + name + "_" + std::to_string(::getpid()) + std::string(suffix);
}

inline void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return vyr::test::streamBytes<Bytes>(in);
}

// Runs a shell command and answers its standard output; a failing command
// throws.
inline Bytes runCommand(const std::string& command)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    Bytes out;
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    if (::pclose(pipe) != 0)
        throw std::runtime_error("command failed: " + command);
    return out;
}

// The third argument is a length, not an end: slice(b, 10, 4) holds bytes 10 to 13. The caller
// keeps the range within bytes.
inline Bytes slice(const Bytes& bytes, size_t from, size_t length = std::string::npos)
{
    const size_t end = length == std::string::npos ? bytes.size() : from + length;
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(end));
}

}
