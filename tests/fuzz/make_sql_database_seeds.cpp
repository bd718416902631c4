// Writes the seed corpus of the database fuzzer: small databases of
// 512-byte pages, a table of every storage class with an index and a view,
// plain and encrypted under the fuzzer's key.

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "SeedFolder.h"
#include "SqlDatabaseFile.h"
#include "player/storage/sql/EncryptingVfs.h"

namespace {

// Creates one small database through the encrypting VFS, and main calls it twice, first plain and
// then encrypted. Each time main reads the finished file back as raw bytes, puts a flag byte in
// front and writes the seed. The key is applied before the first statement, since that statement
// already works on the file's pages. The handle is closed even after a failed step, because the
// close stands first in the return expression.
bool makeDatabase(const std::string& path, bool encrypted) {
    sqlite3* db = nullptr;
    bool made = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                coreplayer::EncryptingVfs::name()) == SQLITE_OK;
    auto key = fuzzseeds::sqlFuzzKey();
    made = made && (!encrypted || coreplayer::EncryptingVfs::applyKey(db, key) == SQLITE_OK);
    made = made && sqlite3_exec(db,
                                "pragma page_size = 512;"
                                "create table t (id integer primary key autoincrement, name text collate nocase not null,"
                                " price real, stamp date, flag boolean, doc xml, data object);"
                                "create index t_name on t (name);"
                                "create view v as select id, name from t;"
                                "insert into t (name, price, stamp, flag, doc, data) values"
                                " ('one', 1.5, 2460000.25, 1, '<a/>', x'0a0b01'), ('two', null, '2026-01-01', 0, 'x', x'00');",
                                nullptr, nullptr, nullptr) == SQLITE_OK;
    return sqlite3_close(db) == SQLITE_OK && made;
}

} // namespace

int main(int argc, char** argv) {
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    // The process id keeps two runs on the same folder from sharing a scratch file.
    std::string scratch = std::string(folder) + "/scratch-" + std::to_string(::getpid()) + ".db";
    for (int encrypted = 0; encrypted < 2; ++encrypted) {
        // The second round needs an empty path, as "create table t" fails where the table exists.
        std::filesystem::remove(scratch);
        if (!makeDatabase(scratch, encrypted != 0))
            return 1;
        // A plain stream bypasses the VFS, so an encrypted database is read as it lies on disk.
        std::ifstream in(scratch, std::ios::binary);
        std::string bytes(1, static_cast<char>(encrypted ? fuzzseeds::kSqlInputEncrypted : 0));
        bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!fuzzseeds::writeSeed(folder, encrypted, bytes))
            return 1;
    }
    // The scratch file lies among the seeds and must not stay there as one.
    std::filesystem::remove(scratch);
    return 0;
}
