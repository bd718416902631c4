#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/foundation/InputFile.h"

namespace host {
namespace {

// Only a regular file up to the bound is read; a folder, a device, a named
// pipe (which must not block the open) and a longer file are refused with
// the reason.
TEST(InputFileTest, OnlyARegularFileUpToTheBoundIsRead)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("input-file-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto sized = [&](const char* name, uintmax_t size) {
        const std::string path = (folder / name).string();
        std::ofstream(path).close();
        // Sparse: no disk is taken.
        std::filesystem::resize_file(path, size);
        return path;
    };
    const std::string text = (folder / "text").string();
    std::ofstream(text) << "0 accel 0 -1 0\n";
    const std::string pipe = (folder / "pipe").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* refused;  // null when read
        size_t size;
    } cases[] = {
        {text, nullptr, 15},
        {sized("empty", 0), nullptr, 0},
        {sized("at the bound", kMaxInputFileBytes), nullptr, kMaxInputFileBytes},
        {sized("past the bound", kMaxInputFileBytes + 1), "larger than 16 MiB", 0},
        {(folder / "missing").string(), "cannot be read", 0},
        {folder.string(), "not a regular file", 0},
        {"/dev/zero", "not a regular file", 0},
        {pipe, "not a regular file", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        const std::optional<std::string> bytes = readInputFile(c.path, &error);
        if (c.refused) {
            EXPECT_FALSE(bytes);
            EXPECT_EQ(error, c.path + ": " + c.refused);
        } else {
            ASSERT_TRUE(bytes) << error;
            EXPECT_EQ(bytes->size(), c.size);
        }
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace host
