/*
 * Drives the statement step by step until the limit, a cancel, or a result other than a row,
 * checking for cancellation before each step and each page handed on.
 */
#include "player/storage/sql/RowFetch.h"

namespace coreplayer {

int RowFetch::run(sqlite3_stmt* statement, const Options& options, const Sinks& sinks,
                  std::shared_ptr<const ColumnNameList>& columns) {
    int result = SQLITE_OK;
    if (options.prefetch == 0 || options.prefetch < -1)
        return result;
    std::vector<RowValues> page;
    int32_t pageBytes = 0;
    for (int32_t rows = 0; options.prefetch == -1 || rows < options.prefetch; ++rows) {
        if (sinks.cancelled())
            return result;
        result = sqlite3_step(statement);
        if (result != SQLITE_ROW)
            break;
        if (!columns)
            columns = std::make_shared<const ColumnNameList>(ColumnNameList::of(statement, false));
        // The live row reads from the statement itself, so the sink must finish with it before the
        // next step.
        if (options.synchronous) {
            sinks.liveRow(RowValues::live(columns, statement));
            continue;
        }
        page.push_back(RowValues::copy(columns, statement));
        pageBytes += page.back().byteSize();
        // Checked after adding, so a page can exceed the batch size by part of its last row.
        if (pageBytes >= options.batchBytes && !sinks.cancelled()) {
            sinks.page(std::move(page));
            page.clear();
            pageBytes = 0;
        }
    }
    if (!page.empty() && !sinks.cancelled())
        sinks.page(std::move(page));
    return result;
}

} // namespace coreplayer
