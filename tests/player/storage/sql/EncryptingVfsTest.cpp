// Whole-file encryption: nothing of the data in the clear, the key opening
// what it sealed and nothing else, rekeying, the journal sealed like the
// file (and a torn transaction rolled back from it), page sizes, and the
// sqlite3 shell reading a copy decrypted from the format alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/player/storage/sql/PlainCopy.h"
#include "tests/player/storage/sql/SqlFixture.h"

namespace coreplayer {
namespace {

// Begins every name makeEncrypted stores, so finding it in raw file bytes means that row data lies
// there in the clear.
constexpr char kSecret[] = "plaintext-marker-4711";

class EncryptingVfsTest : public SqlFixture {
protected:
    // An encrypted database with a table of 200 rows naming the marker.
    void makeEncrypted(const std::string& file, const DatabaseKey& key, int pageSize = 4096) {
        sqlite3* db = open(file, &key);
        // Comes before the first table, because SQLite fixes the page size once the database has
        // content. A failed ASSERT in this helper ends the helper only, not the calling test.
        ASSERT_EQ(run(db, "pragma page_size = " + std::to_string(pageSize) + ";"), SQLITE_OK);
        ASSERT_EQ(run(db, "create table t (id integer primary key, name text, data blob);"), SQLITE_OK);
        // One transaction around the 200 inserts spares a commit per row. Names end in 0 to 199
        // while ids count from 1, so row 1 carries the marker with "0"; the blobs add up to 200 *
        // 40 = 8000 bytes.
        ASSERT_EQ(run(db, "begin;"), SQLITE_OK);
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(run(db, "insert into t (name, data) values ('" + std::string(kSecret) + std::to_string(i) +
                                  "', zeroblob(40));"),
                      SQLITE_OK);
        ASSERT_EQ(run(db, "commit;"), SQLITE_OK);
        sqlite3_close(db);
    }
};

TEST_F(EncryptingVfsTest, SealedFileHoldsNoClearTextAndOnlyItsKeyOpensIt) {
    std::string file = path("sealed.db");
    makeEncrypted(file, keyOf(1));
    std::string bytes = bytesOf(file);
    EXPECT_EQ(bytes.find("SQLite format 3"), std::string::npos);
    EXPECT_EQ(bytes.find(kSecret), std::string::npos);
    EXPECT_EQ(bytes.find("create table"), std::string::npos);
    EXPECT_TRUE(EncryptingVfs::isEncryptedFile(file));

    DatabaseKey right = keyOf(1);
    sqlite3* db = open(file, &right);
    EXPECT_EQ(probeSchema(db), SQLITE_OK);
    // min() compares as text, and the marker followed by "0" is the shortest and lowest of the
    // names.
    EXPECT_EQ(rows(db, "select count(*), min(name) from t;"), std::string("200|") + kSecret + "0\n");
    sqlite3_close(db);

    struct Case {
        const char* what;
        bool withKey;
        DatabaseKey key;
    };
    for (const Case& c : {Case{"wrong key", true, keyOf(2)}, Case{"no key", false, {}}}) {
        sqlite3* other = open(file, c.withKey ? &c.key : nullptr);
        // Opening with a wrong key or none still gives a handle; the refusal shows at the first
        // read of the schema, as SQLITE_NOTADB.
        EXPECT_EQ(probeSchema(other), SQLITE_NOTADB) << c.what;
        sqlite3_close(other);
    }
}

TEST_F(EncryptingVfsTest, ShellReadsTheCopyDecryptedFromTheFormat) {
    std::string file = path("sealed.db");
    DatabaseKey key = keyOf(9);
    makeEncrypted(file, key);
    uint8_t raw[16];
    // Relies on DatabaseKey having no more than 16 bytes; a longer one would run past `raw`.
    std::copy(key.begin(), key.end(), raw);
    std::string copy = path("plain.db");
    ASSERT_TRUE(decryptToPlainCopy(file, copy, raw));
    sqlite3* db = open(file, &key);
    std::string ours = rows(db, "select id, name, length(data) from t order by id;");
    sqlite3_close(db);
    // The same query runs along two paths, through the VFS on the sealed file and through the
    // shell on the decrypted copy, so an error in either one shows as a difference.
    EXPECT_EQ(shell(copy, "select id, name, length(data) from t order by id;"), ours);
    // Matching rows say little about the rest of the file; the integrity check also walks the page
    // structure of the copy.
    EXPECT_EQ(shell(copy, "pragma integrity_check;"), "ok\n");
}

TEST_F(EncryptingVfsTest, FileEncryptionIsToldFromItsFirstBytes) {
    std::string plain = path("plain.db");
    sqlite3* db = open(plain);
    // The table is what puts bytes into the file: SQLite writes nothing for a new database until
    // something is stored in it.
    run(db, "create table t (a);");
    sqlite3_close(db);
    std::ofstream(path("empty.db"));
    // Six bytes, less than the 16 of SQLite's header string, so there is no full header to judge
    // by. Like the missing and the empty file, it has to count as not encrypted.
    std::ofstream(path("short.db")) << "SQLite";
    EXPECT_FALSE(EncryptingVfs::isEncryptedFile(plain));
    EXPECT_FALSE(EncryptingVfs::isEncryptedFile(path("missing.db")));
    EXPECT_FALSE(EncryptingVfs::isEncryptedFile(path("empty.db")));
    EXPECT_FALSE(EncryptingVfs::isEncryptedFile(path("short.db")));
}

TEST_F(EncryptingVfsTest, RekeyedFileOpensWithTheNewKeyOnly) {
    std::string file = path("sealed.db");
    DatabaseKey first = keyOf(1), second = keyOf(200);
    makeEncrypted(file, first);
    sqlite3* db = open(file, &first);
    // Shows that the first key really opens the file, so a later failure can be laid to the rekey.
    ASSERT_EQ(probeSchema(db), SQLITE_OK);
    EXPECT_EQ(EncryptingVfs::rekey(db, second), SQLITE_OK);
    // The handle goes on working under the new key.
    EXPECT_EQ(run(db, "insert into t (name) values ('after');"), SQLITE_OK);
    sqlite3_close(db);

    sqlite3* fresh = open(file, &second);
    // 200 rows from makeEncrypted and the one inserted after the rekey, which must therefore have
    // been written under the new key.
    EXPECT_EQ(rows(fresh, "select count(*) from t;"), "201\n");
    sqlite3_close(fresh);
    sqlite3* old = open(file, &first);
    EXPECT_EQ(probeSchema(old), SQLITE_NOTADB);
    sqlite3_close(old);
}

// A rekey that fails at a page (here one that no longer opens) puts the
// pages before it back under the current key: the file still opens with it.
TEST_F(EncryptingVfsTest, FailedRekeyLeavesTheFileUnderItsCurrentKey) {
    std::string file = path("sealed.db");
    DatabaseKey first = keyOf(1), second = keyOf(200);
    makeEncrypted(file, first);
    std::string bytes = bytesOf(file);
    // With four pages or more, several sound pages lie before the damaged one, so the rekey has
    // something to put back when it fails.
    ASSERT_GE(bytes.size(), 4u * 4096);
    const size_t lastPage = bytes.size() - 4096;
    {
        // Opening for both reading and writing keeps the existing content, where writing alone
        // would truncate it. The block closes the stream, so the changed byte is in the file
        // before SQLite opens it.
        std::fstream damage(file, std::ios::binary | std::ios::in | std::ios::out);
        damage.seekp(static_cast<std::streamoff>(lastPage + 100));
        // XOR with a nonzero value changes the byte whatever it was. In a file of 16384 bytes the
        // last page starts at 12288 and byte 12388 is the one hit.
        damage.put(static_cast<char>(bytes[lastPage + 100] ^ 0x5a));
    }
    sqlite3* db = open(file, &first);
    // Passes in spite of the damage, because the schema is read from the front of the file and not
    // from its last page.
    ASSERT_EQ(probeSchema(db), SQLITE_OK);
    EXPECT_EQ(EncryptingVfs::rekey(db, second), SQLITE_IOERR_DATA);
    sqlite3_close(db);

    sqlite3* current = open(file, &first);
    EXPECT_EQ(probeSchema(current), SQLITE_OK);
    // Asks for one row by its id, since a scan of the whole table could run into the damaged page.
    EXPECT_EQ(rows(current, "select name from t where id = 1;"), std::string(kSecret) + "0\n");
    sqlite3_close(current);
    sqlite3* next = open(file, &second);
    // The second key must fail even on the first page, which a rekey left half done would have
    // kept under it.
    EXPECT_EQ(probeSchema(next), SQLITE_NOTADB);
    sqlite3_close(next);
}

TEST_F(EncryptingVfsTest, RekeyOfAPlainDatabaseIsRefused) {
    sqlite3* db = open(path("plain.db"));
    run(db, "create table t (a);");
    EXPECT_EQ(EncryptingVfs::rekey(db, keyOf(3)), EncryptingVfs::kNotEncrypted);
    sqlite3_close(db);
    sqlite3* memory = nullptr;
    // Goes through the encrypting VFS by name, yet an in-memory database has no file to seal:
    // rekey answers as for a plain file, and applyKey reports misuse.
    ASSERT_EQ(sqlite3_open_v2(":memory:", &memory, SQLITE_OPEN_READWRITE, EncryptingVfs::name()), SQLITE_OK);
    EXPECT_EQ(EncryptingVfs::rekey(memory, keyOf(3)), EncryptingVfs::kNotEncrypted);
    EXPECT_EQ(EncryptingVfs::applyKey(memory, keyOf(3)), SQLITE_MISUSE);
    sqlite3_close(memory);
}

// A transaction whose changes spilled into the file before it ended leaves
// a hot journal; a copy of file and journal taken then reopens with the
// rows as they were, and the journal holds no clear text either.
TEST_F(EncryptingVfsTest, TornTransactionRollsBackFromTheSealedJournal) {
    std::string file = path("sealed.db");
    DatabaseKey key = keyOf(5);
    makeEncrypted(file, key, 1024);
    sqlite3* db = open(file, &key);
    // With room for two pages, SQLite has to write changed pages into the file before the
    // transaction ends, which is what makes the copied file torn. The setting belongs to the
    // connection, so it is made on this handle.
    ASSERT_EQ(run(db, "pragma cache_size = 2;"), SQLITE_OK);
    ASSERT_EQ(run(db, "begin;"), SQLITE_OK);
    ASSERT_EQ(run(db, "update t set name = 'changed', data = zeroblob(60);"), SQLITE_OK);
    ASSERT_TRUE(std::filesystem::exists(file + "-journal"));
    std::string journal = bytesOf(file + "-journal");
    EXPECT_EQ(journal.find(kSecret), std::string::npos);
    EXPECT_EQ(journal.find("SQLite format 3"), std::string::npos);
    // Both copies are taken while the transaction is open, as the rollback below restores the file
    // and ends the journal. The journal's copy must be named after the database's copy plus
    // "-journal", or SQLite would not look for it.
    std::filesystem::copy_file(file, path("torn.db"));
    std::filesystem::copy_file(file + "-journal", path("torn.db-journal"));
    ASSERT_EQ(run(db, "rollback;"), SQLITE_OK);
    sqlite3_close(db);

    sqlite3* torn = open(path("torn.db"), &key);
    // This first read finds the hot journal and plays it back. The old blobs give 200 * 40 = 8000;
    // had the update survived, the sums would be 200 and 12000.
    EXPECT_EQ(rows(torn, "select count(*), sum(name = 'changed'), sum(length(data)) from t;"), "200|0|8000\n");
    EXPECT_EQ(rows(torn, "pragma integrity_check;"), "ok\n");
    sqlite3_close(torn);
    // The journal goes once it is played back; if it stayed, the next open would roll back again.
    EXPECT_FALSE(std::filesystem::exists(path("torn.db-journal")));
}

TEST_F(EncryptingVfsTest, EveryPageSizeSealsAndReopens) {
    // 512 and 65536 are the smallest and largest page sizes SQLite allows.
    for (int pageSize : {512, 1024, 8192, 65536}) {
        std::string file = path(("size-" + std::to_string(pageSize) + ".db").c_str());
        DatabaseKey key = keyOf(static_cast<uint8_t>(pageSize));
        makeEncrypted(file, key, pageSize);
        sqlite3* db = open(file, &key);
        EXPECT_EQ(rows(db, "pragma page_size;"), std::to_string(pageSize) + "\n");
        EXPECT_EQ(rows(db, "select count(*) from t;"), "200\n");
        EXPECT_EQ(rows(db, "pragma integrity_check;"), "ok\n");
        sqlite3_close(db);
        // The file stays a whole number of pages, so sealing may not leave odd bytes at its end.
        EXPECT_EQ(std::filesystem::file_size(file) % pageSize, 0u) << pageSize;
    }
}

TEST_F(EncryptingVfsTest, EncryptedDatabaseRefusesTheWriteAheadLog) {
    std::string file = path("sealed.db");
    DatabaseKey key = keyOf(1);
    makeEncrypted(file, key);
    sqlite3* db = open(file, &key);
    run(db, "pragma journal_mode = wal;");
    EXPECT_NE(sqlite3_exec(db, "insert into t (name) values ('x');", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_FALSE(std::filesystem::exists(file + "-wal"));
    EXPECT_EQ(bytesOf(file).find("SQLite format 3"), std::string::npos);
}

TEST_F(EncryptingVfsTest, AttachedDatabaseIsSealedUnderItsOwnKey) {
    DatabaseKey mainKey = keyOf(1), attachedKey = keyOf(77);
    sqlite3* db = open(path("main.db"), &mainKey);
    std::string attached = path("attached.db");
    ASSERT_EQ(EncryptingVfs::attach(db, attached, "side", &attachedKey), SQLITE_OK) << sqlite3_errmsg(db);
    ASSERT_EQ(run(db, std::string("create table side.s (v text); insert into side.s values ('") + kSecret + "');"),
              SQLITE_OK);
    // Detached and closed before the raw bytes are read, so the file is looked at in its final
    // state.
    ASSERT_EQ(run(db, "detach side;"), SQLITE_OK);
    sqlite3_close(db);
    std::string bytes = bytesOf(attached);
    EXPECT_EQ(bytes.find(kSecret), std::string::npos);
    EXPECT_EQ(bytes.find("SQLite format 3"), std::string::npos);

    sqlite3* reader = open(attached, &attachedKey);
    // Opened by itself the file is the main database, so the table is plain `s`, without the
    // `side` prefix it was created under.
    EXPECT_EQ(rows(reader, "select v from s;"), std::string(kSecret) + "\n");
    sqlite3_close(reader);

    // A wrong key fails the attach itself, and nothing stays attached.
    sqlite3* other = open(path("other.db"));
    DatabaseKey wrong = keyOf(78);
    EXPECT_EQ(EncryptingVfs::attach(other, attached, "side", &wrong), SQLITE_NOTADB);
    // The name has to be free again, because the next attach reuses "side" and SQLite refuses a
    // name already in use.
    EXPECT_EQ(rows(other, "select count(*) from pragma_database_list where name = 'side';"), "0\n");
    EXPECT_EQ(EncryptingVfs::attach(other, attached, "side", &attachedKey), SQLITE_OK);
    EXPECT_EQ(rows(other, "select count(*) from side.s;"), "1\n");
    sqlite3_close(other);
}

TEST_F(EncryptingVfsTest, AttachNamesAndPathsAreValuesNotSql) {
    sqlite3* db = open(path("main.db"));
    ASSERT_EQ(run(db, "create table t (a);"), SQLITE_OK);
    // Pasted into an ATTACH statement, this name would end the literal early and drop the table;
    // the path below has a quote of its own.
    const std::string name = "x' as y; drop table t; --";
    const std::string odd = path("it's.db");
    ASSERT_EQ(EncryptingVfs::attach(db, odd, name, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Places 0 and 1 in the list belong to main and temp, so an attached database starts at 2.
    EXPECT_EQ(rows(db, "select name from pragma_database_list where seq > 1;"), name + "\n");
    EXPECT_EQ(rows(db, "select count(*) from sqlite_master where name = 't';"), "1\n");
    sqlite3_close(db);
}

TEST_F(EncryptingVfsTest, PlainFilesPassThroughForTheShell) {
    std::string file = path("plain.db");
    sqlite3* db = open(file);
    run(db, "create table t (a text); insert into t values ('one'), ('two');");
    sqlite3_close(db);
    // The shell opens the very file, with no decrypting step between, so an unkeyed database must
    // be in SQLite's ordinary format.
    EXPECT_EQ(shell(file, "select a from t order by a;"), "one\ntwo\n");
}

} // namespace
} // namespace coreplayer
