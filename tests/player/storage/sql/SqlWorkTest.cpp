// Opening, running text and closing as the connection's operations do, with
// the sqlite3 shell reading the files afterwards: the format stamp, the
// pragmas an open issues, keys on plain and encrypted files, and how a close
// ends an open transaction.

#include <gtest/gtest.h>

#include <vector>

#include "player/storage/sql/SqlWork.h"
#include "tests/player/storage/sql/SqlFixture.h"

namespace coreplayer {
namespace {

class SqlWorkTest : public SqlFixture {
protected:
    // The request records whether the file is on disk at the moment of the call, so one built
    // before the file exists says false and one built afterwards says true. A test that reopens a
    // file therefore builds a new request instead of reusing the first.
    SqlWork::OpenRequest request(const char* name) {
        SqlWork::OpenRequest r;
        r.path = path(name);
        r.fileExisted = std::filesystem::exists(r.path);
        return r;
    }
};

TEST_F(SqlWorkTest, NewFileIsStampedAndAnExistingOneKeepsItsVersion) {
    sqlite3* db = nullptr;
    ASSERT_EQ(SqlWork::open(request("new.db"), &db).resultCode, SQLITE_OK);
    ASSERT_EQ(run(db, "create table t (a);"), SQLITE_OK);
    EXPECT_EQ(SqlWork::close(db, 10).resultCode, SQLITE_OK);
    EXPECT_EQ(shell(path("new.db"), "pragma user_version;"), "2700000\n");
    EXPECT_EQ(shell(path("new.db"), "pragma encoding;"), "UTF-16le\n");

    // The shell replaces the stamp with 5 and the second request finds the file in place. Reading
    // 5 afterwards, and not 2700000, shows that an open stamps only a file that was not there
    // before.
    shell(path("new.db"), "pragma user_version = 5;");
    ASSERT_EQ(SqlWork::open(request("new.db"), &db).resultCode, SQLITE_OK);
    EXPECT_EQ(SqlWork::close(db, 10).resultCode, SQLITE_OK);
    EXPECT_EQ(shell(path("new.db"), "pragma user_version;"), "5\n");
}

TEST_F(SqlWorkTest, PageSizeAndAutoCompactReachTheNewFile) {
    struct Case {
        const char* name;
        int pageSize;
        bool autoCompact;
        const char* shellPageSize;
        // What the shell prints for auto_vacuum: 0 is none, 1 is full.
        const char* shellAutoVacuum;
    };
    // 520 passes the script's check (a multiple of 8 in range) but is no
    // power of two: SQLite keeps its own default.
    const Case cases[] = {
        {"k1.db", 1024, false, "4096\n", "0\n"}, // no pragma: SQLite's own default stays
        {"k8.db", 8192, true, "8192\n", "1\n"}, // both: the page size is set before auto-compact
        {"k2.db", 2048, false, "2048\n", "0\n"},
        {"a1.db", 1024, true, "4096\n", "1\n"},
        {"k520.db", 520, false, "4096\n", "0\n"},
    };
    // Each row has its own file, because SQLite settles the page size and the auto-vacuum mode
    // when a database is first written. Short of a VACUUM, a reused file would keep the values of
    // the first row.
    for (const Case& c : cases) {
        SqlWork::OpenRequest r = request(c.name);
        r.pageSize = c.pageSize;
        r.autoCompact = c.autoCompact;
        sqlite3* db = nullptr;
        ASSERT_EQ(SqlWork::open(r, &db).resultCode, SQLITE_OK) << c.name;
        ASSERT_EQ(run(db, "create table t (a);"), SQLITE_OK);
        SqlWork::close(db, 10);
        EXPECT_EQ(shell(r.path, "pragma page_size;"), c.shellPageSize) << c.name;
        EXPECT_EQ(shell(r.path, "pragma auto_vacuum;"), c.shellAutoVacuum) << c.name;
    }
}

TEST_F(SqlWorkTest, KeysMeetPlainAndEncryptedFiles) {
    shell(path("plain.db"), "create table t (a);");
    SqlWork::OpenRequest onPlain = request("plain.db");
    onPlain.key = keyOf(1);
    // A non-null value that is not dereferenced, so the null check below proves that the refused
    // open wrote to the out parameter and did not merely leave it alone.
    sqlite3* db = reinterpret_cast<sqlite3*>(1);
    SqlOutcome refused = SqlWork::open(onPlain, &db);
    EXPECT_EQ(refused.resultCode, SQLITE_CANTOPEN);
    EXPECT_EQ(refused.detailId, 1011);
    EXPECT_EQ(refused.details, "An encryption key cannot be specified when the database is not encrypted.");
    EXPECT_EQ(db, nullptr);

    SqlWork::OpenRequest fresh = request("sealed.db");
    fresh.key = keyOf(1);
    ASSERT_EQ(SqlWork::open(fresh, &db).resultCode, SQLITE_OK);
    ASSERT_EQ(run(db, "create table t (a); insert into t values ('kept');"), SQLITE_OK);
    SqlWork::close(db, 10);
    // Asked after the close, so the answer comes from what is on disk and not from an open
    // connection.
    EXPECT_TRUE(EncryptingVfs::isEncryptedFile(fresh.path));

    SqlWork::OpenRequest again = request("sealed.db");
    again.key = keyOf(1);
    ASSERT_EQ(SqlWork::open(again, &db).resultCode, SQLITE_OK);
    // Row and stamp are read through the connection that holds the key; the shell is given none
    // and could not read this file.
    EXPECT_EQ(rows(db, "select a from t;"), "kept\n");
    EXPECT_EQ(rows(db, "pragma user_version;"), "2700000\n");
    SqlWork::close(db, 10);

    // Only the key changes; path and flags are those of the open that succeeded, so the failure
    // comes from the key alone. SQLite answers SQLITE_NOTADB when the header it reads is not that
    // of a database.
    again.key = keyOf(2);
    SqlOutcome wrong = SqlWork::open(again, &db);
    EXPECT_EQ(wrong.resultCode, SQLITE_NOTADB);
    EXPECT_EQ(wrong.details, "file is not a database");
    EXPECT_EQ(db, nullptr);
    // The key itself is in no text the failure carries.
    EXPECT_EQ(wrong.details.find(std::string(reinterpret_cast<const char*>(keyOf(2).data()), 16)), std::string::npos);
}

TEST_F(SqlWorkTest, FailedOpensCloseTheHandle) {
    SqlWork::OpenRequest missing = request("missing.db");
    // With reading alone asked for, a missing file is not created and the open fails. The flags a
    // request starts with do create it, as the other tests rely on.
    missing.openFlags = SqlWork::kOpenRead;
    sqlite3* db = nullptr;
    SqlOutcome outcome = SqlWork::open(missing, &db);
    EXPECT_EQ(outcome.resultCode, SQLITE_CANTOPEN);
    EXPECT_EQ(outcome.detailId, 1001);
    EXPECT_EQ(outcome.details, "Connection closed.");
    EXPECT_EQ(db, nullptr);

    // The temporary stream ends with this statement, so the file is flushed and closed before the
    // request looks for it. It needs some content: SQLite opens an empty file as an empty
    // database, while 2048 bytes of 'x' lack its header.
    std::ofstream(path("text.db")) << std::string(2048, 'x');
    outcome = SqlWork::open(request("text.db"), &db);
    EXPECT_EQ(outcome.resultCode, SQLITE_NOTADB);
    EXPECT_EQ(db, nullptr);
}

TEST_F(SqlWorkTest, TextRunsReportTheirFailures) {
    SqlOutcome none = SqlWork::runText(nullptr, "select 1;");
    EXPECT_EQ(none.resultCode, SQLITE_ERROR);
    EXPECT_EQ(none.detailId, 1002);
    EXPECT_EQ(none.details, "Database must be open to perform this operation.");

    sqlite3* db = nullptr;
    ASSERT_EQ(SqlWork::open(request("t.db"), &db).resultCode, SQLITE_OK);
    SqlOutcome bad = SqlWork::runText(db, "select * from nowhere;");
    EXPECT_EQ(bad.resultCode, SQLITE_ERROR);
    EXPECT_EQ(bad.details, "no such table: nowhere");
    // Passing false drops the message but keeps the result code. The create that follows shows the
    // handle still works after two failed texts.
    SqlOutcome quiet = SqlWork::runText(db, "select * from nowhere;", false);
    EXPECT_EQ(quiet.resultCode, SQLITE_ERROR);
    EXPECT_EQ(quiet.details, "");
    EXPECT_EQ(SqlWork::runText(db, "create table t (a);").resultCode, SQLITE_OK);
    SqlWork::close(db, 10);
}

// Row 1 is committed on its own before the begin, row 2 belongs to the open transaction. One row
// left means the close rolled back (10 and 30), two mean it committed (9 and 6), so the border
// lies between 9 and 10.
TEST_F(SqlWorkTest, CloseEndsAnOpenTransactionByContentVersion) {
    struct Case {
        int32_t swfVersion;
        const char* rowsAfter;
    };
    for (const Case& c : {Case{10, "1\n"}, Case{30, "1\n"}, Case{9, "2\n"}, Case{6, "2\n"}}) {
        std::string name = "v" + std::to_string(c.swfVersion) + ".db";
        sqlite3* db = nullptr;
        ASSERT_EQ(SqlWork::open(request(name.c_str()), &db).resultCode, SQLITE_OK);
        ASSERT_EQ(run(db, "create table t (a); insert into t values (1); begin; insert into t values (2);"),
                  SQLITE_OK);
        EXPECT_EQ(SqlWork::close(db, c.swfVersion).resultCode, SQLITE_OK);
        EXPECT_EQ(shell(path(name.c_str()), "select count(*) from t;"), c.rowsAfter) << c.swfVersion;
    }
}

// A commit that cannot complete (a deferred foreign key still broken) loses
// the transaction: the close reports it instead of success.
TEST_F(SqlWorkTest, CloseReportsACommitThatFailed) {
    sqlite3* db = nullptr;
    ASSERT_EQ(SqlWork::open(request("fk.db"), &db).resultCode, SQLITE_OK);
    ASSERT_EQ(run(db, "pragma foreign_keys = on; create table p (id integer primary key);"
                      "create table c (p integer references p (id) deferrable initially deferred);"
                      "begin; insert into c values (7);"),
              SQLITE_OK);
    // Version 9 makes the close commit, which is where the deferred check runs.
    SqlOutcome outcome = SqlWork::close(db, 9);
    // The low byte of an extended SQLite code is its primary code: SQLITE_CONSTRAINT_FOREIGNKEY is
    // 787, and 787 & 0xff is 19, SQLITE_CONSTRAINT. The test thus holds whether or not the handle
    // reports extended codes.
    EXPECT_EQ(outcome.resultCode & 0xff, SQLITE_CONSTRAINT);
    EXPECT_EQ(outcome.details, "FOREIGN KEY constraint failed");
    EXPECT_EQ(shell(path("fk.db"), "select count(*) from c;"), "0\n");
}

} // namespace
} // namespace coreplayer
