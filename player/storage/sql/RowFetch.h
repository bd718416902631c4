#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "player/storage/sql/RowValues.h"

namespace coreplayer {

// Steps an executing statement for its rows. A synchronous run hands each
// row live, while the statement stands on it; an asynchronous one copies
// the rows into pages cut when their byte sizes reach the batch size.
class RowFetch {
public:
    // Asynchronous selects arrive in pages of this many bytes.
    static constexpr int32_t kBatchBytes = 51'200;

    struct Options {
        // Rows to step at most; -1 for all, and 0 or below -1 for none.
        int32_t prefetch = -1;
        bool synchronous = true;
        int32_t batchBytes = kBatchBytes;
    };
    struct Sinks {
        std::function<bool()> cancelled;
        std::function<void(const RowValues&)> liveRow;
        std::function<void(std::vector<RowValues>&&)> page;
    };

    // The last step's result (SQLITE_ROW when it stopped after `prefetch`
    // rows with the statement left on a row, or when cancelled). Nothing is
    // handed on once `cancelled` says so; `columns` is made on the first row.
    static int run(sqlite3_stmt* statement, const Options& options, const Sinks& sinks,
                   std::shared_ptr<const ColumnNameList>& columns);
};

} // namespace coreplayer
