#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "platform/ios/system/MountedVolumes.h"

namespace vyr {
namespace {

TEST(MountedVolumesTest, TextsThatBeginWithAVolumeName)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("MountedVolumesTest-" + std::to_string(getpid()));
    fs::create_directories(folder / "Macintosh HD");
    fs::create_directories(folder / ".hidden");
    const std::pair<const char*, bool> cases[] = {
        {"Macintosh HD:Users:file.swf", true}, {"macintosh hd/x", true}, {"Macintosh", false},
        {".hidden:x", false},                  {"http://host/", false},  {"", false},
    };
    for (const auto& [text, mounted] : cases)
        EXPECT_EQ(MountedVolumes::startsWithMountedVolume(text, folder.string() + "/"), mounted) << text;
    EXPECT_FALSE(MountedVolumes::startsWithMountedVolume("Macintosh HD:x", (folder / "missing").string()));
    fs::remove_all(folder);
}

} // namespace
} // namespace vyr
