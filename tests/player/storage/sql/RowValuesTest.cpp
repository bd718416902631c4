// Result rows as the operations carry them: column names in both forms,
// type codes from the origin table column, the storage class of each value
// as the sqlite3 shell's typeof() names it, copies that outlive the
// statement's row and read as the live row does, and the byte sizes pages
// are cut by.

#include <gtest/gtest.h>

#include "player/storage/sql/RowValues.h"
#include "tests/player/storage/sql/SqlFixture.h"

namespace coreplayer {
namespace {

// The sqlite3 shell writes a two-row table from this script, and the tests read it through
// ColumnNameList and RowValues on a handle opened with the project's VFS. Each test puts its own
// select into the shared statement, builds the column list from it and, where values matter, steps
// it and takes rows from its current position. Expected results come from the shell's typeof() or
// are worked out by hand. The script holds no double quotes because the fixture passes it to the
// shell inside a pair of them.
constexpr char kRows[] =
    "create table t (i integer, r real, s text, b blob, n numeric, d date, f boolean, x xml, o object, u);"
    "insert into t values (7, 2.5, 'h\xC3\xA9\xF0\x9F\x98\x80', x'00ff10', '12', 2460000.5, 1, '<a/>', x'0a', null);"
    "insert into t values (null, 3, '', x'', 'text', '2026-01-01', 0, null, null, 4);";

class RowValuesTest : public SqlFixture {
protected:
    void SetUp() override {
        SqlFixture::SetUp();
        shell(path("rows.db"), kRows);
        db = open(path("rows.db"));
    }
    // The statement goes first: sqlite3_close answers SQLITE_BUSY and leaves the handle open while
    // one exists. Both calls accept null, so a test may finalize early if it also clears the
    // pointer.
    void TearDown() override {
        sqlite3_finalize(statement);
        sqlite3_close(db);
        SqlFixture::TearDown();
    }
    // Overwrites the statement without finalizing the previous one, so a test that prepares again
    // must finalize in between. A failed assertion returns from this helper only; the calling test
    // runs on.
    void prepare(const char* sql) {
        ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    }

    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
};

const char* storageName(RowValues::Kind kind) {
    switch (kind) {
    case RowValues::Integer:
        return "integer";
    case RowValues::Float:
        return "real";
    case RowValues::Text:
        return "text";
    case RowValues::Blob:
        return "blob";
    default:
        return "null";
    }
}

TEST_F(RowValuesTest, TypeCodesComeFromTheOriginColumn) {
    prepare("select i, r, s, b, n, d, f, x, o, u, i + 1 as sum, 'lit' from t;");
    ColumnNameList columns = ColumnNameList::of(statement, false);
    std::string codes;
    for (int column = 0; column < columns.count(); ++column)
        codes += columns.typeCode(column);
    // One letter per selected column, in order: i gives d, r gives e, n gives c. The untyped u
    // shares c with the numeric column. The sum and the literal have no origin column and get b,
    // the letter the blob column also has.
    EXPECT_EQ(codes, "deabcfgAhcbb");
}

TEST_F(RowValuesTest, DottedNamesKeepTheirTailOrTurnDotsToUnderscores) {
    prepare("select i as \"t.i\", s as \"a.b.c\", r from t;");
    ColumnNameList forRows = ColumnNameList::of(statement, false);
    ColumnNameList forSchema = ColumnNameList::of(statement, true);
    EXPECT_EQ(forRows.name(0), "t_i");
    EXPECT_EQ(forRows.name(1), "a_b_c");
    EXPECT_EQ(forSchema.name(0), "i");
    // The schema form cuts at the first dot only, so "a.b.c" loses "a." and keeps the second dot.
    EXPECT_EQ(forSchema.name(1), "b.c");
    EXPECT_EQ(forRows.name(2), "r");
    EXPECT_EQ(forSchema.name(2), "r");
}

TEST_F(RowValuesTest, CopiesReadAsTheLiveRowAndOutliveIt) {
    prepare("select * from t order by rowid;");
    auto columns = std::make_shared<const ColumnNameList>(ColumnNameList::of(statement, false));
    std::vector<RowValues> copies;
    std::string liveKinds;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // The live row reads the statement's current row, so the comparison with the copy has to
        // finish before the next step moves it on.
        RowValues live = RowValues::live(columns, statement);
        RowValues copy = RowValues::copy(columns, statement);
        for (int column = 0; column < columns->count(); ++column) {
            ASSERT_EQ(copy.kind(column), live.kind(column)) << column;
            EXPECT_EQ(copy.number(column), live.number(column)) << column;
            EXPECT_EQ(copy.text(column), live.text(column)) << column;
            EXPECT_TRUE(std::ranges::equal(copy.blob(column), live.blob(column))) << column;
            // Built in the shell's list format so the two strings compare directly; the first row
            // gives integer|real|text|blob|integer|real|integer|text|blob|null.
            liveKinds += std::string(column ? "|" : "") + storageName(live.kind(column));
        }
        liveKinds += "\n";
        copies.push_back(std::move(copy));
    }
    // From here the copies can no longer draw on SQLite's row memory. Clearing the pointer keeps
    // TearDown from finalizing the statement twice.
    sqlite3_finalize(statement);
    statement = nullptr;
    EXPECT_EQ(liveKinds, shell(path("rows.db"), "select typeof(i), typeof(r), typeof(s), typeof(b), typeof(n), "
                                                "typeof(d), typeof(f), typeof(x), typeof(o), typeof(u) "
                                                "from t order by rowid;"));
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].number(0), 7);
    EXPECT_EQ(copies[0].text(2), u"h\u00e9\U0001F600");
    EXPECT_TRUE(std::ranges::equal(copies[0].blob(3), std::vector<uint8_t>{0x00, 0xff, 0x10}));
    // Numeric affinity converts only text that looks like a number, so this value stays text while
    // '12' in the first row became an integer.
    EXPECT_EQ(copies[1].text(4), u"text");
    EXPECT_EQ(copies[1].kind(0), RowValues::Null);
}

TEST_F(RowValuesTest, ByteSizesCountWhatEachCopyHolds) {
    struct Case {
        const char* select;
        int32_t size;
    };
    // Each column costs 12 bytes. A number adds 8, a text 2 for each UTF-16 unit and 2 more at its
    // end, a blob its length, a null nothing. An empty text therefore still adds 2 and an empty
    // blob 0; the ten-column row comes to 184.
    const Case cases[] = {
        {"select 1", 12 + 8},
        {"select 2.5, null", 24 + 8},
        {"select ''", 12 + 2},
        {"select 'h\xC3\xA9\xF0\x9F\x98\x80'", 12 + 2 * (4 + 1)}, // the emoji is two UTF-16 units
        {"select x'00ff10', x''", 24 + 3},
        // '12' in the numeric column is stored as an integer.
        {"select * from t where rowid = 1", 120 + 8 + 8 + 10 + 3 + 8 + 8 + 8 + 10 + 1},
    };
    for (const Case& c : cases) {
        prepare(c.select);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW) << c.select;
        auto columns = std::make_shared<const ColumnNameList>(ColumnNameList::of(statement, false));
        EXPECT_EQ(RowValues::copy(columns, statement).byteSize(), c.size) << c.select;
        sqlite3_finalize(statement);
        statement = nullptr;
    }
}

} // namespace
} // namespace coreplayer
