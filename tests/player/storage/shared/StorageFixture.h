/*
 * Gives a StorageFixture test its own root folder on disk, and a shared object whose record body
 * can be predicted byte by byte. The fixture builds the container first, which empties and
 * installs the root, and derives the policy host's storage path from it. writeData and readData of
 * TextSharedObject are two halves of one layout and must change together. The file helpers move
 * raw bytes, so a test can look at a stored record or plant one of its own.
 */
#pragma once

// A private application container in a fresh folder, the shell's file
// manager over it with a volume whose free room a test sets, and a shared
// object whose data are text properties, written as AMF0 strings.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <vector>
#include <string>

#include "host/container/ApplicationContainer.h"
#include "platform/ios/CTFileManager.h"
#include "player/net/security/SandboxPolicyHost.h"
#include "player/storage/shared/SharedObjectCore.h"
#include "player/storage/shared/SharedObjectStore.h"
#include "tests/StreamBytes.h"

namespace coreplayer {

class FolderContainer : public host::ApplicationContainer {
public:
    explicit FolderContainer(std::filesystem::path folder) : root(std::move(folder))
    {
        // Leftovers of an earlier run under the same name go first, so a test starts from an empty
        // root; installing comes last, when the folder exists.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        host::ApplicationContainer::install(this);
    }
    ~FolderContainer() override
    {
        // Uninstalled before the folder goes, so the installed pointer never names a dying
        // container.
        host::ApplicationContainer::install(nullptr);
        std::filesystem::remove_all(root);
    }
    bool rootFolder(std::string& path) const override
    {
        path = root.string();
        return true;
    }
    std::string documents() const { return (root / "Documents").string(); }

    std::filesystem::path root;
};

class RoomFiles : public vyr::CTFileManager {
public:
    bool volumeSpace(const std::string&, double& freeBytes, double& totalBytes) override
    {
        // The path is ignored: each volume reports the same room, and a test lowers `room` to play
        // a full disk.
        freeBytes = room;
        totalBytes = 1e12;
        return true;
    }
    double room = 1e12;
};

class StoragePolicyHost : public SandboxPolicyHost {
public:
    explicit StoragePolicyHost(std::string storage) : storage(std::move(storage)) {}
    std::optional<std::string> applicationDomainText() override { return std::nullopt; }
    std::string applicationStorageFolder() override { return storage; }
    std::string applicationId() override { return "com.example.game"; }
    std::string publisherId() override { return ""; }
    bool tearingDown() override { return false; }

    std::string storage;
};

// Data: name to text, in name order; encoding 0.
class TextSharedObject : public SharedObjectCore {
public:
    using SharedObjectCore::SharedObjectCore;
    // Detaches here rather than in the base destructor, where virtual calls would no longer reach
    // the overrides below.
    ~TextSharedObject() override { detach(); }

    std::map<std::string, std::string> data;
    int closedOwners = 0;
    std::vector<std::string> logged;

protected:
    bool writeData(std::string& section) override
    {
        // Layout: four zero bytes, then per entry a length and name, the byte 2, a length and
        // value, and a closing zero. "a" with "hi" adds 00 01 61 02 00 02 68 69 00. An empty map
        // still appends the four bytes but returns false.
        section.append(4, '\0');
        for (const auto& [name, value] : data) {
            appendText(section, name);
            section += '\x02';
            appendText(section, value);
            section += '\0';
        }
        return !data.empty();
    }
    // A damaged record loads nothing at all.
    bool readData(const std::string& file, size_t start, size_t end) override
    {
        // Entries collect in a local map, so `data` keeps its old content when a later entry fails
        // to parse.
        std::map<std::string, std::string> read;
        size_t at = start + 4;
        while (at < end) {
            std::string name;
            std::string value;
            if (!readText(file, at, end, name) || at >= end || file[at++] != '\x02' || !readText(file, at, end, value))
                return false;
            read[name] = value;
            ++at;
        }
        data = std::move(read);
        return true;
    }
    void logLine(const std::string& line) override { logged.push_back(line); }
    void createData(bool replace) override
    {
        if (replace)
            data.clear();
    }
    bool forgetOwner() override
    {
        ++closedOwners;
        return false;
    }

private:
    static void appendText(std::string& out, const std::string& text)
    {
        // High byte first, in two bytes, so a text may hold up to 65535 bytes.
        out += static_cast<char>(text.size() >> 8);
        out += static_cast<char>(text.size());
        out += text;
    }
    static bool readText(const std::string& in, size_t& at, size_t end, std::string& text)
    {
        if (at + 2 > end)
            return false;
        // The casts keep bytes from 0x80 up from turning negative: 01 80 reads as 384. `at` moves
        // only once the whole text fits before `end`.
        const size_t length = static_cast<uint8_t>(in[at]) << 8 | static_cast<uint8_t>(in[at + 1]);
        if (at + 2 + length > end)
            return false;
        text = in.substr(at + 2, length);
        at += 2 + length;
        return true;
    }
};

inline std::string wholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return vyr::test::streamBytes<std::string>(in);
}

inline void writeWholeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class StorageFixture : public ::testing::Test {
protected:
    static std::filesystem::path folderForTest()
    {
        // Needs a running test, since current_test_info() is null outside one. The process id
        // keeps parallel runs of the same test apart.
        return std::filesystem::temp_directory_path() /
               (std::string("so-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                   std::to_string(getpid()));
    }

    // Must stay ahead of policyHost, whose initializer reads container.root; members are built in
    // declaration order.
    FolderContainer container{folderForTest()};
    RoomFiles files;
    StoragePolicyHost policyHost{container.root.string() + "/Library/Application Support/com.example.game/Local Store"};
};

} // namespace coreplayer
