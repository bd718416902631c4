/*
 * Builds the column descriptions of a table or view by preparing a select of all its columns,
 * without ever stepping it, and reading the result names. For a table, each name is then looked up
 * in SQLite's column metadata; a view's columns keep only the name. Full column names are switched
 * off on the shared handle around the prepare, because the lookup needs the bare column name.
 */
#include "player/storage/sql/SQLColumnInfo.h"

#include "player/storage/sql/SqliteLayer.h"

namespace coreplayer {
namespace {

int firstValueStartsWithOne(void* found, int count, char** values, char**) {
    *static_cast<bool*>(found) = count > 0 && values[0] && values[0][0] == '1';
    // Any other return value would make sqlite3_exec stop with an abort error.
    return 0;
}

// Whether the handle reports full column names, which would give names
// such as "t.c" for the select below.
bool fullColumnNamesOn(sqlite3* db) {
    bool on = false;
    sqlite3_exec(db, "PRAGMA full_column_names", firstValueStartsWithOne, &on, nullptr);
    return on;
}

SQLColumnInfo tableColumn(sqlite3* db, const std::string& database, const std::string& table, const char* column,
                          bool& found) {
    // SQLite owns both strings, so they are copied into the result before the handle is used
    // again. The type stays null for a column declared without one, and dataType is then left
    // unset.
    const char* declaredType = nullptr;
    const char* collation = nullptr;
    int notNull = 0, primaryKey = 0, autoIncrement = 0;
    found = sqlite3_table_column_metadata(db, database.c_str(), table.c_str(), column, &declaredType, &collation,
                                          &notNull, &primaryKey, &autoIncrement) == SQLITE_OK;
    SQLColumnInfo info;
    info.name = column;
    if (declaredType)
        info.dataType = declaredType;
    // Only NOCASE is told apart: a column with RTRIM or a custom collation also reads "binary".
    info.defaultCollationType = collation && sqlite3_stricmp(collation, "NOCASE") == 0 ? "noCase" : "binary";
    info.primaryKey = primaryKey == 1;
    info.allowNull = notNull == 0;
    info.autoIncrement = autoIncrement == 1;
    return info;
}

} // namespace

std::vector<SQLColumnInfo> SQLColumnInfo::load(sqlite3* db, const std::string& database,
                                               const std::string& objectName, bool isView) {
    // Names come from the schema, not from this code: quoted as identifiers.
    std::string select =
        SqliteLayer::formatted("select * from \"%w\".\"%w\";", database.c_str(), objectName.c_str());
    std::vector<SQLColumnInfo> columns;
    // Without a statement text there is nothing to prepare, and the handle's flags have not been
    // touched yet.
    if (select.empty())
        return columns;
    bool fullNames = fullColumnNamesOn(db);
    if (fullNames) {
        sqlite3_exec(db, "PRAGMA short_column_names = 1", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA full_column_names = 0", nullptr, nullptr, nullptr);
    }
    sqlite3_stmt* statement = nullptr;
    int prepared = sqlite3_prepare_v2(db, select.c_str(), -1, &statement, nullptr);
    // Result names are settled by the prepare, so the flags go back at once, whether it succeeded
    // or not.
    if (fullNames) {
        sqlite3_exec(db, "PRAGMA short_column_names = 0", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA full_column_names = 1", nullptr, nullptr, nullptr);
    }
    if (prepared == SQLITE_OK) {
        for (int index = 0; index < sqlite3_column_count(statement); ++index) {
            const char* name = sqlite3_column_name(statement, index);
            if (!name)
                continue;
            // SQLite's metadata call reports an error for a view, so a lookup here would drop
            // every column.
            if (isView) {
                columns.push_back(SQLColumnInfo{name});
                continue;
            }
            bool found = false;
            SQLColumnInfo column = tableColumn(db, database, objectName, name, found);
            if (found)
                columns.push_back(std::move(column));
        }
    }
    // Also reached after a failed prepare, where the statement is null and finalizing it does
    // nothing.
    sqlite3_finalize(statement);
    return columns;
}

} // namespace coreplayer
