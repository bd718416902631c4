// Running a schema load's query over a schema of many objects: live rows
// or pages of 5,200 bytes with the last one marked, the columns of tables
// and views only, the "not found" outcome, and a cancel that ends the load
// with result 4 and no page after it.

#include <gtest/gtest.h>

#include "player/storage/sql/SchemaFetch.h"
#include "tests/player/storage/sql/SqlFixture.h"

namespace coreplayer {
namespace {

// These tests run SchemaFetch over 120 tables, one index and one view, and record what reaches its
// sinks. A query from SchemaQuery goes in through the fetch helper; live rows land in two parallel
// lists, pages and their last flags in two others, and the outcome comes back as the return value.
// Objects are created in a fixed order, and the tests rely on rows coming back in that order:
// tables at 0 to 119, the index at 120, the view at 121.
class SchemaFetchTest : public SqlFixture {
protected:
    void SetUp() override {
        SqlFixture::SetUp();
        db = open(path("schema.db"));
        std::string sql = "begin;";
        // The surrounding transaction makes the whole schema one commit instead of one for each
        // table.
        for (int i = 0; i < 120; ++i)
            sql += "create table t" + std::to_string(i) + " (id integer primary key, name text not null);";
        sql += "create index t0_name on t0 (name); create view v as select name from t1; commit;";
        ASSERT_EQ(run(db, sql), SQLITE_OK);
    }
    void TearDown() override {
        sqlite3_close(db);
        SqlFixture::TearDown();
    }

    // The default cancel check never fires. Records add up over calls within a test, so a test
    // that fetches twice sees the sum of both runs.
    SqlOutcome fetch(const SchemaQuery& query, bool synchronous, std::function<bool()> cancelled = [] { return false; }) {
        SchemaFetch::Sinks sinks{std::move(cancelled),
                                 [this](const SchemaRowValues& row) {
                                     // The name is copied out here, since a live row is only good
                                     // until the statement steps on.
                                     liveNames.emplace_back(row.row.text(0).begin(), row.row.text(0).end());
                                     // Minus one keeps "no column list at all" apart from a list
                                     // that is empty.
                                     liveColumns.push_back(row.columnInfos ? int(row.columnInfos->size()) : -1);
                                 },
                                 [this](std::vector<SchemaRowValues>&& page, bool last) {
                                     pages.push_back(std::move(page));
                                     lastFlags.push_back(last);
                                 }};
        return SchemaFetch::run(db, query, "main", true, synchronous, sinks);
    }

    sqlite3* db = nullptr;
    std::vector<std::u16string> liveNames;
    std::vector<int> liveColumns;
    std::vector<std::vector<SchemaRowValues>> pages;
    std::vector<bool> lastFlags;
};

TEST_F(SchemaFetchTest, SynchronousRowsArriveLiveWithTheirColumns) {
    SqlOutcome outcome = fetch(SchemaQuery::build("main", std::nullopt, std::nullopt), true);
    EXPECT_EQ(outcome.resultCode, SQLITE_DONE);
    EXPECT_EQ(outcome.detailId, -1);
    EXPECT_EQ(outcome.details, "");
    ASSERT_EQ(liveNames.size(), 122u);
    EXPECT_EQ(liveNames[0], u"t0");
    EXPECT_EQ(liveColumns[0], 2);
    EXPECT_EQ(liveNames[120], u"t0_name");
    EXPECT_EQ(liveColumns[120], -1) << "an index has no columns";
    EXPECT_EQ(liveNames[121], u"v");
    EXPECT_EQ(liveColumns[121], 1);
    EXPECT_TRUE(pages.empty());
}

TEST_F(SchemaFetchTest, AsynchronousRowsArriveInPagesWithTheLastMarked) {
    EXPECT_EQ(fetch(SchemaQuery::build("main", std::nullopt, std::nullopt), false).resultCode, SQLITE_DONE);
    // More than two pages means at least one lies between the first and the last, so the flag is
    // also checked on a middle page.
    ASSERT_GT(pages.size(), 2u);
    size_t rows = 0;
    for (size_t index = 0; index < pages.size(); ++index) {
        EXPECT_EQ(lastFlags[index], index + 1 == pages.size()) << index;
        rows += pages[index].size();
        for (const SchemaRowValues& row : pages[index])
            EXPECT_EQ(row.row.kind(0), RowValues::Text);
    }
    EXPECT_EQ(rows, 122u);
    // The last row is the view, whose single column shows that column lists travel with paged rows
    // too.
    EXPECT_EQ(pages.back().back().columnInfos->size(), 1u);
}

TEST_F(SchemaFetchTest, NothingFoundCarriesTheQuerysDetail) {
    for (bool synchronous : {true, false}) {
        SqlOutcome outcome = fetch(SchemaQuery::build("main", std::nullopt, "missing"), synchronous);
        // SQLite itself reports no error for a select without rows; the fetch turns that into
        // SQLITE_ERROR with the detail the query prepared. The arguments are the name, then the
        // database.
        EXPECT_EQ(outcome.resultCode, SQLITE_ERROR);
        EXPECT_EQ(outcome.detailId, 1008);
        EXPECT_EQ(outcome.detailArguments, (std::vector<std::string>{"missing", "main"}));
    }
    // Not even an empty page marked as last is delivered when nothing is found.
    EXPECT_TRUE(pages.empty());
}

TEST_F(SchemaFetchTest, CancelEndsTheLoadWithAbortAndNoFurtherPage) {
    int rows = 0;
    // The check answers true only on its 90th call and false again after it, so the load must stop
    // at the first true. Asking once more would let it run on to SQLITE_DONE.
    SqlOutcome outcome = fetch(SchemaQuery::build("main", std::nullopt, std::nullopt), false, [&] { return ++rows == 90; });
    EXPECT_EQ(outcome.resultCode, SQLITE_ABORT);
    EXPECT_EQ(outcome.details, "");
    EXPECT_EQ(outcome.detailId, -1);
    size_t handed = 0;
    for (const auto& page : pages)
        handed += page.size();
    EXPECT_LT(handed, 90u);
    // A receiver waiting for the last flag gets none from a cancelled load; the result code is
    // what ends it.
    for (bool last : lastFlags)
        EXPECT_FALSE(last);
}

} // namespace
} // namespace coreplayer
