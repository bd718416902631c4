// The layer's answers about a handle and a declared type: open transactions
// over every attached database, column type codes by the letter rule, and
// Julian-day dates against the sqlite3 shell's own date functions.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "player/storage/sql/SqliteLayer.h"
#include "tests/player/storage/sql/SqlFixture.h"

namespace coreplayer {
namespace {

using SqliteLayer::CivilTime;

class SqliteLayerTest : public SqlFixture {
protected:
    // The shell prints julianday() with full precision through printf.
    static double shellJulianDay(const std::string& text) {
        // Ten decimals are enough to keep the milliseconds, as one millisecond is about 1.16e-8
        // days. The text goes into the SQL between single quotes, so it must not contain one.
        return std::stod(shell(":memory:", "select printf('%.10f', julianday('" + text + "'));"));
    }
};

// Letters are matched anywhere in the name and in either case: "point" is 'd' because it contains
// "int". A null, an empty name and one without a known pattern, such as NUMERIC, give 'c'.
TEST_F(SqliteLayerTest, ColumnTypeCodesFollowTheLetterRule) {
    struct Case {
        const char* declared;
        char code;
    };
    // The names of two words show which pattern wins. "text int" is 'd' and "char object" is 'h',
    // so the later word prevails there; "date bool" is 'f' but "bool date" is 'g', so between
    // those two the first counts. Blob gives way to text but not to real.
    const Case cases[] = {
        {nullptr, 'c'},      {"", 'c'},          {"INTEGER", 'd'},      {"point", 'd'},
        {"TEXT", 'a'},       {"VARCHAR(20)", 'a'}, {"clob", 'a'},       {"String", 'a'},
        {"BLOB", 'b'},       {"none", 'b'},      {"REAL blob", 'b'},    {"BOOLEAN", 'g'},
        {"DATE", 'f'},       {"DateTime", 'f'},  {"DOUBLE", 'e'},       {"FLOAT", 'e'},
        {"real", 'e'},       {"OBJECT", 'h'},    {"ByteArray", 'i'},    {"XML", 'A'},
        {"XMLLIST", 'B'},    {"NUMERIC", 'c'},   {"date bool", 'f'},    {"text blob", 'a'},
        {"bool date", 'g'},  {"real date", 'e'}, {"text int", 'd'},    {"char object", 'h'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SqliteLayer::columnTypeCode(c.declared), c.code) << (c.declared ? c.declared : "(null)");
}

TEST_F(SqliteLayerTest, JulianDaysMatchTheShellAndSplitBack) {
    struct Case {
        const char* text;
        CivilTime time;
    };
    // The rows sit on edges: noon, where a Julian day begins (the first row is exactly 2451545.0),
    // a leap day, midnight, one millisecond before midnight, the years 1 and 9999, and the end of
    // February in 2100, which is no leap year.
    const Case cases[] = {
        {"2000-01-01 12:00:00.000", {2000, 1, 1, 12, 0, 0, 0}},
        {"2024-02-29 13:45:30.250", {2024, 2, 29, 13, 45, 30, 250}},
        {"1970-01-01 00:00:00.000", {1970, 1, 1, 0, 0, 0, 0}},
        {"1899-12-31 23:59:59.999", {1899, 12, 31, 23, 59, 59, 999}},
        {"0001-03-01 06:07:08.009", {1, 3, 1, 6, 7, 8, 9}},
        {"9999-12-31 00:00:00.001", {9999, 12, 31, 0, 0, 0, 1}},
        {"2100-02-28 18:00:00.500", {2100, 2, 28, 18, 0, 0, 500}},
    };
    for (const Case& c : cases) {
        double ours = SqliteLayer::julianDayOf(c.time);
        // 2e-9 days is about 0.17 ms. An error of one millisecond fails, while the rounding of a
        // double, whose steps near 2.45 million are about 4.7e-10, passes.
        EXPECT_NEAR(ours, shellJulianDay(c.text), 2e-9) << c.text;
        EXPECT_EQ(SqliteLayer::civilTimeOf(ours), c.time) << c.text;
    }
}

TEST_F(SqliteLayerTest, JulianDaysNoDateCanHoldSplitToNothing) {
    const double epoch = SqliteLayer::julianDayOf({1970, 1, 1});
    // Infinities, NaN and 1e300 fit no integer, and converting them to one is undefined in C++, so
    // the range must be tested on the double first. The last two values lie one day outside the
    // limits.
    for (double stored : {double(INFINITY), -double(INFINITY), double(NAN), 1e300, -1e300, epoch + 1e8 + 1, epoch - 1e8 - 1})
        EXPECT_EQ(SqliteLayer::civilTimeOf(stored), std::nullopt) << stored;
    // The limits themselves are included: exactly 1e8 days on either side of 1970-01-01 still
    // split to a date.
    EXPECT_EQ(SqliteLayer::civilTimeOf(epoch + 1e8), (CivilTime{275760, 9, 13})) << "the last day a Date holds";
    EXPECT_EQ(SqliteLayer::civilTimeOf(epoch - 1e8), (CivilTime{-271821, 4, 20})) << "the first day a Date holds";
}

TEST_F(SqliteLayerTest, StoredJulianDaySplitsLikeTheShell) {
    // Values the shell wrote read back as the shell formats them.
    for (const char* text : {"2026-12-30 19:05:01.125", "1601-01-01 00:00:00.000", "2038-01-19 03:14:07.999"}) {
        double stored = shellJulianDay(text);
        CivilTime time = SqliteLayer::civilTimeOf(stored).value();
        char formatted[40];
        // The zero padding copies the shell's layout, so the strings can be compared whole; 23
        // characters and the terminator fit the buffer.
        std::snprintf(formatted, sizeof formatted, "%04d-%02d-%02d %02d:%02d:%02d.%03d", time.year, time.month,
                      time.day, time.hours, time.minutes, time.seconds, time.milliseconds);
        EXPECT_EQ(std::string(formatted), text);
    }
}

TEST_F(SqliteLayerTest, OpenTransactionsAreSeenOnEveryDatabaseOfTheHandle) {
    sqlite3* db = open(path("main.db"));
    ASSERT_EQ(run(db, "create table t (a); insert into t values (1), (2);"), SQLITE_OK);
    ASSERT_EQ(run(db, "attach '" + path("other.db") + "' as other; create table other.u (b);"), SQLITE_OK);
    EXPECT_FALSE(SqliteLayer::hasOpenTransaction(db));

    ASSERT_EQ(run(db, "begin;"), SQLITE_OK);
    EXPECT_FALSE(SqliteLayer::hasOpenTransaction(db)) << "a deferred begin holds no lock yet";
    // Only the attached database is written, so a check that looked at main alone would still
    // answer false here.
    ASSERT_EQ(run(db, "insert into other.u values (3);"), SQLITE_OK);
    EXPECT_TRUE(SqliteLayer::hasOpenTransaction(db)) << "a write on the attached database";
    ASSERT_EQ(run(db, "commit;"), SQLITE_OK);
    EXPECT_FALSE(SqliteLayer::hasOpenTransaction(db));

    sqlite3_stmt* statement = nullptr;
    // The commit has ended the explicit transaction, so the select runs in a read transaction of
    // its own, which its first step opens and the reset ends.
    ASSERT_EQ(sqlite3_prepare_v2(db, "select a from t;", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_TRUE(SqliteLayer::hasOpenTransaction(db)) << "a stepped statement not yet reset";
    sqlite3_reset(statement);
    EXPECT_FALSE(SqliteLayer::hasOpenTransaction(db));
    // The statement must go before the handle: sqlite3_close answers SQLITE_BUSY and keeps the
    // connection open while one is left.
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

TEST_F(SqliteLayerTest, NewFilesAreStampedThroughTheirSchemaName) {
    sqlite3* db = open(path("main.db"));
    // The doubled quotes make the schema's name a "b". The stamp call below gets that bare name
    // and has to do the quoting itself.
    ASSERT_EQ(run(db, "attach '" + path("odd.db") + "' as \"a \"\"b\"\"\";"), SQLITE_OK);
    EXPECT_EQ(SqliteLayer::stampFormatVersion(db, "main"), SQLITE_OK);
    EXPECT_EQ(SqliteLayer::stampFormatVersion(db, "a \"b\""), SQLITE_OK);
    EXPECT_NE(SqliteLayer::stampFormatVersion(db, "main\".user_version = 1; --"), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(shell(path("main.db"), "pragma user_version;"), "2700000\n");
    EXPECT_EQ(shell(path("odd.db"), "pragma user_version;"), "2700000\n");
}

TEST_F(SqliteLayerTest, AnalyzeAndDetachTextsQuoteTheirNames) {
    sqlite3* db = open(path("main.db"));
    ASSERT_EQ(run(db, "create table t (a); create index t_a on t (a); insert into t values (1), (2);"), SQLITE_OK);
    struct Case {
        std::optional<std::string> name;
        int result;
    };
    // No name analyses everything; a name may be a table, an index or a schema. "main.t" has to
    // reach SQLite as two names, whereas "t; drop table t" has to stay one, which matches nothing
    // and gives the error.
    const Case cases[] = {
        {std::nullopt, SQLITE_OK}, {"t", SQLITE_OK},        {"main.t", SQLITE_OK},
        {"t_a", SQLITE_OK},        {"main", SQLITE_OK},     {"t; drop table t", SQLITE_ERROR},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sqlite3_exec(db, SqliteLayer::analyzeText(c.name).c_str(), nullptr, nullptr, nullptr), c.result)
            << SqliteLayer::analyzeText(c.name);
    EXPECT_EQ(rows(db, "select count(*) from sqlite_master where name = 't';"), "1\n");

    // The name holds a single quote, a semicolon and a comment mark but no double quote, so the
    // attach below can simply wrap it in double quotes.
    const std::string name = "o'; drop table t; --";
    ASSERT_EQ(sqlite3_exec(db, ("attach ':memory:' as \"" + name + "\";").c_str(),
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, SqliteLayer::detachText(name).c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(rows(db, "select name from pragma_database_list;"), "main\n");
    EXPECT_EQ(rows(db, "select count(*) from sqlite_master where name = 't';"), "1\n");
    sqlite3_close(db);
}

} // namespace
} // namespace coreplayer
