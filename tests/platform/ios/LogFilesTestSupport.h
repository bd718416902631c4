#pragma once

// A temporary documents folder for the diagnostic files' tests, named after
// the test and the process, installed as the user's documents folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/host/folders/UserFolders.h"

namespace vyr {

inline std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class TemporaryDocuments : public host::UserFolders {
public:
    TemporaryDocuments()
        : root(std::filesystem::temp_directory_path()
               / (std::string("docs-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-"
                  + std::to_string(getpid())))
    {
        std::filesystem::remove_all(root);
        host::UserFolders::install(this);
    }
    ~TemporaryDocuments() override
    {
        host::UserFolders::install(nullptr);
        std::filesystem::remove_all(root);
    }

    bool documentsFolder(std::string& path) const override
    {
        if (!available)
            return false;
        path = (root / "Documents").string();
        return true;
    }

    std::filesystem::path logs() const { return root / "Documents" / "Logs"; }
    std::string logText(const char* name) const { return fileText(logs() / name); }

    std::filesystem::path root;
    bool available = true;
};

} // namespace vyr
