#pragma once

// A temporary documents folder for the diagnostic files' tests, named after
// the test and the process, installed as the application's container; and
// shell globals held as a player holds them, so that their log file manager
// exists.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/container/ApplicationContainer.h"
#include "platform/ios/CTGlobals.h"
#include "tests/StreamBytes.h"

namespace vyr {

inline std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return vyr::test::streamBytes<std::string>(in);
}

class TemporaryDocuments : public host::ApplicationContainer {
public:
    TemporaryDocuments()
        : root(std::filesystem::temp_directory_path()
               / (std::string("docs-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-"
                  + std::to_string(getpid())))
    {
        std::filesystem::remove_all(root);
        host::ApplicationContainer::install(this);
    }
    ~TemporaryDocuments() override
    {
        host::ApplicationContainer::install(nullptr);
        std::filesystem::remove_all(root);
    }

    bool rootFolder(std::string& path) const override
    {
        if (!available)
            return false;
        path = root.string();
        return true;
    }

    std::filesystem::path logs() const { return root / "Documents" / "Logs"; }
    std::string logText(const char* name) const { return fileText(logs() / name); }

    std::filesystem::path root;
    bool available = true;
};

class HeldGlobals : public CTGlobals {
public:
    HeldGlobals() { acquire(); }
    ~HeldGlobals() override { release(); }
};

} // namespace vyr
