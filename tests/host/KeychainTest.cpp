// The keychain stand-in: items kept per application, values sealed and
// bound to their row, owner-only files, and a sealing key that others may
// read refused.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "host/keychain/SqliteKeychain.h"
#include "tests/StreamBytes.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Members are built before the constructor body runs, so that body deletes the folder when the
// keychain object already exists. Nothing made there during construction remains, and the first
// add has to create the folder itself. The destructor deletes it again after each test.
class KeychainFixture : public ::testing::Test {
protected:
    KeychainFixture() { fs::remove_all(folder); }
    ~KeychainFixture() override { fs::remove_all(folder); }

    static KeychainItem item(const std::string& account, const std::string& value, const std::string& digest = "")
    {
        // The fields go in by position: service, account, value, accessibility, digest. An omitted
        // digest is stored as an empty one.
        return {"Store", account, value, "afterFirstUnlockThisDeviceOnly", digest};
    }
    static mode_t modeOf(const fs::path& path)
    {
        // Zeroed so that a failed stat yields mode 0, which matches none of the expected modes.
        struct stat status {};
        EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
        // Keeps the permission bits and drops the file type: 0100600 becomes 0600.
        return status.st_mode & 0777;
    }

    // The process id keeps test processes that run at the same time out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("keychain-" + std::to_string(getpid()));
    // Must stay below folder: members are initialized in declaration order, and this one reads the
    // path.
    SqliteKeychain keychain{folder.string()};
};

TEST_F(KeychainFixture, ItemsAreAddedFoundUpdatedAndRemovedPerApplication)
{
    KeychainItem found;
    EXPECT_EQ(keychain.find("com.a", "Store", "k", found), Keychain::kItemNotFound);
    EXPECT_EQ(keychain.add("com.a", item("k", "one", "D1")), Keychain::kSuccess);
    // The refused second add must not touch the stored item; the find below still returns "one".
    EXPECT_EQ(keychain.add("com.a", item("k", "again")), Keychain::kDuplicateItem);
    EXPECT_EQ(keychain.add("com.b", item("k", "other")), Keychain::kSuccess);
    EXPECT_EQ(keychain.add("com.a", item("empty", "")), Keychain::kSuccess);

    ASSERT_EQ(keychain.find("com.a", "Store", "k", found), Keychain::kSuccess);
    EXPECT_EQ(found.value, "one");
    EXPECT_EQ(found.digest, "D1");
    EXPECT_EQ(found.accessibility, "afterFirstUnlockThisDeviceOnly");
    // An empty value is a stored item, distinct from a missing one.
    ASSERT_EQ(keychain.find("com.a", "Store", "empty", found), Keychain::kSuccess);
    EXPECT_EQ(found.value, "");

    // An update replaces the digest along with the value. This item carries none, so "D1" is gone
    // afterwards.
    EXPECT_EQ(keychain.update("com.a", item("k", "two")), Keychain::kSuccess);
    EXPECT_EQ(keychain.update("com.a", item("missing", "two")), Keychain::kItemNotFound);
    ASSERT_EQ(keychain.find("com.a", "Store", "k", found), Keychain::kSuccess);
    EXPECT_EQ(found.value, "two");
    EXPECT_EQ(found.digest, "");

    // One application's reset leaves another's items alone.
    EXPECT_EQ(keychain.removeAll("com.a", "Store"), Keychain::kSuccess);
    EXPECT_EQ(keychain.removeAll("com.a", "Store"), Keychain::kItemNotFound);
    EXPECT_EQ(keychain.find("com.a", "Store", "k", found), Keychain::kItemNotFound);
    ASSERT_EQ(keychain.find("com.b", "Store", "k", found), Keychain::kSuccess);
    EXPECT_EQ(found.value, "other");
    EXPECT_EQ(keychain.remove("com.b", "Store", "k"), Keychain::kSuccess);
    EXPECT_EQ(keychain.remove("com.b", "Store", "k"), Keychain::kItemNotFound);

    // The id becomes a file name, as in "com.a.db", so an empty id, a path separator or a leading
    // dot is refused before anything is stored.
    for (const char* id : {"", "../x", "a/b", ".hidden"})
        EXPECT_EQ(keychain.add(id, item("k", "v")), Keychain::kBadParameter) << id;
}

TEST_F(KeychainFixture, ValuesAreSealedInOwnerOnlyFiles)
{
    const std::string secret = "very secret words of the game";
    ASSERT_EQ(keychain.add("com.a", item("k", secret)), Keychain::kSuccess);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder / "com.a.db"), 0600u);
    EXPECT_EQ(modeOf(folder / SqliteKeychain::kKeyFile), 0600u);
    // Reads the database as raw bytes, so the plain text would be found wherever in the file it
    // lay.
    std::ifstream in(folder / "com.a.db", std::ios::binary);
    const std::string database = vyr::test::streamBytes<std::string>(in);
    EXPECT_EQ(database.find(secret), std::string::npos);

    // A value moved to another row no longer opens.
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open((folder / "com.a.db").c_str(), &handle), SQLITE_OK);
    // Copies the only row, sealed value included, to a second account by a direct SQL write that
    // bypasses the keychain.
    EXPECT_EQ(sqlite3_exec(handle, "INSERT INTO items SELECT label, X'6F74686572', value, accessibility, digest FROM items",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(handle);
    KeychainItem found;
    // The row is found, but its value was sealed for account "k", so the answer is a decoding
    // failure and not kItemNotFound.
    EXPECT_EQ(keychain.find("com.a", "Store", "other", found), Keychain::kDecodeFailed);

    // A key others may read keeps no secret: nothing is read with it.
    ASSERT_EQ(chmod((folder / SqliteKeychain::kKeyFile).c_str(), 0644), 0);
    // The same object used this key successfully above, so the file's mode has to be checked again
    // on later calls.
    EXPECT_EQ(keychain.find("com.a", "Store", "k", found), Keychain::kIoFailure);
    EXPECT_EQ(keychain.add("com.a", item("k2", "v")), Keychain::kIoFailure);
}

// The child's side of the kill test: replaces the value with A and B in
// turn until killed.
[[noreturn]] void replaceUntilKilled(const std::string& folder)
{
    // The child opens its own keychain, because an SQLite connection must not be carried across a
    // fork.
    SqliteKeychain own(folder);
    // Even rounds write A and odd ones B. At 40000 bytes a value exceeds a default SQLite page, so
    // a half-finished replacement could show up as a mixture.
    for (uint64_t round = 0;; ++round)
        own.update("com.a", {"Store", "k", std::string(40000, round % 2 ? 'B' : 'A'), "", ""});
}

TEST_F(KeychainFixture, ChangesSurviveKills)
{
    // The item must exist before the first kill, since update only replaces and never adds.
    ASSERT_EQ(keychain.add("com.a", item("k", std::string(40000, 'A'))), Keychain::kSuccess);
    // A fixed seed gives the same sequence of delays in every run.
    std::mt19937 random(104);
    int seen[2] = {0, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int round = 0;
    for (; round < 200 && std::chrono::steady_clock::now() < deadline; ++round) {
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        // The child never leaves this call, so it cannot go on into the parent's loop.
        if (child == 0)
            replaceUntilKilled(folder.string());
        // Waits 0.5 to 20 milliseconds, so that kills land at different points of the child's
        // work.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(500, 20000)(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Proves that the signal ended the child and that it had not exited by itself earlier.
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        KeychainItem found;
        ASSERT_EQ(keychain.find("com.a", "Store", "k", found), Keychain::kSuccess) << round;
        ASSERT_TRUE(found.value == std::string(40000, 'A') || found.value == std::string(40000, 'B')) << round;
        // The first letter picks the counter: 'A' gives index 0, 'B' index 1.
        ++seen[found.value[0] - 'A'];
    }
    RecordProperty("rounds", round);
    // The deadline may end the loop before 200 rounds, but fewer than 20 would prove too little.
    EXPECT_GE(round, 20);
    EXPECT_GT(seen[0] + seen[1], 0);
}

} // namespace
} // namespace host
