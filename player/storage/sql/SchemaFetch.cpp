/*
 * Steps through a schema query and hands its rows to the caller's sinks, optionally with the
 * columns of each table or view. Synchronous rows are passed on while the statement still stands
 * on them; asynchronous ones are copied and gathered into pages. The cancelled sink is called in
 * both modes and must be set, the other two only in their own mode.
 */
#include "player/storage/sql/SchemaFetch.h"

#include <memory>

namespace coreplayer {
namespace {

// Positions in the select list that SchemaQuery::build writes: name, sql, tbl_name, type. The two
// must change together.
constexpr int kTableNameColumn = 2;
constexpr int kTypeColumn = 3;

std::string textOf(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

SchemaRowValues schemaRow(RowValues row, sqlite3* db, sqlite3_stmt* statement, const std::string& database,
                          bool includeColumns) {
    SchemaRowValues schema{std::move(row), std::nullopt};
    std::string type = textOf(statement, kTypeColumn);
    // Other rows, such as indexes and triggers, leave columnInfos unset, as does a load that did
    // not ask for columns.
    if (includeColumns && (type == "table" || type == "view"))
        schema.columnInfos = SQLColumnInfo::load(db, database, textOf(statement, kTableNameColumn), type == "view");
    return schema;
}

} // namespace

SqlOutcome SchemaFetch::run(sqlite3* db, const SchemaQuery& query, const std::string& database, bool includeColumns,
                            bool synchronous, const Sinks& sinks) {
    SqlOutcome outcome;
    sqlite3_stmt* statement = nullptr;
    outcome.resultCode = sqlite3_prepare_v2(db, query.text.c_str(), -1, &statement, nullptr);
    if (outcome.resultCode != SQLITE_OK) {
        outcome.recordSqliteDetails(db);
        sqlite3_finalize(statement);
        return outcome;
    }
    // Schema rows keep the text after a column name's first '.'.
    auto columns = std::make_shared<const ColumnNameList>(ColumnNameList::of(statement, true));
    std::vector<SchemaRowValues> page;
    // Counts rows in synchronous mode and bytes in asynchronous mode. A copied row counts at least
    // 12 per column, so in both modes 0 after the loop means that no row came.
    int32_t count = 0;
    bool cancelled = false;
    while ((outcome.resultCode = sqlite3_step(statement)) == SQLITE_ROW) {
        if (synchronous) {
            sinks.liveRow(schemaRow(RowValues::live(columns, statement), db, statement, database, includeColumns));
            count += 1;
        } else {
            page.push_back(schemaRow(RowValues::copy(columns, statement), db, statement, database, includeColumns));
            count += page.back().row.byteSize();
            if (count >= kPageBytes) {
                sinks.page(std::move(page), false);
                page.clear();
                // Starting again at 1 rather than 0 remembers that rows were found. If the last
                // row fills a page exactly, the loop ends with an empty page, which is still sent
                // marked as last.
                count = 1;
            }
        }
        if ((cancelled = sinks.cancelled()))
            break;
    }
    // Tested first because a cancel leaves the result code at SQLITE_ROW. Rows gathered but not
    // yet sent are dropped, as they are on an error.
    if (cancelled) {
        outcome = SqlOutcome{SQLITE_ABORT};
    } else if (outcome.resultCode != SQLITE_DONE) {
        outcome.recordSqliteDetails(db);
    } else if (count != 0) {
        if (!synchronous)
            sinks.page(std::move(page), true);
    } else {
        outcome = SqlOutcome{SQLITE_ERROR, query.detailId, query.details, query.detailArguments};
    }
    sqlite3_finalize(statement);
    return outcome;
}

} // namespace coreplayer
