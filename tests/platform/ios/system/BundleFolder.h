#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/bundle/Bundle.h"

namespace vyr::test {

// A bundle folder of the running test, removed afterwards, with files the
// test writes and an info dictionary made of key and value elements.
class BundleFolder {
public:
    explicit BundleFolder(const char* folderName = "Game.app")
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_root = std::filesystem::temp_directory_path()
                 / (std::string(test->test_suite_name()) + "-" + test->name() + "-" + std::to_string(getpid()));
        m_folder = m_root / folderName;
        std::filesystem::create_directories(m_folder);
    }
    ~BundleFolder() { std::filesystem::remove_all(m_root); }

    const std::filesystem::path& path() const { return m_folder; }

    void write(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path file = m_folder / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }

    // entries: "<key>K</key><string>V</string>..." pieces.
    void writeInfo(const std::string& entries) const
    {
        write("Info.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries
                                + "</dict></plist>");
    }

    host::Bundle bundle() const { return host::Bundle(m_folder.string()); }

private:
    std::filesystem::path m_root;
    std::filesystem::path m_folder;
};

// A strings table as the packaging tool writes it: UTF-16, little-endian
// after its byte-order mark.
inline std::string utf16Table(const std::u16string& text)
{
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes += char(unit & 0xFF);
        bytes += char(unit >> 8);
    }
    return bytes;
}

inline std::string infoString(const std::string& key, const std::string& value)
{
    return "<key>" + key + "</key><string>" + value + "</string>";
}

} // namespace vyr::test
