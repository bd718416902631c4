// Stepping a select for its rows: a prefetch count that leaves the
// statement on a row for the next run, live rows in synchronous mode, pages
// cut at the batch size in asynchronous mode, and a cancel that stops the
// stepping with no page after it.

#include <gtest/gtest.h>

#include <numeric>

#include "player/storage/sql/RowFetch.h"
#include "tests/player/storage/sql/SqlFixture.h"

namespace coreplayer {
namespace {

class RowFetchTest : public SqlFixture {
protected:
    void SetUp() override {
        SqlFixture::SetUp();
        db = open(path("rows.db"));
        ASSERT_EQ(run(db, "create table t (id integer primary key, body text);"
                          "with recursive n(i) as (select 1 union all select i + 1 from n where i < 500)"
                          " insert into t select i, printf('%.*c', 490, 'x') from n;"),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_prepare_v2(db, "select id, body from t order by id;", -1, &statement, nullptr), SQLITE_OK);
    }
    void TearDown() override {
        sqlite3_finalize(statement);
        sqlite3_close(db);
        SqlFixture::TearDown();
    }

    // Runs a fetch, recording the ids of the live rows and the pages.
    int fetch(RowFetch::Options options, std::function<bool()> cancelled = [] { return false; }) {
        RowFetch::Sinks sinks{std::move(cancelled),
                              [this](const RowValues& row) { liveIds.push_back(row.number(0)); },
                              [this](std::vector<RowValues>&& page) { pages.push_back(std::move(page)); }};
        return RowFetch::run(statement, options, sinks, columns);
    }

    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    std::shared_ptr<const ColumnNameList> columns;
    std::vector<double> liveIds;
    std::vector<std::vector<RowValues>> pages;
};

TEST_F(RowFetchTest, PrefetchStopsOnARowAndTheNextRunGoesOn) {
    sqlite3_stmt* five = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "select id from t where id <= 5 order by id;", -1, &five, nullptr), SQLITE_OK);
    std::swap(five, statement);
    sqlite3_finalize(five);
    EXPECT_EQ(fetch({2, true}), SQLITE_ROW);
    EXPECT_EQ(liveIds, (std::vector<double>{1, 2}));
    EXPECT_EQ(fetch({-1, true}), SQLITE_DONE);
    EXPECT_EQ(liveIds, (std::vector<double>{1, 2, 3, 4, 5}));
}

TEST_F(RowFetchTest, NoPrefetchStepsNothing) {
    for (int32_t prefetch : {0, -2}) {
        EXPECT_EQ(fetch({prefetch, true}), SQLITE_OK);
        EXPECT_EQ(columns, nullptr);
    }
    EXPECT_TRUE(liveIds.empty());
}

TEST_F(RowFetchTest, AsynchronousRowsArriveInPagesCutAtTheBatchSize) {
    EXPECT_EQ(fetch({-1, false}), SQLITE_DONE);
    ASSERT_GT(pages.size(), 1u);
    size_t rows = 0;
    for (size_t index = 0; index < pages.size(); ++index) {
        int32_t bytes = std::accumulate(pages[index].begin(), pages[index].end(), 0,
                                        [](int32_t sum, const RowValues& row) { return sum + row.byteSize(); });
        int32_t withoutLast = bytes - pages[index].back().byteSize();
        if (index + 1 < pages.size()) {
            EXPECT_GE(bytes, RowFetch::kBatchBytes) << index;
            EXPECT_LT(withoutLast, RowFetch::kBatchBytes) << index;
        }
        for (const RowValues& row : pages[index])
            EXPECT_EQ(row.number(0), static_cast<double>(++rows));
    }
    EXPECT_EQ(rows, 500u);
    // Each row: 24 for two columns, 8 for the id, 2 * 491 for the text.
    EXPECT_EQ(pages[0].front().byteSize(), 24 + 8 + 982);
}

TEST_F(RowFetchTest, CancelStopsSteppingWithNoFurtherPage) {
    size_t asked = 0;
    bool cancelled = false;
    auto check = [&] {
        if (++asked == 130)
            cancelled = true;
        return cancelled;
    };
    EXPECT_EQ(fetch({-1, false}, check), SQLITE_ROW);
    // The rows stepped before the cancel filled two pages; what was left
    // over is not handed on.
    size_t rows = 0;
    for (const auto& page : pages)
        rows += page.size();
    EXPECT_LT(rows, 130u);
    EXPECT_EQ(pages.size(), 2u);
}

} // namespace
} // namespace coreplayer
