#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "player/storage/sql/RowValues.h"
#include "player/storage/sql/SQLColumnInfo.h"
#include "player/storage/sql/SchemaQuery.h"
#include "player/storage/sql/SqlOutcome.h"

namespace coreplayer {

// One row of a schema table (name, sql, tbl_name, type) with, when asked
// for, the columns of the table or view it describes.
struct SchemaRowValues {
    RowValues row;
    std::optional<std::vector<SQLColumnInfo>> columnInfos;
};

// Runs a schema load's query: rows live one by one in synchronous mode, in
// pages of copies in asynchronous mode, the last page marked. A cancel
// (asked after every row) ends it with result 4 and no page after it; no
// row at all is result 1 with the query's "not found" detail; rows found
// end with 101 and no detail.
class SchemaFetch {
public:
    static constexpr int32_t kPageBytes = 5'200;

    struct Sinks {
        std::function<bool()> cancelled;
        std::function<void(const SchemaRowValues&)> liveRow;
        std::function<void(std::vector<SchemaRowValues>&&, bool last)> page;
    };

    static SqlOutcome run(sqlite3* db, const SchemaQuery& query, const std::string& database, bool includeColumns,
                          bool synchronous, const Sinks& sinks);
};

} // namespace coreplayer
