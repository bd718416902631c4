// Database files from elsewhere, plain or encrypted, opened through the
// encrypting VFS: the schema probe, the schema rows with each table's and
// view's column metadata, and every column of the first rows of each table
// copied as rows cross to the player's thread, through the schema load's own fetch
// and column metadata. Statements are bounded by a progress
// handler so that a crafted file cannot loop for long.

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SqlDatabaseFile.h"
#include "player/storage/sql/EncryptingVfs.h"
#include "player/storage/sql/RowValues.h"
#include "player/storage/sql/SchemaFetch.h"
#include "player/storage/sql/SqliteLayer.h"

namespace {

// Kept for the whole run: the clean-up at exit still reads it.
const std::string& inputPath() {
    static const std::string& path = *new std::string([] {
        std::string folder = (std::filesystem::temp_directory_path() / ("vyr-sql-fuzz-" + std::to_string(::getpid())))
                                 .string();
        std::filesystem::create_directories(folder);
        std::atexit([] { std::filesystem::remove_all(std::filesystem::path(inputPath()).parent_path()); });
        return folder + "/input.db";
    }());
    return path;
}

int stopAfterBudget(void* steps) { return ++*static_cast<int*>(steps) > 2000; }

void readRows(sqlite3* db, const char* table) {
    char* sql = sqlite3_mprintf("select * from \"%w\" limit 32;", table);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
        auto columns = std::make_shared<const coreplayer::ColumnNameList>(coreplayer::ColumnNameList::of(statement, false));
        while (sqlite3_step(statement) == SQLITE_ROW) {
            coreplayer::RowValues row = coreplayer::RowValues::copy(columns, statement);
            for (int column = 0; column < columns->count(); ++column) {
                if (row.kind(column) == coreplayer::RowValues::Integer || row.kind(column) == coreplayer::RowValues::Float)
                    coreplayer::SqliteLayer::civilTimeOf(row.number(column));
            }
        }
    }
    sqlite3_finalize(statement);
    sqlite3_free(sql);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const std::string& path = inputPath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);
    std::filesystem::remove(path + "-journal");

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, coreplayer::EncryptingVfs::name()) == SQLITE_OK) {
        int steps = 0;
        sqlite3_progress_handler(db, 100, stopAfterBudget, &steps);
        bool keyed = (data[0] & fuzzseeds::kSqlInputEncrypted) != 0;
        auto key = fuzzseeds::sqlFuzzKey();
        if (!keyed || coreplayer::EncryptingVfs::applyKey(db, key) == SQLITE_OK) {
            // The schema as a load reads it, in pages of copies with column
            // metadata; then the first rows of every table it names.
            std::vector<std::string> tables;
            coreplayer::SchemaFetch::Sinks sinks{
                [] { return false; }, [](const coreplayer::SchemaRowValues&) {},
                [&tables](std::vector<coreplayer::SchemaRowValues>&& page, bool) {
                    for (const auto& schema : page) {
                        if (schema.row.text(3) == u"table") {
                            std::u16string_view name = schema.row.text(2);
                            tables.emplace_back(name.begin(), name.end()); // ASCII names suffice here
                        }
                    }
                }};
            coreplayer::SchemaFetch::run(db, coreplayer::SchemaQuery::build("main", std::nullopt, std::nullopt), "main",
                                         true, false, sinks);
            for (const std::string& table : tables)
                readRows(db, table.c_str());
            coreplayer::SqliteLayer::hasOpenTransaction(db);
        }
    }
    sqlite3_close(db);
    return 0;
}
