#pragma once

// A fresh folder per test, databases opened through the encrypting VFS,
// statements run with their failures shown, and the sqlite3 shell as the
// outside judge of what a file holds.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "player/storage/sql/EncryptingVfs.h"

namespace coreplayer {

using DatabaseKey = std::array<uint8_t, PageCipher::kKeyBytes>;

inline DatabaseKey keyOf(uint8_t first) {
    DatabaseKey key{};
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<uint8_t>(first + 17 * i);
    return key;
}

class SqlFixture : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("vyr-sql-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string path(const char* name) const { return (folder / name).string(); }

    // Opens `file` through the VFS, with `key` applied when given.
    static sqlite3* open(const std::string& file, const DatabaseKey* key = nullptr) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, EncryptingVfs::name());
        EXPECT_EQ(rc, SQLITE_OK) << file;
        if (key)
            EXPECT_EQ(EncryptingVfs::applyKey(db, *key), SQLITE_OK);
        return db;
    }

    static int run(sqlite3* db, const std::string& sql) {
        char* message = nullptr;
        int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
        std::string text = message ? message : "";
        sqlite3_free(message);
        EXPECT_TRUE(rc == SQLITE_OK || !text.empty()) << sql;
        return rc;
    }

    // The result of reading the schema, as the open operation probes it.
    static int probeSchema(sqlite3* db) {
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(db, "select * from sqlite_master;", -1, &statement, nullptr);
        sqlite3_finalize(statement);
        return rc;
    }

    // Every row of `sql` as "a|b|c" lines, read through the handle.
    static std::string rows(sqlite3* db, const std::string& sql) {
        std::string out;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                const unsigned char* text = sqlite3_column_text(statement, column);
                out += (column ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "");
            }
            out += "\n";
        }
        sqlite3_finalize(statement);
        return out;
    }

    // What the sqlite3 shell prints for `sql` over `file` in list mode.
    static std::string shell(const std::string& file, const std::string& sql, const char* mode = "-list") {
        std::string command = std::string("sqlite3 ") + mode + " '" + file + "' \"" + sql + "\" 2>&1";
        FILE* judge = ::popen(command.c_str(), "r");
        EXPECT_NE(judge, nullptr) << command;
        std::string out;
        char buffer[4096];
        while (size_t count = std::fread(buffer, 1, sizeof buffer, judge))
            out.append(buffer, count);
        EXPECT_EQ(::pclose(judge), 0) << command << "\n" << out;
        return out;
    }

    static std::string bytesOf(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path folder;
};

} // namespace coreplayer
